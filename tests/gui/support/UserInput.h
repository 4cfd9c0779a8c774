#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

// Input delivered as a user gives it: to the window, at a position. The
// widget that is really at that point of the window gets the click, so a
// control covered by another one does not answer.
namespace UserInput {

// Clicks the point `pos` of `target` (its centre when pos is null). Returns
// whether the widget at that point of the window is `target` or one of its children.
bool click(QWidget *target, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint pos = QPoint());
// A double click: a click, then the second press and its release.
bool doubleClick(QWidget *target, QPoint pos = QPoint());
// The widget a user would hit at `pos` of `target`.
QWidget *widgetAt(QWidget *target, QPoint pos = QPoint());

} // namespace UserInput

#include "UserInput.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

namespace UserInput {

QWidget *widgetAt(QWidget *target, QPoint pos)
{
    if (pos.isNull())
        pos = target->rect().center();
    QWidget *window = target->window();
    const QPoint inWindow = target->mapTo(window, pos);
    QWidget *hit = window->childAt(inWindow);
    return hit ? hit : window;
}

namespace {
bool send(QWidget *target, QPoint pos, const std::function<void(QWidget *, QPoint)> &deliver)
{
    if (pos.isNull())
        pos = target->rect().center();
    QWidget *hit = widgetAt(target, pos);
    const QPoint local = hit->mapFrom(target->window(), target->mapTo(target->window(), pos));
    deliver(hit, local);
    return hit == target || target->isAncestorOf(hit);
}
} // namespace

bool click(QWidget *target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)
{
    return send(target, pos, [&](QWidget *w, QPoint p) { QTest::mouseClick(w, button, modifiers, p); });
}

bool doubleClick(QWidget *target, QPoint pos)
{
    return send(target, pos, [&](QWidget *w, QPoint p) {
        QPointer<QWidget> hit(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
        // The second press ends with its release, as the user's does; QTest's
        // double click leaves the button held, and a later move would be a drag.
        if (hit)
            QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, p);
    });
}

} // namespace UserInput

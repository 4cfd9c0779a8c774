#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// The parts the progress windows (ProgressSheet, TempLoading, TempTrans) are
// made of.
namespace SheetParts {

// A label in the frame, its text at that point size, centred top to bottom
// and aligned across as asked.
QLabel *label(QWidget *parent, const char *name, const QString &text, int pointSize, bool bold, const QRect &frame,
              Qt::Alignment across = Qt::AlignHCenter);
// An empty bar from 0 to 100 without its percentage text.
QProgressBar *progressBar(QWidget *parent, const char *name, const QRect &frame);

} // namespace SheetParts

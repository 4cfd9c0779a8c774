/*
 * Creates the labels and progress bars the wait windows are built from, each a child of the given
 * parent at a fixed geometry and carrying the given object name.
 */
#include "gui/controls/SheetParts.h"

#include <QLabel>
#include <QProgressBar>

namespace SheetParts {

QLabel *label(QWidget *parent, const char *name, const QString &text, int pointSize, bool bold, const QRect &frame,
              Qt::Alignment across)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    // Vertical centring is always added to the horizontal alignment given.
    label->setAlignment(across | Qt::AlignVCenter);
    label->setGeometry(frame);
    return label;
}

QProgressBar *progressBar(QWidget *parent, const char *name, const QRect &frame)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    // Range 0 to 100 with value 0 and no text: an empty, silent bar.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(frame);
    return bar;
}

} // namespace SheetParts

/*
 * Builds the fixed-size "Transfer In Progress" dialog shown while a file is imported: a bold
 * heading, a "Please Wait" line, a progress bar from 0 to 100 that starts at 0 and shows no
 * percentage text, an empty waypoint label and a hidden "HTML" label. All widgets are created as
 * children of the dialog, so Qt deletes them with it. Their pointers stay in members so they can
 * be changed later.
 */
#include "controls/TempLoading.h"

#include <QLabel>
#include <QProgressBar>

namespace {

// Changes size and weight on a copy of the label's own font, so its other font settings stay. The
// caller picks only the horizontal alignment, because vertical centering is always added.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int pointSize, bool bold,
                  Qt::Alignment alignment, const QRect &frame)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(frame);
    return label;
}

} // namespace

TempLoading::TempLoading(QWidget *parent)
    // A sheet shown without a parent window: a small dialog without close box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TempLoading"));
    setWindowTitle(QStringLiteral("Transfer In Progress"));
    // Every child fits this size: the full-width rows run from x 20 to 306, leaving 20 pixels on
    // each side, and the "HTML" label ends at y 138, the bottom edge.
    setFixedSize(326, 138);
    StaticText1 = makeLabel(this, "StaticText1", QStringLiteral("Importing File"), 16, true, Qt::AlignHCenter,
                            QRect(20, 14, 286, 20));
    StaticText3 = makeLabel(this, "StaticText3", QStringLiteral("Please Wait"), 12, false, Qt::AlignHCenter,
                            QRect(20, 46, 286, 20));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(20, 78, 286, 20);
    // The label is 100 wide starting at x 113, so its centre is at 163, the middle of the 326-wide
    // dialog. It sits directly under the bar.
    txtWaypoint = makeLabel(this, "txtWaypoint", QString(), 10, false, Qt::AlignHCenter, QRect(113, 98, 100, 20));
    txtHTML = makeLabel(this, "txtHTML", QStringLiteral("HTML"), 10, false, Qt::AlignRight, QRect(282, 118, 36, 20));
    txtHTML->hide();
}

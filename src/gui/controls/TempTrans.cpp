/*
 * Builds a fixed-size frameless wait dialog of three text lines, all from SheetParts labels of the
 * same width and left edge.
 */
#include "gui/controls/TempTrans.h"

#include <QLabel>

#include "gui/controls/SheetParts.h"

namespace {

// One line of text across the window.
QLabel *line(QWidget *parent, const char *name, const QString &text, int pointSize, bool bold, int top)
{
    // Left 20, width 286 and height 20 are fixed; only the top varies (14, 46, 77).
    return SheetParts::label(parent, name, text, pointSize, bold, QRect(20, top, 286, 20));
}

} // namespace

TempTrans::TempTrans(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TempTrans"));
    setWindowTitle(tr("Transfer In Progress"));
    setFixedSize(326, 117);
    StaticText1 = line(this, "StaticText1", tr("Transfer In Progress"), 16, true, 14);
    StaticText3 = line(this, "StaticText3", tr("Please Wait"), 12, false, 46);
    StaticText2 = line(this, "StaticText2", tr("This May Take A Few Minutes"), 12, false, 77);
}

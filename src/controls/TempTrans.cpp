/*
 * Builds a borderless "Transfer In Progress" notice with three centered lines of text and no
 * progress bar or buttons. Everything is set up once in the constructor.
 */
#include "controls/TempTrans.h"

#include <QLabel>

namespace {

// Only the top edge varies: each label spans x 20 to 306 of the 326-wide dialog and is 20 pixels
// high.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int pointSize, bool bold, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(20, top, 286, 20);
    return label;
}

} // namespace

// With no window frame there is no title bar or close box, so the user cannot dismiss the notice
// from its frame.
TempTrans::TempTrans(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TempTrans"));
    setWindowTitle(QStringLiteral("Transfer In Progress"));
    setFixedSize(326, 117);
    StaticText1 = makeLabel(this, "StaticText1", QStringLiteral("Transfer In Progress"), 16, true, 14);
    StaticText3 = makeLabel(this, "StaticText3", QStringLiteral("Please Wait"), 12, false, 46);
    StaticText2 = makeLabel(this, "StaticText2", QStringLiteral("This May Take A Few Minutes"), 12, false, 77);
}

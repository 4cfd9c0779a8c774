/*
 * A fixed-size dialog that asks for the name of the file written to an eXplorist. Each time it is
 * shown or becomes active again, it proposes a name built from ExportDialog's source choice and
 * today's date, and recentres itself over the main window within that window's screen. OK only
 * hides, leaving the text for the caller to read. Cancel, Escape and the close box clear the text
 * first and then hide.
 */
#include "gui/export/MagellanStampEntry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "gui/export/ExportDialog.h"
#include "gui/shown/ShownWindow.h"
#include "gui/platform/WindowAccessor.h"

MagellanStampEntry::MagellanStampEntry(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("MagellanStampEntry"));
    setWindowTitle(tr("Enter eXplorist File Name"));
    // The size is fixed because every child below is placed by absolute geometry inside this 338
    // by 133 frame.
    setFixedSize(338, 133);

    StaticText1 = new QLabel(tr("Enter a file name which will show up in your eXplorist"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setWordWrap(true);
    StaticText1->setGeometry(20, 14, 298, 33);

    txtStamp = new QLineEdit(this);
    txtStamp->setObjectName(QStringLiteral("txtStamp"));
    txtStamp->setGeometry(20, 59, 298, 22);

    Cancel = new QPushButton(tr("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(146, 93, 80, 20);
    Cancel->setAutoDefault(false);

    Ok = new QPushButton(tr("OK"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setGeometry(238, 93, 80, 20);
    // OK is the default button, so Return typed in txtStamp accepts the name; Cancel is kept from
    // becoming the default when it takes focus.
    Ok->setDefault(true);

    setTabOrder(txtStamp, Ok);
    setTabOrder(Ok, Cancel);

    connect(Ok, &QPushButton::clicked, this, &MagellanStampEntry::Ok_Action);
    connect(Cancel, &QPushButton::clicked, this, &MagellanStampEntry::Cancel_Action);
}

MagellanStampEntry *MagellanStampEntry::instance() { return WindowAccessor::instance<MagellanStampEntry>(); }

QString MagellanStampEntry::defaultName(const QDate &date)
{
    // With no ExportDialog to read the source choice from, no name is proposed.
    ExportDialog *send = WindowAccessor::existing<ExportDialog>();
    if (!send)
        return QString();
    // The month and day are not zero-padded, so 5 March gives "_3_5", which makes "All_3_5" for
    // the library or "My_List_3_5" for a list called "My List".
    const QString when = QLatin1Char('_') + QString::number(date.month()) + QLatin1Char('_') + QString::number(date.day());
    if (send->rdoLibrary->isChecked())
        return QStringLiteral("All") + when;
    if (send->rdoList->isChecked())
        return send->popCacheLists->currentText().replace(QLatin1Char(' '), QLatin1Char('_')) + when;
    return QString();
}

void MagellanStampEntry::Activate()
{
    const QString name = defaultName(QDate::currentDate());
    // An empty proposal leaves the field as it was: either the last entry, or empty after a
    // cancel.
    if (!name.isEmpty())
        txtStamp->setText(name);

    // Over the middle of the main window, kept on its screen.
    if (ShownWindow *shown = shownWindow()) {
        const QRect main = shown->widget()->frameGeometry();
        // Centred over the main window's frame: for a 800 by 600 frame at (100,100), the corner is
        // (100+400-169, 100+300-66) = (331, 334).
        QPoint corner(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
        if (const QScreen *screen = shown->widget()->screen()) {
            const QRect area = screen->availableGeometry();
            // qMax keeps the upper bound from falling below the lower one when the dialog is wider
            // or taller than the screen area; in that case it is pinned to the area's left or top
            // edge.
            corner.setX(qBound(area.left(), corner.x(), qMax(area.left(), area.right() - width())));
            corner.setY(qBound(area.top(), corner.y(), qMax(area.top(), area.bottom() - height())));
        }
        move(corner);
    }
}

void MagellanStampEntry::Ok_Action() { hide(); }

void MagellanStampEntry::Cancel_Action()
{
    // Clearing before hiding is what tells callers to stop, since they read an empty txtStamp as a
    // cancel.
    txtStamp->clear();
    hide();
}

void MagellanStampEntry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every showing replaces the field with the fresh proposal, then selects it all, so typing
    // overwrites the whole name.
    Activate();
    txtStamp->setFocus();
    txtStamp->selectAll();
}

void MagellanStampEntry::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Each time the visible window becomes active again, the name is proposed anew and the window
    // is recentred.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Activate();
}

// The close box cancels; the window itself stays for the next showing.
void MagellanStampEntry::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps Qt from closing the window itself; Cancel_Action hides it instead,
    // with the text cleared.
    event->ignore();
    Cancel_Action();
}

// Escape arrives here, so it clears the text the same way Cancel does.
void MagellanStampEntry::reject() { Cancel_Action(); }

/*
 * The modal question an import asks about duplicate caches. Each of the four buttons stores its
 * Answer in Response and hides the dialog. Escape counts as Cancel, and close requests are
 * refused. instance() keeps the single window from being deleted, so the import can read Response
 * after the dialog hides, and the answer stays there for later questions in the run. The caller
 * sets the counts line through setKnown before showing the dialog.
 */
#include "gui/library/AskDuplicate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "gui/platform/WindowAccessor.h"

AskDuplicate::AskDuplicate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AskDuplicate"));
    setWindowTitle(QString());
    // Only a title hint is given, with no close-button hint, so the title bar shows no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Modal, so the import's other windows take no input until an answer is given.
    setModal(true);
    setFixedSize(457, 208);

    StaticText1 = new QLabel(tr("Some cache names already exist in your database."), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);
    StaticText1->setGeometry(20, 14, 417, 20);
    lblKnown = new QLabel(this);
    lblKnown->setObjectName(QStringLiteral("lblKnown"));
    lblKnown->setAlignment(Qt::AlignCenter);
    lblKnown->setGeometry(20, 36, 417, 18);

    Add = new QPushButton(tr("Add Caches with new Name"), this);
    Add->setObjectName(QStringLiteral("Add"));
    Add->setGeometry(119, 66, 219, 20);
    Skip = new QPushButton(tr("Skip Duplicate Caches"), this);
    Skip->setObjectName(QStringLiteral("Skip"));
    Skip->setGeometry(119, 98, 219, 20);
    Overwrite = new QPushButton(tr("Replace Existing Caches"), this);
    Overwrite->setObjectName(QStringLiteral("Overwrite"));
    Overwrite->setGeometry(119, 130, 219, 20);
    Cancel = new QPushButton(tr("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(188, 168, 80, 20);

    // Tab order as the user reads the dialog from the top.
    setTabOrder(Add, Skip);
    setTabOrder(Skip, Overwrite);
    setTabOrder(Overwrite, Cancel);
    // Return replaces: a weekly refresh answered in haste must not copy every cache.
    for (QPushButton *b : {Add, Skip, Cancel})
        b->setAutoDefault(false);
    Overwrite->setDefault(true);

    connect(Skip, &QPushButton::clicked, this, &AskDuplicate::Skip_Action);
    connect(Overwrite, &QPushButton::clicked, this, &AskDuplicate::Overwrite_Action);
    connect(Add, &QPushButton::clicked, this, &AskDuplicate::Add_Action);
    connect(Cancel, &QPushButton::clicked, this, &AskDuplicate::Cancel_Action);
}

AskDuplicate *AskDuplicate::instance()
{
    // The answer holds for the whole import run, so the window is only ever
    // hidden between questions, never destroyed.
    AskDuplicate *w = WindowAccessor::instance<AskDuplicate>();
    // Turned off again on every call, so that a close never destroys the window and its stored
    // Response.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

void AskDuplicate::setKnown(const QString &text)
{
    // The label keeps this text until the next call, so each question needs its own setKnown
    // first.
    lblKnown->setText(text);
}

void AskDuplicate::Skip_Action()
{
    // Response is never reset here; it keeps the last answer until someone outside sets it again.
    Response = SkipDuplicates;
    hide();
}

void AskDuplicate::Overwrite_Action()
{
    Response = ReplaceExisting;
    hide();
}

void AskDuplicate::Add_Action()
{
    Response = AddWithNewName;
    hide();
}

void AskDuplicate::Cancel_Action()
{
    // CancelImport is 0, so a caller that tests Response as a truth value reads a cancel as false.
    Response = CancelImport;
    hide();
}

// Without this override, Escape would hide the dialog through QDialog without setting Response,
// leaving an earlier answer or NotAsked in place.
void AskDuplicate::reject() { Cancel_Action(); }

void AskDuplicate::closeEvent(QCloseEvent *event)
{
    // No close box: the dialog is left through its buttons only.
    event->ignore();
}

/*
 * Builds the fixed-size progress dialog and routes its Cancel button through one shared table of
 * handlers keyed by lower-case owner tag. Activate() enables Cancel only while owner is set, and
 * runs on each show and activation. Escape clicks an enabled Cancel; closing the window only
 * clears owner.
 */
#include "gui/controls/ProgressSheet.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "gui/controls/SheetParts.h"

namespace {

QHash<QString, std::function<void()>> &cancelHandlers()
{
    // One table for the whole program, so a handler registered before any sheet exists still
    // applies.
    static QHash<QString, std::function<void()>> handlers;
    return handlers;
}

} // namespace

using SheetParts::label;
using SheetParts::progressBar;

ProgressSheet::ProgressSheet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressSheet"));
    setWindowTitle(tr("Operation In Progress"));
    setFixedSize(326, 152);

    txtProcess = label(this, "txtProcess", tr("Importing File"), 16, true, QRect(20, 14, 286, 20));
    txtChanging = label(this, "txtChanging", tr("Please Wait"), 12, false, QRect(20, 46, 286, 20));
    MainBar = progressBar(this, "MainBar", QRect(20, 78, 286, 20));
    txtWaypoint = label(this, "txtWaypoint", QString(), 10, false, QRect(113, 98, 100, 20));
    Cancel = new QPushButton(tr("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    // Not auto-default, so Return in the sheet does not press Cancel.
    Cancel->setAutoDefault(false);
    Cancel->setGeometry(123, 110, 80, 22);
    connect(Cancel, &QPushButton::clicked, this, &ProgressSheet::Cancel_Action);
}

void ProgressSheet::UpdateProgress(const QString &text, int percent)
{
    txtChanging->setText(text);
    // An out-of-range percent is clamped: 150 shows 100, -5 shows 0.
    MainBar->setValue(qBound(0, percent, 100));
}

void ProgressSheet::ShowWithin(QWidget *parent)
{
    if (parent && parentWidget() != parent) {
        // The delete-on-close setting is read before reparenting and set again afterwards, so the
        // move leaves it as it was.
        const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
        setParent(parent, Qt::Sheet);
        setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    }
    // With no parent the sheet shows non-modal and keeps its current parent.
    setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    show();
    Activate();
}

void ProgressSheet::setCancelHandler(const QString &ownerTag, std::function<void()> handler)
{
    // Stored under the lower-case tag, so "parseGPX" and "PARSEGPX" name one entry.
    const QString key = ownerTag.toLower();
    if (handler)
        cancelHandlers().insert(key, std::move(handler));
    else
        cancelHandlers().remove(key);
}

void ProgressSheet::Activate()
{
    Cancel->setEnabled(!owner.isEmpty());
}

void ProgressSheet::Cancel_Action()
{
    const auto handler = cancelHandlers().value(owner.toLower());
    // An empty owner, or one without a handler, runs nothing and leaves the sheet visible.
    if (!owner.isEmpty() && handler) {
        handler();
        hide();
    }
    // Cleared in every case; the button turns disabled only at the next show or activation, when
    // Activate() runs.
    owner.clear();
}

void ProgressSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Activate();
}

void ProgressSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

void ProgressSheet::closeEvent(QCloseEvent *event)
{
    owner.clear();
    event->accept();   // not QDialog's: that would press Cancel instead of closing
}

void ProgressSheet::reject()
{
    // Escape is the Cancel button; the sheet never closes itself.
    if (Cancel->isEnabled())
        Cancel->click();
}

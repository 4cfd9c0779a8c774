/*
 * Builds a fixed-size list picker by hand and chooses its entry on each showing: a preset name
 * wins once, otherwise the name of the row selected in the shown window's library pane. OK only
 * hides the dialog and leaves the choice in the combo box. Cancel, and Escape through reject,
 * first set the index to -1. Closing from the title bar is refused.
 */
#include "gui/library/frmSelectPlaylist.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "gui/shown/ShownWindow.h"
#include "gui/platform/WindowAccessor.h"

frmSelectPlaylist::frmSelectPlaylist(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectPlaylist"));
    setWindowTitle(tr("Select Playlist"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(240, 88);

    QFont font12 = font();
    font12.setPointSize(12);

    StaticText1 = new QLabel(tr("Select List:"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText1->setFont(font12);
    StaticText1->setGeometry(0, 14, 89, 20);

    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(20, 46, 80, 22);
    btnOK->setDefault(true);

    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(140, 46, 80, 22);
    btnCancel->setAutoDefault(false);

    cboSelectList = new QComboBox(this);
    cboSelectList->setObjectName(QStringLiteral("cboSelectList"));
    cboSelectList->setFont(font12);
    cboSelectList->setGeometry(94, 14, 126, 20);
    cboSelectList->setToolTip(tr("Select a Playlist before continuing"));

    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, cboSelectList);

    connect(btnOK, &QPushButton::clicked, this, &frmSelectPlaylist::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &frmSelectPlaylist::btnCancel_Action);
}

frmSelectPlaylist *frmSelectPlaylist::instance() { return WindowAccessor::instance<frmSelectPlaylist>(); }

void frmSelectPlaylist::Activate()
{
    // The move happens before the window check, so the dialog opens at the pointer even when there
    // is no shown window to choose from.
    move(QCursor::pos());
    ShownWindow *window = shownWindow();
    if (!window)
        return;
    // The preset is cleared whether it matches or not, so it serves one showing only;
    // MatchFixedString makes the match case-insensitive.
    if (!preset.isEmpty()) {
        const int i = cboSelectList->findText(preset, Qt::MatchFixedString);
        preset.clear();
        if (i >= 0) {
            cboSelectList->setCurrentIndex(i);
            return;
        }
    }
    // A pane row of -1 (nothing selected) is read as row 0. value() gives an empty name for a row
    // past the end of the lists, and the loop below then rarely finds a match.
    const QString name = window->paneLists().value(std::max(0, window->paneSelectedRow()));
    for (int i = 0; i < cboSelectList->count(); ++i) {
        if (cboSelectList->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            cboSelectList->setCurrentIndex(i);
            return;
        }
    }
}

void frmSelectPlaylist::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Chosen after the base handling, on every showing and not only the first.
    Activate();
}

void frmSelectPlaylist::btnOK_Action() { hide(); }

void frmSelectPlaylist::btnCancel_Action()
{
    cboSelectList->setCurrentIndex(-1);
    hide();
}

void frmSelectPlaylist::reject() { btnCancel_Action(); }

void frmSelectPlaylist::closeEvent(QCloseEvent *event)
{
    // No close box: left through OK or Cancel only.
    event->ignore();
}

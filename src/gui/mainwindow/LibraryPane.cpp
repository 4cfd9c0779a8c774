/*
 * Drives the main window's library pane. The pane is a table whose row 0 is always "All" and whose
 * other rows are the library's lists. Column 1 holds the name, and column 2 holds a flag set for
 * smart lists and for the All row. refreshLibraryListBox rebuilds the rows, refills the picker
 * names and reselects the shown list. Selection and clicks ask the window to show a list. Renames
 * are edited in place and committed on Return or lost focus. Deletes ask first and remove the row
 * only when the command reports done. Drops are deferred, then added to a plain list.
 */
#include "gui/mainwindow/LibraryPane.h"

#include "core/database/CacheQueries.h"
#include "core/library/LibraryManager.h"
#include "gui/platform/ModalShow.h"
#include "gui/controls/Pictures.h"
#include "gui/controls/UtilityButton.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/mainwindow/CacheListPane.h"
#include "gui/mainwindow/KeyText.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/MainWindowLayout.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/smartlists/SmartCacheListWindow.h"

#include <QCoreApplication>
#include <QLocale>
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include "gui/shown/ShownForms.h"
#include "workspace/Commands.h"
#include "workspace/ShownList.h"

namespace {

// Always matched without case, so "ALL" and "all" are also refused as list names.
const QString kAll = QStringLiteral("All");

bool isAll(const QString &name)
{
    return name.compare(kAll, Qt::CaseInsensitive) == 0;
}

// Comma-separated captions, chosen by BuildCacheContext. A smart row adds Edit Smart Cachelist,
// and with no row selected there is no Rename entry.
const char *const kSmartListCaptions =
    "New Cache List, New Smart Cache List, -, Rename Cachelist, Edit Smart Cachelist, -, Delete Cache List";
const char *const kPlainListCaptions = "New Cache List, New Smart Cache List, -, Rename Cachelist, -, Delete Cache List";
const char *const kNoListCaptions = "New Cache List, New Smart Cache List, -, Delete Cache List";
// The menu's items as shown (the menu shows each caption translated).
[[maybe_unused]] const char *const kListContextShown[] = {
    QT_TRANSLATE_NOOP("MainWindow", "New Cache List"),
    QT_TRANSLATE_NOOP("MainWindow", "New Smart Cache List"),
    QT_TRANSLATE_NOOP("MainWindow", "Rename Cachelist"),
    QT_TRANSLATE_NOOP("MainWindow", "Edit Smart Cachelist"),
    QT_TRANSLATE_NOOP("MainWindow", "Delete Cache List"),
};

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

LibraryPane::LibraryPane(MainWindow &window) : QObject(&window), m_w(window) {}

void LibraryPane::connectControls()
{
    MainWindow *w = &m_w;
    connect(w->AddButton1, &UtilityButton::Action, this, &LibraryPane::AddButton1_Action);
    connect(w->RemoveButton1, &UtilityButton::Action, this, &LibraryPane::RemoveButton1_Action);

    LibraryPaneBox *LibraryListBox = w->LibraryListBox;
    connect(LibraryListBox, &QTreeWidget::itemSelectionChanged, this, &LibraryPane::LibraryListBox_Change);
    // itemClicked fires even when the row was already selected, unlike itemSelectionChanged. The
    // row index is worked out from the item.
    connect(LibraryListBox, &QTreeWidget::itemClicked, this, [this, LibraryListBox](QTreeWidgetItem *item, int) {
        LibraryListBox_Click(LibraryListBox->indexOfTopLevelItem(item));
    });
    // The pane follows every change of the shown list, whichever control caused it.
    connect(&w->shownList(), &ShownList::listShown, this, &LibraryPane::followShownList);
    connect(LibraryListBox, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) {
        LibraryListBox_DoubleClick();
    });
    // The handler's result is written back through the pointer, which tells the box whether the
    // key was consumed.
    connect(LibraryListBox, &LibraryPaneBox::keyDown, this,
            [this](const QString &key, bool *consumed) { *consumed = LibraryListBox_KeyDown(key); });
    connect(LibraryListBox, &LibraryPaneBox::cellKeyDown, this,
            [this](int row, int column, const QString &key) { LibraryListBox_CellKeyDown(row, column, key); });
    connect(LibraryListBox, &LibraryPaneBox::cellLostFocus, this,
            [this](int row, int column) { LibraryListBox_CellLostFocus(row, column); });
    // The drop's data is ignored. The codes come from the window's drag state, which
    // LibraryListBox_DropObject reads later.
    connect(LibraryListBox, &LibraryPaneBox::dropObject, this,
            [this](const QMimeData *, int action) { deferPaneDrop(action); });

    // The action's object name is passed on and compared with the English captions in
    // CacheContext_Action.
    connect(w->CacheContext, &QMenu::triggered, this, [this](QAction *a) { CacheContext_Action(a->objectName()); });
}

void LibraryPane::LibraryListBox_Open()
{
    QPixmap *plain = Pictures::playlist_icon();
    QPixmap *smart = Pictures::smartplaylist_icon();
    // A missing picture is replaced by an empty pixmap.
    m_w.LibraryListBox->setIcons(plain ? *plain : QPixmap(), smart ? *smart : QPixmap());
    // The pane takes text drops: the caches dragged from the cache list.
    m_w.LibraryListBox->setAcceptDrops(true);
    // Drops on a tree widget arrive at its viewport, so both the widget and its viewport accept
    // them.
    m_w.LibraryListBox->viewport()->setAcceptDrops(true);
}

void LibraryPane::refreshLibraryListBox()
{
    // Signals are blocked only while rows are deleted, so emptying the selection does not ask to
    // show another list.
    m_w.LibraryListBox->blockSignals(true);
    m_w.LibraryListBox->deleteAllRows();
    m_w.LibraryListBox->blockSignals(false);
    // Row 0 is always All, and its column-2 flag is set. fillPicker still takes it by its row
    // number.
    m_w.LibraryListBox->addRow(QString());
    m_w.LibraryListBox->setCell(0, 1, kAll);
    m_w.LibraryListBox->setCellCheck(0, 2, true);

    // When listNames gives nothing, the pane holds only the All row.
    if (const auto lists = LibraryManager::listNames()) {
        for (const LibraryManager::ListName &list : *lists) {
            m_w.LibraryListBox->addRow(QString());
            const int r = m_w.LibraryListBox->lastIndex();
            m_w.LibraryListBox->setCell(r, 1, list.name);
            m_w.LibraryListBox->setCellCheck(r, 2, list.smart);
        }
    }
    fillPicker();
    // Runs last, once every row exists, so the shown list's row can be found by its name.
    selectShownListInPane();
}

void LibraryPane::fillPicker()
{
    // "All" and the plain lists of the pane, in its order: the lists a cache can be added to.
    QStringList names;
    for (int r = 0; r < m_w.LibraryListBox->rowCount(); ++r) {
        // Row 0 passes whatever its flag says, and other rows pass only when they are not smart.
        // For example, rows All, Trip (plain) and Near (smart) give the picker All and Trip.
        if (r == 0 || !m_w.LibraryListBox->cellCheck(r, 2))
            names << m_w.LibraryListBox->cell(r, 1);
    }
    // Kept for pickList, which reads these names rather than the combo box.
    m_pickerNames = names;
    QComboBox *picker = frmSelectPlaylist::instance()->cboSelectList;
    picker->clear();
    picker->addItems(names);
}

void LibraryPane::selectShownListInPane()
{
    // Does nothing when no list has been shown yet, a row is already selected, an edit is running
    // or the pane is empty.
    if (m_w.LastRefresh().isEmpty() || m_w.LibraryListBox->listIndex() >= 0 || m_w.LibraryListBox->isEditing()
        || m_w.LibraryListBox->rowCount() == 0)
        return;
    // Falls back to row 0, All, when no row carries the shown name.
    int row = 0;
    for (int r = 0; r < m_w.LibraryListBox->rowCount(); ++r) {
        if (m_w.LibraryListBox->cell(r, 1).compare(m_w.LastRefresh(), Qt::CaseInsensitive) == 0) {
            row = r;
            break;
        }
    }
    // Blocked so that setting the row does not run LibraryListBox_Change and ask for the list
    // again.
    QSignalBlocker quiet(m_w.LibraryListBox);
    m_w.LibraryListBox->setListIndex(row);
}

void LibraryPane::followShownList(const QString &list)
{
    LibraryPaneBox *pane = m_w.LibraryListBox;
    // A list the user asked for waits: its row stays selected.
    if (list.isEmpty() || pane->isEditing() || m_w.shownList().isWaiting())
        return;
    // Names are compared without case. A list that has no row leaves the selection as it is.
    for (int r = 0; r < pane->rowCount(); ++r) {
        if (pane->cell(r, 1).compare(list, Qt::CaseInsensitive) != 0)
            continue;
        // The row is set only when it differs, with signals blocked, because the list is already
        // shown.
        if (pane->listIndex() != r) {
            QSignalBlocker quiet(pane);
            pane->setListIndex(r);
        }
        return;
    }
}

void LibraryPane::LibraryListBox_Click(int row)
{
    // A child item gives -1 from indexOfTopLevelItem and is ignored here, as are clicks during a
    // rename.
    if (row < 0 || row >= m_w.LibraryListBox->rowCount() || m_w.LibraryListBox->isEditing())
        return;
    const QString listName = m_w.LibraryListBox->cell(row, 1);
    if (m_w.shownList().isRefreshing())
        return;   // a list is on its way (this one, asked for by the selection's change)
    // Only a list other than the one last refreshed is requested, and the window's import word is
    // cleared before each switch.
    if (!listName.isEmpty() && listName.compare(m_w.LastRefresh(), Qt::CaseInsensitive) != 0) {
        m_w.m_importWord.clear();
        m_w.refreshCoordList(listName);
    }
}

void LibraryPane::LibraryListBox_Change()
{
    const int row = m_w.LibraryListBox->listIndex();
    if (row < 0) {
        // A Ctrl-click on the shown list's row would leave none selected, and a
        // delete would then act on the whole library.
        selectShownListInPane();
        return;
    }
    // During an in-place rename, selection changes are not acted on.
    if (m_w.LibraryListBox->isEditing())
        return;
    const QString listName = m_w.LibraryListBox->cell(row, 1);
    if (!listName.isEmpty() && listName.compare(m_w.LastRefresh(), Qt::CaseInsensitive) != 0) {
        m_w.m_importWord.clear();
        m_w.refreshCoordList(listName);
    }
}

void LibraryPane::LibraryListBox_DoubleClick()
{
    GetOldPlaylistName();
}

bool LibraryPane::LibraryListBox_KeyDown(const QString &key)
{
    // Return starts a rename. Backspace and forward Delete delete the selected list but report the
    // key as not consumed.
    switch (KeyText::code(key)) {
    case 13:
        GetOldPlaylistName();
        return true;
    case 8:
    case 127:
        deleteSelectedList();
        return false;
    default:
        return false;
    }
}

void LibraryPane::GetOldPlaylistName()
{
    const int row = m_w.LibraryListBox->listIndex();
    if (row < 0)
        return;
    // Kept in the window for commitRename, which compares the typed name with it and puts it back
    // after a refusal.
    m_w.OldPlayName = m_w.LibraryListBox->cell(row, 1);
    // All cannot be renamed, so no edit starts and EditingListName stays false.
    if (isAll(m_w.OldPlayName))
        return;
    m_w.EditingListName = true;
    m_w.LibraryListBox->editCell(row, 1);
}

bool LibraryPane::LibraryListBox_CellKeyDown(int row, int, const QString &key)
{
    // Both Return and a loss of focus commit. The first commit clears EditingListName, so the
    // second one does nothing.
    if (KeyText::code(key) == 13 && m_w.EditingListName)
        commitRename(row);
    return false;
}

void LibraryPane::LibraryListBox_CellLostFocus(int row, int)
{
    if (m_w.EditingListName)
        commitRename(row);
}

void LibraryPane::commitRename(int row)
{
    QString typed = m_w.LibraryListBox->cell(row, 1);
    // Apostrophes are dropped from the typed name, so "Bob's" becomes "Bobs".
    typed.remove(QLatin1Char('\''));
    m_w.NewPlayName = typed;
    // Cleared before any dialog below, so a later loss of focus or Return does not commit this
    // edit a second time.
    m_w.EditingListName = false;

    // A list needs a name of its own: not empty, not "All", not another list's.
    QString refusal;
    if (m_w.NewPlayName.trimmed().isEmpty()) {
        refusal = tr("A cache list needs a name.");
    } else if (isAll(m_w.NewPlayName)) {
        refusal = tr("The name \"All\" stands for the whole library. Please choose another name.");
    } else if (m_w.NewPlayName != m_w.OldPlayName && LibraryManager::nameTakenByAnother(m_w.NewPlayName, m_w.OldPlayName)) {
        refusal = tr("There is already a cache list named \"%1\". Please choose another name.").arg(m_w.NewPlayName);
    }
    if (!refusal.isEmpty()) {
        Dialogs::msgBox(refusal, &m_w);
        m_w.NewPlayName = m_w.OldPlayName;
        // After a refusal the cell shows the old name again.
        m_w.LibraryListBox->setCell(row, 1, m_w.OldPlayName);
        return;
    }
    if (m_w.NewPlayName == m_w.OldPlayName) {
        m_w.LibraryListBox->setCell(row, 1, m_w.NewPlayName);
        return;
    }
    if (Library *library = shownLibrary())
        Commands::renameList(*library, m_w.OldPlayName, m_w.NewPlayName, &m_w.NewPlayName);
    m_w.LibraryListBox->setCell(row, 1, m_w.NewPlayName);
    fillPicker();
    // The list shown under its old name is now shown under the new one.
    if (m_w.LastRefresh().compare(m_w.OldPlayName, Qt::CaseInsensitive) == 0) {
        // The shown list's search is kept under the new name.
        m_w.shownList().setShown(m_w.NewPlayName, m_w.shownList().search());
        m_w.m_importWord.clear();
        m_w.cacheListPane().ShowListCount();
    }
}

bool LibraryPane::confirmListDelete(const QString &listName)
{
    // "All" is never deleted (the library says so with a beep): nothing to ask.
    if (isAll(listName))
        return true;
    // listSize may give nothing, and the question then leaves out the count.
    const std::optional<qint64> n = CacheQueries::listSize(listName);
    QString question = tr("Delete the cache list \"%1\"?").arg(listName);
    // A count of 1 takes the singular sentence. Any other count takes the plural, formatted for
    // the locale, such as 1,234.
    if (n)
        question += QStringLiteral("\n\n")
                    + (*n == 1 ? tr("It holds %1 cache; it stays in the library.")
                               : tr("It holds %1 caches; they stay in the library."))
                          .arg(QLocale().toString(*n));
    else
        question += QStringLiteral("\n\n") + tr("Its caches stay in the library.");
    // Only an answer of 6 counts as agreement to delete.
    return Dialogs::askDestructive(question, 4, QString(), &m_w) == 6;
}

void LibraryPane::deleteSelectedList()
{
    int removedAt = -1;
    // Stops at the first selected row: a refusal returns at once, and one removal ends the loop. A
    // failed removal moves on to the next selected row.
    for (int row = 0; row < m_w.LibraryListBox->rowCount(); ++row) {
        if (!m_w.LibraryListBox->selected(row))
            continue;
        if (!confirmListDelete(m_w.LibraryListBox->cell(row, 1)))
            return;
        if (shownLibrary() && Commands::removeList(*shownLibrary(), m_w.LibraryListBox->cell(row, 1)).done) {
            m_w.LibraryListBox->removeRow(row);
            removedAt = row;
            break;
        }
    }
    if (removedAt >= 0) {
        // Selects the row that took the removed one's place, or the new last row. For example,
        // removing row 3 of 4 leaves 3 rows and selects row 2.
        m_w.LibraryListBox->setListIndex(std::min(removedAt, m_w.LibraryListBox->rowCount() - 1));
        fillPicker();
    }
}

void LibraryPane::AddButton1_Action()
{
    // Without a shown library nothing happens.
    if (Library *library = shownLibrary())
        Commands::newList(*library);
}

void LibraryPane::RemoveButton1_Action()
{
    deleteSelectedList();
}

bool LibraryPane::listStillExists(const QString &listName)
{
    // When the list is gone, the pane is rebuilt so it stops offering it.
    if (LibraryManager::listExists(listName))
        return true;
    Dialogs::msgBox(tr("The cache list \"%1\" no longer exists. Nothing was added to it.").arg(listName),
                    &m_w);
    refreshLibraryListBox();
    return false;
}

QString LibraryPane::pickList()
{
    // The lists a cache can be added to: the plain ones.
    QStringList plain = m_pickerNames;
    // Built from m_pickerNames, so it reflects the last fillPicker rather than a fresh read.
    plain.removeIf([](const QString &n) { return isAll(n); });
    if (plain.isEmpty()) {
        Dialogs::msgBox(tr("There is no cache list to add the caches to. Make one with the + button "
                           "under the lists, then add the caches to it."),
                        &m_w);
        return QString();
    }
    frmSelectPlaylist *picker = frmSelectPlaylist::instance();
    // The pane's list when it is a plain list, else the first plain list: never "All".
    const int row = m_w.LibraryListBox->listIndex();
    // Row 0 is All and a set flag means smart, so only a selected plain row presets the picker.
    picker->preset = row > 0 && !m_w.LibraryListBox->cellCheck(row, 2) ? m_w.LibraryListBox->cell(row, 1) : plain.first();
    ModalShow::exec(picker);
    // The picker is looked up again after its modal run. A missing picker or no current item
    // counts as Cancel.
    picker = WindowAccessor::existing<frmSelectPlaylist>();
    if (!picker || picker->cboSelectList->currentIndex() == -1)
        return QString();   // Cancel
    const QString chosen = picker->cboSelectList->currentText();
    if (isAll(chosen)) {
        Dialogs::msgBox(tr("Nothing was added: \"All\" is the whole library, which holds the caches "
                           "already. Choose a cache list to add them to."),
                        &m_w);
        return QString();
    }
    // Checked again because the list may have been deleted while the picker was open.
    return listStillExists(chosen) ? chosen : QString();
}

void LibraryPane::BuildCacheContext()
{
    const int row = m_w.LibraryListBox->listIndex();
    // With no row selected, the shortest caption set is used.
    const char *captions = kNoListCaptions;
    if (row >= 0)
        captions = m_w.LibraryListBox->cellCheck(row, 2) ? kSmartListCaptions : kPlainListCaptions;
    MainWindow::fillMenu(m_w.CacheContext, QString::fromLatin1(captions));
}

bool LibraryPane::Event_ConstructContextualMenu(QMenu *, int x, int y)
{
    // The bounds are exclusive on every side, so a click exactly on the pane's edge opens nothing.
    const QRect pane = m_w.windowLayout().winRect(m_w.LibraryListBox);
    const bool inside = pane.left() < x && x < pane.left() + pane.width() && pane.top() < y
                        && y < pane.top() + pane.height();
    // Row 0, All, gets no menu. The result is true either way.
    if (inside && m_w.LibraryListBox->listIndex() > 0) {
        BuildCacheContext();
        m_w.CacheContext->popup(QCursor::pos());
    }
    return true;
}

void LibraryPane::CacheContext_Action(const QString &chosen)
{
    const int row = m_w.LibraryListBox->listIndex();
    // With All or no row selected, no entry does anything, New Cache List included.
    if (row <= 0)
        return;
    // Trimmed and then compared without case against the English captions.
    const QString item = chosen.trimmed();
    if (same(item, QStringLiteral("New Cache List"))) {
        AddButton1_Action();
    } else if (same(item, QStringLiteral("New Smart Cache List"))) {
        SmartCacheListWindow::AddSmartPlaylist();
    } else if (same(item, QStringLiteral("Rename Cachelist"))) {
        GetOldPlaylistName();
    } else if (same(item, QStringLiteral("Edit Smart Cachelist"))) {
        SmartCacheListWindow::EditSmartCachelist(m_w.LibraryListBox->cell(row, 1));
    } else if (same(item, QStringLiteral("Delete Cache List"))) {
        // Acts on the current row only and leaves the selection where the removal puts it.
        if (confirmListDelete(m_w.LibraryListBox->cell(row, 1)) && shownLibrary()
            && Commands::removeList(*shownLibrary(), m_w.LibraryListBox->cell(row, 1)).done) {
            m_w.LibraryListBox->removeRow(row);
            fillPicker();
        }
    }
}

void LibraryPane::deferPaneDrop(int action)
{
    // The picker is modal: it runs once the drop has been delivered and, for a
    // drag of our own cache rows, once that drag is over (see dragEnded), never
    // inside the drag's own event handling.
    m_w.m_paneDropPending = true;
    // The list row the caches landed on, named now: the pane is filled anew
    // before the drop is handled. Not a plain list (All, a smart list, beside
    // the rows): the user is asked which list.
    const int row = m_w.LibraryListBox->dropRow();
    // Cleared first so that a drop beside the rows does not reuse an earlier target.
    m_dropTarget.clear();
    // Only a plain row (above 0, flag unset) becomes the target. A drop on a smart row leaves it
    // empty, and pickList asks instead.
    if (row > 0 && !m_w.LibraryListBox->cellCheck(row, 2))
        m_dropTarget = m_w.LibraryListBox->cell(row, 1);
    // During the window's own drag this returns with the drop pending and its target saved.
    // Otherwise a zero timer runs it after the current event.
    if (m_w.m_dragging)
        return;
    // The action is passed on, though the handler ignores it.
    QTimer::singleShot(0, this, [this, action] { LibraryListBox_DropObject(nullptr, action); });
}

void LibraryPane::LibraryListBox_DropObject(const QMimeData *, int)
{
    // The pane is refilled first, so dropRow can no longer be read here. The target was saved in
    // deferPaneDrop.
    refreshLibraryListBox();
    // The codes as they were taken, so a code holding a comma stays one code.
    QStringList codes = m_w.m_dragCodes;
    // The saved list is used only when it joins back to WorkAround exactly. Otherwise WorkAround
    // is split at commas, so "A,B" gives two codes.
    if (codes.join(QLatin1Char(',')) != m_w.WorkAround)
        codes = m_w.WorkAround.isEmpty() ? QStringList()
                                                     : m_w.WorkAround.split(QLatin1Char(','));
    if (!codes.isEmpty()) {
        const QString target = m_dropTarget;
        // A saved target is checked to still exist and used directly. Without one, the picker
        // asks. Either way an empty name adds nothing.
        const QString listName = !target.isEmpty() ? (listStillExists(target) ? target : QString()) : pickList();
        if (!listName.isEmpty()) {
            if (shownLibrary())
                Commands::addToList(*shownLibrary(), codes, listName);
            // The status line takes the singular or plural form, for example "3 caches added to
            // "Trip"".
            m_w.StatusWindowUpdate((codes.size() == 1 ? tr("%1 cache added to \"%2\"")
                                                       : tr("%1 caches added to \"%2\""))
                                       .arg(QLocale().toString(codes.size()), listName),
                                   1);
        }
    }
    // The drag state is cleared whatever happened, so the next drop starts fresh and no drop stays
    // pending.
    m_dropTarget.clear();
    m_w.cacheListPane().hideDropFeedback();
    m_w.WorkAround.clear();
    m_w.m_dragCodes.clear();
    m_w.m_paneDropPending = false;
}

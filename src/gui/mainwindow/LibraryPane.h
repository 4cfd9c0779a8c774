#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class MainWindow;
class QMenu;
class QMimeData;

// The library pane of the main window (LibraryListBox, a LibraryPaneBox) and
// what belongs to it: choosing the list shown, renaming and deleting a list,
// the + and - buttons under it, its row menu (CacheContext), the drop of
// cache rows on it and the list picker it fills.
class LibraryPane : public QObject {
    Q_OBJECT
public:
    explicit LibraryPane(MainWindow &window);

    // Connects the pane, its buttons and its menu (made by the window) to what they do here.
    void connectControls();
    // The pane's icons and its taking of drops.
    void LibraryListBox_Open();

    void refreshLibraryListBox();
    // The names the list picker offers: "All" and the plain lists, as of the last refill.
    QStringList pickerNames() const { return m_pickerNames; }
    // While a list is shown its pane row is selected: selects it when no row is.
    void selectShownListInPane();
    // The list shown changed (ShownList::listShown): its row becomes the
    // selected one, whichever road showed it.
    void followShownList(const QString &list);
    void GetOldPlaylistName();

    // ---- control-event handlers (true: the event is consumed)
    void LibraryListBox_Change();
    // A click on a row: its list is shown when it is not (a selected row whose
    // list another road replaced).
    void LibraryListBox_Click(int row);
    void LibraryListBox_DoubleClick();
    bool LibraryListBox_KeyDown(const QString &key);
    bool LibraryListBox_CellKeyDown(int row, int column, const QString &key);
    void LibraryListBox_CellLostFocus(int row, int column);
    void AddButton1_Action();
    void RemoveButton1_Action();

    // ---- the row menu
    // Fills CacheContext with the entries for the pane's current row.
    void BuildCacheContext();
    // A contextual click at (x, y) in window coordinates: over the pane, with
    // a list row current, the row menu opens. Always true.
    bool Event_ConstructContextualMenu(QMenu *base, int x, int y);
    void CacheContext_Action(const QString &item);

    // ---- drop
    // Something was dropped on the pane: the dragged caches join the list
    // chosen in the list picker.
    void LibraryListBox_DropObject(const QMimeData *drop, int action);
    void deferPaneDrop(int action);

    // Asks which plain list caches go to (the picker, never preset to "All");
    // empty after a Cancel, or when there is none or "All" was chosen (said).
    QString pickList();
    // Whether the list chosen in the picker is still there; says so when it is not.
    bool listStillExists(const QString &listName);

private:
    void commitRename(int row);
    void deleteSelectedList();
    // Asks before a cache list is deleted, naming it and how many caches it
    // holds (they stay in the library); No is the default. True: delete it.
    bool confirmListDelete(const QString &listName);
    // Writes "All" and the plain lists of the pane into the cache-list picker.
    void fillPicker();

    MainWindow &m_w;
    QStringList m_pickerNames;
    QString m_dropTarget;   // the plain list a drop landed on
};

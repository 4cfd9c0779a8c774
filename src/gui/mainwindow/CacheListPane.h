#pragma once

#include <QObject>
#include <QString>

class CacheListBox;
class MainWindow;
class QMimeData;
struct Cache;

// The cache list of the main window (CoordList, a CacheListBox) and what
// belongs to it: clicks, keys, the drag of cache rows and the drop of files,
// the header's sort, the cache-row menu (ContextualMenu1), the rows rewritten
// after an edit, the search field and the count of the list on the status line.
class CacheListPane : public QObject {
    Q_OBJECT
public:
    explicit CacheListPane(MainWindow &window);

    // Connects the list, its menu and the search fields (made by the window) to what they do here.
    void connectControls();

    // ---- control-event handlers (true: the event is consumed)
    bool CoordList_KeyDown(const QString &key);
    bool CoordList_CellClick(int row, int column, bool contextual);
    void CoordList_DoubleClick();
    // The list's selection moved, whatever moved it (a click, a key, the map,
    // a search, the editor's steps, a refresh): the details pane, the map and
    // an open cache editor show the cache of the current row.
    void CoordList_SelectionChange();
    // Whether a column sorts by number (the window's row comparison).
    bool CoordList_SortsByNumber(int column) const;
    bool CoordList_HeaderPressed(int column);

    // ---- the rows
    QString FindNextWaypoint(const QString &code);
    QString FindPrevWaypoint(const QString &code);
    QString FindSelectWaypoint();
    // Selects the first row of the cache `code` (as a click on it does); false when the list has none.
    bool selectCache(const QString &code);
    // After a save of the cache `code`: its row was read again as the save
    // wrote it (ShownList); a cache the list does not show is said.
    void UpdateRow(const QString &code, CacheListBox *list);
    void refreshDistances();
    void DeleteCoordFromList();
    void ShowListCount();
    // A distance text from the stored coordinates to home, in the display unit:
    // masked "#.###" or the plain text of the number.
    static QString distanceText(const QString &latitude, const QString &longitude, bool masked);

    // ---- search field
    QString getSearch() const;
    void setSearch(const QString &text);
    void txtSearchField_Search(const QString &text);
    void txtSearchField_SearchCleared();
    void SafetxtSearchField_TextChange();

    // ---- the cache-row menu
    // The caption of the menu's entry that opens the cache's listing page.
    static QString visitCaption();
    void ContextualMenu1_Open();
    // Fills ContextualMenu1 with the cache-row entries.
    void BuildCoordContext(const QString &name);
    void ContextualMenu1_Action(const QString &item);

    // ---- drag and drop
    // Cache rows begin to be dragged: shows the drop feedback around the pane
    // and takes the selected codes as the payload. True lets the drag go.
    bool CoordList_DragRow(QMimeData *drag, int row);
    // The pointer moves over the cache list: the drop feedback goes.
    void CoordList_MouseMove(int x, int y);
    // Files dropped on the cache list: the first is imported.
    void CoordList_DropObject(const QMimeData *drop, int action);
    void hideDropFeedback();

private:
    void setHomeFromCache(const QString &code);
    // The selected caches locked, unlocked or put on the ignore list (the menu's item).
    void lockOrIgnoreSelected(const QString &item);
    void copySelectedToList();
    // Copies the selected caches into another library the user chooses
    // (opened beside the current one, then closed) and says what it did.
    void copySelectedToLibrary();

    MainWindow &m_w;
};

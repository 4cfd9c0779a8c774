#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/Library.h"
#include "workspace/CacheListFill.h"

class CacheListModel;
class ShownListRefresh;

// The list the user is looking at: which list of which library, narrowed by
// which search, its rows (a CacheListModel), their order and which of them
// are selected. It fills its rows itself (request, a cooperative job:
// ShownListRefresh), sorts them and says which row to select (filled); the
// windows that show the list, its map, details and editor ask it which cache
// a row shows and which caches are selected.
//
// There is one road by which written caches reach the rows: every write of
// the library (an edit, its undo and redo, an import and its undo, a copy
// into it, field notes, challenge verdicts, a change of the display
// settings) says which caches it wrote (Library::cachesWritten), and the
// list reads those caches again through its statement, their cells made by
// the same fill as the whole list's. A cache that left the list (or the
// library) loses its row; one that joined it, a write of every cache or one
// that names another list to show has the list filled again (keeping the
// cache selected), since where a row belongs depends on the order.
class ShownList : public QObject {
    Q_OBJECT
public:
    // Shows its rows in `model` (not owned; the view's model in a window).
    explicit ShownList(CacheListModel *model, QObject *parent = nullptr);
    ~ShownList() override;

    CacheListModel *model() const { return m_model; }
    // The selection of the rows (not owned; a window's view has one). Without
    // one, nothing is selected.
    void setSelectionModel(QItemSelectionModel *selection);
    QItemSelectionModel *selectionModel() const { return m_selection; }

    // How the rows show distances and coordinates, asked at each fill (none:
    // as the library's settings say).
    void setDisplaySource(std::function<CacheListFill::Display()> source) { m_display = std::move(source); }
    CacheListFill::Display display() const;

    // The order of the rows: the list column they are sorted by (-1 or 0:
    // the statement's order) and which way.
    struct Sort {
        int column = -1;
        bool descending = false;
    };
    // Where the order is kept (the window's preferences), asked at each fill; none: the statement's order.
    void setSortSource(std::function<Sort()> source) { m_sort = std::move(source); }
    Sort sortOrder() const { return m_sort ? m_sort() : Sort(); }
    // Sorts the rows by `column`; the selection stays on its caches.
    // `justFilled`: the rows were just filled (the rows shown first are
    // sorted at once, the rest of a long list behind them: CacheListModel::sortRows).
    void sortBy(int column, bool descending, bool justFilled = false);

    // The library whose list is shown; its written caches are read again.
    void setLibrary(Library *library);
    Library *library() const { return m_library.data(); }

    QString list() const { return m_list; }
    QString search() const { return m_search; }
    // What the rows now show (said by the one who filled them); says
    // listShown.
    void setShown(const QString &list, const QString &search);

    // Fills the rows with `list` narrowed by `search`, at once. False, with
    // nothing changed, when there is no library or the list cannot be read.
    bool show(const QString &list, const QString &search = QString());

    // Fills the rows with `list` narrowed by `search` a slice at a time,
    // sorted at the end, and says which row to select (filled). A request
    // made while a fill runs waits, the newest one only. `typing`: the search
    // text changed (its rows may be found among those shown or held);
    // `keepSelection`: the list changed under the user, whose cache stays selected.
    void request(const QString &list, const QString &search, bool typing = false, bool keepSelection = false);
    // A fill runs or waits.
    bool isRefreshing() const;
    // A fill waits for the one running: the list it asks for is the newest wanted.
    bool isWaiting() const;
    // Runs the fill and the one waiting to their end.
    void finishRefresh();
    // While a fill runs: the list and search it fills with.
    bool filling(QString &list, QString &search) const;
    // The fill (its slices' length may be set).
    ShownListRefresh &refresh() const { return *m_refresh; }

    // The cache of the current row when it is selected, else of the first
    // selected row; empty when none is selected.
    QString currentCode() const;
    // The caches of the selected rows, in the rows' order.
    QStringList selectedCodes() const;
    // Makes the row of `code` the current and only selected one; false when no row shows it.
    bool select(const QString &code);
    // Makes the rows of `codes` the selected ones (the first of them current);
    // how many of them the list shows.
    int selectAll(const QStringList &codes);
    // The row that shows `code` (the first, or with `last` the last of
    // several); -1 when none does.
    int rowOf(const QString &code, bool last = false) const;
    // The cache the row shows; empty outside the rows.
    QString codeAt(int row) const;
    // The column of the rows headed `heading` (case aside); -1 when none is.
    int columnOf(const QString &heading) const;
    // The text the row shows in `column`; empty outside the rows.
    QString textAt(int row, int column) const;

    // Reads the rows of these caches again. Returns false when a cache joined
    // the list or the rows are being filled (refillWanted is said then too).
    bool reread(const QStringList &codes);

    // What a write of the library changed reaches the rows: the caches it
    // names are read again (reread), or the list is filled anew (the list
    // shown, or "All" when it is gone or the write asks for it).
    void written(const Library::Written &written);

signals:
    // The rows show `list` now: a fill of it ended, it was renamed, or one
    // who filled the rows said so. Whoever shows which list is shown (the
    // library pane's selection) follows it, whichever road showed it.
    void listShown(const QString &list);
    // These caches' rows were read again (in place, or removed).
    void rowsReread(const QStringList &codes);
    // A fill changed how many rows there are.
    void counted();
    // A fill has ended: the rows are sorted, and `row` is the one to select
    // (the first, or the one of the cache selected before; -1: no rows).
    void filled(int row);

private:
    // The list shown, or "All" when there is none or it is gone.
    QString listToShow() const;
    void refill(const QString &list, bool keepSelection);

    CacheListModel *m_model;
    QPointer<QItemSelectionModel> m_selection;
    QPointer<Library> m_library;
    QMetaObject::Connection m_written;
    std::function<CacheListFill::Display()> m_display;
    std::function<Sort()> m_sort;
    ShownListRefresh *m_refresh;
    QString m_list;
    QString m_search;
    QString m_searchWanted;   // the search of the newest request
};

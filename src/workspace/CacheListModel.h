#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/database/CacheListFirstRows.h"
#include "core/database/CacheListStore.h"
#include "core/database/UserColumnValues.h"

class CacheListReader;
class Library;
class QItemSelectionModel;
class QTimer;
struct HeldCacheRows;

// The rows of the cache list. A list filled from the library shows the rows
// of a CacheListStore (which keeps every cell's stored text compactly); the
// text of a cell is made when it is asked for (for the rows on screen), with
// the coordinates, ratings and distance formatted as the fill's settings say.
// Rows may also be given as plain texts (appendRow, addRow and setCell).
//
// The whole library is shown in two steps: first the rows of a quick first
// reading (CacheListFirstRows: codes, coordinates, the sort column), whose
// other cells are looked up by row number when they are shown, while the
// store is still being read (CacheListReader); then, once it is read, the
// store's rows, which are the same rows. Whatever needs every row's cell of
// another column (a sort by it, a search, a cell asked for by the program)
// waits for the store.
//
// A row of the model stands for a record: a row of the store, or a plain row.
// Sorting and searching reorder or choose records; sort keys are made once
// per record and column and kept while the records stay, so a search that
// shows another choice of the same records sorts it without making them again.
class CacheListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How the list's columns show a store's cells, and the settings they are shown with.
    struct Cells {
        // The list's columns of today show TypeName (the type's icon and
        // name), SizeName (the container's picture and name), Coordinates,
        // DistanceUnit (with its unit), Bearing, Day (a date's day), Number,
        // NoteMark (a mark for a note), LockMark (a lock for a locked cache), FlagMark (a flag for a
        // flagged one), YesMark (a tick for a flag that says yes) and Counted (a value counted per cache:
        // ListColumns::perCache).
        // TourPlace shows the cache's place in the list's tour (`tour`).
        // UserValue shows the cache's value of a user column (`userValues`,
        // the column's place there in `counted`), after the catalogue's columns.
        enum Kind { None, Text, Latitude, Longitude, Rating, Distance, TypeName, SizeName, Coordinates, DistanceUnit,
                    Bearing, Day, Number, NoteMark, Counted, TourPlace, LockMark, UserValue, FlagMark, YesMark };
        struct Source {
            Kind kind = None;
            int column = -1;   // the store's column (none for Distance, Coordinates, DistanceUnit, Bearing, Counted)
            int counted = 0;   // Counted: a ListColumns::Counted; UserValue: the column's place in `userValues`
        };
        // The kind reads a column of the store.
        static bool readsStore(Kind kind)
        {
            return kind != None && kind != Distance && kind != Coordinates && kind != DistanceUnit && kind != Bearing
                   && kind != Counted && kind != TourPlace && kind != UserValue;
        }
        // The library the rows were read from (null once it is gone): the
        // cells looked up or counted later are read from it.
        QPointer<Library> library;
        std::shared_ptr<const CacheListStore> store;
        // The rows of the first reading, while the store is being read (store null then).
        std::shared_ptr<CacheListFirstRows> first;
        // The place of each cache in the tour of the list filled, by code (null: none).
        std::shared_ptr<const std::unordered_map<QByteArray, int>> tour;
        // The values of the library's user columns, read with the rows (null: none).
        std::shared_ptr<const UserColumnValues::Values> userValues;
        QStringList columns;           // the store's columns, by name
        int codeColumn = -1;           // the store's column of the cache code
        std::vector<Source> sources;   // per list column
        double homeLat = 0;
        double homeLong = 0;
        double units = 1;
        int coordFormat = 0;
    };

    // The kind of cache of a row (CacheKind, as an int), given for the cell of its code.
    static constexpr int KindRole = Qt::UserRole + 1;
    // The number a cell of the columns of today sorts by (distance, bearing
    // in degrees, the count, ...); invalid for a cell that sorts by its text.
    static constexpr int SortNumberRole = Qt::UserRole + 2;

    // What the window makes of a cell's look (the roles Background,
    // Decoration, Font and Foreground); none: the cells show text only.
    using Look = std::function<QVariant(const CacheListModel &model, const QModelIndex &index, int role)>;

    explicit CacheListModel(QObject *parent = nullptr);
    // The look answers the roles of how a row looks, and may answer the display of a cell (an
    // invalid value: the cell's text).
    void setLook(Look look) { m_look = std::move(look); }
    ~CacheListModel() override;

    // --- Qt model
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // --- cells
    int rows() const { return int(m_order.size()); }
    int columns() const { return m_columns; }
    void setColumnCount(int n);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QString heading(int column) const;
    void setHeading(int column, const QString &text);
    // Every column a list can show, each under its heading (the command
    // line's list and the tests read the rows so).
    void showEveryColumn();
    // The cache of the row has corrected coordinates (the store's flag).
    bool isCorrected(int row) const;
    // Marks the row's cache as corrected or not (an edit since the fill).
    void setCorrected(int row, bool corrected);
    // The cache of the row is not available (disabled), or archived (the store's flags).
    bool isUnavailable(int row) const;
    bool isArchived(int row) const;

    void clear();
    void addRow(const QString &firstCell);
    void removeRow(int row);
    // Bulk fill: beginFill() empties the model, appendRow() or showStore() add
    // rows without telling the view, endFill() resets the view once. Until then
    // the view sees no rows, so a fill may be spread over several turns of the
    // event loop.
    void beginFill();
    void appendRow(const QStringList &cells);
    void appendRow(const QString *cells, int count);
    // During a fill: every row of the store, in its order.
    void showStore(const Cells &cells);
    // During a fill: every row of `cells.first`, in its order, while
    // `reading` reads the store of the same rows, which takes their place
    // once it is read.
    void showFirstRows(const Cells &cells, std::unique_ptr<CacheListReader> reading);
    // The store of the rows shown is still being read.
    bool storePending() const { return m_reading != nullptr; }
    // Meanwhile: the cells of the first rows (as many as a tall screen shows)
    // are looked up now, side by side on the reader's connections, instead
    // of one row after the other as the view asks for them.
    void lookUpFirstRows();
    // Waits until it is read, and shows its rows.
    void waitForStore();
    void endFill();
    void setRows(std::vector<QStringList> &&rows);
    bool isFilling() const { return m_filling; }
    // Counts the fills begun, so a sliced fill can tell that another one replaced it.
    quint64 fillGeneration() const { return m_fillGeneration; }
    // Shows these rows of a store (ascending) in one step, as a fill does; the
    // rows held for searching stay, and so do the sort keys when the store is
    // the one shown already.
    void showStoreRows(const Cells &cells, std::vector<quint32> rows);
    const Cells &cells() const { return m_cells; }
    // The text of a row's cell as it shows (a row on screen may be looked up
    // alone while the store is read).
    QString shownCell(int row, int column) const;
    // The value counted for the row's cache that a Counted column shows (empty for another column).
    QByteArray countedCell(int row, int column) const;
    // The row stands for a record of the store (not a plain row).
    bool isStoreRow(int row) const;
    // The stored value of the row's cache in the store's column of this name
    // (shown or not); empty for a plain row or a column the store lacks.
    QByteArray storeValue(int row, QLatin1String storeName) const;
    // The list column that shows the store's column of this name; -1 when none does.
    int listColumnOf(QLatin1String storeName) const;
    // The column shows the cache's code.
    bool isCodeColumn(int column) const;
    // The column shows a decimal number (rating, distance): shown with the language's decimal point.
    bool showsDecimalNumber(int column) const;
    // The column shows the bearing from home ("NE ↗"): its compass point is shown in the program's language.
    bool showsBearing(int column) const;
    // The column shows a challenge's verdict ("qualifies", "close" ...): shown in the program's language.
    bool showsVerdict(int column) const;
    // The kind of cache of the row (CacheKind, as an int); invalid when the list lacks the type.
    QVariant kindOf(int row) const;
    // The cache code of every row, in the rows' order (what the map of the list shows).
    std::vector<QByteArray> codes() const;
    // The cache code of one row (empty outside the rows).
    QByteArray codeAt(int row) const;

    // Sorting. A column sorts by number when numericColumn(column) says so
    // (the number at the start of each cell, 0 when there is none), else by
    // text ignoring case. Equal keys keep their present order. The view's
    // selection and current row, given as `selection`, stay on their caches.
    void setNumericColumn(std::function<bool(int column)> numeric) { m_numericColumn = std::move(numeric); }
    // `firstShown`: the rows were just filled and are about to be shown. A
    // list of many records (setSortBehindFrom) then has the rows a view shows
    // first (kFirstShownRows) put in their places now, and is sorted whole on
    // threads of its own: until that order is in, a row further down or any
    // work with every row (another sort, a search, the codes) waits for it.
    void sortRows(int column, bool descending, QItemSelectionModel *selection = nullptr, bool firstShown = false);
    // The rows the view shows first that a sort of a list just filled puts in place at once.
    static constexpr int kFirstShownRows = 256;
    // From this many records on, a list just filled is sorted so.
    void setSortBehindFrom(quint32 records) { m_sortBehindFrom = records; }
    // The whole order is still being sorted.
    bool sortPending() const { return m_behind != nullptr; }
    // Waits until it is sorted, and takes the order.
    void waitForSort() { settleSort(); }

    // --- rows kept for searching (CacheListSearch.h)
    // The unfiltered rows of the list shown, while they stay true to the rows
    // this model was given: any change of a row or of the columns here drops them.
    HeldCacheRows *heldRows() const { return m_held.get(); }
    void setHeldRows(std::unique_ptr<HeldCacheRows> held);
    void dropHeldRows();

private:
    // A text key: the cell case-folded. The first twelve characters, packed
    // into three numbers, settle most comparisons; the rest are kept in the
    // column's pool.
    struct TextKey {
        quint64 head[3] = {0, 0, 0};
        quint32 from = 0;
        quint16 size = 0;        // the characters kept (at most 64), the heads' among them
        quint16 truncated = 0;   // the text is longer than those
    };
    // The keys of one column, one per record.
    struct Keys {
        bool valid = false;
        bool numeric = false;
        std::vector<double> numbers;
        std::vector<TextKey> texts;
        // The kept characters, in chunks (no copy of them all as the pool grows).
        static constexpr quint32 kChunk = 1u << 20;
        std::vector<std::unique_ptr<char16_t[]>> chunks;
        quint32 used = kChunk;   // in the last chunk
        char16_t *room(quint32 n, quint32 &from);
        const char16_t *at(quint32 from) const { return chunks[from >> 20].get() + (from & (kChunk - 1)); }
        TextKey add(QStringView folded);
        TextKey addUtf8(QByteArrayView text);   // folds the text itself
        TextKey addStored(QByteArrayView text);   // a stored cell, decoded as the list shows it
        // -1, 0 or 1 as the kept characters order (0: the same, both cut
        // off or neither: only their whole texts can tell).
        int compare(const TextKey &a, const TextKey &b) const;
        static void setHead(TextKey &key, const char16_t *units);
    };
    // The records of every row in the order the statement gave them, sorted
    // by one column: a search's rows sorted so are these, filtered.
    struct Sorted {
        int column = -1;
        bool descending = false;
        bool numeric = false;
        std::vector<quint32> records;
    };

    quint32 storeRecords() const
    {
        return m_cells.store ? m_cells.store->size() : m_cells.first ? m_cells.first->size() : 0;
    }
    quint32 records() const { return storeRecords() + quint32(m_plain.size()); }
    // `shown`: for the rows on screen, which may be looked up one by one
    // instead of waiting for the store.
    QString recordCell(quint32 record, int column, bool shown = false) const;
    QString storeCell(quint32 record, int column, bool shown = false) const;
    // The stored text of a store column of a record (valid until the next call).
    QByteArrayView rawCell(quint32 record, int storeColumn) const;
    // The column sorts by number whatever its heading (a column of today that shows one).
    bool sortsByNumber(int column) const;
    // The number a record's cell of such a column sorts by.
    double numberOf(quint32 record, int column) const;
    // The value counted for the record's cache (empty when none).
    QByteArray countedOf(quint32 record, int counted) const;
    // The record's place in the tour of the list (0 when none).
    int tourPlaceOf(quint32 record) const;
    // The record's value of the user column at `place` of the values read (empty when none).
    QByteArray userValueOf(quint32 record, int place) const;
    QByteArrayView codeOf(quint32 record) const;
    int plainCodeColumn() const;
    QByteArray recordCode(quint32 record, int plainColumn) const;
    double latitudeOf(quint32 record) const;
    double longitudeOf(quint32 record) const;
    // The column's cells can be made without waiting for the store.
    bool readyWithoutStore(int column) const;
    void adoptStore();
    void stopReading();
    static QString decode(QByteArrayView stored);
    static quint64 editKey(quint32 record, int column) { return (quint64(record) << 16) | quint64(column); }
    void invalidateKeys();
    Keys &keysFor(int column, bool numeric);
    void setKey(Keys &keys, quint32 record, const QString &text, int column);
    // The keys of a column of the newest log's or find's day (a Counted), read
    // from the days the library keeps; false when it keeps none (or for another column).
    bool newestDayKeys(Keys &keys, int counted) const;
    // The text keys of records 0 to n - 1 (of the texts `cell` gives, in the
    // store's encoding), made on several threads for many records.
    static void makeTextKeys(Keys &keys, quint32 n, const std::function<QByteArrayView(quint32)> &cell);
    // The number a cell's text sorts by in a column sorted by number.
    double keyNumber(int column, const QString &text) const;
    // Sorts records stably by their keys.
    void sortRecords(std::vector<quint32> &records, const Keys &keys, bool descending) const;
    // The part of it any thread may do (the keys left as they are meanwhile):
    // the records sorted by the keys' kept characters; `stop` set ends it
    // early, the order then not sorted.
    static void sortByKeys(std::vector<quint32> &records, const Keys &keys, bool descending,
                           const std::atomic<bool> *stop = nullptr);
    // The rest, on this thread: records whose text keys are the same and cut
    // off are ordered by their whole texts.
    void orderLongTexts(std::vector<quint32> &records, const Keys &keys, bool descending) const;
    // The first records of `records` as sortRecords orders them: at least
    // `n` (all when fewer), and every record whose key is that of the n-th.
    std::vector<quint32> firstRecords(const std::vector<quint32> &records, const Keys &keys, bool descending,
                                      std::size_t n) const;
    // The rows' records sorted on threads of their own (sortRows with firstShown).
    struct Behind {
        int column = -1;
        bool descending = false;
        bool numeric = false;
        std::size_t first = 0;        // the rows in their places already
        quint64 generation = 0;
        std::vector<quint32> records;   // every record, sorted once `thread` has ended
        std::atomic<bool> stop{false};
        std::thread thread;
    };
    // The record of a row: a row beyond those in place waits for the whole order.
    quint32 recordAt(int row) const
    {
        if (m_behind && size_t(row) >= m_behind->first)
            const_cast<CacheListModel *>(this)->settleSort();
        return m_order[size_t(row)];
    }
    // Waits for the sort behind the rows (if any) and puts every row in its place.
    void settleSort();
    // Stops that sort: the rows are about to be given anew.
    void dropSort();
    void reorder(std::vector<quint32> &&order, QItemSelectionModel *selection);
    void resetRecords();

    Look m_look;
    int m_columns = 0;
    QStringList m_headings;
    Cells m_cells;
    std::vector<QStringList> m_plain;                  // the plain rows' cells
    std::unordered_map<quint64, QString> m_edited;     // cells of store records set since the fill
    std::unordered_map<quint32, bool> m_correctedEdits;  // corrected flags of records set since the fill
    std::vector<quint32> m_order;                      // the record of each row
    std::vector<Keys> m_keys;
    Sorted m_sorted;
    std::unique_ptr<Behind> m_behind;
    quint64 m_behindGeneration = 0;
    quint32 m_sortBehindFrom = 100000;
    std::function<bool(int)> m_numericColumn;
    bool m_filling = false;
    quint64 m_fillGeneration = 0;
    std::unique_ptr<HeldCacheRows> m_held;
    std::unique_ptr<CacheListReader> m_reading;   // reads the store of the first rows shown
    QTimer *m_readingDone = nullptr;              // looks whether it has ended
    // The values counted per cache (ListColumns::Counted), read when a column
    // shows them, with the library's stamp then (CacheQueries::libraryStamp):
    // a new fill reads them again only when the library may read otherwise.
    mutable std::shared_ptr<const std::unordered_map<QByteArray, QByteArray>> m_counted[6];
    mutable QByteArray m_countedStamp[6];
    mutable bool m_countedChecked[6] = {false, false, false, false, false, false};   // in this fill
    // The values are looked up cache by cache while m_lookedUp (kept by
    // record in m_countedLooked), until kLookedUp rows asked; then they are
    // read for every cache at once. The newest days are looked up in the days
    // the library keeps when m_newestKept (NewestLogs::exists), else in its logs.
    mutable bool m_lookedUp[6] = {false, false, false, false, false, false};
    mutable std::unordered_map<quint32, QByteArray> m_countedLooked[6];
    mutable bool m_newestKept = false;
    static constexpr size_t kLookedUp = 4096;
    // The cells of first rows looked up by row number (a few screens' worth).
    mutable std::unordered_map<quint32, std::vector<QByteArray>> m_looked;
};

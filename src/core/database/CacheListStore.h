#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The rows of one list as its statement gave them, kept compactly for the
// cache list: the raw text of every kept column (the columns the list shows
// and searches), compressed in blocks of rows, beside each row's cache code,
// coordinates and correction flag, which are read often and kept as they are.
// Rows are numbered in the statement's order.
//
// The long texts (the descriptions) are kept in blocks of their own, so that
// showing or sorting by a short column never unpacks them, and a search looks
// at them only for the rows that no short column selects. Packed, they are
// written to a file of the store's own (Spill: unnamed, in the user's folder
// of cached files or else of temporary ones) and read back from it when wanted, so that they
// take none of the program's memory (the system keeps the file in its cache
// while it has room); where no such file can be written they stay in memory. The columns no
// search looks at (ListColumns::storeExtras: dates, favourite points, the
// note) are kept in blocks of a third kind, which a search never unpacks.
//
// append() and finish() are called on one thread, while worker threads
// compress the blocks already complete (or that thread compresses them
// itself, when several stores are filled at once, each on a thread of its
// own, and joined afterwards with absorb()). Once finish() has returned, the
// store no longer changes: cell() and forEachCell() are for one thread at a
// time (the one that filled it, or the one it was handed to), match() may
// run on several threads at once.
class CacheListStore {
public:
    // Who compresses the closed blocks: worker threads of the store's own, or
    // the thread that appends the rows; or nobody: AsGiven keeps the blocks as
    // they were given (a store of a few rows read once, where packing would
    // cost more than it saves).
    enum class Packing { Threads, Here, AsGiven };
    // The file the long texts of one or more stores are written to.
    class Spill;
    // A new one; null when none can be made (the long texts then stay in memory).
    static std::shared_ptr<Spill> newSpill();
    // Whether the spill files are read through a mapping of each (the
    // default) or block by block with pread (as where no mapping can be made).
    static void readSpillsThroughMapping(bool map);
    // `columns`: the names of the kept columns in order; those named in
    // `longColumns` (ignoring case) are the long texts, written to `spill`
    // (one of the store's own when null) unless the packing is AsGiven.
    CacheListStore(const QStringList &columns, const QStringList &longColumns, Packing packing = Packing::Threads,
                   std::shared_ptr<Spill> spill = nullptr);
    ~CacheListStore();
    CacheListStore(const CacheListStore &) = delete;
    CacheListStore &operator=(const CacheListStore &) = delete;

    int columnCount() const { return int(m_names.size()); }
    QString columnName(int column) const;
    int columnOf(const QString &name) const;   // ignoring case; -1 when not kept

    // ---- filling
    // One row: `cells` holds columnCount() texts as the database gives them.
    void append(const QByteArrayView *cells, bool corrected);
    // The same, with the cache's state: not available (disabled), archived.
    void append(const QByteArrayView *cells, bool corrected, bool unavailable, bool archived);
    // Waits until every row is kept; nothing is appended afterwards.
    void finish();
    // Moves the rows of `part` (finished, with the same columns) behind the
    // rows kept here, which are all in closed blocks: this store's rows are
    // then those of both, in order. `part` is left empty.
    void absorb(CacheListStore &&part);
    // The number at the start of a stored coordinate, as latitude() and longitude() read it.
    static double coordinateOf(QByteArrayView text);
    // Whether a stored flag (the column "corrected") is set: a number other than 0.
    static bool flagIsSet(QByteArrayView text);

    // ---- reading
    quint32 size() const { return m_rows; }
    QByteArrayView code(quint32 row) const;   // the text of the column "gcid"
    // The numbers at the start of the stored latitude and longitude (0 when none).
    double latitude(quint32 row) const { return m_latitude[row]; }
    double longitude(quint32 row) const { return m_longitude[row]; }
    bool corrected(quint32 row) const { return m_corrected[row]; }
    bool unavailable(quint32 row) const { return m_unavailable[row]; }
    bool archived(quint32 row) const { return m_archived[row]; }
    // The stored text of one cell; valid until the next call of cell().
    QByteArrayView cell(quint32 row, int column) const;
    // Calls f(row, text) for every row in order, for one column.
    void forEachCell(int column, const std::function<void(quint32, QByteArrayView)> &f) const;

    // ---- searching
    // The rows (ascending) in which some kept column a search looks at
    // (all but ListColumns::storeExtras, which are kept apart) contains `text` as the
    // list statement's search condition (LIKE '%text%' ESCAPE '/') finds it;
    // only rows of `within` (ascending) are looked at when it is given.
    std::vector<quint32> match(const QString &text, const std::vector<quint32> *within = nullptr) const;

    // The memory the rows take, in bytes.
    std::size_t bytes() const;
    // The bytes of the long texts written to the spill file (kept out of memory).
    std::size_t spilledBytes() const;

private:
    struct Part {
        const char *packed = nullptr;   // compressed: the text, then quint32 ends[rows * columns]
        quint32 packedSize = 0;
        quint32 rawSize = 0;
        bool lz4 = false;   // packed with LZ4 (else zstd)
        std::string given;   // Packing::AsGiven: the text and ends as they are (packed null)
        // Written to a spill file at `spilledAt` (packed null); null: kept in memory.
        Spill *spill = nullptr;
        quint64 spilledAt = 0;
    };
    struct Block {
        quint32 first = 0;
        quint32 count = 0;
        Part parts[3];   // 0: the short columns, 1: the long texts, 2: the columns no search looks at
    };
    struct Open {
        std::string text;
        std::vector<quint32> ends;
    };
    class Compressor;
    class Unpacked;
    class Slabs;

    void closeBlock();
    // The part's text and ends as one buffer; the open part goes on in `spare`.
    static std::string payload(Open &open, std::string spare);

    std::vector<QString> m_names;
    std::vector<int> m_part;   // per column: 0, 1 or 2
    std::vector<int> m_slot;   // per column: its place in its part
    int m_partColumns[3] = {0, 0, 0};
    int m_codeColumn = -1;
    int m_latColumn = -1;
    int m_lonColumn = -1;

    quint32 m_rows = 0;
    std::string m_codes;
    std::vector<quint32> m_codeEnds;
    std::vector<double> m_latitude;
    std::vector<double> m_longitude;
    std::vector<bool> m_corrected;
    std::vector<bool> m_unavailable;
    std::vector<bool> m_archived;

    std::vector<std::unique_ptr<Block>> m_blocks;
    std::unique_ptr<Slabs> m_slabs;   // the compressed parts' memory
    std::shared_ptr<Spill> m_spill;   // where this store's long texts go (null: nowhere yet)
    bool m_spillTried = false;        // m_spill was looked for
    std::vector<std::shared_ptr<Spill>> m_spills;   // every file a part of this store lies in
    Open m_open[3];
    quint32 m_openFirst = 0;
    Packing m_packing = Packing::Threads;
    std::unique_ptr<Compressor> m_compressor;
    struct Here;
    std::unique_ptr<Here> m_here;   // the compression context of Packing::Here, while filling
    std::unique_ptr<Unpacked> m_read;   // the blocks cell() unpacked last
    // What the threads of match() unpack into, kept from one search to the
    // next: a buffer met the first time costs more in the system's page
    // faults than unpacking into it.
    struct Scratch;
    mutable std::mutex m_scratchMutex;
    mutable std::vector<std::unique_ptr<Scratch>> m_scratch;
};

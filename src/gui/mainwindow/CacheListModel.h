#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "gui/mainwindow/CacheListSearch.h"

// The rows of the cache list. Every cell is text; a row is kept as one packed
// UTF-8 block (cell offsets, then the bytes) so that a library of 100,000
// caches with their long descriptions stays small and fills without one object
// per cell. Rows are held in the order the user sees them: sorting reorders
// the rows themselves, so a row number means the same to the view and to code.
class CacheListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CacheListModel(QObject *parent = nullptr);

    // --- Qt model
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // --- cells
    int rows() const { return int(m_rows.size()); }
    int columns() const { return m_columns; }
    void setColumnCount(int n);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QString heading(int column) const;
    void setHeading(int column, const QString &text);

    void clear();
    void addRow(const QString &firstCell);
    void removeRow(int row);
    // Bulk fill: beginFill() empties the model, appendRow() adds rows without
    // telling the view, endFill() resets the view once. Until then the view
    // sees no rows, so a fill may be spread over several turns of the event loop.
    void beginFill();
    void appendRow(const QStringList &cells);
    void appendRow(const QString *cells, int count);
    // The same with the cells given as UTF-8 bytes (as the database gives
    // them), kept without a detour through QString: cell() gives what
    // appendRow() of the texts the bytes decode to would give.
    void appendRowUtf8(const QByteArrayView *cells, int count);
    void endFill();
    void setRows(std::vector<QStringList> &&rows);
    bool isFilling() const { return m_filling; }
    // Counts the fills begun, so a sliced fill can tell that another one replaced it.
    quint64 fillGeneration() const { return m_fillGeneration; }

    // Sorting. A column sorts by number when numericColumn(column) says so
    // (the number at the start of each cell, 0 when there is none), else by
    // text ignoring case. Keys are computed once per fill and column and kept
    // until the column's cells change. Equal keys keep their present order.
    void setNumericColumn(std::function<bool(int column)> numeric) { m_numericColumn = std::move(numeric); }
    void sortRows(int column, bool descending);

    // --- rows kept for searching (CacheListSearch.h)
    // A row as it is kept, to be kept elsewhere as well (it is shared, not copied).
    const QByteArray &packedRow(int row) const;
    // Adds a row kept that way; during a fill.
    void appendPackedRow(const QByteArray &row);
    // The text of one cell of a kept row.
    static QByteArrayView cellOf(const QByteArray &row, int column) { return cellBytes(row, column); }
    // The unfiltered rows of the list shown, while they stay true to the rows
    // this model was given: any change of a row or of the columns here drops them.
    HeldCacheRows *heldRows() const { return m_held.get(); }
    void setHeldRows(std::unique_ptr<HeldCacheRows> held) { m_held = std::move(held); }
    void dropHeldRows() { m_held.reset(); }

private:
    // A text key: the cell case-folded, kept in its column's pool. The first
    // eight characters, packed into two numbers, settle most comparisons.
    struct TextKey {
        quint64 head[2] = {0, 0};
        qsizetype from = 0;
        qsizetype size = 0;
    };
    struct Keys {
        bool valid = false;
        bool numeric = false;
        std::vector<double> numbers;
        std::vector<TextKey> texts;
        std::vector<char16_t> pool;
        TextKey add(QStringView folded);
        TextKey addUtf8(QByteArrayView text);   // folds the text itself
        bool less(const TextKey &a, const TextKey &b) const;
        static void setHead(TextKey &key, const char16_t *units);
    };

    static QByteArray pack(const QString *cells, int count, int columns);
    static QByteArray packUtf8(const QByteArrayView *cells, int count, int columns);
    static QString unpack(const QByteArray &row, int column);
    static QByteArrayView cellBytes(const QByteArray &row, int column);
    static QStringList unpackAll(const QByteArray &row, int columns);
    // The row last added with addRow() stays unpacked while its cells are set
    // one by one, so the old-style fill (addRow, then setCell per column) is cheap.
    void flushOpenRow() const;
    void invalidateKeys(int column);
    void invalidateAllKeys();
    Keys &keysFor(int column, bool numeric);

    int m_columns = 0;
    QStringList m_headings;
    mutable std::vector<QByteArray> m_rows;
    std::vector<Keys> m_keys;
    std::function<bool(int)> m_numericColumn;
    bool m_filling = false;
    quint64 m_fillGeneration = 0;
    mutable int m_openRow = -1;
    mutable QStringList m_openCells;
    std::unique_ptr<HeldCacheRows> m_held;
};

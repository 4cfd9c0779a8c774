#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

// Searching as you type without the database. A list shown unfiltered keeps
// its rows (shared with the rows the list shows) and the raw text of the
// columns a search looks at; a later search text is answered from them with
// the rule of the list statement's search condition: a row is selected when
// one of the columns contains the text, ASCII letters compared without case
// (SQLite's LIKE), every other character as it is, "%", "_" and "/" literally.

// The text of a LIKE '%text%' pattern, matched against UTF-8 cells.
class LikeContains {
public:
    explicit LikeContains(const QString &text);
    // True when the cell (UTF-8, read up to its first NUL as SQLite does) contains the text.
    bool in(QByteArrayView cell) const;

private:
    QByteArray m_lower;   // the text in UTF-8, ASCII letters in lower case
};

// The unfiltered rows of one list in the order its statement gave them.
struct HeldCacheRows {
    // What they were read from; set by the one who keeps them.
    QString list;
    QString statement;    // the unfiltered statement of the list
    QByteArray state;     // the library and display settings they were read with

    std::vector<QByteArray> rows;   // the packed rows as the list shows them (CacheListModel)
    // For each search column: the list column that shows its text as read
    // (>= 0), or -1 - k for raw slot k.
    std::vector<int> searchCells;
    // The raw text of the search columns the list shows formatted
    // (coordinates, ratings): slot k of row r is
    // raw[rawOffsets[r * rawSlots + k] .. rawOffsets[r * rawSlots + k + 1]).
    int rawSlots = 0;
    std::string raw;
    std::vector<quint32> rawOffsets;

    // The rows of the search last answered from these, ascending.
    QString search;
    std::vector<quint32> result;

    QByteArrayView searchCell(std::size_t row, std::size_t column) const;
};

// The rows (indices into held.rows, ascending) in which some search column
// contains the text; only rows listed in `within` are looked at when it is given.
std::vector<quint32> matchHeldRows(const HeldCacheRows &held, const QString &text,
                                   const std::vector<quint32> *within = nullptr);

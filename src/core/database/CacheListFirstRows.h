#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

// The rows of a list as a first, quick reading gives them, in the list
// statement's order: each row's number in the library (rowid), its cache code,
// coordinates, correction flag and state (disabled, archived), and the stored text of one more column
// (the one the list is sorted by). Enough to show and sort the list while the
// rest of its columns are still being read.
class CacheListFirstRows {
public:
    quint32 size() const { return quint32(m_rowids.size()); }
    qint64 rowid(quint32 row) const { return m_rowids[row]; }
    QByteArrayView code(quint32 row) const { return slice(m_codes, m_codeEnds, row); }
    double latitude(quint32 row) const { return m_latitude[row]; }
    double longitude(quint32 row) const { return m_longitude[row]; }
    bool corrected(quint32 row) const { return (m_flags[row] & kCorrected) != 0; }
    bool unavailable(quint32 row) const { return (m_flags[row] & kUnavailable) != 0; }
    bool archived(quint32 row) const { return (m_flags[row] & kArchived) != 0; }

    // The store column (CacheListStore's numbering) whose texts are kept; -1 when none is.
    int textColumn() const { return m_textColumn; }
    void setTextColumn(int column) { m_textColumn = column; }
    bool hasTexts() const { return m_textColumn >= 0 && m_textEnds.size() == m_rowids.size(); }
    QByteArrayView text(quint32 row) const { return slice(m_texts, m_textEnds, row); }
    // The texts are no longer needed (the list made its sort keys of them).
    void dropTexts();

    // `latitude` and `longitude` are the numbers the store reads of the stored texts.
    void append(qint64 rowid, QByteArrayView code, double latitude, double longitude, bool corrected,
                QByteArrayView text, bool unavailable = false, bool archived = false);
    // Room for this many rows, and for this many bytes of codes and of texts.
    void reserve(std::size_t rows, std::size_t codeBytes, std::size_t textBytes);
    // The rows of `part` behind these; `part` is left empty.
    void absorb(CacheListFirstRows &&part);
    std::size_t codeBytes() const { return m_codes.size(); }
    std::size_t textBytes() const { return m_texts.size(); }
    void shrink();
    // The rows in the order of their row numbers (as they are, when they are in it already).
    void orderByRowid();
    // The rows of every part (each in the order of its row numbers) whose
    // numbers lie in from..to, behind these in the order of their numbers.
    void appendMerged(const std::vector<std::unique_ptr<CacheListFirstRows>> &parts, qint64 from, qint64 to);
    // The rows of every part, one after the other, in place of these; the parts are left empty.
    void joinInOrder(std::vector<std::unique_ptr<CacheListFirstRows>> &parts);
    // The first row of this row number at or after `from` (size() when none),
    // for a walk through rows in the order of their numbers.
    quint32 seekRowid(qint64 rowid, quint32 from) const;
    void setState(quint32 row, bool unavailable, bool archived)
    {
        m_flags[row] = char((m_flags[row] & kCorrected) | (unavailable ? kUnavailable : 0) | (archived ? kArchived : 0));
    }

    // The memory the rows take, in bytes.
    std::size_t bytes() const;

private:
    enum : char { kCorrected = 1, kUnavailable = 2, kArchived = 4 };
    static QByteArrayView slice(const std::string &all, const std::vector<quint32> &ends, quint32 row)
    {
        const quint32 from = row == 0 ? 0 : ends[row - 1];
        return QByteArrayView(all.data() + from, qsizetype(ends[row] - from));
    }

    std::vector<qint64> m_rowids;
    std::string m_codes;
    std::vector<quint32> m_codeEnds;
    std::vector<double> m_latitude;
    std::vector<double> m_longitude;
    std::vector<char> m_flags;
    int m_textColumn = -1;
    std::string m_texts;
    std::vector<quint32> m_textEnds;
};

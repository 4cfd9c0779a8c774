#include "gui/mainwindow/CacheListModel.h"

#include "core/platform/NumberText.h"

#include <QColor>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <numeric>

namespace {

// A packed row: quint32 n, quint32 offsets[n + 1] (relative to the text),
// then the UTF-8 text of the n cells one after the other.
inline quint32 readU32(const char *p)
{
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Copies UTF-16 text to bytes while it is ASCII; returns how many units were copied.
qsizetype copyAscii(const ushort *src, qsizetype len, char *out)
{
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    for (; i + 8 <= len; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(units, units));
    }
#endif
    while (i < len && src[i] < 0x80) {
        out[i] = char(src[i]);
        ++i;
    }
    return i;
}

// Decoding UTF-8 drops a byte-order mark at the start of the text.
bool beginsWithByteOrderMark(QByteArrayView text)
{
    return text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF';
}

const QColor kTint(239, 242, 246);
const QColor kWhite(255, 255, 255);

} // namespace

CacheListModel::CacheListModel(QObject *parent) : QAbstractTableModel(parent) {}

int CacheListModel::rowCount(const QModelIndex &parent) const
{
    // While a fill runs the view is shown no rows; it learns of them at endFill().
    return (parent.isValid() || m_filling) ? 0 : rows();
}

int CacheListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant CacheListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows() || index.column() >= m_columns)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        QString text = cell(index.row(), index.column());
        if (role == Qt::DisplayRole && text.size() > 300) {
            // A long description is shown by its beginning on one line.
            text.truncate(300);
        }
        if (role == Qt::DisplayRole)
            text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    }
    case Qt::BackgroundRole:
        // Even rows (row 0 first) are tinted, odd rows white, whatever they hold.
        return (index.row() % 2 == 0) ? kTint : kWhite;
    default:
        return QVariant();
    }
}

QVariant CacheListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return heading(section);
}

Qt::ItemFlags CacheListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

bool CacheListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rows())
        return false;
    dropHeldRows();
    flushOpenRow();
    if (!m_filling)
        beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    for (Keys &k : m_keys) {
        if (!k.valid)
            continue;
        if (k.numeric)
            k.numbers.erase(k.numbers.begin() + row, k.numbers.begin() + row + count);
        else
            k.texts.erase(k.texts.begin() + row, k.texts.begin() + row + count);
    }
    if (!m_filling)
        endRemoveRows();
    return true;
}

void CacheListModel::sort(int column, Qt::SortOrder order)
{
    sortRows(column, order == Qt::DescendingOrder);
}

void CacheListModel::setColumnCount(int n)
{
    n = std::max(0, n);
    if (n == m_columns)
        return;
    dropHeldRows();
    flushOpenRow();
    beginResetModel();
    m_columns = n;
    while (m_headings.size() < n)
        m_headings.append(QString());
    while (m_headings.size() > n)
        m_headings.removeLast();
    m_keys.assign(size_t(n), Keys());
    endResetModel();
}

QString CacheListModel::cell(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return QString();
    if (row == m_openRow)
        return column < m_openCells.size() ? m_openCells.at(column) : QString();
    return unpack(m_rows[size_t(row)], column);
}

void CacheListModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return;
    dropHeldRows();
    if (row != m_openRow) {
        flushOpenRow();
        m_openRow = row;
        m_openCells = unpackAll(m_rows[size_t(row)], m_columns);
    }
    while (m_openCells.size() < m_columns)
        m_openCells.append(QString());
    m_openCells[column] = text;
    Keys &k = m_keys[size_t(column)];
    if (k.valid) {
        if (k.numeric)
            k.numbers[size_t(row)] = NumberText::val(text);
        else
            k.texts[size_t(row)] = k.add(text.toCaseFolded());
    }
    if (!m_filling) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

QString CacheListModel::heading(int column) const
{
    return (column >= 0 && column < m_headings.size()) ? m_headings.at(column) : QString();
}

void CacheListModel::setHeading(int column, const QString &text)
{
    if (column < 0 || column >= m_columns)
        return;
    m_headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void CacheListModel::clear()
{
    beginResetModel();
    m_filling = false;
    m_openRow = -1;
    m_openCells.clear();
    m_rows.clear();
    m_rows.shrink_to_fit();
    invalidateAllKeys();
    endResetModel();
}

void CacheListModel::addRow(const QString &firstCell)
{
    dropHeldRows();
    flushOpenRow();
    const int r = rows();
    if (!m_filling)
        beginInsertRows(QModelIndex(), r, r);
    m_rows.emplace_back();
    m_openRow = r;
    m_openCells = QStringList();
    m_openCells.reserve(m_columns);
    m_openCells.append(firstCell);
    for (int c = 1; c < m_columns; ++c)
        m_openCells.append(QString());
    for (int c = 0; c < m_columns; ++c) {
        Keys &k = m_keys[size_t(c)];
        if (!k.valid)
            continue;
        if (k.numeric)
            k.numbers.push_back(c == 0 ? NumberText::val(firstCell) : 0.0);
        else
            k.texts.push_back(c == 0 ? k.add(firstCell.toCaseFolded()) : TextKey());
    }
    if (!m_filling)
        endInsertRows();
}

void CacheListModel::removeRow(int row)
{
    removeRows(row, 1);
}

void CacheListModel::beginFill()
{
    // The old rows go at once (their memory with them); the view shows an
    // empty list until endFill() hands it the new rows in one reset.
    clear();
    m_filling = true;
    ++m_fillGeneration;
}

void CacheListModel::appendRow(const QStringList &cells)
{
    appendRow(cells.constData(), int(cells.size()));
}

void CacheListModel::appendRow(const QString *cells, int count)
{
    dropHeldRows();
    flushOpenRow();
    const int r = rows();
    if (!m_filling)
        beginInsertRows(QModelIndex(), r, r);
    m_rows.push_back(pack(cells, count, m_columns));
    for (Keys &k : m_keys) {
        if (k.valid)
            k = Keys();   // built afresh when next needed
    }
    if (!m_filling)
        endInsertRows();
}

void CacheListModel::appendRowUtf8(const QByteArrayView *cells, int count)
{
    flushOpenRow();
    const int r = rows();
    if (!m_filling)
        beginInsertRows(QModelIndex(), r, r);
    m_rows.push_back(packUtf8(cells, count, m_columns));
    for (Keys &k : m_keys) {
        if (k.valid)
            k = Keys();   // built afresh when next needed
    }
    if (!m_filling)
        endInsertRows();
}

const QByteArray &CacheListModel::packedRow(int row) const
{
    flushOpenRow();
    return m_rows[size_t(row)];
}

void CacheListModel::appendPackedRow(const QByteArray &row)
{
    flushOpenRow();
    const int r = rows();
    if (!m_filling)
        beginInsertRows(QModelIndex(), r, r);
    m_rows.push_back(row);
    for (Keys &k : m_keys) {
        if (k.valid)
            k = Keys();
    }
    if (!m_filling)
        endInsertRows();
}

void CacheListModel::endFill()
{
    flushOpenRow();
    if (!m_filling)
        return;
    beginResetModel();
    m_filling = false;
    endResetModel();
}

void CacheListModel::setRows(std::vector<QStringList> &&rows)
{
    beginFill();
    m_rows.reserve(rows.size());
    for (QStringList &r : rows) {
        appendRow(r);
        r = QStringList();
    }
    rows.clear();
    endFill();
}

void CacheListModel::sortRows(int column, bool descending)
{
    if (column < 0 || column >= m_columns || rows() < 2)
        return;
    flushOpenRow();
    const bool numeric = m_numericColumn ? m_numericColumn(column) : false;
    Keys &keys = keysFor(column, numeric);

    const size_t n = m_rows.size();
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    if (numeric) {
        const std::vector<double> &v = keys.numbers;
        if (descending)
            std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return v[a] > v[b]; });
        else
            std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return v[a] < v[b]; });
    } else {
        // The keys are case-folded once, so the order is that of a comparison ignoring case.
        const std::vector<TextKey> &t = keys.texts;
        auto less = [&](quint32 a, quint32 b) { return keys.less(t[a], t[b]); };
        if (descending)
            std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return less(b, a); });
        else
            std::stable_sort(order.begin(), order.end(), less);
    }

    if (!m_filling)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<quint32> newPlace(n);
    for (size_t i = 0; i < n; ++i)
        newPlace[order[i]] = quint32(i);

    std::vector<QByteArray> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = std::move(m_rows[order[i]]);
    m_rows.swap(sorted);
    for (Keys &k : m_keys) {
        if (!k.valid)
            continue;
        if (k.numeric) {
            std::vector<double> v(n);
            for (size_t i = 0; i < n; ++i)
                v[i] = k.numbers[order[i]];
            k.numbers.swap(v);
        } else {
            std::vector<TextKey> v(n);
            for (size_t i = 0; i < n; ++i)
                v[i] = k.texts[order[i]];
            k.texts.swap(v);
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(int(newPlace[size_t(i.row())]), i.column()));
    changePersistentIndexList(before, after);
    if (!m_filling)
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

namespace {
// A packed row starts with its cell count and then one offset per cell (and one
// past the last), each a 32-bit number; offset c goes in slot c + 1.
void writeOffset(QByteArray &row, int c, qsizetype value)
{
    const quint32 v = quint32(value);
    std::memcpy(row.data() + sizeof(quint32) * (size_t(c) + 1), &v, sizeof v);
}
} // namespace

QByteArray CacheListModel::pack(const QString *cells, int count, int columns)
{
    const int n = std::max(0, columns);
    const qsizetype head = qsizetype(sizeof(quint32)) * (n + 2);
    qsizetype estimate = 0;
    for (int c = 0; c < n && c < count; ++c)
        estimate += cells[c].size();

    // The text goes straight into the row after its header. Nearly every cell
    // is ASCII, copied a character to a byte; any other cell is encoded whole.
    QByteArray row(head + estimate, Qt::Uninitialized);
    // The offsets are written into the row's header as the cells go in.
    auto setOffset = [&row](int c, qsizetype value) { writeOffset(row, c, value); };
    qsizetype pos = head;
    for (int c = 0; c < n; ++c) {
        setOffset(c, pos - head);
        if (c >= count || cells[c].isEmpty())
            continue;
        const ushort *src = cells[c].utf16();
        const qsizetype len = cells[c].size();
        if (pos + len > row.size())
            row.resize(pos + len);
        char *out = row.data() + pos;
        const qsizetype i = copyAscii(src, len, out);
        if (i == len) {
            pos += len;
            continue;
        }
        const QByteArray utf8 = cells[c].toUtf8();
        if (pos + utf8.size() > row.size())
            row.resize(pos + utf8.size());
        std::memcpy(row.data() + pos, utf8.constData(), size_t(utf8.size()));
        pos += utf8.size();
    }
    setOffset(n, pos - head);
    row.resize(pos);
    const quint32 nn = quint32(n);
    std::memcpy(row.data(), &nn, sizeof nn);
    if (row.capacity() > row.size() + row.size() / 8)
        row.squeeze();
    return row;
}

QByteArray CacheListModel::packUtf8(const QByteArrayView *cells, int count, int columns)
{
    const int n = std::max(0, columns);
    const int given = std::min(n, std::max(0, count));
    const qsizetype head = qsizetype(sizeof(quint32)) * (n + 2);
    qsizetype rest = 0;
    for (int c = 0; c < given; ++c)
        rest += cells[c].size();

    // The bytes are copied as they are: a cell is decoded whenever it is read,
    // and bytes that are not UTF-8 decode the same way the next time. Only a
    // cell that begins with a byte-order mark is stored as its text, because
    // the decoding that made that text has dropped the mark once already.
    QByteArray row(head + rest, Qt::Uninitialized);
    auto setOffset = [&row](int c, qsizetype value) { writeOffset(row, c, value); };
    qsizetype pos = head;
    for (int c = 0; c < n; ++c) {
        setOffset(c, pos - head);
        if (c >= given || cells[c].isEmpty())
            continue;
        const QByteArrayView cell = cells[c];
        rest -= cell.size();
        if (!beginsWithByteOrderMark(cell)) {
            std::memcpy(row.data() + pos, cell.data(), size_t(cell.size()));
            pos += cell.size();
            continue;
        }
        const QByteArray text = QString::fromUtf8(cell).toUtf8();
        if (pos + text.size() + rest > row.size())
            row.resize(pos + text.size() + rest);
        std::memcpy(row.data() + pos, text.constData(), size_t(text.size()));
        pos += text.size();
    }
    setOffset(n, pos - head);
    row.resize(pos);
    const quint32 nn = quint32(n);
    std::memcpy(row.data(), &nn, sizeof nn);
    if (row.capacity() > row.size() + row.size() / 8)
        row.squeeze();
    return row;
}

QByteArrayView CacheListModel::cellBytes(const QByteArray &row, int column)
{
    if (row.size() < qsizetype(sizeof(quint32)))
        return QByteArrayView();
    const char *p = row.constData();
    const quint32 n = readU32(p);
    if (column < 0 || quint32(column) >= n)
        return QByteArrayView();
    const char *offs = p + sizeof(quint32);
    const quint32 from = readU32(offs + sizeof(quint32) * size_t(column));
    const quint32 to = readU32(offs + sizeof(quint32) * (size_t(column) + 1));
    const char *text = p + sizeof(quint32) * (size_t(n) + 2);
    return QByteArrayView(text + from, qsizetype(to - from));
}

QString CacheListModel::unpack(const QByteArray &row, int column)
{
    return QString::fromUtf8(cellBytes(row, column));
}

QStringList CacheListModel::unpackAll(const QByteArray &row, int columns)
{
    QStringList out;
    out.reserve(columns);
    for (int c = 0; c < columns; ++c)
        out.append(unpack(row, c));
    return out;
}

void CacheListModel::flushOpenRow() const
{
    if (m_openRow < 0)
        return;
    auto *self = const_cast<CacheListModel *>(this);
    if (m_openRow < rows())
        self->m_rows[size_t(m_openRow)] = pack(m_openCells.constData(), int(m_openCells.size()), m_columns);
    self->m_openRow = -1;
    self->m_openCells.clear();
}

// The first eight characters of a key, as two numbers that order as the characters do.
void CacheListModel::Keys::setHead(TextKey &key, const char16_t *units)
{
    for (qsizetype half = 0; half < 2; ++half) {
        quint64 head = 0;
        for (qsizetype i = half * 4; i < half * 4 + 4; ++i)
            head = (head << 16) | (i < key.size ? units[i] : 0u);
        key.head[half] = head;
    }
}

CacheListModel::TextKey CacheListModel::Keys::add(QStringView folded)
{
    TextKey key;
    key.from = qsizetype(pool.size());
    key.size = folded.size();
    pool.insert(pool.end(), folded.utf16(), folded.utf16() + folded.size());
    setHead(key, pool.data() + key.from);
    return key;
}

CacheListModel::TextKey CacheListModel::Keys::addUtf8(QByteArrayView text)
{
    // ASCII text is folded here, a character at a time; any other text by QString.
    const size_t start = pool.size();
    pool.resize(start + size_t(text.size()));
    char16_t *out = pool.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            pool.resize(start);
            return add(QString::fromUtf8(text).toCaseFolded());
        }
        out[i] = (c >= 'A' && c <= 'Z') ? char16_t(c + ('a' - 'A')) : char16_t(c);
    }
    TextKey key;
    key.from = qsizetype(start);
    key.size = text.size();
    setHead(key, out);
    return key;
}

bool CacheListModel::Keys::less(const TextKey &a, const TextKey &b) const
{
    if (a.head[0] != b.head[0])
        return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1])
        return a.head[1] < b.head[1];
    // The same first characters (or fewer than eight): compare what follows them.
    const qsizetype same = std::min({qsizetype(8), a.size, b.size});
    const char16_t *p = pool.data();
    return QStringView(p + a.from + same, a.size - same) < QStringView(p + b.from + same, b.size - same);
}

void CacheListModel::invalidateKeys(int column)
{
    if (column >= 0 && size_t(column) < m_keys.size())
        m_keys[size_t(column)] = Keys();
}

void CacheListModel::invalidateAllKeys()
{
    for (Keys &k : m_keys)
        k = Keys();
}

CacheListModel::Keys &CacheListModel::keysFor(int column, bool numeric)
{
    Keys &k = m_keys[size_t(column)];
    if (k.valid && k.numeric == numeric)
        return k;
    k = Keys();
    k.valid = true;
    k.numeric = numeric;
    const size_t n = m_rows.size();
    if (numeric) {
        k.numbers.resize(n);
        for (size_t i = 0; i < n; ++i)
            k.numbers[i] = NumberText::val(unpack(m_rows[i], column));
    } else {
        k.texts.resize(n);
        for (size_t i = 0; i < n; ++i)
            k.texts[i] = k.addUtf8(cellBytes(m_rows[i], column));
    }
    return k;
}

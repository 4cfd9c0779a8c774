#include "workspace/CacheListModel.h"

#include "core/Library.h"

#include "core/database/Columns.h"
#include "core/database/CacheKind.h"
#include "core/database/CacheListReader.h"
#include "core/database/CacheQueries.h"
#include "core/database/ListColumns.h"
#include "core/database/NewestLogs.h"
#include "core/platform/SqlDatabase.h"
#include "core/database/tvDatabase.h"
#include "core/platform/Notice.h"
#include "core/platform/NumberText.h"
#include "core/tools/GPSConvert.h"
#include "workspace/CacheListSearch.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <thread>


namespace {

// A text key keeps this many characters; longer texts that agree on them are
// compared whole.
const qsizetype kKeyChars = 64;
// The first characters of a key, kept in its heads.
const quint16 kHeadChars = 12;
// The first rows' cells looked up by row number that are kept: several screens' worth.
const std::size_t kLookedUpRows = 512;
// The first rows whose cells are looked up at once after a fill: a tall screen's worth.
const std::size_t kFirstLookedUp = 100;
// How often a store being read is looked at.
const int kReadingLookMs = 25;
// From this many records on, sort keys are made and sorted on several threads.
const std::size_t kSharedFrom = 20000;
// The threads they are shared among at most.
const unsigned kSharedThreadsAtMost = 8;
// The indexes kept on the rows that a sort moves one by one (a few for the
// selection and the current row); with more the rows are shown anew.
const int kMovedOneByOne = 64;

// The threads `n` records' keys or sort are shared among (1: this one alone).
unsigned sharedThreads(std::size_t n)
{
    if (n < kSharedFrom)
        return 1;
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors, 1u, kSharedThreadsAtMost);
}

// Runs work(part, from, to) for `parts` consecutive slices of [0, n), each
// on a thread of its own (the first on this one), and waits for them all.
template <class Work>
void inSlices(std::size_t n, unsigned parts, const Work &work)
{
    std::vector<std::thread> threads;
    for (unsigned p = 1; p < parts; ++p)
        threads.emplace_back([&work, n, p, parts] { work(p, n * p / parts, n * (p + 1) / parts); });
    work(0u, std::size_t(0), n / parts);
    for (std::thread &t : threads)
        t.join();
}

// Sorts `items` by `less` (a total order: the result is the one std::sort
// gives) on `parts` threads: each sorts a slice, then the slices are merged
// pairwise, the merges of one round side by side. `stop` set ends it between
// rounds, the items then not sorted.
template <class T, class Less>
void sortInSlices(std::vector<T> &items, unsigned parts, const Less &less, const std::atomic<bool> *stop = nullptr)
{
    if (parts <= 1) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    const std::size_t n = items.size();
    std::vector<std::size_t> bounds(parts + 1);
    for (unsigned p = 0; p <= parts; ++p)
        bounds[p] = n * p / parts;
    inSlices(n, parts, [&](unsigned, std::size_t from, std::size_t to) {
        std::sort(items.begin() + std::ptrdiff_t(from), items.begin() + std::ptrdiff_t(to), less);
    });
    std::vector<T> other(n);
    std::vector<T> *source = &items, *target = &other;
    while (bounds.size() > 2 && !(stop && stop->load())) {
        std::vector<std::size_t> merged;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i + 1 < bounds.size(); i += 2) {
            merged.push_back(bounds[i]);
            const std::size_t from = bounds[i], middle = bounds[i + 1];
            const std::size_t to = i + 2 < bounds.size() ? bounds[i + 2] : middle;
            threads.emplace_back([source, target, from, middle, to, &less] {
                const auto in = source->begin();
                std::merge(in + std::ptrdiff_t(from), in + std::ptrdiff_t(middle), in + std::ptrdiff_t(middle),
                           in + std::ptrdiff_t(to), target->begin() + std::ptrdiff_t(from), less);
            });
        }
        for (std::thread &t : threads)
            t.join();
        merged.push_back(n);
        bounds = std::move(merged);
        std::swap(source, target);
    }
    if (source != &items)
        items.swap(other);
}

bool beginsWithByteOrderMark(QByteArrayView text)
{
    return text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF';
}

// A decimal number of a cell (with its unit, if any) as the language writes
// it: "1,5 km" in German. The cell's own text, which the sort reads, keeps its point.
QString inShownLanguage(QString text)
{
    const QString point = QLocale().decimalPoint();
    if (point == QLatin1String("."))
        return text;
    const qsizetype at = text.indexOf(QLatin1Char('.'));
    if (at >= 0 && (at + 1 < text.size() && text.at(at + 1).isDigit()))
        text.replace(at, 1, point);
    return text;
}

// The compass points of the bearing cells ("NE ↗"), shown in the program's language.
[[maybe_unused]] const char *const kCompassPoints[] = {
    QT_TRANSLATE_NOOP("CacheListModel", "N"), QT_TRANSLATE_NOOP("CacheListModel", "NE"),
    QT_TRANSLATE_NOOP("CacheListModel", "E"), QT_TRANSLATE_NOOP("CacheListModel", "SE"),
    QT_TRANSLATE_NOOP("CacheListModel", "S"), QT_TRANSLATE_NOOP("CacheListModel", "SW"),
    QT_TRANSLATE_NOOP("CacheListModel", "W"), QT_TRANSLATE_NOOP("CacheListModel", "NW")};

// The verdicts of the challenge column, as the library keeps them.
[[maybe_unused]] const char *const kVerdicts[] = {
    QT_TRANSLATE_NOOP("CacheListModel", "qualifies"), QT_TRANSLATE_NOOP("CacheListModel", "close"),
    QT_TRANSLATE_NOOP("CacheListModel", "not"), QT_TRANSLATE_NOOP("CacheListModel", "unchecked")};

QString bearingInShownLanguage(const QString &text)
{
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString point = space < 0 ? text : text.left(space);
    return QCoreApplication::translate("CacheListModel", point.toLatin1().constData())
           + (space < 0 ? QString() : text.mid(space));
}

} // namespace

CacheListModel::CacheListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_readingDone = new QTimer(this);
    m_readingDone->setInterval(kReadingLookMs);
    // The list's first rows are shown and sorted by the first look: every column's rows are read from then on.
    connect(m_readingDone, &QTimer::timeout, this, [this] {
        if (!m_reading)
            return;
        m_reading->readOn();
        if (m_reading->wait(0))
            adoptStore();
    });
}

CacheListModel::~CacheListModel()
{
    dropSort();
}

QModelIndex CacheListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // Qt finds a kept (persistent) index by a hash of its row, its column and
    // this number. Of the row and column alone the hashes of a table's cells
    // lie side by side, so that every index kept (an accessibility client
    // keeps one for each cell it has read) is placed and found by a search
    // through most of the others; a number mixed from both scatters them.
    const quint64 mixed = ((quint64(quint32(row)) << 16) | quint64(quint16(column))) * 0x9E3779B97F4A7C15ull;
    return createIndex(row, column, quintptr(mixed >> 24));
}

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
        // The window's look may show a cell otherwise (a drawn mark in place of a sign).
        if (m_look) {
            const QVariant shown = m_look(*this, index, role);
            if (shown.isValid())
                return shown;
        }
        [[fallthrough]];
    case Qt::ToolTipRole: {
        // A row on screen: its cells may be looked up alone while the store is read.
        QString text = recordCell(recordAt(index.row()), index.column(), true);
        if (role == Qt::DisplayRole && text.size() > 300) {
            // A long description is shown by its beginning on one line.
            text.truncate(300);
        }
        if (role == Qt::DisplayRole)
            text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        if (showsDecimalNumber(index.column()))
            text = inShownLanguage(text);
        else if (showsBearing(index.column()) && !text.isEmpty())
            text = bearingInShownLanguage(text);
        else if (showsVerdict(index.column()) && !text.isEmpty())
            text = QCoreApplication::translate("CacheListModel", text.toUtf8().constData());
        return text;
    }
    case KindRole:
        return isCodeColumn(index.column()) ? kindOf(index.row()) : QVariant();
    case SortNumberRole:
        if (!sortsByNumber(index.column()))
            return QVariant();
        return numberOf(recordAt(index.row()), index.column());
    case Qt::BackgroundRole:
    case Qt::DecorationRole:
    case Qt::FontRole:
    case Qt::ForegroundRole:
        // How a row looks is the window's business.
        return m_look ? m_look(*this, index, role) : QVariant();
    default:
        return QVariant();
    }
}

bool CacheListModel::showsDecimalNumber(int column) const
{
    if (size_t(column) >= m_cells.sources.size())
        return false;
    const Cells::Kind kind = m_cells.sources[size_t(column)].kind;
    return kind == Cells::Rating || kind == Cells::Distance || kind == Cells::DistanceUnit;
}

bool CacheListModel::showsBearing(int column) const
{
    return size_t(column) < m_cells.sources.size() && m_cells.sources[size_t(column)].kind == Cells::Bearing;
}

bool CacheListModel::showsVerdict(int column) const
{
    if (size_t(column) >= m_cells.sources.size())
        return false;
    const auto &source = m_cells.sources[size_t(column)];
    return source.kind == Cells::Counted && source.counted == int(ListColumns::Counted::Challenge);
}

bool CacheListModel::isCodeColumn(int column) const
{
    if (size_t(column) >= m_cells.sources.size() || m_cells.codeColumn < 0)
        return false;
    const Cells::Source &s = m_cells.sources[size_t(column)];
    return s.kind == Cells::Text && s.column == m_cells.codeColumn;
}

QByteArray CacheListModel::storeValue(int row, QLatin1String storeName) const
{
    if (row < 0 || row >= rows() || !isStoreRow(row))
        return QByteArray();
    for (qsizetype c = 0; c < m_cells.columns.size(); ++c)
        if (m_cells.columns[c].compare(storeName, Qt::CaseInsensitive) == 0)
            return rawCell(recordAt(row), int(c)).toByteArray();
    return QByteArray();
}

int CacheListModel::listColumnOf(QLatin1String storeName) const
{
    for (size_t j = 0; j < m_cells.sources.size(); ++j) {
        const Cells::Source &s = m_cells.sources[j];
        if (s.kind == Cells::Text && s.column >= 0 && s.column < m_cells.columns.size()
            && m_cells.columns[s.column].compare(storeName, Qt::CaseInsensitive) == 0)
            return int(j);
    }
    return -1;
}

QVariant CacheListModel::kindOf(int row) const
{
    const int typeColumn = listColumnOf(Columns::sqlLatin1(Columns::Id::Type));
    if (typeColumn < 0)
        return QVariant();
    return int(CacheKinds::fromType(recordCell(recordAt(row), typeColumn, true)));
}

QString CacheListModel::shownCell(int row, int column) const
{
    if (row < 0 || row >= rows())
        return QString();
    return recordCell(recordAt(row), column, true);
}

QByteArray CacheListModel::countedCell(int row, int column) const
{
    if (row < 0 || row >= rows() || size_t(column) >= m_cells.sources.size() || !isStoreRow(row))
        return QByteArray();
    const Cells::Source &s = m_cells.sources[size_t(column)];
    return s.kind == Cells::Counted ? countedOf(recordAt(row), s.counted) : QByteArray();
}

bool CacheListModel::isStoreRow(int row) const
{
    return row >= 0 && row < rows() && recordAt(row) < storeRecords();
}

bool CacheListModel::sortsByNumber(int column) const
{
    if (size_t(column) >= m_cells.sources.size())
        return false;
    const Cells::Source &s = m_cells.sources[size_t(column)];
    switch (s.kind) {
    case Cells::Coordinates:
    case Cells::DistanceUnit:
    case Cells::Bearing:
    case Cells::Number:
        return true;
    case Cells::Rating:
        return size_t(column) >= size_t(Columns::ListCount);   // "D" and "T"; the twenty sort as they did
    case Cells::Day:
        return true;   // by the day's number (ListColumns::dayNumber)
    case Cells::Counted:
    case Cells::TourPlace:
        return true;
    case Cells::UserValue:
        // A number or date column by its numbers and days, the others by their texts.
        return m_cells.userValues && size_t(s.counted) < m_cells.userValues->columns.size()
               && m_cells.userValues->columns[size_t(s.counted)].type != UserColumns::Type::Text
               && m_cells.userValues->columns[size_t(s.counted)].type != UserColumns::Type::YesNo;
    default:
        return false;
    }
}

QByteArray CacheListModel::userValueOf(quint32 record, int place) const
{
    if (!m_cells.userValues || record >= storeRecords())
        return QByteArray();
    return m_cells.userValues->value(codeOf(record), place);
}

int CacheListModel::tourPlaceOf(quint32 record) const
{
    if (!m_cells.tour || record >= storeRecords())
        return 0;
    const QByteArrayView code = codeOf(record);
    const auto it = m_cells.tour->find(QByteArray::fromRawData(code.data(), code.size()));
    return it == m_cells.tour->end() ? 0 : it->second;
}

double CacheListModel::keyNumber(int column, const QString &text) const
{
    // A date's cell sorts by its day, whatever the column's kind.
    if (size_t(column) < m_cells.sources.size()) {
        const Cells::Source &s = m_cells.sources[size_t(column)];
        if (s.kind == Cells::Day
            || (s.kind == Cells::Counted
                && (s.counted == int(ListColumns::Counted::LastLog) || s.counted == int(ListColumns::Counted::LastFound))))
            return ListColumns::dayNumber(text.toUtf8());
        if (s.kind == Cells::TourPlace && text.isEmpty())
            return std::numeric_limits<int>::max();   // as numberOf: after the tour's caches
        if (s.kind == Cells::UserValue && m_cells.userValues && size_t(s.counted) < m_cells.userValues->columns.size())
            return UserColumnValues::sortNumber(m_cells.userValues->columns[size_t(s.counted)].type, text.toUtf8());
    }
    return NumberText::val(text);
}

QByteArrayView CacheListModel::codeOf(quint32 record) const
{
    if (m_cells.store)
        return m_cells.store->code(record);
    return m_cells.first && record < m_cells.first->size() ? m_cells.first->code(record) : QByteArrayView();
}

QByteArray CacheListModel::countedOf(quint32 record, int counted) const
{
    if (counted < 0 || counted >= int(std::size(m_counted)) || record >= storeRecords())
        return QByteArray();
    Library *library = m_cells.library.data();
    if (!m_countedChecked[counted]) {
        m_countedChecked[counted] = true;
        const QByteArray stamp = library ? CacheQueries::libraryStamp(*library) : QByteArray();
        m_countedLooked[counted].clear();
        m_lookedUp[counted] = false;
        if (library && (!m_counted[counted] || stamp.isEmpty() || stamp != m_countedStamp[counted])) {
            // The values are looked up cache by cache for the rows shown (a
            // sort by the newest days reads them all by itself), until many
            // rows have asked.
            m_counted[counted].reset();
            m_countedStamp[counted] = stamp;
            m_lookedUp[counted] = true;
            m_newestKept = NewestLogs::exists(library->connection());
        } else if (!m_counted[counted]) {
            m_counted[counted] = std::make_shared<const ListColumns::PerCache>();
        }
    }
    const QByteArrayView code = codeOf(record);
    if (m_lookedUp[counted]) {
        std::unordered_map<quint32, QByteArray> &looked = m_countedLooked[counted];
        const auto at = looked.find(record);
        if (at != looked.end())
            return at->second;
        if (library && looked.size() < kLookedUp)
            return looked
                .emplace(record, ListColumns::countedOf(library->connection(), library->statements(),
                                                        ListColumns::Counted(counted), code, m_newestKept))
                .first->second;
        // Many rows asked: every cache's value at once.
        m_lookedUp[counted] = false;
        looked.clear();
        if (library)
            m_counted[counted] = ListColumns::perCache(library->connection(), ListColumns::Counted(counted));
        if (!m_counted[counted])
            m_counted[counted] = std::make_shared<const ListColumns::PerCache>();
    }
    // Looked up by the store's own bytes (no copy of the code per row).
    const auto it = m_counted[counted]->find(QByteArray::fromRawData(code.data(), code.size()));
    return it == m_counted[counted]->end() ? QByteArray() : it->second;
}

double CacheListModel::numberOf(quint32 record, int column) const
{
    const Cells::Source &s = m_cells.sources[size_t(column)];
    if (record >= storeRecords()) {
        // A plain row: the number at the start of its text.
        return NumberText::val(recordCell(record, column));
    }
    switch (s.kind) {
    case Cells::Coordinates:
        // North to south.
        return -latitudeOf(record);
    case Cells::DistanceUnit: {
        const double d = GPSConvert::DistanceBetween(latitudeOf(record), longitudeOf(record), m_cells.homeLat,
                                                     m_cells.homeLong);
        return std::isfinite(d) ? d * m_cells.units : 0.0;   // in the unit shown, as an edited cell reads
    }
    case Cells::Bearing:
        return ListColumns::bearing(m_cells.homeLat, m_cells.homeLong, latitudeOf(record), longitudeOf(record));
    case Cells::Counted: {
        const QByteArray v = countedOf(record, s.counted);
        if (s.counted == int(ListColumns::Counted::LastLog) || s.counted == int(ListColumns::Counted::LastFound))
            return ListColumns::dayNumber(v);
        if (s.counted == int(ListColumns::Counted::Challenge)) {
            // The verdicts in their order, after the caches without a rule.
            const char *const order[] = {"qualifies", "close", "not", "unchecked"};
            for (int i = 0; i < 4; ++i)
                if (v == order[i])
                    return i + 1;
            return 0;
        }
        return s.counted == int(ListColumns::Counted::Attributes) ? ListColumns::attributeCount(v) : v.toDouble();
    }
    case Cells::Day:
        return ListColumns::dayNumber(rawCell(record, s.column));
    case Cells::TourPlace: {
        // The caches the tour passes by after those in it.
        const int place = tourPlaceOf(record);
        return place > 0 ? place : std::numeric_limits<int>::max();
    }
    case Cells::UserValue:
        return UserColumnValues::sortNumber(m_cells.userValues->columns[size_t(s.counted)].type,
                                            userValueOf(record, s.counted));
    default:
        return NumberText::val(decode(rawCell(record, s.column)));
    }
}

bool CacheListModel::isUnavailable(int row) const
{
    if (row < 0 || row >= rows())
        return false;
    const quint32 record = recordAt(row);
    if (m_cells.store)
        return record < m_cells.store->size() && m_cells.store->unavailable(record);
    return m_cells.first && record < m_cells.first->size() && m_cells.first->unavailable(record);
}

bool CacheListModel::isArchived(int row) const
{
    if (row < 0 || row >= rows())
        return false;
    const quint32 record = recordAt(row);
    if (m_cells.store)
        return record < m_cells.store->size() && m_cells.store->archived(record);
    return m_cells.first && record < m_cells.first->size() && m_cells.first->archived(record);
}

QVariant CacheListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // The headings are the catalogue's English; the list shows them in the program's language.
    const QString text = heading(section);
    return text.isEmpty() ? text : QCoreApplication::translate("Columns", text.toUtf8().constData());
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
    settleSort();
    if (!m_filling)
        beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The records stay (and so do their keys); only their rows go.
    m_order.erase(m_order.begin() + row, m_order.begin() + row + count);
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
    settleSort();
    beginResetModel();
    m_columns = n;
    while (m_headings.size() < n)
        m_headings.append(QString());
    while (m_headings.size() > n)
        m_headings.removeLast();
    m_keys.clear();
    m_keys.resize(size_t(n));
    m_sorted = Sorted();
    endResetModel();
}

QString CacheListModel::cell(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return QString();
    return recordCell(recordAt(row), column);
}

QString CacheListModel::recordCell(quint32 record, int column, bool shown) const
{
    const quint32 stored = storeRecords();
    if (record >= stored) {
        const QStringList &cells = m_plain[record - stored];
        return column < cells.size() ? cells.at(column) : QString();
    }
    if (!m_edited.empty()) {
        const auto it = m_edited.find(editKey(record, column));
        if (it != m_edited.end())
            return it->second;
    }
    return storeCell(record, column, shown);
}

QString CacheListModel::decode(QByteArrayView stored)
{
    // Decoding drops a byte-order mark at the start; a list cell has always
    // been decoded twice, so a second mark goes as well.
    if (beginsWithByteOrderMark(stored))
        return QString::fromUtf8(QString::fromUtf8(stored).toUtf8());
    return QString::fromUtf8(stored);
}

QString CacheListModel::storeCell(quint32 record, int column, bool shown) const
{
    if (size_t(column) >= m_cells.sources.size())
        return QString();
    const Cells::Source &s = m_cells.sources[size_t(column)];
    // Every row's cell of this column is the store's: the program waits for it.
    if (!shown && !readyWithoutStore(column))
        const_cast<CacheListModel *>(this)->waitForStore();
    switch (s.kind) {
    case Cells::None:
        return QString();
    case Cells::Text:
        return decode(rawCell(record, s.column));
    case Cells::Latitude:
        return tvDatabase::convertStrFormat(QString::fromUtf8(rawCell(record, s.column)), QStringLiteral("latitude"),
                                            m_cells.coordFormat);
    case Cells::Longitude:
        return tvDatabase::convertStrFormat(QString::fromUtf8(rawCell(record, s.column)), QStringLiteral("longitude"),
                                            m_cells.coordFormat);
    case Cells::Rating: {
        const double rating = NumberText::val(QString::fromUtf8(rawCell(record, s.column)));
        // "D" and "T" leave a cache without a rating (none, or 0) blank; the twenty show it as they always did.
        if (rating == 0 && column >= Columns::ListCount)
            return QString();
        return tvDatabase::formatFixed(rating, 1, 1);
    }
    case Cells::Distance:
        return tvDatabase::formatFixed(GPSConvert::DistanceBetween(latitudeOf(record), longitudeOf(record),
                                                                   m_cells.homeLat, m_cells.homeLong)
                                           * m_cells.units,
                                       0, 3);
    case Cells::TypeName:
    case Cells::SizeName:
    case Cells::Number:
        return decode(rawCell(record, s.column));
    case Cells::Coordinates:
        return ListColumns::coordinatesText(latitudeOf(record), longitudeOf(record));
    case Cells::DistanceUnit:
        return ListColumns::distanceText(
            GPSConvert::DistanceBetween(latitudeOf(record), longitudeOf(record), m_cells.homeLat, m_cells.homeLong),
            m_cells.units);
    case Cells::Bearing:
        return ListColumns::bearingText(
            ListColumns::bearing(m_cells.homeLat, m_cells.homeLong, latitudeOf(record), longitudeOf(record)));
    case Cells::Day:
        return ListColumns::dayText(rawCell(record, s.column));
    case Cells::NoteMark:
        return ListColumns::noteMark(rawCell(record, s.column));
    case Cells::LockMark:
        return ListColumns::lockMark(rawCell(record, s.column));
    case Cells::FlagMark:
        return ListColumns::flagMark(rawCell(record, s.column));
    case Cells::YesMark:
        return ListColumns::yesMark(rawCell(record, s.column));
    case Cells::Counted: {
        const QByteArray v = countedOf(record, s.counted);
        if (s.counted == int(ListColumns::Counted::Attributes)) {
            const int n = ListColumns::attributeCount(v);
            return n > 0 ? QString::number(n) : QString();
        }
        return QString::fromUtf8(v);
    }
    case Cells::TourPlace: {
        const int place = tourPlaceOf(record);
        return place > 0 ? QString::number(place) : QString();
    }
    case Cells::UserValue: {
        if (!m_cells.userValues || size_t(s.counted) >= m_cells.userValues->columns.size())
            return QString();
        return UserColumns::shown(m_cells.userValues->columns[size_t(s.counted)],
                                  QString::fromUtf8(userValueOf(record, s.counted)));
    }
    }
    return QString();
}

QByteArrayView CacheListModel::rawCell(quint32 record, int storeColumn) const
{
    if (m_cells.store)
        return m_cells.store->cell(record, storeColumn);
    const CacheListFirstRows *first = m_cells.first.get();
    if (!first || record >= first->size())
        return QByteArrayView();
    if (storeColumn == m_cells.codeColumn)
        return first->code(record);
    if (first->hasTexts() && first->textColumn() == storeColumn)
        return first->text(record);
    // Looked up by the row's number, with the rest of its cells.
    auto it = m_looked.find(record);
    if (it == m_looked.end()) {
        if (m_looked.size() >= kLookedUpRows)
            m_looked.clear();
        std::vector<QByteArray> texts;
        if (Library *library = m_cells.library.data())
            texts = CacheQueries::rowTexts(*library, first->rowid(record), m_cells.columns);
        it = m_looked.emplace(record, std::move(texts)).first;
    }
    const std::vector<QByteArray> &cells = it->second;
    return storeColumn >= 0 && size_t(storeColumn) < cells.size() ? QByteArrayView(cells[size_t(storeColumn)])
                                                                   : QByteArrayView();
}

double CacheListModel::latitudeOf(quint32 record) const
{
    return m_cells.store ? m_cells.store->latitude(record) : m_cells.first ? m_cells.first->latitude(record) : 0.0;
}

double CacheListModel::longitudeOf(quint32 record) const
{
    return m_cells.store ? m_cells.store->longitude(record) : m_cells.first ? m_cells.first->longitude(record) : 0.0;
}

bool CacheListModel::readyWithoutStore(int column) const
{
    if (m_cells.store || !m_cells.first || !m_reading || size_t(column) >= m_cells.sources.size())
        return true;
    const Cells::Source &s = m_cells.sources[size_t(column)];
    if (!Cells::readsStore(s.kind) || s.column == m_cells.codeColumn)
        return true;
    return m_cells.first->hasTexts() && m_cells.first->textColumn() == s.column;
}

void CacheListModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return;
    dropHeldRows();
    settleSort();
    const quint32 record = m_order[size_t(row)];
    const quint32 stored = storeRecords();
    if (record >= stored) {
        QStringList &cells = m_plain[record - stored];
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = text;
    } else {
        m_edited[editKey(record, column)] = text;
    }
    Keys &k = m_keys[size_t(column)];
    if (k.valid)
        setKey(k, record, text, column);
    if (m_sorted.column == column)
        m_sorted = Sorted();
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

void CacheListModel::showEveryColumn()
{
    const QStringList headings = Columns::allHeadings();
    setColumnCount(int(headings.size()));
    for (int c = 0; c < headings.size(); ++c)
        setHeading(c, headings.at(c));
}

bool CacheListModel::isCorrected(int row) const
{
    if (row < 0 || row >= rows())
        return false;
    const quint32 record = recordAt(row);
    if (!m_correctedEdits.empty()) {
        const auto it = m_correctedEdits.find(record);
        if (it != m_correctedEdits.end())
            return it->second;
    }
    if (record >= storeRecords())
        return false;
    return m_cells.store ? m_cells.store->corrected(record) : m_cells.first->corrected(record);
}

void CacheListModel::setCorrected(int row, bool corrected)
{
    if (row < 0 || row >= rows())
        return;
    m_correctedEdits[recordAt(row)] = corrected;
    if (!m_filling && m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1));
}

void CacheListModel::resetRecords()
{
    dropSort();
    stopReading();
    m_cells = Cells();
    m_plain.clear();
    m_plain.shrink_to_fit();
    m_edited.clear();
    m_correctedEdits.clear();
    m_order.clear();
    m_order.shrink_to_fit();
    for (bool &checked : m_countedChecked)
        checked = false;
    invalidateKeys();
}

void CacheListModel::clear()
{
    beginResetModel();
    m_filling = false;
    resetRecords();
    endResetModel();
}

void CacheListModel::addRow(const QString &firstCell)
{
    appendRow(&firstCell, 1);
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
    settleSort();
    const int r = rows();
    if (!m_filling)
        beginInsertRows(QModelIndex(), r, r);
    QStringList row;
    row.reserve(std::min(count, m_columns));
    for (int c = 0; c < count && c < m_columns; ++c)
        row.append(cells[c]);
    m_plain.push_back(std::move(row));
    m_order.push_back(records() - 1);
    invalidateKeys();   // made afresh, for every record, when next needed
    if (!m_filling)
        endInsertRows();
}

void CacheListModel::showStore(const Cells &cells)
{
    dropSort();
    m_cells = cells;
    m_order.resize(storeRecords());
    std::iota(m_order.begin(), m_order.end(), 0u);
    invalidateKeys();
}

void CacheListModel::showFirstRows(const Cells &cells, std::unique_ptr<CacheListReader> reading)
{
    dropSort();
    m_cells = cells;
    m_order.resize(storeRecords());
    std::iota(m_order.begin(), m_order.end(), 0u);
    invalidateKeys();
    m_looked.clear();
    m_reading = std::move(reading);
    if (m_reading)
        m_readingDone->start();
}

void CacheListModel::lookUpFirstRows()
{
    const CacheListFirstRows *first = m_cells.first.get();
    if (!m_reading || m_cells.store || !first)
        return;
    // The rows in their places (a sort behind them may not be in yet).
    const std::size_t placed = m_behind ? m_behind->first : m_order.size();
    const std::size_t n = std::min<std::size_t>({placed, m_order.size(), kFirstLookedUp});
    std::vector<quint32> records;
    std::vector<qint64> rowids;
    for (std::size_t r = 0; r < n; ++r)
        if (m_order[r] < first->size() && m_looked.find(m_order[r]) == m_looked.end()) {
            records.push_back(m_order[r]);
            rowids.push_back(first->rowid(m_order[r]));
        }
    if (records.empty())
        return;
    std::vector<std::vector<QByteArray>> texts = m_reading->rowTexts(rowids);
    if (texts.size() != records.size())
        return;   // looked up one by one as they are shown
    if (m_looked.size() + records.size() > kLookedUpRows)
        m_looked.clear();
    for (std::size_t i = 0; i < records.size(); ++i)
        m_looked.emplace(records[i], std::move(texts[i]));
}

void CacheListModel::waitForStore()
{
    if (!m_reading)
        return;
    m_reading->wait(-1);
    adoptStore();
}

void CacheListModel::stopReading()
{
    m_readingDone->stop();
    m_reading.reset();
    m_looked.clear();
}

void CacheListModel::adoptStore()
{
    if (!m_reading)
        return;
    m_readingDone->stop();
    std::shared_ptr<CacheListStore> store = m_reading->takeStore();
    const int code = m_reading->errorCode();
    const QString reason = m_reading->errorMessage();
    m_reading.reset();
    const std::shared_ptr<CacheListFirstRows> first = m_cells.first;
    // The store holds the same rows in the same order (read at the same moment).
    bool same = store && first && store->size() == first->size();
    for (quint32 r = 0; same && r < first->size(); ++r)
        same = store->code(r) == first->code(r);
    if (!same) {
        // The first rows stay, their other cells looked up when shown.
        if (code != 0 && tvDatabase::isDamage(code)) {
            if (Library *library = m_cells.library.data())
                library->damaged(reason);
        }
        else if (code != 0)
            Notice::tell(QCoreApplication::translate("CacheListModel", "Error with query: ") + reason);
        return;
    }
    m_cells.store = store;
    m_cells.first.reset();
    if (m_held && m_held->cells.first == first) {
        m_held->cells.store = store;
        m_held->cells.first.reset();
    }
    m_looked.clear();
    // The same cells: the view draws them again from the store.
    if (!m_filling && rows() > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, m_columns - 1));
}

void CacheListModel::endFill()
{
    if (!m_filling)
        return;
    beginResetModel();
    m_filling = false;
    endResetModel();
}

void CacheListModel::setRows(std::vector<QStringList> &&rows)
{
    beginFill();
    m_plain.reserve(rows.size());
    for (QStringList &r : rows) {
        appendRow(r);
        r = QStringList();
    }
    rows.clear();
    endFill();
}

void CacheListModel::showStoreRows(const Cells &cells, std::vector<quint32> rows)
{
    // The whole order sorted behind the rows is kept for the sorts that follow.
    settleSort();
    beginResetModel();
    // The keys belong to the records: they stay when the same store is shown again.
    if (cells.store != m_cells.store || !m_plain.empty() || !m_edited.empty())
        invalidateKeys();
    m_cells = cells;
    m_plain.clear();
    m_edited.clear();
    m_correctedEdits.clear();
    m_order = std::move(rows);
    m_filling = false;
    ++m_fillGeneration;
    endResetModel();
}

int CacheListModel::plainCodeColumn() const
{
    // Plain rows hold their code under the heading "GC Code" (the first column when none has it).
    int plainColumn = 0;
    for (int c = 0; c < m_columns; ++c)
        if (heading(c) == QLatin1String("GC Code"))
            plainColumn = c;
    return plainColumn;
}

QByteArray CacheListModel::recordCode(quint32 record, int plainColumn) const
{
    if (record >= storeRecords())
        return recordCell(record, plainColumn).toUtf8();
    const QByteArrayView code = codeOf(record);
    return QByteArray(code.data(), code.size());
}

std::vector<QByteArray> CacheListModel::codes() const
{
    const_cast<CacheListModel *>(this)->settleSort();
    std::vector<QByteArray> out;
    out.reserve(m_order.size());
    const int plainColumn = plainCodeColumn();
    for (const quint32 record : m_order)
        out.push_back(recordCode(record, plainColumn));
    return out;
}

QByteArray CacheListModel::codeAt(int row) const
{
    if (row < 0 || row >= rows())
        return QByteArray();
    const quint32 record = recordAt(row);
    return recordCode(record, record >= storeRecords() ? plainCodeColumn() : 0);
}

void CacheListModel::setHeldRows(std::unique_ptr<HeldCacheRows> held)
{
    m_held = std::move(held);
}

void CacheListModel::dropHeldRows()
{
    m_held.reset();
}

void CacheListModel::invalidateKeys()
{
    // A sort behind the rows reads the keys: it has ended by now.
    settleSort();
    for (Keys &k : m_keys)
        k = Keys();
    m_sorted = Sorted();
}

void CacheListModel::sortRows(int column, bool descending, QItemSelectionModel *selection, bool firstShown)
{
    settleSort();
    if (column < 0 || column >= m_columns || rows() < 2)
        return;
    const bool numeric = sortsByNumber(column) || (m_numericColumn ? m_numericColumn(column) : false);
    const Keys &keys = keysFor(column, numeric);

    std::vector<quint32> order;
    const quint32 all = records();
    if (std::is_sorted(m_order.begin(), m_order.end()) && m_order.size() >= all / 8) {
        // The rows are in the statement's order: they are the records sorted
        // once (in that order, then by the column), less those not shown.
        const bool sorted = m_sorted.column == column && m_sorted.descending == descending && m_sorted.numeric == numeric;
        if (!sorted && firstShown && m_order.size() == all && all >= m_sortBehindFrom
            && all > quint32(kFirstShownRows)) {
            // A list just filled: the rows a view shows first now, the rest behind them.
            std::vector<quint32> records(all);
            std::iota(records.begin(), records.end(), 0u);
            std::vector<quint32> first = firstRecords(records, keys, descending, kFirstShownRows);
            // Many records with the same key as the last row shown (a column
            // mostly empty) are as many to sort as the whole list: sorted now.
            if (first.size() <= std::size_t(kFirstShownRows) * 4) {
                std::vector<char> placed(all, 0);
                for (const quint32 r : first)
                    placed[r] = 1;
                order = std::move(first);
                const std::size_t inPlace = order.size();
                order.reserve(all);
                for (quint32 r = 0; r < all; ++r)
                    if (!placed[r])
                        order.push_back(r);
                m_sorted = Sorted();
                reorder(std::move(order), selection);
                auto behind = std::make_unique<Behind>();
                behind->column = column;
                behind->descending = descending;
                behind->numeric = numeric;
                behind->first = inPlace;
                behind->generation = ++m_behindGeneration;
                behind->records = std::move(records);
                Behind *job = behind.get();
                const quint64 generation = job->generation;
                job->thread = std::thread([this, job, &keys, descending, generation] {
                    CacheListReader::runBehindTheWindow();   // (the threads it starts inherit it)
                    sortByKeys(job->records, keys, descending, &job->stop);
                    // The window takes the order at its next turn (unless it has already).
                    QMetaObject::invokeMethod(
                        this,
                        [this, generation] {
                            if (m_behind && m_behind->generation == generation)
                                settleSort();
                        },
                        Qt::QueuedConnection);
                });
                m_behind = std::move(behind);
                return;
            }
        }
        if (!sorted) {
            m_sorted = Sorted{column, descending, numeric, std::vector<quint32>(all)};
            std::iota(m_sorted.records.begin(), m_sorted.records.end(), 0u);
            sortRecords(m_sorted.records, keys, descending);
        }
        if (m_order.size() == all) {
            order = m_sorted.records;
        } else {
            std::vector<char> shown(all, 0);
            for (const quint32 r : m_order)
                shown[r] = 1;
            order.reserve(m_order.size());
            for (const quint32 r : m_sorted.records)
                if (shown[r])
                    order.push_back(r);
        }
    } else {
        order = m_order;
        sortRecords(order, keys, descending);
    }
    reorder(std::move(order), selection);
}

void CacheListModel::settleSort()
{
    if (!m_behind)
        return;
    std::unique_ptr<Behind> behind = std::move(m_behind);
    if (behind->thread.joinable())
        behind->thread.join();
    // The rows in place keep their records; every other row takes its own
    // (none of them was asked for yet: that would have waited here first).
    const Keys &keys = m_keys[size_t(behind->column)];
    if (!keys.numeric)
        orderLongTexts(behind->records, keys, behind->descending);
    m_order = behind->records;
    m_sorted = Sorted{behind->column, behind->descending, behind->numeric, std::move(behind->records)};
}

void CacheListModel::dropSort()
{
    if (!m_behind)
        return;
    std::unique_ptr<Behind> behind = std::move(m_behind);
    behind->stop = true;
    if (behind->thread.joinable())
        behind->thread.join();
}

void CacheListModel::sortRecords(std::vector<quint32> &records, const Keys &keys, bool descending) const
{
    sortByKeys(records, keys, descending);
    if (!keys.numeric)
        orderLongTexts(records, keys, descending);
}

namespace {
// A record beside the key it is sorted by, and its place among the records
// sorted (equal keys keep that order).
struct NumberItem {
    double key;
    quint32 record;
    quint32 place;
};
struct TextItem {
    quint64 head[3];
    quint32 record;
    quint32 place;
};
} // namespace

void CacheListModel::sortByKeys(std::vector<quint32> &records, const Keys &keys, bool descending,
                                const std::atomic<bool> *stop)
{
    // The keys are copied beside their records first, so that the sort reads
    // its memory in order; only texts that begin alike look further.
    // Many rows are sorted in slices on several threads and merged (a second
    // buffer as large as the items for the merges); equal keys keep their
    // order by their place in `records`.
    if (keys.numeric) {
        std::vector<NumberItem> items(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            items[i] = {keys.numbers[records[i]], records[i], quint32(i)};
        sortInSlices(
            items, sharedThreads(items.size()),
            [descending](const NumberItem &a, const NumberItem &b) {
                if (a.key != b.key)
                    return descending ? b.key < a.key : a.key < b.key;
                return a.place < b.place;
            },
            stop);
        for (size_t i = 0; i < records.size(); ++i)
            records[i] = items[i].record;
        return;
    }
    std::vector<TextItem> items(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const TextKey &k = keys.texts[records[i]];
        items[i] = {{k.head[0], k.head[1], k.head[2]}, records[i], quint32(i)};
    }
    // -1, 0 or 1 as the two records' keys order.
    auto byKeys = [&](const TextItem &a, const TextItem &b) {
        for (int h = 0; h < 3; ++h)
            if (a.head[h] != b.head[h])
                return a.head[h] < b.head[h] ? -1 : 1;
        return keys.compare(keys.texts[a.record], keys.texts[b.record]);
    };
    sortInSlices(
        items, sharedThreads(items.size()),
        [&](const TextItem &a, const TextItem &b) {
            const int c = descending ? byKeys(b, a) : byKeys(a, b);
            return c != 0 ? c < 0 : a.place < b.place;
        },
        stop);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = items[i].record;
}

void CacheListModel::orderLongTexts(std::vector<quint32> &records, const Keys &keys, bool descending) const
{
    // Long texts whose keys are the same lie side by side now: they are
    // ordered by their whole texts here (the cells are looked up on this
    // thread, through what the list keeps of the rows: while every column is
    // still being read, the few cells of such records alone, by row number).
    const int column = int(&keys - m_keys.data());
    for (size_t from = 0; from < records.size();) {
        size_t to = from + 1;
        while (to < records.size() && keys.compare(keys.texts[records[from]], keys.texts[records[to]]) == 0)
            ++to;
        if (to - from > 1 && keys.texts[records[from]].truncated) {
            std::vector<std::pair<QString, quint32>> whole;
            for (size_t i = from; i < to; ++i)
                whole.emplace_back(recordCell(records[i], column, true).toCaseFolded(), records[i]);
            std::stable_sort(whole.begin(), whole.end(), [descending](const auto &a, const auto &b) {
                return descending ? b.first < a.first : a.first < b.first;
            });
            for (size_t i = from; i < to; ++i)
                records[i] = whole[i - from].second;
        }
        from = to;
    }
}

std::vector<quint32> CacheListModel::firstRecords(const std::vector<quint32> &records, const Keys &keys,
                                                  bool descending, std::size_t n) const
{
    // The n-th record as the whole sort places it (by key, then by place),
    // and every record before it; then those after it with the same key,
    // which the whole sort places before any other key. Those are the first
    // records of the whole order, sorted as it sorts them.
    const auto first = [&](auto items, const auto &less, const auto &sameKey) {
        std::vector<quint32> out;
        if (items.empty())
            return out;
        n = std::clamp<std::size_t>(n, 1, items.size());
        std::nth_element(items.begin(), items.begin() + std::ptrdiff_t(n - 1), items.end(), less);
        const auto pivot = items[n - 1];
        const auto end = std::partition(items.begin() + std::ptrdiff_t(n), items.end(),
                                        [&](const auto &item) { return sameKey(item, pivot); });
        std::sort(items.begin(), end, less);
        out.reserve(std::size_t(end - items.begin()));
        for (auto it = items.begin(); it != end; ++it)
            out.push_back(it->record);
        return out;
    };
    std::vector<quint32> out;
    if (keys.numeric) {
        std::vector<NumberItem> items(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            items[i] = {keys.numbers[records[i]], records[i], quint32(i)};
        out = first(
            std::move(items),
            [descending](const NumberItem &a, const NumberItem &b) {
                if (a.key != b.key)
                    return descending ? b.key < a.key : a.key < b.key;
                return a.place < b.place;
            },
            [](const NumberItem &a, const NumberItem &b) { return a.key == b.key; });
    } else {
        std::vector<TextItem> items(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const TextKey &k = keys.texts[records[i]];
            items[i] = {{k.head[0], k.head[1], k.head[2]}, records[i], quint32(i)};
        }
        const auto byKeys = [&](const TextItem &a, const TextItem &b) {
            for (int h = 0; h < 3; ++h)
                if (a.head[h] != b.head[h])
                    return a.head[h] < b.head[h] ? -1 : 1;
            return keys.compare(keys.texts[a.record], keys.texts[b.record]);
        };
        out = first(
            std::move(items),
            [&](const TextItem &a, const TextItem &b) {
                const int c = descending ? byKeys(b, a) : byKeys(a, b);
                return c != 0 ? c < 0 : a.place < b.place;
            },
            [&](const TextItem &a, const TextItem &b) { return byKeys(a, b) == 0; });
        orderLongTexts(out, keys, descending);
    }
    return out;
}

void CacheListModel::reorder(std::vector<quint32> &&order, QItemSelectionModel *selection)
{
    settleSort();
    if (!m_filling && selection && persistentIndexList().size() > kMovedOneByOne) {
        // Many indexes are kept on the rows (an accessibility client keeps one
        // for every cell it has read), and Qt moves them one at a time, at a
        // cost that grows with the square of their number: the rows are shown
        // anew instead, and the selection and the current row are put back on
        // their caches.
        std::vector<quint32> selected;
        for (const QItemSelectionRange &range : selection->selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                selected.push_back(m_order[size_t(row)]);
        const QModelIndex current = selection->currentIndex();
        const bool hasCurrent = current.isValid() && current.row() < rows();
        const quint32 currentRecord = hasCurrent ? m_order[size_t(current.row())] : 0;
        beginResetModel();
        m_order = std::move(order);
        endResetModel();
        std::vector<quint32> place(records(), 0);
        for (size_t i = 0; i < m_order.size(); ++i)
            place[m_order[i]] = quint32(i);
        std::vector<quint32> rowsNow;
        rowsNow.reserve(selected.size());
        for (const quint32 record : selected)
            rowsNow.push_back(place[record]);
        std::sort(rowsNow.begin(), rowsNow.end());
        QItemSelection again;
        for (size_t i = 0; i < rowsNow.size();) {
            size_t j = i;
            while (j + 1 < rowsNow.size() && rowsNow[j + 1] <= rowsNow[j] + 1)
                ++j;
            again.append(QItemSelectionRange(index(int(rowsNow[i]), 0), index(int(rowsNow[j]), std::max(0, m_columns - 1))));
            i = j + 1;
        }
        if (hasCurrent)
            selection->setCurrentIndex(index(int(place[currentRecord]), current.column()), QItemSelectionModel::NoUpdate);
        selection->select(again, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    if (!m_filling)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<quint32> place(records(), 0);
        for (size_t i = 0; i < order.size(); ++i)
            place[order[i]] = quint32(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &i : before)
            after.append(index(int(place[m_order[size_t(i.row())]]), i.column()));
        m_order = std::move(order);
        changePersistentIndexList(before, after);
    } else {
        m_order = std::move(order);
    }
    if (!m_filling)
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

CacheListModel::Keys &CacheListModel::keysFor(int column, bool numeric)
{
    Keys &k = m_keys[size_t(column)];
    if (k.valid && k.numeric == numeric)
        return k;
    if (m_sorted.column == column)
        m_sorted = Sorted();
    k = Keys();
    k.valid = true;
    k.numeric = numeric;
    const quint32 n = records();
    if (numeric)
        k.numbers.assign(n, 0.0);
    else
        k.texts.assign(n, TextKey());

    const quint32 stored = storeRecords();
    if (stored > 0) {
        const Cells::Source s = size_t(column) < m_cells.sources.size() ? m_cells.sources[size_t(column)] : Cells::Source();
        // A column the first rows lack is sorted once the store is read.
        if (!readyWithoutStore(column))
            waitForStore();
        const auto addText = [&](quint32 r, QByteArrayView text) {
            if (numeric)
                k.numbers[r] = NumberText::val(decode(text));
            else
                k.texts[r] = k.addStored(text);
        };
        if (numeric && s.kind == Cells::Day && m_cells.store) {
            // Stored dates: read block by block.
            m_cells.store->forEachCell(s.column,
                                       [&](quint32 r, QByteArrayView text) { k.numbers[r] = ListColumns::dayNumber(text); });
        } else if (numeric && s.kind == Cells::Counted && newestDayKeys(k, s.counted)) {
            // The newest logs' days, as the library keeps them.
        } else if (numeric && sortsByNumber(column)) {
            // The columns of today that show a number sort by the number itself.
            for (quint32 r = 0; r < stored; ++r)
                k.numbers[r] = numberOf(r, column);
        } else if (s.kind == Cells::Text && m_cells.store) {
            // Stored texts: read block by block, ASCII folded in place.
            m_cells.store->forEachCell(s.column, addText);
        } else if (s.kind == Cells::Text) {
            // The first rows' codes, or the texts they keep of the column.
            const CacheListFirstRows *first = m_cells.store ? nullptr : m_cells.first.get();
            const bool codes = first && s.column == m_cells.codeColumn;
            if (!numeric && first && stored <= first->size()
                && (codes || (first->hasTexts() && first->textColumn() == s.column)))
                makeTextKeys(k, stored, [first, codes](quint32 r) { return codes ? first->code(r) : first->text(r); });
            else
                for (quint32 r = 0; r < stored; ++r)
                    addText(r, rawCell(r, s.column));
        } else if (s.kind != Cells::None) {
            for (quint32 r = 0; r < stored; ++r)
                setKey(k, r, storeCell(r, column), column);
        }
        // The texts the first rows keep for the sort are in the keys now: they go
        // (the list looks the column's cells up when it shows them).
        if (!m_cells.store && m_cells.first && s.kind != Cells::None && m_cells.first->textColumn() == s.column)
            m_cells.first->dropTexts();
        for (const auto &e : m_edited)
            if (int(e.first & 0xFFFF) == column)
                setKey(k, quint32(e.first >> 16), e.second, column);
    }
    for (quint32 p = 0; p < quint32(m_plain.size()); ++p)
        setKey(k, stored + p, column < m_plain[p].size() ? m_plain[p].at(column) : QString(), column);
    return k;
}

void CacheListModel::makeTextKeys(Keys &keys, quint32 n, const std::function<QByteArrayView(quint32)> &cell)
{
    // Each slice keeps its characters in a pool of its own; the pools are
    // then the key's, one after the other.
    const unsigned parts = sharedThreads(n);
    std::vector<Keys> pools(parts);
    inSlices(n, parts, [&](unsigned part, std::size_t from, std::size_t to) {
        Keys &pool = pools[part];
        for (std::size_t r = from; r < to; ++r)
            keys.texts[r] = pool.addStored(cell(quint32(r)));
    });
    for (unsigned part = 0; part < parts; ++part) {
        Keys &pool = pools[part];
        if (pool.chunks.empty())
            continue;
        const quint32 moved = quint32(keys.chunks.size()) << 20;
        for (std::size_t r = n * part / parts; moved != 0 && r < n * (part + 1) / parts; ++r)
            keys.texts[r].from += moved;
        for (std::unique_ptr<char16_t[]> &chunk : pool.chunks)
            keys.chunks.push_back(std::move(chunk));
        keys.used = pool.used;
    }
}

bool CacheListModel::newestDayKeys(Keys &keys, int counted) const
{
    if (counted != int(ListColumns::Counted::LastLog) && counted != int(ListColumns::Counted::LastFound))
        return false;
    Library *library = m_cells.library.data();
    const quint32 stored = storeRecords();
    if (!library || stored == 0)
        return false;
    // The records by code, in a table of open addressing (no allocation per
    // record): the days are read in the library's order of codes.
    size_t size = 1;
    while (size < size_t(stored) * 2)
        size <<= 1;
    constexpr quint32 kFree = std::numeric_limits<quint32>::max();
    std::vector<quint32> places(size, kFree);
    const size_t mask = size - 1;
    for (quint32 r = 0; r < stored; ++r) {
        const QByteArrayView code = codeOf(r);
        if (code.isEmpty())
            continue;
        size_t at = size_t(qHash(code)) & mask;
        while (places[at] != kFree)
            at = (at + 1) & mask;
        places[at] = r;
    }
    return ListColumns::forEachNewestDay(
        library->connection(), counted == int(ListColumns::Counted::LastFound),
        [&](QByteArrayView code, QByteArrayView day) {
            // Every record of the code (a list may show a cache twice).
            for (size_t at = size_t(qHash(code)) & mask; places[at] != kFree; at = (at + 1) & mask)
                if (codeOf(places[at]) == code)
                    keys.numbers[places[at]] = ListColumns::dayNumber(day);
        });
}

void CacheListModel::setKey(Keys &keys, quint32 record, const QString &text, int column)
{
    if (keys.numeric)
        keys.numbers[record] = keyNumber(column, text);
    else
        keys.texts[record] = keys.add(text.toCaseFolded());
}

// The first twelve characters of a key, as three numbers that order as the characters do.
void CacheListModel::Keys::setHead(TextKey &key, const char16_t *units)
{
    for (qsizetype part = 0; part < 3; ++part) {
        quint64 head = 0;
        for (qsizetype i = part * 4; i < part * 4 + 4; ++i)
            head = (head << 16) | (i < qsizetype(key.size) ? units[i] : 0u);
        key.head[part] = head;
    }
}

char16_t *CacheListModel::Keys::room(quint32 n, quint32 &from)
{
    if (chunks.empty() || used + n > kChunk) {
        chunks.push_back(std::make_unique<char16_t[]>(kChunk));
        used = 0;
    }
    from = (quint32(chunks.size() - 1) << 20) | used;
    char16_t *p = chunks.back().get() + used;
    used += n;
    return p;
}

CacheListModel::TextKey CacheListModel::Keys::add(QStringView folded)
{
    TextKey key;
    key.size = quint16(std::min(folded.size(), kKeyChars));
    key.truncated = folded.size() > kKeyChars;
    setHead(key, folded.utf16());
    // The pool keeps what the heads do not.
    const quint16 tail = key.size > kHeadChars ? quint16(key.size - kHeadChars) : 0;
    char16_t *out = room(tail, key.from);
    if (tail > 0)
        std::copy(folded.utf16() + kHeadChars, folded.utf16() + key.size, out);
    return key;
}

CacheListModel::TextKey CacheListModel::Keys::addUtf8(QByteArrayView text)
{
    // ASCII text is folded here, a character at a time; any other text by QString.
    char16_t folded[kKeyChars];
    const qsizetype kept = std::min(text.size(), kKeyChars);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return add(QString::fromUtf8(text).toCaseFolded());
        if (i < kept)
            folded[i] = (c >= 'A' && c <= 'Z') ? char16_t(c + ('a' - 'A')) : char16_t(c);
    }
    TextKey key;
    key.size = quint16(kept);
    key.truncated = text.size() > kKeyChars;
    setHead(key, folded);
    const quint16 tail = key.size > kHeadChars ? quint16(key.size - kHeadChars) : 0;
    char16_t *out = room(tail, key.from);
    if (tail > 0)
        std::copy(folded + kHeadChars, folded + key.size, out);
    return key;
}

CacheListModel::TextKey CacheListModel::Keys::addStored(QByteArrayView text)
{
    return beginsWithByteOrderMark(text) ? add(decode(text).toCaseFolded()) : addUtf8(text);
}

int CacheListModel::Keys::compare(const TextKey &a, const TextKey &b) const
{
    for (int h = 0; h < 3; ++h)
        if (a.head[h] != b.head[h])
            return a.head[h] < b.head[h] ? -1 : 1;
    // The same first characters (or fewer than twelve): compare what follows
    // them, a character at a time (as QString orders them); a shorter text
    // that begins the other comes first.
    const quint16 n = std::min(a.size, b.size);
    if (n > kHeadChars) {
        const char16_t *x = at(a.from);   // the characters after the heads'
        const char16_t *y = at(b.from);
        for (quint16 i = 0; i < n - kHeadChars; ++i)
            if (x[i] != y[i])
                return x[i] < y[i] ? -1 : 1;
    }
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    if (a.truncated != b.truncated)
        return a.truncated ? 1 : -1;   // the whole text is the longer
    return 0;
}

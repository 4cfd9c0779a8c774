#include "core/database/UserColumnValues.h"

#include "core/database/ListColumns.h"
#include "core/database/ReadConnections.h"
#include "core/platform/SqlDatabase.h"

#include <sqlite3.h>

#include <limits>
#include <unordered_map>

namespace {

const char kEveryValue[] = "select gcid,columnid,value from usercolumnvalues";

// Where each column's id stands in the columns' order.
std::unordered_map<qint64, int> placesOf(const std::vector<UserColumns::Column> &columns)
{
    std::unordered_map<qint64, int> out;
    for (size_t i = 0; i < columns.size(); ++i)
        out.emplace(columns[i].id, int(i));
    return out;
}

void keep(UserColumnValues::Values &values, const std::unordered_map<qint64, int> &places, QByteArrayView code,
          qint64 columnId, QByteArrayView value)
{
    const auto at = places.find(columnId);
    if (at == places.end() || code.isEmpty() || value.isEmpty())
        return;
    std::vector<QByteArray> &row = values.byCode[code.toByteArray()];
    row.resize(values.columns.size());
    row[size_t(at->second)] = value.toByteArray();
}

QByteArrayView bytes(sqlite3_stmt *stmt, int column)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return p ? QByteArrayView(p, sqlite3_column_bytes(stmt, column)) : QByteArrayView();
}

} // namespace

QByteArray UserColumnValues::Values::value(QByteArrayView code, int column) const
{
    const auto it = byCode.find(QByteArray::fromRawData(code.data(), code.size()));
    if (it == byCode.end() || column < 0 || size_t(column) >= it->second.size())
        return QByteArray();
    return it->second[size_t(column)];
}

UserColumnValues::~UserColumnValues()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::unique_ptr<UserColumnValues> UserColumnValues::start(SqlDatabase &main, std::vector<UserColumns::Column> columns,
                                                          const QStringList *codes)
{
    if (columns.empty())
        return nullptr;
    std::unique_ptr<UserColumnValues> read(new UserColumnValues);
    read->m_values = std::make_shared<Values>();
    read->m_values->columns = std::move(columns);
    if (!codes)
        read->m_open = ReadConnections::open(main, 1, 1);
    if (!read->m_open) {
        read->readOn(main, codes);
        return read;
    }
    UserColumnValues *self = read.get();
    read->m_thread = std::thread([self] {
        const std::unordered_map<qint64, int> places = placesOf(self->m_values->columns);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(self->m_open->at(0), kEveryValue, -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                keep(*self->m_values, places, bytes(stmt, 0), sqlite3_column_int64(stmt, 1), bytes(stmt, 2));
        sqlite3_finalize(stmt);
    });
    return read;
}

void UserColumnValues::readOn(SqlDatabase &main, const QStringList *codes)
{
    const std::unordered_map<qint64, int> places = placesOf(m_values->columns);
    // A few caches: each one's values through the index of the codes.
    auto q = main.prepare(codes ? QStringLiteral("select gcid,columnid,value from usercolumnvalues where gcid=?1")
                                : QString::fromLatin1(kEveryValue));
    if (!q || !q->isValid())
        return;
    const QStringList every{QString()};
    for (const QString &code : codes ? *codes : every) {
        if (codes) {
            q->reset();
            q->bindText(1, code);
        }
        while (q->next())
            keep(*m_values, places, q->bytes(0), q->integer(1), q->bytes(2));
    }
}

std::shared_ptr<const UserColumnValues::Values> UserColumnValues::take()
{
    if (m_thread.joinable())
        m_thread.join();
    m_open.reset();
    return m_values;
}

double UserColumnValues::sortNumber(UserColumns::Type type, QByteArrayView value)
{
    const double none = std::numeric_limits<double>::lowest();
    const QByteArray text = value.trimmed().toByteArray();
    if (text.isEmpty())
        return none;
    if (type == UserColumns::Type::Date) {
        const double day = ListColumns::dayNumber(text);
        return day > 0 ? day : none;
    }
    bool ok = false;
    double d = text.toDouble(&ok);
    if (!ok)
        d = QByteArray(text).replace(',', '.').toDouble(&ok);
    return ok ? d : none;
}

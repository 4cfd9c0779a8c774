#include "core/gsak/GsakReader.h"

#include <QCoreApplication>
#include <QDate>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <sqlite3.h>

#include "core/gsak/GsakColumns.h"
#include "core/platform/RegularFile.h"
#include "core/database/UserColumns.h"
#include "core/platform/SpecialFolders.h"

namespace {

// A name of the file's schema as an SQL identifier.
QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

const char *const kDateColumns[] = {"changed", "dnfdate", "foundbymedate", "placeddate", "lastlog", "lastfounddate",
                                    "created", "lastgpxdate", "usernotedate", "lastuserdate"};

// How long an open waits for another program's write to end before it says so.
constexpr int kBusyWaitMs = 2000;

// Opens the file for reading only (or, for a private copy, for reading and
// writing, so that SQLite finishes what the log or journal beside it holds)
// and reads its schema in one read transaction, held until the reader closes:
// every table is read as of one moment. Null, and the SQLite result in `rc`,
// when that fails.
sqlite3 *openFile(const QString &file, bool writable, int *rc)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (!writable)
        url.setQuery(QStringLiteral("mode=ro"));
    sqlite3 *db = nullptr;
    *rc = sqlite3_open_v2(url.toString(QUrl::FullyEncoded).toUtf8().constData(), &db,
                          (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                          nullptr);
    if (*rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyWaitMs);
        // The schema must be readable: this is where a damaged or foreign file shows, and a lock or a journal.
        *rc = sqlite3_exec(db, "begin; select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    if (*rc != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Whether the file is in SQLite's write-ahead-log mode (its header says so).
bool inWalMode(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && (header[18] == 2 || header[19] == 2);
}

// A failure that says another program is writing or was writing when it stopped.
bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }
bool needsRecovery(int rc)
{
    return rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY || rc == SQLITE_READONLY_CANTINIT
           || rc == SQLITE_READONLY_CANTLOCK || (rc & 0xff) == SQLITE_CANTOPEN;
}

bool startsWithSqliteHeader(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// A day as "yyyy-MM-dd": read by hand when it is written just so (a million
// logs' dates), else by QDate's own reading of the form.
QDate dateOf(QStringView text)
{
    const auto digits = [text](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

struct GsakReader::Cursor {
    sqlite3_stmt *stmt = nullptr;
    bool row = false;
    int rc = SQLITE_OK;
    QByteArray key;   // the row's key column (keyColumn), as text
    int keyColumn = 0;

    ~Cursor() { sqlite3_finalize(stmt); }
    bool step()
    {
        rc = sqlite3_step(stmt);
        row = rc == SQLITE_ROW;
        if (row) {
            // Into the key's own bytes: most rows are a million logs, one after another.
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, keyColumn));
            const int n = p ? sqlite3_column_bytes(stmt, keyColumn) : 0;
            key.resize(n);
            if (n > 0)
                std::memcpy(key.data(), p, size_t(n));
        }
        return row;
    }
    bool failed() const { return rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_OK; }
    // Moves past the rows of codes before `k`; true when the row is of `k`.
    bool seek(const QByteArray &k)
    {
        while (row && key < k)
            step();
        return row && key == k;
    }
};

GsakReader::GsakReader() = default;
GsakReader::~GsakReader() { close(); }

QString GsakReader::databaseOf(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isDir()) {
        const QString inside = QDir(path).filePath(QStringLiteral("sqlite.db3"));
        return isGsakDatabase(inside) ? inside : QString();
    }
    return isGsakDatabase(path) ? path : QString();
}

bool GsakReader::isGsakDatabase(const QString &file)
{
    if (!QFileInfo(file).isFile() || !startsWithSqliteHeader(file))
        return false;
    // Where only a private copy can be read (a log or a journal to apply) or another program is
    // writing, GSAK's name of its databases says it: the reader then reads the copy or says why not.
    const bool gsakName = QFileInfo(file).suffix().compare(QLatin1String("db3"), Qt::CaseInsensitive) == 0;
    if (inWalMode(file))
        return gsakName;
    int rc = SQLITE_OK;
    sqlite3 *db = openFile(file, false, &rc);
    if (!db)
        return gsakName && (isBusy(rc) || needsRecovery(rc));
    const bool yes = hasCachesTable(db);
    sqlite3_close(db);
    return yes;
}

bool GsakReader::hasCachesTable(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    bool yes = false;
    if (sqlite3_prepare_v2(db, "select count(*) from pragma_table_info('Caches') "
                               "where lower(name) in ('code','latitude','longitude')", -1, &st, nullptr) == SQLITE_OK)
        yes = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 3;
    sqlite3_finalize(st);
    return yes;
}

bool GsakReader::takenAsGsak(const QString &path)
{
    if (!databaseOf(path).isEmpty())
        return true;
    const QFileInfo fi(path);
    return fi.isFile() && fi.suffix().compare(QLatin1String("db3"), Qt::CaseInsensitive) == 0 && startsWithSqliteHeader(path);
}

QStringList GsakReader::codesOf(const QString &path)
{
    GsakReader reader;
    QStringList out;
    if (!reader.open(path))
        return out;
    Cursor c;
    if (sqlite3_prepare_v2(reader.m_db, "select \"Code\" from \"Caches\"", -1, &c.stmt, nullptr) == SQLITE_OK)
        while (c.step())
            if (isCode(c.stmt, 0))   // as the reading takes them
                out << QString::fromUtf8(c.key).trimmed();
    return out;
}

bool GsakReader::fail(const QString &what)
{
    m_error = QCoreApplication::translate("GsakReader", "%1 is damaged: %2").arg(m_name, what);
    if (m_db)
        m_error += QStringLiteral(" (") + QString::fromUtf8(sqlite3_errmsg(m_db)) + QLatin1Char(')');
    return false;
}

bool GsakReader::open(const QString &path)
{
    close();
    m_error.clear();
    m_notRead.clear();
    m_leftOutOrder.clear();
    m_leftOutCounts.clear();
    m_cut = m_badDates = 0;
    const QString file = QFileInfo(path).isDir() ? QDir(path).filePath(QStringLiteral("sqlite.db3")) : path;
    const QString name = QFileInfo(path).fileName();
    m_name = name;
    if (!QFileInfo(file).isFile()) {
        // A named pipe or a device there is named, never opened.
        m_error = QFileInfo::exists(file) ? RegularFile::problem(file)
                                          : QCoreApplication::translate("GsakReader", "%1 holds no GSAK database (sqlite.db3).").arg(name);
        return false;
    }
    if (!startsWithSqliteHeader(file)) {
        m_error = QCoreApplication::translate("GsakReader", "%1 is no SQLite database.").arg(name);
        return false;
    }
    // A database whose last writes wait in a log or a journal beside it is read from a private copy
    // of the file with them, which SQLite then completes (replays the log, rolls the unfinished
    // write back): the state it holds, never the pages as they lie, and nothing made beside the file.
    const bool wal = inWalMode(file);
    int rc = SQLITE_OK;
    if (!wal)
        m_db = openFile(file, false, &rc);
    if (!m_db && (wal || needsRecovery(rc))) {
        QString copy;
        if (!copyAside(file, &copy)) {
            m_error = QCoreApplication::translate("GsakReader", "%1 has unfinished writes beside it (%2), and no private copy "
                                                                "could be made to read it with them: %3")
                          .arg(name, wal ? QStringLiteral("-wal") : QStringLiteral("-journal"), m_error);
            close();
            return false;
        }
        m_db = openFile(copy, true, &rc);
    }
    if (!m_db) {
        m_error = isBusy(rc) ? QCoreApplication::translate("GsakReader", "%1 is being written by another program (is GSAK open?): "
                                                                         "it is not read while that lasts. Import it again when "
                                                                         "the program has finished.").arg(name)
                             : QCoreApplication::translate("GsakReader", "%1 is damaged: it cannot be read as a SQLite database.").arg(name);
        close();
        return false;
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "select name from sqlite_master where type='table'", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            m_tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toLower();
    sqlite3_finalize(st);
    if (!hasCachesTable(m_db)) {
        m_error = QCoreApplication::translate("GsakReader", "%1 is no GSAK database: it has no table Caches with a code and coordinates.").arg(name);
        close();
        return false;
    }
    if (sqlite3_prepare_v2(m_db, "select count(*) from \"Caches\"", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        m_total = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (!prepareAll()) {
        close();
        return false;
    }
    return true;
}

bool GsakReader::copyAside(const QString &file, QString *copy)
{
    const QString temp = SpecialFolders::temporary();
    if (temp.isEmpty()) {
        m_error = QCoreApplication::translate("GsakReader", "there is no private temporary folder");
        return false;
    }
    m_copy = std::make_unique<QTemporaryDir>(temp + QStringLiteral("/gsak-XXXXXX"));
    if (!m_copy->isValid()) {
        m_error = m_copy->errorString();
        return false;
    }
    // The file first, then what waits beside it: a log written meanwhile holds every page it adds.
    *copy = m_copy->filePath(QStringLiteral("sqlite.db3"));
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        if (!suffix.isEmpty() && !QFileInfo::exists(file + suffix))
            continue;
        QFile from(file + suffix);
        if (!from.copy(*copy + suffix)) {
            m_error = from.errorString();
            return false;
        }
        QFile::setPermissions(*copy + suffix, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

bool GsakReader::hasTable(const QString &table) const { return m_tables.contains(table.toLower()); }

QStringList GsakReader::columnsOf(const QString &table)
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "select name from pragma_table_info(?1)", -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
}

QString GsakReader::selectList(const QString &table, const QString &alias, const QStringList &wanted)
{
    const QStringList have = columnsOf(table);
    QStringList out;
    for (const QString &w : wanted) {
        if (have.contains(w, Qt::CaseInsensitive)) {
            out << alias + QLatin1Char('.') + quoted(w);
        } else {
            out << QStringLiteral("null");
            if (!have.isEmpty() && !isLater(table, w))
                m_notRead << QCoreApplication::translate("GsakReader", "column %1 of %2 (missing)").arg(w, table);
        }
    }
    return out.join(QLatin1Char(','));
}

bool GsakReader::isLater(const QString &table, const QString &column)
{
    const GsakColumns::Table *t = GsakColumns::table(table);
    if (t)
        for (const char *c : t->later)
            if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void GsakReader::noteUnknownColumns(const QString &table)
{
    const GsakColumns::Table *t = GsakColumns::table(table);
    if (!t)
        return;
    for (const QString &c : columnsOf(table)) {
        bool known = false;
        for (const auto *list : {&t->columns, &t->later})
            for (const char *k : *list)
                known = known || c.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
        if (!known)
            m_notRead << QCoreApplication::translate("GsakReader", "column %1 of %2 (unknown)").arg(c, table);
    }
}

bool GsakReader::prepareAll()
{
    return prepareCaches() && prepareSide() && prepareCustom() && prepareIgnore();
}

bool GsakReader::prepareIgnore()
{
    m_ignoreReadable = false;
    if (!hasTable(QStringLiteral("Ignore")))
        return true;
    noteUnknownColumns(QStringLiteral("Ignore"));
    if (!columnsOf(QStringLiteral("Ignore")).contains(QStringLiteral("iCode"), Qt::CaseInsensitive)) {
        m_notRead << QCoreApplication::translate("GsakReader", "column %1 of %2 (missing)").arg(QStringLiteral("iCode"), QStringLiteral("Ignore"));
        return true;
    }
    m_ignoreReadable = true;
    ignored();   // what it cannot take is said with the rest
    return true;
}

bool GsakReader::prepareCaches()
{
    // The columns of Caches this reader knows nothing of, and those it misses.
    const QStringList have = columnsOf(QStringLiteral("Caches"));
    for (const QString &c : have)
        if (!GsakColumns::find(c))
            m_notRead << QCoreApplication::translate("GsakReader", "column %1 of Caches (unknown)").arg(c);
    for (const GsakColumns::Column &c : GsakColumns::all())
        if (!have.contains(QLatin1String(c.name), Qt::CaseInsensitive))
            m_notRead << QCoreApplication::translate("GsakReader", "column %1 of Caches (missing)").arg(QLatin1String(c.name));
    const QStringList memo = {QStringLiteral("LongDescription"), QStringLiteral("ShortDescription"), QStringLiteral("Url"),
                              QStringLiteral("Hints"), QStringLiteral("UserNote"), QStringLiteral("TravelBugs")};
    // The caches' row: every column of Caches (the code found by its place), then the memo's.
    QString sql = QStringLiteral("select c.*");
    if (hasTable(QStringLiteral("CacheMemo")) && columnsOf(QStringLiteral("CacheMemo")).contains(QStringLiteral("Code"), Qt::CaseInsensitive)) {
        noteUnknownColumns(QStringLiteral("CacheMemo"));
        sql += QLatin1Char(',') + selectList(QStringLiteral("CacheMemo"), QStringLiteral("m"), memo)
               + QStringLiteral(" from \"Caches\" c left join \"CacheMemo\" m on m.\"Code\"=c.\"Code\"");
    } else {
        m_notRead << QCoreApplication::translate("GsakReader", "table %1 (missing)").arg(QStringLiteral("CacheMemo"));
        sql += QStringLiteral(",null,null,null,null,null,null from \"Caches\" c");
    }
    sql += QStringLiteral(" order by c.\"Code\" collate binary");
    m_caches = std::make_unique<Cursor>();
    for (int i = 0; i < int(have.size()); ++i)
        if (have[i].compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
            m_caches->keyColumn = i;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_caches->stmt, nullptr) != SQLITE_OK)
        return fail(QCoreApplication::translate("GsakReader", "The caches cannot be read"));
    m_memoFrom = int(have.size());
    for (int i = 0; i < 6; ++i)
        m_memoColumns[i] = m_memoFrom + i;
    // How each column of Caches is checked: a number of its range, a day, or text.
    m_cacheChecks.assign(size_t(m_memoFrom), Check());
    for (int i = 0; i < m_memoFrom; ++i) {
        const QString n = have[i].toLower();
        Check &k = m_cacheChecks[size_t(i)];
        k.name = have[i];
        if (n == QLatin1String("difficulty") || n == QLatin1String("terrain"))
            k = {have[i], true, 1, 5};
        else if (n == QLatin1String("latitude") || n == QLatin1String("latoriginal"))
            k = {have[i], true, -90, 90};
        else if (n == QLatin1String("longitude") || n == QLatin1String("lonoriginal"))
            k = {have[i], true, -180, 180};
        else if (n == QLatin1String("elevation"))
            k = {have[i], true, -12000, 12000};
        else if (n == QLatin1String("favpoints") || n == QLatin1String("usersort") || n == QLatin1String("cacheid")
                 || n == QLatin1String("ownerid"))
            k = {have[i], true, -1e15, 1e15};
    }
    return true;
}

bool GsakReader::prepareSide()
{
    struct Side {
        std::unique_ptr<Cursor> *cursor;
        const char *table;
        const char *join;    // a second table joined on the key columns, or null
        QStringList wanted;
        QStringList joined;
        const char *keys[2];
    };
    const Side sides[] = {
        {&m_corrected, "Corrected", nullptr,
         {"kCode", "kBeforeLat", "kBeforeLon", "kAfterLat", "kAfterLon", "kType"}, {}, {"kCode", nullptr}},
        {&m_waypoints, "Waypoints", "WayMemo",
         {"cParent", "cCode", "cPrefix", "cName", "cType", "cLat", "cLon", "cByuser"}, {"cComment", "cUrl"},
         {"cParent", "cCode"}},
        {&m_logs, "Logs", "LogMemo",
         {"lParent", "lLogId", "lType", "lBy", "lDate", "lTime", "lEncoded", "lownerid"}, {"lText"},
         {"lParent", "lLogId"}},
        {&m_attributes, "Attributes", nullptr, {"aCode", "aId", "aInc"}, {}, {"aCode", nullptr}},
        {&m_cacheImages, "CacheImages", nullptr, {"iCode", "iImage", "iName", "iDescription"}, {}, {"iCode", nullptr}},
        {&m_logImages, "LogImages", nullptr, {"iCode", "iLogId", "iImage", "iName", "iDescription"}, {}, {"iCode", "iLogId"}},
    };
    for (const Side &s : sides) {
        const QString table = QLatin1String(s.table);
        if (!hasTable(table) || !columnsOf(table).contains(QLatin1String(s.keys[0]), Qt::CaseInsensitive)) {
            m_notRead << QCoreApplication::translate("GsakReader", "table %1 (missing)").arg(table);
            continue;
        }
        noteUnknownColumns(table);
        QString sql = QStringLiteral("select ") + selectList(table, QStringLiteral("a"), s.wanted);
        QString from = QStringLiteral(" from ") + quoted(table) + QStringLiteral(" a");
        if (s.join) {
            const QString join = QLatin1String(s.join);
            if (hasTable(join)) {
                noteUnknownColumns(join);
                sql += QLatin1Char(',') + selectList(join, QStringLiteral("b"), s.joined);
                from += QStringLiteral(" left join ") + quoted(join) + QStringLiteral(" b on b.") + quoted(QLatin1String(s.keys[0]))
                        + QStringLiteral("=a.") + quoted(QLatin1String(s.keys[0])) + QStringLiteral(" and b.")
                        + quoted(QLatin1String(s.keys[1])) + QStringLiteral("=a.") + quoted(QLatin1String(s.keys[1]));
            } else {
                m_notRead << QCoreApplication::translate("GsakReader", "table %1 (missing)").arg(join);
                sql += QStringLiteral(",null").repeated(int(s.joined.size()));
            }
        }
        sql += from + QStringLiteral(" order by a.") + quoted(QLatin1String(s.keys[0])) + QStringLiteral(" collate binary");
        if (s.keys[1])
            sql += QStringLiteral(", a.") + quoted(QLatin1String(s.keys[1]));
        *s.cursor = std::make_unique<Cursor>();
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &(*s.cursor)->stmt, nullptr) != SQLITE_OK)
            return fail(QCoreApplication::translate("GsakReader", "The table %1 cannot be read").arg(table));
        (*s.cursor)->step();
        if ((*s.cursor)->failed())
            return fail(QCoreApplication::translate("GsakReader", "The table %1 cannot be read").arg(table));
    }
    return true;
}

bool GsakReader::prepareCustom()
{
    m_customColumns.clear();
    m_customPlaces.clear();
    QStringList met;   // every name taken or refused: each is said once
    const auto take = [this, &met](const GsakCustomColumn &c) {
        met << c.name;
        const QString why = UserColumns::refusal(c.name);
        bool twice = false;
        for (const GsakCustomColumn &have : m_customColumns)
            twice = twice || have.name.compare(c.name, Qt::CaseInsensitive) == 0;
        if (why.isEmpty() && !twice)
            m_customColumns.push_back(c);
        else
            m_notRead << QCoreApplication::translate("GsakReader", "custom column \"%1\" (%2)")
                             .arg(c.name, twice ? QCoreApplication::translate("GsakReader", "named twice") : why);
    };
    // GSAK's definitions of the database's own columns: name, type, place and, in later versions,
    // the expression of a computed one.
    if (hasTable(QStringLiteral("CustomLocal"))) {
        noteUnknownColumns(QStringLiteral("CustomLocal"));
        if (!columnsOf(QStringLiteral("CustomLocal")).contains(QStringLiteral("fname"), Qt::CaseInsensitive)) {
            m_notRead << QCoreApplication::translate("GsakReader", "column %1 of %2 (missing)").arg(QStringLiteral("fname"), QStringLiteral("CustomLocal"));
        } else {
            const QString sql = QStringLiteral("select ")
                                + selectList(QStringLiteral("CustomLocal"), QStringLiteral("a"),
                                             {QStringLiteral("fname"), QStringLiteral("ftype"), QStringLiteral("fexpression"),
                                              QStringLiteral("fsequence")})
                                + QStringLiteral(" from \"CustomLocal\" a order by 4, a.rowid");
            Cursor c;
            if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &c.stmt, nullptr) != SQLITE_OK)
                return fail(QCoreApplication::translate("GsakReader", "The table %1 cannot be read").arg(QStringLiteral("CustomLocal")));
            while (c.step()) {
                if (sqlite3_column_type(c.stmt, 0) != SQLITE_TEXT) {
                    leftOut(QStringLiteral("CustomLocal"), QStringLiteral("fname"), Why::NotText);
                    continue;
                }
                take({text(c, 0), text(c, 1).trimmed(), text(c, 2), true});
            }
        }
    }
    const QStringList have = hasTable(QStringLiteral("Custom")) ? columnsOf(QStringLiteral("Custom")) : QStringList();
    if (!have.contains(QStringLiteral("cCode"), Qt::CaseInsensitive))
        return true;
    for (const QString &name : have)
        if (name.compare(QLatin1String("cCode"), Qt::CaseInsensitive) != 0 && !met.contains(name, Qt::CaseInsensitive))
            take({name, QString(), QString(), false});
    // Each column is found in the row by its place: no name of the file is put into the statement,
    // and the row is the table's own (a table of SQLite's most columns is read whole).
    m_custom = std::make_unique<Cursor>();
    for (int i = 0; i < int(have.size()); ++i)
        if (have[i].compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0)
            m_custom->keyColumn = i;
    for (const GsakCustomColumn &c : m_customColumns) {
        int at = -1;
        for (int i = 0; i < int(have.size()) && at < 0; ++i)
            if (have[i].compare(c.name, Qt::CaseInsensitive) == 0)
                at = i;
        m_customPlaces.push_back(at);
    }
    if (sqlite3_prepare_v2(m_db, "select * from \"Custom\" order by \"cCode\" collate binary", -1,
                           &m_custom->stmt, nullptr) != SQLITE_OK)
        return fail(QCoreApplication::translate("GsakReader", "The table %1 cannot be read").arg(QStringLiteral("Custom")));
    m_custom->step();
    if (m_custom->failed())
        return fail(QCoreApplication::translate("GsakReader", "The table %1 cannot be read").arg(QStringLiteral("Custom")));
    return true;
}

void GsakReader::readCustom(const QByteArray &key, GsakCache &cache)
{
    if (!m_custom || !m_custom->seek(key))
        return;
    Cursor &c = *m_custom;
    for (std::size_t i = 0; i < m_customColumns.size(); ++i) {
        const int at = m_customPlaces[i];
        QString value;
        if (at >= 0 && sqlite3_column_type(c.stmt, at) == SQLITE_BLOB)
            leftOut(QStringLiteral("Custom"), m_customColumns[i].name, Why::NotText);
        else if (at >= 0)
            value = text(c, at);
        if (m_customColumns[i].type.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            value = checkedDate(value);
        cache.custom << value;
    }
    c.step();
}

QString GsakReader::text(Cursor &c, int column)
{
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(c.stmt, column));
    if (!p)
        return {};
    int n = sqlite3_column_bytes(c.stmt, column);
    if (n > MaxValueBytes) {
        n = MaxValueBytes;
        while (n > 0 && (uchar(p[n]) & 0xC0) == 0x80)
            --n;   // whole characters
        ++m_cut;
    }
    QString s = QString::fromUtf8(p, n);
    // Text an old Windows program wrote in its code page, not in UTF-8.
    if (s.contains(QChar::ReplacementCharacter) && !QByteArrayView(p, n).contains("\xEF\xBF\xBD"))
        s = QString::fromLatin1(p, n);
    return s;
}

QString GsakReader::checkedDate(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return v;
    const QDate d = dateOf(QStringView(v).left(10));
    if (!d.isValid() || d.year() < 1900 || d.year() > 2200) {
        ++m_badDates;
        return {};
    }
    return v;
}

bool GsakReader::isCode(sqlite3_stmt *stmt, int column)
{
    // A code is text (not a number, not binary data) of letters, digits and marks, at most 64 of them,
    // one letter at least and no control character or blank; NUL inside the value counts as one.
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT)
        return false;
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    const int n = sqlite3_column_bytes(stmt, column);
    if (!p || n == 0 || n > 256 || int(std::strlen(p)) != n)
        return false;
    const QString code = QString::fromUtf8(p, n).trimmed();
    if (code.isEmpty() || code.size() > 64)
        return false;
    bool letter = false;
    for (const QChar ch : code) {
        if (ch.isSpace() || ch.category() == QChar::Other_Control || ch == QChar::ReplacementCharacter)
            return false;
        letter = letter || ch.isLetter();
    }
    return letter;
}

void GsakReader::leftOut(const QString &table, const QString &column, Why why)
{
    const QString key = table + QLatin1Char('\n') + column + QLatin1Char('\n') + QString::number(int(why));
    if (!m_leftOutCounts.contains(key))
        m_leftOutOrder << key;
    ++m_leftOutCounts[key];
}

bool GsakReader::next(GsakCache &cache)
{
    if (!m_caches || !m_error.isEmpty())
        return false;
    for (;;) {
        if (!m_caches->step()) {
            if (m_caches->failed())
                fail(QCoreApplication::translate("GsakReader", "The caches cannot be read"));
            return false;
        }
        // A row whose code is no code is no cache: it is not read (and said).
        if (isCode(m_caches->stmt, m_caches->keyColumn))
            break;
        leftOut(QStringLiteral("Caches"), m_cacheChecks[size_t(m_caches->keyColumn)].name, Why::NoCode);
        ++m_read;
    }
    cache.clear();
    Cursor &c = *m_caches;
    for (int i = 0; i < m_memoFrom; ++i) {
        const Check &k = m_cacheChecks[size_t(i)];
        QString value;
        const int type = sqlite3_column_type(c.stmt, i);
        if (type == SQLITE_BLOB) {
            leftOut(QStringLiteral("Caches"), k.name, Why::NotText);
        } else if (k.number && type != SQLITE_NULL) {
            // A number of the column's range (a text that reads as one, too); else none.
            const double d = sqlite3_column_double(c.stmt, i);
            value = text(c, i).trimmed();
            bool ok = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
            if (type == SQLITE_TEXT && !value.isEmpty())
                value.toDouble(&ok);
            if (!value.isEmpty() && (!ok || !std::isfinite(d) || d < k.from || d > k.to || value.toDouble() != value.toDouble())) {
                leftOut(QStringLiteral("Caches"), k.name, Why::OutOfRange);
                value.clear();
            }
        } else {
            value = text(c, i);
        }
        cache.fields.insert(QString::fromUtf8(sqlite3_column_name(c.stmt, i)).toLower(), value);
    }
    for (const char *date : kDateColumns) {
        const auto it = cache.fields.find(QLatin1String(date));
        if (it != cache.fields.end())
            *it = checkedDate(*it);
    }
    readMemo(c, cache);
    const QByteArray key = c.key;
    readCorrected(key, cache);
    readWaypoints(key, cache);
    readLogs(key, cache);
    readAttributes(key, cache);
    readCustom(key, cache);
    readImages(key, cache);
    ++m_read;
    cache.percent = percent();
    for (Cursor *side : {m_corrected.get(), m_waypoints.get(), m_logs.get(), m_attributes.get(), m_custom.get(),
                         m_cacheImages.get(), m_logImages.get()})
        if (side && side->failed())
            return fail(QCoreApplication::translate("GsakReader", "The database cannot be read to its end"));
    return true;
}

void GsakReader::readMemo(Cursor &c, GsakCache &cache)
{
    QString *targets[6] = {&cache.longDescription, &cache.shortDescription, &cache.url,
                           &cache.hints,           &cache.userNote,         &cache.travelBugs};
    for (int i = 0; i < 6; ++i)
        *targets[i] = text(c, m_memoColumns[i]);
}

void GsakReader::readCorrected(const QByteArray &key, GsakCache &cache)
{
    if (!m_corrected || !m_corrected->seek(key))
        return;
    Cursor &c = *m_corrected;
    cache.beforeLat = text(c, 1);
    cache.beforeLon = text(c, 2);
    cache.afterLat = text(c, 3);
    cache.afterLon = text(c, 4);
    cache.correctedBy = text(c, 5);
    cache.corrected = true;
    c.step();
}

void GsakReader::readWaypoints(const QByteArray &key, GsakCache &cache)
{
    if (!m_waypoints)
        return;
    Cursor &c = *m_waypoints;
    for (bool at = c.seek(key); at && c.key == key; at = c.step()) {
        if (!isCode(c.stmt, 1)) {
            leftOut(QStringLiteral("Waypoints"), QStringLiteral("cCode"), Why::NoCode);
            continue;
        }
        GsakWaypoint w;
        w.code = text(c, 1);
        w.prefix = text(c, 2);
        w.name = text(c, 3);
        w.type = text(c, 4);
        w.lat = text(c, 5);
        w.lon = text(c, 6);
        w.byUser = sqlite3_column_int(c.stmt, 7) != 0;
        w.comment = text(c, 8);
        w.url = text(c, 9);
        cache.waypoints.push_back(std::move(w));
    }
}

void GsakReader::readLogs(const QByteArray &key, GsakCache &cache)
{
    if (!m_logs)
        return;
    Cursor &c = *m_logs;
    for (bool at = c.seek(key); at && c.key == key; at = c.step()) {
        // A log is known by its number within the cache: one without is not read.
        if (sqlite3_column_type(c.stmt, 1) != SQLITE_INTEGER) {
            leftOut(QStringLiteral("Logs"), QStringLiteral("lLogId"), Why::NoNumber);
            continue;
        }
        GsakLog l;
        l.id = sqlite3_column_int64(c.stmt, 1);
        l.type = text(c, 2);
        l.by = text(c, 3);
        l.date = checkedDate(text(c, 4));
        l.time = text(c, 5).trimmed();
        l.encoded = sqlite3_column_int(c.stmt, 6) != 0;
        if (sqlite3_column_type(c.stmt, 7) != SQLITE_NULL)
            l.finderId = text(c, 7);
        l.text = text(c, 8);
        cache.logs.push_back(std::move(l));
    }
}

void GsakReader::readAttributes(const QByteArray &key, GsakCache &cache)
{
    if (!m_attributes)
        return;
    Cursor &c = *m_attributes;
    for (bool at = c.seek(key); at && c.key == key; at = c.step())
        cache.attributes.emplace_back(sqlite3_column_int(c.stmt, 1), sqlite3_column_int(c.stmt, 2));
}

void GsakReader::readImages(const QByteArray &key, GsakCache &cache)
{
    // The link first: it holds no blank, so the line reads back whatever the rest says; the description
    // (on one line) after a tab, which neither the name nor the description then holds.
    const auto line = [this](Cursor &c, int first) {
        const QString description = text(c, first + 2).simplified();
        return (text(c, first).trimmed() + QLatin1Char(' ') + text(c, first + 1).simplified()).trimmed()
               + (description.isEmpty() ? QString() : QLatin1Char('\t') + description);
    };
    if (m_cacheImages)
        for (bool at = m_cacheImages->seek(key); at && m_cacheImages->key == key; at = m_cacheImages->step())
            cache.cacheImages << line(*m_cacheImages, 1);
    // The log's id before the link.
    if (m_logImages)
        for (bool at = m_logImages->seek(key); at && m_logImages->key == key; at = m_logImages->step())
            cache.logImages << text(*m_logImages, 1).trimmed() + QLatin1Char(' ') + line(*m_logImages, 2);
}

int GsakReader::percent() const
{
    return m_total > 0 ? int(std::min<qint64>(99, m_read * 100 / m_total)) : 0;
}

QList<std::pair<QString, QString>> GsakReader::ignored()
{
    QList<std::pair<QString, QString>> out;
    if (!m_db || !m_ignoreReadable)
        return out;
    const QString sql = QStringLiteral("select ")
                        + selectList(QStringLiteral("Ignore"), QStringLiteral("a"), {QStringLiteral("iCode"), QStringLiteral("iName")})
                        + QStringLiteral(" from \"Ignore\" a");
    Cursor c;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &c.stmt, nullptr) != SQLITE_OK)
        return out;
    while (c.step()) {
        if (!isCode(c.stmt, 0)) {
            leftOut(QStringLiteral("Ignore"), QStringLiteral("iCode"), Why::NoCode);
            continue;
        }
        out.append({text(c, 0).trimmed(), sqlite3_column_type(c.stmt, 1) == SQLITE_BLOB ? QString() : text(c, 1)});
    }
    return out;
}

QList<std::pair<QString, QString>> GsakReader::ignoredOf(const QString &path)
{
    GsakReader reader;
    return reader.open(path) ? reader.ignored() : QList<std::pair<QString, QString>>();
}

QStringList GsakReader::notRead() const
{
    QStringList out = m_notRead;
    if (m_cut > 0)
        out << QCoreApplication::translate("GsakReader", "%n value(s) longer than 10 MB, cut", nullptr, m_cut);
    if (m_badDates > 0)
        out << QCoreApplication::translate("GsakReader", "%n date(s) out of range, left empty", nullptr, m_badDates);
    for (const QString &key : m_leftOutOrder) {
        const QStringList k = key.split(QLatin1Char('\n'));
        const int n = m_leftOutCounts.value(key);
        QString why;
        switch (Why(k.value(2).toInt())) {
        case Why::NotText: why = QCoreApplication::translate("GsakReader", "binary data, no text"); break;
        case Why::OutOfRange: why = QCoreApplication::translate("GsakReader", "no number of the column's range"); break;
        case Why::NoCode: why = QCoreApplication::translate("GsakReader", "no code: a number, binary data, blanks or control characters; the row is not read"); break;
        case Why::NoNumber: why = QCoreApplication::translate("GsakReader", "no whole number; the row is not read"); break;
        }
        out << QCoreApplication::translate("GsakReader", "column %1 of %2: %n value(s) left out (%3)", nullptr, n).arg(k.value(1), k.value(0), why);
    }
    return out;
}

void GsakReader::close()
{
    m_caches.reset();
    m_corrected.reset();
    m_waypoints.reset();
    m_logs.reset();
    m_attributes.reset();
    m_custom.reset();
    m_cacheImages.reset();
    m_logImages.reset();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
    m_copy.reset();   // the private copy, if one was read, goes
    m_tables.clear();
    m_total = m_read = 0;
}

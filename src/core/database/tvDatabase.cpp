#include "core/database/tvDatabase.h"
#include "core/database/DueIndexes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <sqlite3.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "core/database/CacheListReader.h"
#include "core/database/Columns.h"
#include "core/database/LibraryHandle.h"
#include "core/database/LibraryLock.h"
#include "core/database/NewestLogs.h"
#include "core/database/RatingsLook.h"
#include "core/database/SpatialIndex.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/Notice.h"
#include "core/platform/NumberText.h"
#include "core/platform/SpecialFolders.h"
#include "core/database/SmartSql.h"
#include "core/database/LayerSchema.h"
#include "core/database/UserData.h"

namespace tvDatabase {


namespace {

const QString kWaypointsTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `waypoints` ("
    "`waypointid` INT NOT NULL, "
    "`gcid` tinytext, "
    "`elevation` text, "
    "`name` text, "
    "`corrected` BOOLEAN DEFAULT 0, "
    "`date` DATE, "
    "`descstring` tinytext, "
    "`difficulty` TINYINT, "
    "`terrain` TINYINT, "
    "`exported` date, "
    "`hint` text, "
    "`lastdnf` date, "
    "`lastdate` date, "
    "`lastupdate` date, "
    "`lastfound` date, "
    "`latitude` decimal(10,6), "
    "`longitude` decimal(10,6), "
    "`longdesc` LONGTEXT, "
    "`oldlatitude` decimal(10,6), "
    "`oldlongitude` decimal(10,6), "
    "`placer` text, "
    "`owner` text, "
    "`shortdesc` longtext, "
    "`size` text, "
    "`symbol` text, "
    "`type` text, "
    "`URL` text, "
    "`state` text, "
    "`country` text, "
    "`foundstatus` text, "
    "`lastsaw` date, "
    "`addedon` date, "
    "`available` text, "
    "`archived` text, "
    "`shorthtml` text, "
    "`longhtml` text, "
    "PRIMARY KEY (`waypointid`) )");

// Columns that libraries made before them lack; every open adds the missing
// ones. Of `waypoints`: the cache's status ("available", "archived") and
// whether its descriptions are HTML ("shorthtml", "longhtml"), as the
// imported file said; the descriptions as the file wrote them
// ("shortdeschtml", "longdeschtml"); the user's own note ("usernote"). Of
// `logs`: the log's date and time as the file wrote them ("FoundDateTime").
// The cache owner's name ("owner"), which the start-up upgrade of the first
// libraries adds as well. The site's numeric ids of a cache ("cacheid"), its
// owner ("ownerid", also added by that upgrade) and a log's finder
// ("finderid"); a cache's favourite points ("favpoints"); whether a log's text
// is rot13-encoded ("encoded", 1 or 0).
const struct {
    const char *table;
    const char *column;
    const char *type;
} kAddedColumns[] = {
    {"waypoints", "available", "text"},     {"waypoints", "archived", "text"},
    {"waypoints", "shorthtml", "text"},     {"waypoints", "longhtml", "text"},
    {"waypoints", "shortdeschtml", "text"}, {"waypoints", "longdeschtml", "text"},
    {"waypoints", "usernote", "text"},      {"logs", "FoundDateTime", "text"},
    {"waypoints", "owner", "text"},         {"waypoints", "ownerid", "integer"},
    {"waypoints", "cacheid", "integer"},    {"waypoints", "favpoints", "integer"},
    {"logs", "finderid", "integer"},        {"logs", "encoded", "integer"},
    // A pocket query's list knows the query's number; a member the last refresh no longer brought is marked.
    {"cacheListKeys", "pocketquery", "text"}, {"cacheInLists", "notinrefresh", "integer"},
    // A member's place in its list's planned tour (1, 2, ...; null when the tour passes it by).
    {"cacheInLists", "tour", "integer"},
    // What a GSAK database keeps of the user's own beside a cache (GsakColumns
    // names where each comes from): the lock, flags, data fields, dates and
    // how a correction was made.
    {"waypoints", "gsakchanged", "text"},  {"waypoints", "county", "text"},       {"waypoints", "ftf", "text"},
    {"waypoints", "locked", "text"},       {"waypoints", "userdata", "text"},     {"waypoints", "userdata2", "text"},
    {"waypoints", "userdata3", "text"},    {"waypoints", "userdata4", "text"},    {"waypoints", "userflag", "text"},
    {"waypoints", "usersort", "text"},     {"waypoints", "watch", "text"},        {"waypoints", "colour", "text"},
    {"waypoints", "elevationsource", "text"}, {"waypoints", "gcnote", "text"},    {"waypoints", "premium", "text"},
    {"waypoints", "guid", "text"},         {"waypoints", "gsakcreated", "text"},  {"waypoints", "lastgpxdate", "text"},
    {"waypoints", "usernotedate", "text"}, {"waypoints", "lastuserdate", "text"}, {"waypoints", "macroflag", "text"},
    {"waypoints", "macrosort", "text"},    {"waypoints", "isowner", "text"},      {"waypoints", "correctedby", "text"},
    {"waypoints", "cacheimages", "text"},  {"waypoints", "logimages", "text"},
};

bool isAddedColumn(const QString &table, const QString &column)
{
    for (const auto &added : kAddedColumns)
        if (table.compare(QLatin1String(added.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(added.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The additional waypoints of a cache (parking, stages, a final) that a
// pocket query's companion file holds, or that the user made.
const QString kChildWaypointsTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `childwaypoints` (`code` text, `parent` text, `name` text, `type` text, "
    "`symbol` text, `latitude` decimal(10,6), `longitude` decimal(10,6), `comment` text, `usermade` integer "
    "DEFAULT 0)");

const QString kCacheListKeysTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `cacheListKeys` (cachekeyid INTEGER PRIMARY KEY, cachelistname text, "
    "smart boolean, liveupdate boolean, XMLdescription text)");

const QString kCacheInListsTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `cacheInLists` (cachelistid INTEGER PRIMARY KEY, gcid text, cachekeyid integer)");

const QString kLogsTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `logs` ("
    "`logid` INT NOT NULL, "
    "`gcid` text, "
    "`foundType` text, "
    "`FoundBy` text, "
    "`FoundDate` date, "
    "`FoundNote` text, "
    "PRIMARY KEY (`logid`))");

// A cache's attributes as its file gave them: the site's attribute number and
// whether the cache has it (1) or explicitly has not (0).
const QString kCacheAttributesTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS `cacheattributes` (`gcid` text, `attrid` integer, `inc` integer)");

// The trackables a cache held when its file was written.
const QString kTravelBugsTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `travelbugs` (`gcid` text, `tbid` text, `ref` text, `name` text)");

// The last check of a challenge rule, with the rule it was made for (the rules are the user's: UserData).
const QString kChallengeVerdictsTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `challengeverdicts` (`gcid` text, `family` text, `params` text, `verdict` text, "
    "`missing` text, `evidence` integer, `checked` text)");
// What each refresh of caches changed, cache by cache (ChangeRecord).
const QString kCacheChangesTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `cachechanges` (`changeid` INTEGER PRIMARY KEY, `run` integer, `at` text, "
    "`source` text, `gcid` text, `name` text, `what` text, `before` text, `after` text, `amount` real)");

const char *const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS `waypoints_gcid` ON `waypoints` (gcid)",
    "CREATE INDEX IF NOT EXISTS `cacheInLists_cachekeyid` ON `cacheInLists` (cachekeyid)",
    "CREATE INDEX IF NOT EXISTS `cacheInLists_gcid` ON `cacheInLists` (gcid)",
    "CREATE INDEX IF NOT EXISTS `childwaypoints_parent` ON `childwaypoints` (parent)",
    "CREATE INDEX IF NOT EXISTS `cacheattributes_gcid` ON `cacheattributes` (gcid)",
    "CREATE INDEX IF NOT EXISTS `travelbugs_gcid` ON `travelbugs` (gcid)",
    // The smart lists' rules on attributes: the caches with (or without) one attribute.
    "CREATE INDEX IF NOT EXISTS `cacheattributes_attrid` ON `cacheattributes` (attrid, inc, gcid)",
    // A cache's logs (their code leads), and on them by their dates: whether
    // it has a log (a find) in a range of days.
    "CREATE INDEX IF NOT EXISTS `logs_gcid_date` ON `logs` (gcid, FoundDate, foundType)",
    // The user's own logs (statistics, challenges, found marks): those of the
    // user's finder number and those of the user's name, the name as they are
    // compared (trimmed, ignoring case).
    "CREATE INDEX IF NOT EXISTS `logs_finderid` ON `logs` (finderid)",
    "CREATE INDEX IF NOT EXISTS `logs_finder` ON `logs` (trim(FoundBy) COLLATE NOCASE)",
    // The days the user marked a cache found or not found (a few of the caches),
    // which the statistics read without reading every cache's row.
    "CREATE INDEX IF NOT EXISTS `waypoints_lastfound` ON `waypoints` (gcid, lastfound) WHERE ifnull(lastfound,'')<>''",
    "CREATE INDEX IF NOT EXISTS `waypoints_lastdnf` ON `waypoints` (gcid, lastdnf) WHERE ifnull(lastdnf,'')<>''",
    // What the statistics and the challenges read of each cache found (FindStats),
    // read here instead of the caches' rows with their descriptions.
    "CREATE INDEX IF NOT EXISTS `waypoints_facts` ON `waypoints` (gcid, name, type, size, country, state, owner, placer, "
    "difficulty, terrain, latitude, longitude, date)",
    // A cache's changes in the refreshes, for its details.
    "CREATE INDEX IF NOT EXISTS `cachechanges_gcid` ON `cachechanges` (gcid)",
    "CREATE INDEX IF NOT EXISTS `challengeverdicts_gcid` ON `challengeverdicts` (gcid)",
    // The caches not available or archived (a few in most libraries), whose
    // state the list's first reading takes from here instead of reading
    // every row to its end.
    "CREATE INDEX IF NOT EXISTS `waypoints_state` ON `waypoints` (available, archived) "
    "WHERE available IS NOT 'True' OR archived IS NOT 'False'",
    // The columns the list's first reading shows and sorts by (CacheListReader),
    // a few dozen bytes a cache beside rows of kilobytes: the whole library's
    // list is read from here instead of from every page of the table. Only a
    // statement that says "waypointid is not null" (every row: the column is
    // NOT NULL) can use it, so no other statement's plan, nor the order of its
    // rows, changes with it.
    "CREATE INDEX IF NOT EXISTS `waypoints_list` ON `waypoints` (gcid, name, latitude, longitude, corrected, waypointid) "
    "WHERE waypointid IS NOT NULL",
};

// The tables the program reads and writes and the columns of each, as a new
// library has them.
const std::vector<std::pair<QString, QStringList>> &neededTables()
{
    static const std::vector<std::pair<QString, QStringList>> needed = [] {
        std::vector<std::pair<QString, QStringList>> out;
        sqlite3 *model = nullptr;
        if (sqlite3_open(":memory:", &model) == SQLITE_OK) {
            for (const QString *sql : {&kWaypointsTable, &kCacheListKeysTable, &kCacheInListsTable, &kLogsTable,
                                       &kChildWaypointsTable, &kCacheAttributesTable, &kTravelBugsTable})
                sqlite3_exec(model, sql->toUtf8().constData(), nullptr, nullptr, nullptr);
            // A column made with its table already is refused as a duplicate.
            for (const auto &added : kAddedColumns) {
                const QByteArray sql =
                    QByteArray("alter table ") + added.table + " add column `" + added.column + "` " + added.type;
                sqlite3_exec(model, sql.constData(), nullptr, nullptr, nullptr);
            }
            const auto text = [](sqlite3_stmt *stmt, int column) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
            };
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(model,
                                   "select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                                   "where m.type='table' order by m.rowid, p.cid",
                                   -1, &stmt, nullptr)
                == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    if (out.empty() || out.back().first != text(stmt, 0))
                        out.emplace_back(text(stmt, 0), QStringList());
                    out.back().second << text(stmt, 1);
                }
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(model);
        return out;
    }();
    return needed;
}

// What the library lacks of the tables and columns the program reads and
// writes, beyond what opening it adds when it can be written (the tables,
// and the columns added since the first libraries): "the columns difficulty,
// terrain of the table waypoints", "the table logs". Nothing when the schema
// cannot be read (`conn` keeps the error).
} // namespace

std::optional<QStringList> lackingParts(SqlDatabase &conn, bool canAdd)
{
    QHash<QString, QStringList> have;   // lower-case names
    auto rs = conn.select(QStringLiteral("select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                                         "where m.type in ('table', 'view')"));
    for (; !rs->eof(); rs->moveNext())
        have[rs->idxField(1).toLower()] << rs->idxField(2).toLower();
    if (conn.error())
        return std::nullopt;
    QStringList out;
    for (const auto &[table, columns] : neededTables()) {
        const auto found = have.constFind(table.toLower());
        if (found == have.constEnd()) {
            if (!canAdd)
                out << QStringLiteral("the table ") + table;
            continue;
        }
        QStringList missing;
        for (const QString &column : columns)
            if (!found->contains(column.toLower()) && !(canAdd && isAddedColumn(table, column)))
                missing << column;
        if (!missing.isEmpty())
            out << (missing.size() == 1 ? QStringLiteral("the column ") : QStringLiteral("the columns "))
                       + missing.join(QStringLiteral(", ")) + QStringLiteral(" of the table ") + table;
    }
    return out;
}

namespace {

// The last openDB ended because the user asked for another database.

} // namespace

// An explanation below in the language shown.
static QString shown(const QString &english)
{
    return QCoreApplication::translate("tvDatabase", english.toUtf8().constData());
}

// What is said of a library whose file is damaged or is not a library.
extern const QString kDamagedExplanation;
const QString kDamagedExplanation = QString::fromUtf8(QT_TRANSLATE_NOOP(
    "tvDatabase", "The file is damaged or is not a Trovella library; it stays as it is. "
                  "You can choose another library or make a new one."));

// The question after a problem of opening: the user chooses another library
// (Action) or `stay` (Cancel).
Notice::Message chooseAnotherOr(const QString &text, const QString &explanation, const QString &stay)
{
    Notice::Message m;
    m.message = text;
    m.explanation = explanation;
    m.actionCaption = QCoreApplication::translate("tvDatabase", "Choose Another Database");
    m.cancelCaption = stay;
    m.cancelVisible = true;
    return m;
}

QString cannotBeOpened(const QString &name, const QString &reason)
{
    return QCoreApplication::translate("tvDatabase", "The library \"%1\" cannot be opened: %2").arg(name, reason);
}

Notice::Message damagedLibrary(const QString &name, const QString &reason, const QString &stay)
{
    return chooseAnotherOr(cannotBeOpened(name, reason), shown(kDamagedExplanation), stay);
}

QString libraryName(const LibraryHandle &library)
{
    return QStringLiteral("\"") + library.settings().name + QStringLiteral("\"");
}

// The file cannot be written: said with the reason, and again after a Try
// Again that did not help. Returns the user's choice: Action try again,
// Alternate another database, Cancel read only (the default: Return goes on).
extern const QString kUnwritableExplanation;
const QString kUnwritableExplanation = QString::fromUtf8(QT_TRANSLATE_NOOP(
    "tvDatabase", "You can open it for reading only, choose another database, "
                  "or try again once the file can be written."));

QString cannotBeWritten(const QString &name, const QString &reason, bool again)
{
    return (again ? QCoreApplication::translate("tvDatabase", "The library \"%1\" still cannot be written: %2")
                  : QCoreApplication::translate("tvDatabase", "The library \"%1\" cannot be written: %2"))
        .arg(name, reason);
}

Notice::Answer askAboutUnwritable(const QString &name, const QString &reason, bool again)
{
    Notice::Message m;
    m.message = cannotBeWritten(name, reason, again);
    m.explanation = shown(kUnwritableExplanation);
    m.actionCaption = QCoreApplication::translate("tvDatabase", "Try Again");
    m.alternateCaption = QCoreApplication::translate("tvDatabase", "Choose Another Database");
    m.alternateVisible = true;
    m.cancelCaption = QCoreApplication::translate("tvDatabase", "Read Only");
    m.cancelVisible = true;
    m.defaultAnswer = Notice::Answer::Cancel;
    return Notice::ask(m);
}

// What keeps the connection's file from being written, found without waiting
// for another program's lock (a try again must not freeze the window).
QString writeProblemNow(SqlDatabase &conn)
{
    const int wait = conn.busyWait();
    conn.setBusyWait(0);
    const QString problem = conn.writeProblem();
    conn.setBusyWait(wait);
    return problem;
}

namespace {

// A commit; a try again does not wait for another program's lock.
bool commitNow(SqlDatabase &conn, bool again) { return again ? conn.tryCommit() : conn.commit(); }

// A database name must name a file inside the database folder.
bool isSafeDbName(const QString &name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// The whole number at the start of the text, 0 when there is none.
int leadingInt(const QString &text)
{
    const double v = NumberText::val(text);
    return std::fabs(v) < 2147483647.0 ? int(std::trunc(v)) : 0;
}

// The whole part of |v| as plain digits.
QString wholeNumber(double v)
{
    const double w = std::fabs(std::trunc(v));
    return w < 1e15 ? QString::number(qint64(w)) : NumberText::format(w, QStringLiteral("0"));
}

} // namespace

// ---------------------------------------------------------------- files and connection

QString findDbFile(const QString &name)
{
    if (!isSafeDbName(name))
        return QString();
    const QString folder = SpecialFolders::libraryFolder();
    const QString fileName = name + QStringLiteral(".rsd");
    const QString exact = folder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    return exact;
}

} // namespace tvDatabase


namespace tvDatabase {

bool isDamage(int sqliteCode)
{
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void closeDB(LibraryHandle &library)
{
    CacheListReader::stopAll();
    // An import's undo record may still be reading the library on a connection of its own: it stops.
    emit library.closing();
    SqlDatabase *db = &library.connection();
    if (!saveChanges(library, QString(), QCoreApplication::translate("tvDatabase", "Quit Without Saving"), true) && db->inTransaction())
        db->rollback();
    db->close();
}

namespace {

// A save failed for good: what was not saved is given up, and the user is told
// why (after `context`, when there is one).
void dropUnsavedChanges(LibraryHandle &library, const QString &context = QString())
{
    SqlDatabase *db = &library.connection();
    const QString reason = db->errorMessage();
    if (db->inTransaction())
        db->rollback();
    Notice::Message m;
    m.message = (context.isEmpty() ? QString() : context + QLatin1Char('\n'))
                + QCoreApplication::translate("tvDatabase", "The changes to the library ") + libraryName(library)
                + QCoreApplication::translate("tvDatabase", " since it was last saved could not be stored: ") + reason;
    m.explanation = QCoreApplication::translate("tvDatabase", "The library holds what was saved before.");
    Notice::tell(m);
}

} // namespace

bool saveChanges(LibraryHandle &library, const QString &context, const QString &giveUp, bool giveUpLoses)
{
    SqlDatabase *db = &library.connection();
    if (!db->inTransaction())
        return true;
    if (db->savesHeld())
        return false;   // half of a piece of work carried out step by step
    for (bool again = false;; again = true) {
        if (commitNow(*db, again))
            return true;
        const QString reason = db->errorMessage();
        Notice::Message m;
        if (db->errorIsLock() && db->inTransaction()) {
            m.message = (context.isEmpty() ? QString() : context + QLatin1Char('\n'))
                        + QCoreApplication::translate("tvDatabase", "The changes to the library ") + libraryName(library)
                        + (again ? QCoreApplication::translate("tvDatabase", " still could not be saved: ") : QCoreApplication::translate("tvDatabase", " could not be saved: "))
                        + reason;
            m.explanation = QCoreApplication::translate("tvDatabase", "Another program is using the library file. Close it, then try again. ")
                            + (giveUpLoses ? QCoreApplication::translate("tvDatabase", "Otherwise the changes made since the library was last "
                                                            "saved are lost.")
                                           : QCoreApplication::translate("tvDatabase", "Until then the changes are kept here but not yet saved."));
            m.actionCaption = QCoreApplication::translate("tvDatabase", "Try Again");
            m.cancelCaption = giveUp;
            m.cancelVisible = true;
            // Return keeps the changes for now and lets the user go on; only
            // at the program's very end is there nothing to go on to.
            if (!giveUpLoses)
                m.defaultAnswer = Notice::Answer::Cancel;
            if (Notice::ask(m) == Notice::Answer::Action)
                continue;
            return false;
        }
        // SQLite has given the changes up (or they cannot be written): the
        // library keeps what was saved before.
        dropUnsavedChanges(library, context);
        return false;
    }
}

QuitSave saveForQuit(LibraryHandle &library)
{
    SqlDatabase *db = &library.connection();
    if (!db->inTransaction())
        return QuitSave::Saved;
    for (bool again = false;; again = true) {
        if (commitNow(*db, again))
            return QuitSave::Saved;
        if (!db->errorIsLock() || !db->inTransaction()) {
            // Not a lock: the changes are gone already; closeDB says nothing more.
            dropUnsavedChanges(library);
            return QuitSave::Saved;
        }
        Notice::Message m;
        m.message = QCoreApplication::translate("tvDatabase", "The changes to the library ") + libraryName(library)
                    + (again ? QCoreApplication::translate("tvDatabase", " still could not be saved: ") : QCoreApplication::translate("tvDatabase", " could not be saved: "))
                    + db->errorMessage();
        m.explanation = QCoreApplication::translate("tvDatabase", "Another program is using the library file. Close it, then try again. "
                                       "Quitting without saving loses the changes made since the library was last "
                                       "saved; Don't Quit keeps them here, not yet saved.");
        m.actionCaption = QCoreApplication::translate("tvDatabase", "Try Again");
        m.alternateCaption = QCoreApplication::translate("tvDatabase", "Quit Without Saving");
        m.alternateVisible = true;
        m.cancelCaption = QCoreApplication::translate("tvDatabase", "Don't Quit");
        m.cancelVisible = true;
        m.defaultAnswer = Notice::Answer::Cancel;
        switch (Notice::ask(m)) {
        case Notice::Answer::Action:
            continue;
        case Notice::Answer::Alternate:
            db->rollback();
            return QuitSave::QuitWithoutSaving;
        default:
            return QuitSave::StayOpen;
        }
    }
}

bool saveChangesQuietly(LibraryHandle &library)
{
    SqlDatabase *db = &library.connection();
    if (!db->inTransaction())
        return true;
    if (db->savesHeld())
        return false;   // half of a piece of work carried out step by step
    if (db->tryCommit())
        return true;
    if (db->errorIsLock() && db->inTransaction())
        return false;
    dropUnsavedChanges(library);
    return false;
}

bool sqlQuery(LibraryHandle &library, const QString &sql)
{
    SqlDatabase &conn = library.connection();
    conn.execute(sql);
    if (!conn.error())
        return true;
    Notice::tell(QCoreApplication::translate("tvDatabase", "Database Error:\n") + sql + QLatin1Char('\n') + conn.errorMessage());
    return false;
}

// ---------------------------------------------------------------- schema

bool createDBtables(SqlDatabase &conn)
{
    const struct {
        const QString &sql;
        const char *failure;
    } steps[] = {
        {kWaypointsTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating Waypoint Table:")},
        {kCacheListKeysTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating CacheList-1 Table:")},
        {kCacheInListsTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating CacheList-2 Table:")},
        {kLogsTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating Log Table:")},
        {kChildWaypointsTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating Waypoint Table:")},
        {kCacheAttributesTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating Waypoint Table:")},
        {kTravelBugsTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating Waypoint Table:")},
        {kCacheChangesTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating Waypoint Table:")},
        {kChallengeVerdictsTable, QT_TRANSLATE_NOOP("tvDatabase", "Error Creating Waypoint Table:")},
    };
    const auto made = [&conn](const QString &sql, const char *failure) {
        conn.execute(sql);
        if (!conn.error())
            return true;
        Notice::tell(QCoreApplication::translate("tvDatabase", failure) + QLatin1Char('\n') + conn.errorMessage());
        return false;
    };
    for (const auto &step : steps)
        if (!made(step.sql, step.failure))
            return false;
    // The tables of what the user keeps, as the registry declares them.
    for (const UserData::Entry &e : UserData::entries())
        for (const UserData::Table &t : e.tables)
            if (!made(QString::fromLatin1(t.create), t.failure))
                return false;
    QHash<QString, QStringList> have;
    for (const auto &added : kAddedColumns) {
        const QString table = QLatin1String(added.table);
        if (!have.contains(table)) {
            QStringList &names = have[table];
            for (auto rs = conn.select(QStringLiteral("select name from pragma_table_info('") + table
                                       + QStringLiteral("')"));
                 rs && !rs->eof(); rs->moveNext())
                names << rs->idxField(1).toLower();
        }
        if (have[table].contains(QString::fromLatin1(added.column).toLower()))
            continue;
        conn.execute(QStringLiteral("alter table ") + table + QStringLiteral(" add column `")
                     + QLatin1String(added.column) + QStringLiteral("` ") + QLatin1String(added.type));
        if (conn.error()) {
            Notice::tell((table == QLatin1String("logs") ? QCoreApplication::translate("tvDatabase", "Error Creating Log Table:")
                                                         : QCoreApplication::translate("tvDatabase", "Error Creating Waypoint Table:"))
                         + QLatin1Char('\n') + conn.errorMessage());
            return false;
        }
    }
    // A lock held elsewhere leaves the new tables pending; the next save stores them.
    conn.tryCommit();
    return true;
}

void UpdateDatabase(LibraryHandle &library)
{
    DebugInfo::ad(QStringLiteral("Perfoming Database Update: v1.1"));
    SqlDatabase *db = &library.connection();
    const QString columns[] = {
        QStringLiteral("alter table waypoints add column ownerid integer"),
        QStringLiteral("alter table waypoints add column owner varchar(50)"),
    };
    for (const QString &sql : columns) {
        db->execute(sql);
        if (db->error() && !db->errorMessage().contains(QLatin1String("duplicate"), Qt::CaseInsensitive))
            Notice::tell(sql + QLatin1Char('\n') + db->errorMessage());
    }
    const QString table =
        QStringLiteral("create table if not exists plotvistas (mapid primary key, gcid text, imageData blob)");
    db->execute(table);
    if (db->error())
        Notice::tell(db->errorMessage() + QLatin1Char('\n') + table);
    saveChangesQuietly(library);
}

QStringList missingIndexes(SqlDatabase &conn)
{
    QStringList have;
    for (auto rs = conn.select(QStringLiteral("select lower(name) from sqlite_master where type = 'index'")); rs && !rs->eof();
         rs->moveNext())
        have << rs->idxField(1);
    QStringList missing;
    for (const char *sql : kIndexes) {
        const QString statement = QString::fromLatin1(sql);
        if (!have.contains(statement.section(QLatin1Char('`'), 1, 1).toLower()))
            missing << statement;
    }
    return missing;
}

void createIndexes(SqlDatabase &conn) { createIndexes(conn, QStringList()); }

void createIndexes(SqlDatabase &conn, const QStringList &leftOut)
{
    for (const char *sql : kIndexes)
        if (!leftOut.contains(QString::fromLatin1(sql)))
            conn.execute(QString::fromLatin1(sql));
    for (const UserData::Entry &e : UserData::entries())
        for (const UserData::Table &t : e.tables)
            for (const char *sql : t.indexes)
                conn.execute(QString::fromLatin1(sql));
    // Earlier libraries kept the logs' codes alone as well, which logs_gcid_date
    // leads with: one index less for every log stored.
    conn.execute(QStringLiteral("DROP INDEX IF EXISTS `logs_gcid`"));
    conn.tryCommit();
    QString problem;
    if (!SpatialIndex::ensure(conn, &problem))
        DebugInfo::ad(QStringLiteral("The index of positions could not be made: ") + problem);
    if (!NewestLogs::ensure(conn, &problem))
        DebugInfo::ad(QStringLiteral("The newest logs' days could not be kept: ") + problem);
    if (!LayerSchema::ensure(conn, &problem))
        DebugInfo::ad(QStringLiteral("The layer carried to other machines could not be kept: ") + problem);
}

// ---------------------------------------------------------------- SQL text and records

QString escapeSQL(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString sqlQuote(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('/'), QLatin1String("//"));
    out.replace(QLatin1Char('%'), QLatin1String("/%"));
    out.replace(QLatin1Char('_'), QLatin1String("/_"));
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

std::optional<int> getNewWaypointID(LibraryHandle &library)
{
    SqlDatabase *db = &library.connection();
    auto rs = db->select(QStringLiteral("select max(waypointid) from waypoints"));
    if (db->error()) {
        Notice::tell(db->errorMessage());
        return std::nullopt;
    }
    return leadingInt(rs->idxField(1)) + 1;
}

void descWaypoint(const QString &name, const QString &value, DatabaseRecord &rec)
{
    if (const std::optional<Columns::Id> id = Columns::gpxColumn(name))
        rec.setColumn(Columns::sql(*id), value);
}

void descLog(const QString &name, const QString &value, DatabaseRecord &rec)
{
    const QString key = name.section(QLatin1Char(':'), 1, 1);
    if (key.isEmpty())
        return;
    const std::optional<Columns::LogId> id = Columns::gpxLogColumn(key);
    if (!id)
        return;
    const QString column = Columns::logSql(*id);
    if (key.compare(QLatin1String("date"), Qt::CaseInsensitive) != 0) {
        rec.setColumn(column, value);
        return;
    }
    // The date is built in one step from its three fields; the time of day is not used.
    const int year = leadingInt(value.section(QLatin1Char('-'), 0, 0));
    const int month = leadingInt(value.section(QLatin1Char('-'), 1, 1));
    const int day = leadingInt(value.section(QLatin1Char('T'), 0, 0).section(QLatin1Char('-'), 2, 2));
    const QDate date(year, month, day);
    if (date.isValid())
        rec.setColumn(column, dateTimeText(date));
}

QString dateTimeText(const QDate &date, const QTime &time)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

QString nowText()
{
    const QDateTime now = QDateTime::currentDateTime();
    return dateTimeText(now.date(), now.time());
}

// ---------------------------------------------------------------- clean-up

bool compactionWorthwhile(qint64 freePages, qint64 pageCount)
{
    // A rewrite of the whole file for a handful of free pages gains nothing;
    // pages freed by deletions (more than 1% of the file, or 256 pages) are given back.
    return freePages > 0 && (freePages >= 256 || freePages * 100 >= pageCount);
}

namespace {

qint64 pragmaNumber(SqlDatabase *db, const char *name)
{
    auto rs = db->select(QString::fromLatin1(name));
    return db->error() ? -1 : rs->idxField(1).toLongLong();
}

// The sample of each index the start-up's statistics are made from (SQLite's
// analysis limit): enough for the query planner, and as quick on a million caches as on ten.
const int kStartupAnalysisRows = 1000;

bool cleanup(LibraryHandle &library, bool userAsked, bool emptyRatings, int analysisRows)
{
    SqlDatabase *db = &library.connection();
    if (!db->isConnected() || db->isReadOnly())
        return false;
    // A list still being read holds a statement that the compaction cannot run beside.
    emit library.aboutToWrite();
    // What is pending is the user's work: saved first, so the clean-up's own
    // changes can be undone alone.
    if (userAsked ? !saveChanges(library) : !saveChangesQuietly(library))
        return false;

    bool ok = true;
    bool damaged = false;
    const auto run = [&ok, &damaged, &library, db](const QString &sql) {
        if (damaged)
            return;
        db->execute(sql);
        if (db->error()) {
            // A damaged library is said once, and nothing more is tried on it.
            damaged = isDamage(db->errorCode());
            if (damaged)
                library.damaged(db->errorMessage());
            else
                Notice::tell(db->errorMessage());
            ok = false;
        }
    };
    // The two updates read every cache of the library: left out when a look
    // at the library as it is (much quicker, on several threads) finds no
    // empty rating, so they would change nothing.
    if (emptyRatings && RatingsLook::anyEmpty(*db) != std::optional<bool>(false)) {
        run(QStringLiteral("update waypoints set terrain=0.0 where terrain=''"));
        run(QStringLiteral("update waypoints set difficulty=0.0 where difficulty=''"));
    }
    if (analysisRows > 0) {
        // The caches' first page read, as the whole look did: a damaged library is said before the window shows.
        run(QStringLiteral("select terrain from waypoints order by rowid limit 1"));
        db->execute(QStringLiteral("pragma analysis_limit=") + QString::number(analysisRows));
    }
    run(QStringLiteral("analyze waypoints"));
    if (analysisRows > 0)
        db->execute(QStringLiteral("pragma analysis_limit=0"));
    if (damaged) {
        db->rollback();
        return false;
    }
    const bool committed = userAsked ? db->commit() : db->tryCommit();
    if (!committed) {
        const QString reason = db->errorMessage();
        const bool lock = db->errorIsLock();
        db->rollback();
        if (userAsked || !lock)
            Notice::tell(QCoreApplication::translate("tvDatabase", "The library could not be cleaned up: ") + reason);
        return false;
    }

    const qint64 freePages = pragmaNumber(db, "pragma freelist_count");
    const qint64 pages = pragmaNumber(db, "pragma page_count");
    if (!userAsked && freePages >= 0 && !compactionWorthwhile(freePages, pages))
        return ok;
    // The log's copy into the file, still running beside the connection after
    // a large save, holds the writer's lock while it cuts the log back: the
    // compaction waits for it rather than for the busy wait to run out.
    db->waitForCheckpoint();
    run(QStringLiteral("vacuum"));
    return ok;
}

} // namespace

bool DatabaseCleanup(LibraryHandle &library, bool userAsked, bool emptyRatings)
{
    return cleanup(library, userAsked, emptyRatings, 0);
}

bool StartupCleanup(LibraryHandle &library)
{
    return cleanup(library, false, false, kStartupAnalysisRows);
}

// ---------------------------------------------------------------- list queries

namespace {

// The waypoints columns of the cache list, in list order, joined by ",".
QString columnList()
{
    return Columns::listSqlColumns().join(QLatin1Char(','));
}

// A failed list lookup ends the application in order; a damaged library is
// said once, with its own choice of another library or the end.
void lookupFailed(LibraryHandle &library, const QString &sql)
{
    SqlDatabase *db = &library.connection();
    if (isDamage(db->errorCode())) {
        library.damaged(db->errorMessage());
        return;
    }
    Notice::tell(QCoreApplication::translate("tvDatabase", "Error: ") + sql + QLatin1Char('\n') + db->errorMessage());
    emit library.quitRequested(0);
}

} // namespace

QString searchCondition(const QString &quotedSearch)
{
    QString cond;
    for (const QString &column : Columns::listSqlColumns())
        cond += QLatin1Char('(') + column + QStringLiteral(" like '%") + quotedSearch
                + QStringLiteral("%' escape '/') or ");
    cond.chop(4);
    return cond;
}

QString buildQuery(LibraryHandle &library, const QString &listName, const QString &searchText, const QString &extraColumns,
                   const QStringList *among)
{
    SqlDatabase *db = &library.connection();
    const QString cols = columnList() + extraColumns;
    const QString name = escapeSQL(listName);

    const QString smartSql =
        QStringLiteral("select smart,xmldescription from cachelistkeys where cachelistname='") + name + QLatin1Char('\'');
    auto smartRs = db->select(smartSql);
    if (db->error()) {
        lookupFailed(library, smartSql);
        return QString();
    }
    const bool smart = !smartRs->eof() && smartRs->value(QStringLiteral("smart")).toBool();
    const QString quoted = sqlQuote(searchText);

    if (smart) {
        const QString description = smartRs->field(QStringLiteral("xmldescription"));
        const QString statement = among ? SmartListManager::CreateSmartSQLAmong(library, description, *among)
                                        : SmartListManager::CreateSmartSQL(library, description);
        // Only a limit clause at the very end is moved behind the search.
        static const QRegularExpression trailingLimit(QStringLiteral(" limit (\\d+)$"));
        QString cut = statement;
        QString limitClause;
        const QRegularExpressionMatch m = trailingLimit.match(statement);
        if (m.hasMatch()) {
            cut = statement.left(m.capturedStart());
            limitClause = QStringLiteral(" limit ") + m.captured(1);
        }
        if (quoted.isEmpty())
            return cut + limitClause;
        // The list's own condition is enclosed, so the search narrows all of it.
        static const QString head = QStringLiteral("select * from waypoints where ");
        if (cut.startsWith(head))
            cut = head + QLatin1Char('(') + cut.mid(head.size()) + QLatin1Char(')');
        return cut + QStringLiteral(" and (") + searchCondition(quoted) + QLatin1Char(')') + limitClause;
    }

    const QString keySql =
        QStringLiteral("select cachekeyid from cachelistkeys where cachelistname='") + name + QLatin1Char('\'');
    auto keyRs = db->select(keySql);
    if (db->error()) {
        lookupFailed(library, keySql);
        return QString();
    }
    qint64 keyId = 0;
    for (; !keyRs->eof(); keyRs->moveNext())
        keyId = keyRs->value(QStringLiteral("cachekeyid")).toLongLong();

    if (listName.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0) {
        QString sql = QStringLiteral("select ") + cols + QStringLiteral(" from waypoints");
        if (!searchText.trimmed().isEmpty())
            sql += QStringLiteral(" where ") + searchCondition(quoted);
        return sql;
    }
    QString sql = QStringLiteral("select ") + cols
                  + QStringLiteral(" from waypoints where gcid IN (select gcid from cacheinlists where cachekeyid=")
                  + QString::number(keyId) + QLatin1Char(')');
    if (!quoted.isEmpty())
        sql += QStringLiteral(" and (") + searchCondition(quoted) + QLatin1Char(')');
    return sql;
}

// ---------------------------------------------------------------- cache lookups

QString getField(LibraryHandle &library, const QString &code, const QString &column)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(column).hasMatch())
        return QString();
    SqlDatabase *db = &library.connection();
    const QString sql =
        QStringLiteral("select ") + column + QStringLiteral(" from waypoints where gcid='") + escapeSQL(code) + QLatin1Char('\'');
    auto rs = db->select(sql);
    if (db->error()) {
        Notice::tell(QCoreApplication::translate("tvDatabase", "Failed to get coords.\n") + db->errorMessage() + QLatin1Char('\n') + sql);
        return QString();
    }
    return rs->field(column);
}

QString listingUrl(LibraryHandle &library, const QString &code)
{
    SqlDatabase *db = &library.connection();
    auto rs = db->select(QStringLiteral("select URL from waypoints where gcid='") + escapeSQL(code) + QLatin1Char('\''));
    if (db->error()) {
        Notice::tell(QCoreApplication::translate("tvDatabase", "Failed to look up lat/lon for the cache listing website."));
        return QString();
    }
    // Only web addresses go to the browser: the URL comes from imported files.
    const QUrl url(rs->field(QStringLiteral("URL")).trimmed());
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return url.toString();
    return QString();
}

// ---------------------------------------------------------------- coordinate display text

QString formatFixed(double value, int minDecimals, int maxDecimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    char buf[400];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, maxDecimals);
    if (r.ec != std::errc()) {
        const QString pattern = QStringLiteral("#.") + QString(minDecimals, QLatin1Char('0'))
                                + QString(maxDecimals - minDecimals, QLatin1Char('#'));
        return NumberText::format(value, pattern);
    }
    const char *begin = buf;
    const char *end = r.ptr;
    const char *dot = std::find(begin, end, '.');
    if (dot != end) {
        while (end - dot - 1 > minDecimals && end[-1] == '0')
            --end;
        if (end == dot + 1)
            end = dot;
    }
    if (dot - begin == 1 && *begin == '0')
        ++begin;   // no digit before the point for a whole part of 0
    const bool nonZero = std::any_of(begin, end, [](char c) { return c >= '1' && c <= '9'; });
    if (begin == end)
        return QStringLiteral("0");
    QString out;
    out.reserve(int(end - begin) + 1);
    if (value < 0 && nonZero)
        out += QLatin1Char('-');
    out += QLatin1String(begin, int(end - begin));
    return out;
}

QString convertStrFormat(const LibraryHandle &library, const QString &value, const QString &kind)
{
    return convertStrFormat(value, kind, library.settings().coordFormat);
}

QString convertStrFormat(const QString &value, const QString &kind, int format)
{
    if (format == 0)
        return value;
    if (format != 1 && format != 2)
        return QString();
    const double x = NumberText::val(value);
    const bool positive = x >= 0;   // -0 counts as north or east
    const bool latitude = kind.compare(QLatin1String("latitude"), Qt::CaseInsensitive) == 0;
    const double d = std::trunc(x);
    const double f = (x - d) * 60.0;

    QString out;
    out.reserve(24);
    out += latitude ? (positive ? QLatin1Char('N') : QLatin1Char('S')) : (positive ? QLatin1Char('E') : QLatin1Char('W'));
    out += QLatin1Char(' ');
    out += wholeNumber(d);
    out += QChar(0x00BA);
    out += QLatin1Char(' ');
    if (format == 1) {
        const double m = std::trunc(f);
        const double s = (f - m) * 60.0;
        out += wholeNumber(m);
        out += QLatin1String("' ");
        out += formatFixed(std::fabs(s), 3, 3);
        out += QLatin1Char('"');
    } else {
        out += formatFixed(std::fabs(f), 3, 3);
        out += QLatin1Char('\'');
    }
    return out;
}
} // namespace tvDatabase

// A GSAK database comes in whole, by the import's own rules: read for reading
// only and left byte for byte, every column of its Caches table accounted
// for, the user's own layer kept, the same rows as the same content in GPX,
// one undoable step; another version, a damaged or foreign file and hostile
// values each get a clear answer.
#include "TestLibrary.h"
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "CoreTest.h"
#include "GsakFixture.h"
#include "LibraryRows.h"
#include "core/edits/EditHistory.h"
#include "core/gsak/GsakColumns.h"
#include "core/gsak/GsakReader.h"
#include "core/export/GpxExportJob.h"
#include "core/library/CacheLock.h"
#include "core/library/GsakSource.h"
#include "core/library/IgnoreList.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SpecialFolders.h"

namespace {

// The generator's small database and the same content as GPX, made once for
// the tests (before any test's own temporary folder is made).
std::unique_ptr<QTemporaryDir> &generatedDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void generate()
{
    generatedDir() = std::make_unique<QTemporaryDir>();
    QString error;
    if (!GsakFixture::generate(generatedDir()->path(), &error))
        ADD_FAILURE() << "the generator failed: " << error.toStdString();
}

const QTemporaryDir &generated() { return *generatedDir(); }

QByteArray checksum(const QString &file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Runs SQL on a copy of the database (the test's own changes to it), as GSAK would.
void alter(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    GsakFixture::asGsak(db);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql.toStdString();
    sqlite3_free(error);
    sqlite3_close(db);
}

// Every row of a query on the GSAK database, its columns joined by "|".
QStringList gsakRows(const QString &file, const QString &sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sql.toStdString();
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        out << row.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

struct GsakImport : CoreLibraryTest {
    static void SetUpTestSuite() { generate(); }
    static void TearDownTestSuite() { generatedDir().reset(); }
    // A copy of the generated database in the home, as `name` in a folder `folder`.
    QString database(const QString &folder = QStringLiteral("Default"), const QString &name = QStringLiteral("sqlite.db3")) const
    {
        QDir(home()).mkpath(folder);
        const QString to = home() + QLatin1Char('/') + folder + QLatin1Char('/') + name;
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(generated().filePath("sqlite.db3"), to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    QString sameAsGpx() const
    {
        const QString to = home() + "/same.gpx";
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(generated().filePath("same.gpx"), to));
        return to;
    }
    static const ImportSummary &summary() { return ThreadParseGPX::of(lib())->lastSummary(); }
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }
    // The rows of the tables an import writes, the user columns with their values among them, without
    // the columns GSAK keeps beside a cache (the file gives some of them as the export writes them) and
    // those the store stamps (row numbers, moments).
    static QString importedRows()
    {
        QStringList leftOut = {"waypointid", "lastupdate", "addedon", "lastsaw", "cachekeyid", "cachelistid", "rowid"};
        for (const auto &a : GsakColumns::addedToLibrary())
            leftOut << QLatin1String(a.column);
        return LibraryRows::snapshotOf(lib().connection(),
                                       {"waypoints", "logs", "childwaypoints", "cacheattributes", "travelbugs",
                                        "usercolumns", "usercolumnvalues"},
                                       leftOut);
    }
};

TEST_F(GsakImport, TheDatabaseIsReadWholeAndLeftByteForByte)
{
    const QString file = database();
    const QByteArray before = checksum(file);
    import(file);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(checksum(file), before) << "the GSAK file is not changed";
    EXPECT_FALSE(QFile::exists(file + "-journal") || QFile::exists(file + "-wal") || QFile::exists(file + "-shm"));
    EXPECT_EQ(summary().added, 40);
    EXPECT_TRUE(summary().notRead.isEmpty()) << summary().notRead.join(", ").toStdString();
    EXPECT_EQ(lists(), QStringList{"Default"}) << "the list is named after GSAK's database";
    EXPECT_EQ(count("select count(*) from logs"), gsakRows(file, "select count(*) from Logs").first().toInt());
    EXPECT_EQ(count("select count(*) from cacheattributes"), gsakRows(file, "select count(*) from Attributes").first().toInt());
    EXPECT_EQ(count("select count(*) from childwaypoints"), gsakRows(file, "select count(*) from Waypoints").first().toInt());
    // Logs are keyed by cache and log id: an id two caches share is two logs.
    const QStringList shared = gsakRows(file, "select lLogId from Logs group by lLogId having count(*)>1");
    ASSERT_FALSE(shared.isEmpty()) << "the fixture has log ids that several caches use";
}

TEST_F(GsakImport, TheSameContentAsGpxGivesTheSameRowsAndUndoGivesTheLibraryBefore)
{
    const QString empty = snapshot();
    import(database());
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    const QString fromGsak = importedRows();
    EditHistory &history = *EditHistory::of(&lib());
    ASSERT_EQ(history.undoName(), "Import");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(snapshot(), empty) << "Undo Import gives the library before, exactly";
    import(sameAsGpx());
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    // The same rows, whatever order each file gives a cache's logs in.
    QStringList a = fromGsak.split('\n'), b = importedRows().split('\n');
    a.sort();
    b.sort();
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_EQ(b[i].toStdString(), a[i].toStdString());
}

TEST_F(GsakImport, EveryCachesColumnHasItsRowAndLandsWhereTheTableSays)
{
    const QString file = database();
    import(file);
    const auto &columns = GsakColumns::all();
    ASSERT_EQ(columns.size(), 68u);
    QStringList names;
    for (const GsakColumns::Column &c : columns)
        names << QLatin1String(c.name);
    EXPECT_EQ(names, gsakRows(file, "select name from pragma_table_info('Caches')")) << "the table walks GSAK's columns in order";
    const QStringList libraryColumns = column("select lower(name) from pragma_table_info('waypoints')");
    for (const GsakColumns::Column &c : columns) {
        SCOPED_TRACE(c.name);
        if (c.fate == GsakColumns::Fate::Dropped || c.fate == GsakColumns::Fate::Recomputed) {
            EXPECT_STRNE(c.why, "") << "a column not stored says why";
        }
        if (c.fate == GsakColumns::Fate::Stored) {
            for (const QString &target : QString::fromLatin1(c.target).split(", "))
                EXPECT_TRUE(libraryColumns.contains(target)) << target.toStdString();
        }
        if (c.fate != GsakColumns::Fate::NewColumn)
            continue;
        // A column of its own holds GSAK's value of every cache.
        EXPECT_EQ(column(QStringLiteral("select gcid||'|'||ifnull(%1,'') from waypoints order by gcid").arg(c.target)),
                  gsakRows(file, QStringLiteral("select Code||'|'||ifnull(\"%1\",'') from Caches order by Code").arg(c.name)));
    }
}

TEST(GsakColumnsManual, EachRowOfTheTableIsInTheManualInEnglishAndGerman)
{
    for (const char *page : {"/importing.html", "/de/importing.html"}) {
        SCOPED_TRACE(page);
        QFile f(QStringLiteral(TROVELLA_SOURCE_DIR "/resources/Trovella Help/manual") + QLatin1String(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const GsakColumns::Column &c : GsakColumns::all()) {
            QString row = QStringLiteral("<tr><td><code>%1</code></td>").arg(QLatin1String(c.name));
            EXPECT_TRUE(text.contains(row)) << c.name;
            if (c.fate == GsakColumns::Fate::Stored || c.fate == GsakColumns::Fate::NewColumn) {
                EXPECT_TRUE(text.contains(QRegularExpression(QRegularExpression::escape(row) + "<td>[^<]*</td><td><code>"
                                                             + QRegularExpression::escape(QLatin1String(c.target)))))
                    << c.name << " goes to " << c.target;
            }
        }
    }
}

TEST_F(GsakImport, TheTrapsOfTheFormatAreRead)
{
    const QString file = database();
    import(file);
    // A one-letter type is written out.
    QStringList types;
    for (const QString &row : gsakRows(file, "select Code, CacheType from Caches order by Code"))
        types << row.section('|', 0, 0) + '|' + GsakSource::typeName(row.section('|', 1));
    EXPECT_EQ(column("select gcid||'|'||type from waypoints order by gcid"), types);
    for (const auto &[letter, name] : {std::pair{"T", "Traditional Cache"}, {"U", "Unknown Cache"}, {"Q", "Lab Cache"},
                                       {"R", "Earthcache"}, {"Z", "Mega-Event Cache"}, {"?", "?"}}) {
        EXPECT_EQ(GsakSource::typeName(letter), name);
    }
    EXPECT_EQ(count("select count(*) from waypoints where length(type)=1"), 0);
    // Elevation 0 is no elevation only with a blank Resolution.
    for (const QString &row : gsakRows(file, "select Code, Elevation, Resolution from Caches")) {
        const QStringList f = row.split('|');
        const QString stored = value("select ifnull(elevation,'(none)') from waypoints where gcid='" + f[0] + "'");
        EXPECT_EQ(stored, f[2].isEmpty() ? "(none)" : f[1]) << row.toStdString();
    }
    EXPECT_GT(count("select count(*) from waypoints where elevation='0.0'"), 0) << "a real 0 is kept";
    // HTML flags, found by me (FoundCount a flag), trackables, file links in notes, corrections with the posted position.
    EXPECT_EQ(column("select gcid||shorthtml||longhtml from waypoints order by gcid"),
              gsakRows(file, "select Code||case ShortHtm when 1 then 'True' else 'False' end||"
                             "case LongHtm when 1 then 'True' else 'False' end from Caches order by Code"));
    EXPECT_EQ(column("select gcid||'|'||substr(lastfound,1,10) from waypoints where foundstatus='Found' order by gcid"),
              gsakRows(file, "select Code||'|'||FoundByMeDate from Caches where FoundCount=1 order by Code"));
    EXPECT_EQ(count("select count(*) from travelbugs"),
              gsakRows(file, "select sum(length(TravelBugs)-length(replace(TravelBugs,'ref =',''))) / 5 from CacheMemo")
                  .first().toInt());
    EXPECT_EQ(count("select count(*) from waypoints where usernote like '%<img src=\"file:///%'"),
              gsakRows(file, "select count(*) from CacheMemo where UserNote like '%file:///%'").first().toInt());
    EXPECT_EQ(column("select gcid||'|'||latitude||'|'||oldlatitude||'|'||correctedby from waypoints where corrected=1 order by gcid"),
              gsakRows(file, "select kCode||'|'||kAfterLat||'|'||kBeforeLat||'|'||kType from Corrected order by kCode"));
    EXPECT_EQ(GsakSource::trackables("Blue bear (big) (id = 12, ref = TB1A)\r\nnot a trackable\nX (id = 3, ref = TB3)").size(), 2u);
}

TEST_F(GsakImport, ARefreshAsksTheDuplicateQuestionAndKeepsTheUsersNote)
{
    const QString file = database();
    import(file);
    const QString once = snapshot();
    const QString code = value("select gcid from waypoints where usernote is null or usernote='' limit 1");
    lib().connection().execute("update waypoints set usernote='mine' where gcid='" + code + "'");
    ASSERT_TRUE(lib().connection().commit());
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(file);
    // The caches GSAK had locked keep their data; the rest are refreshed.
    const int locked = gsakRows(file, "select count(*) from Caches where Lock=1").first().toInt();
    EXPECT_EQ(summary().locked, locked);
    EXPECT_EQ(summary().refreshed, 40 - locked);
    EXPECT_EQ(value("select usernote from waypoints where gcid='" + code + "'"), "mine");
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(database(QStringLiteral("Copy"), QStringLiteral("backup.bin")));
    EXPECT_EQ(summary().skipped, 40) << "recognised by its tables, whatever its name";
    EXPECT_NE(once, snapshot());
}

TEST_F(GsakImport, ALockedCacheKeepsItsDataOverARefreshAndTheSummarySaysSo)
{
    import(database());
    const QString code = value("select gcid from waypoints order by gcid limit 1");
    lib().connection().execute("update waypoints set locked='0'");
    lib().connection().execute("update waypoints set locked='1', name='kept as I had it' where gcid='" + code + "'");
    ASSERT_TRUE(lib().connection().commit());
    const QString before = value("select group_concat(FoundNote,'|') from logs where gcid='" + code + "'");
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(sameAsGpx());
    EXPECT_EQ(summary().locked, 1);
    EXPECT_EQ(summary().refreshed, 39);
    EXPECT_TRUE(summary().text().contains("1 locked, left as they were")) << summary().text().toStdString();
    EXPECT_EQ(value("select name from waypoints where gcid='" + code + "'"), "kept as I had it");
    EXPECT_EQ(value("select group_concat(FoundNote,'|') from logs where gcid='" + code + "'"), before);
    EXPECT_TRUE(members("same.gpx").contains(code)) << "it still joins the file's list";
}

// A refresh that changes the columns GSAK added (the flag, the data fields)
// is undone exactly, each cache's logs in their order (GSAK's are not by
// date); a change since of any value the undo would put back, a number
// changed past its fifteenth digit too, keeps the import.
TEST_F(GsakImport, AnUndoOfARefreshOfTheAddedColumnsIsExactAndAnyChangeSinceKeepsIt)
{
    import(database());
    lib().connection().execute("update waypoints set locked='0', userflag='0', userdata='mine'");
    ASSERT_TRUE(lib().connection().commit());
    const QString code = value("select gcid from waypoints order by gcid limit 1");
    const QString second = database(QStringLiteral("Second"));
    alter(second, "update Caches set Lock=0, UserFlag=1, UserData='from GSAK'");
    const QString before = snapshot();
    EditHistory &history = *EditHistory::of(&lib());
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(second);
    ASSERT_EQ(value("select userflag||'|'||userdata from waypoints where gcid='" + code + "'"), "1|from GSAK");
    ASSERT_TRUE(history.undo()) << told();
    EXPECT_EQ(snapshot(), before);

    const struct {
        const char *what;
        const char *change;   // %1 the cache's code
    } changes[] = {
        {"an added column", "update waypoints set userdata='mine again' where gcid='%1'"},
        {"a number past its fifteenth digit", "update waypoints set latitude=latitude+2e-14 where gcid='%1'"},
        {"a log's text", "update logs set FoundNote=FoundNote||'.' where rowid=(select min(rowid) from logs where gcid='%1')"},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
        import(second);
        lib().connection().execute(QString::fromLatin1(c.change).arg(code));
        ASSERT_EQ(lib().connection().changes(), 1);
        ASSERT_TRUE(lib().connection().commit());
        recorder.clear();
        EXPECT_FALSE(history.undo());
        EXPECT_EQ(recorder.texts(), QStringList{"\"Import\" cannot be undone: the caches it changed were changed since."});
    }
}

TEST_F(GsakImport, AnotherVersionImportsWhatItCanAndNamesWhatItCouldNot)
{
    const QString file = database();
    alter(file, "drop view WayAll; drop view LogsAll; drop table LogMemo; drop view CachesAll; "
                "alter table Caches drop column Watch; alter table Caches add column Extra text");
    import(file);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(summary().added, 40);
    EXPECT_GT(count("select count(*) from logs"), 0) << "the logs without their texts";
    const QStringList notRead = summary().notRead;
    for (const char *line : {"table LogMemo (missing)", "column Watch of Caches (missing)", "column Extra of Caches (unknown)"})
        EXPECT_TRUE(notRead.contains(line)) << line << " in " << notRead.join(", ").toStdString();
    EXPECT_TRUE(summary().text().contains("not read: ")) << summary().text().toStdString();
}

TEST_F(GsakImport, ADamagedOrForeignFileGetsAClearMessageAndChangesNothing)
{
    const QString before = snapshot();
    struct Case {
        const char *name;
        std::function<void(const QString &)> spoil;
        const char *message;
    };
    const Case cases[] = {
        {"foreign.db3", [](const QString &f) { alter(f, "drop table Caches"); }, "is no GSAK database"},
        {"garbage.db3", [](const QString &f) {
             QFile out(f);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(QByteArray("SQLite format 3\0", 16) + QByteArray(5000, 'x'));
         }, "is damaged"},
        {"cut.db3", [](const QString &f) {
             QFile io(f);
             ASSERT_TRUE(io.open(QIODevice::ReadWrite));
             // The logs' pages, after the caches', are gone: the reading fails on the way.
             io.resize(io.size() * 6 / 10);
         }, "is damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = database(QStringLiteral("bad"), QLatin1String(c.name));
        c.spoil(file);
        const QByteArray spoiled = checksum(file);
        recorder.clear();
        import(file);
        EXPECT_TRUE(recorder.texts().join(" ").contains(QLatin1String(c.message))) << told();
        EXPECT_EQ(snapshot(), before) << "nothing stored";
        EXPECT_EQ(checksum(file), spoiled);
    }
}

TEST_F(GsakImport, HostileValuesAreStoredAsTextOrCutAndSaid)
{
    const QString file = database();
    const QString code = gsakRows(file, "select Code from Caches order by Code limit 1").first();
    const QString hostile = "GC');DROP/**/TABLE/**/waypoints;--";   // a code holds no blank
    alter(file, QStringLiteral("update Caches set Code='%1', Name='Robert'');--', FoundByMeDate='9999-99-99', Found=1 where Code='%2';"
                               "update CacheMemo set Code='%1', UserNote=printf('%.*c', 10485770, 'n') where Code='%2';"
                               "alter table Custom add column \"select\" text; alter table Custom add column \"Code\" text;")
                    .arg(QString(hostile).replace("'", "''"), code));
    import(file);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(count("select count(*) from waypoints"), 40);
    const QString where = " from waypoints where gcid='" + QString(hostile).replace("'", "''") + "'";
    EXPECT_EQ(value("select name" + where), "Robert');--");
    EXPECT_EQ(value("select length(usernote)" + where).toInt(), GsakReader::MaxValueBytes);
    EXPECT_EQ(value("select ifnull(lastfound,'')" + where), "") << "a date out of range is left empty";
    const QStringList notRead = summary().notRead;
    EXPECT_TRUE(notRead.contains("1 value(s) longer than 10 MB, cut") && notRead.contains("1 date(s) out of range, left empty"))
        << notRead.join(", ").toStdString();
}

TEST_F(GsakImport, ADayIsKeptOnlyWhenItIsOneOfTheCalendarInRange)
{
    const QString file = database();
    const QStringList codes = gsakRows(file, "select Code from Caches order by Code limit 5");
    const struct {
        const char *day;
        bool kept;
    } days[] = {{"2024-02-29", true}, {"2023-02-29", false}, {"1899-12-31", false}, {"2024-0a-01", false}, {"2200-12-31", true}};
    QString sql;
    for (int i = 0; i < 5; ++i)
        sql += QStringLiteral("update Caches set Found=1, FoundByMeDate='%1' where Code='%2';").arg(QLatin1String(days[i].day), codes[i]);
    alter(file, sql);
    import(file);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(days[i].day);
        const QString found = value("select ifnull(lastfound,'') from waypoints where gcid='" + codes[i] + "'");
        EXPECT_EQ(found.left(10), days[i].kept ? QString::fromLatin1(days[i].day) : QString());
    }
    EXPECT_TRUE(summary().notRead.contains("3 date(s) out of range, left empty")) << summary().notRead.join(", ").toStdString();
}

// The database's user columns: CustomLocal's in its order, then Custom's
// other (global) columns; names stored as data whatever they hold, or
// refused and named; a computed column read-only, its expression kept as
// text and never run, its values as the file holds them.
TEST_F(GsakImport, TheUserColumnsComeWithTheirValuesAndUndoTakesThemAway)
{
    const QString file = database();
    const QString drop = "0); drop table logs; --";
    const QString quotes = "it's \"quoted\"";
    alter(file, QStringLiteral("alter table Custom add column \"select\" text; alter table Custom add column \"Name\" text;"
                               "alter table Custom add column \"it's \"\"quoted\"\"\" text; alter table Custom add column \"tab\there\" text;"
                               "insert into CustomLocal (fname,ftype,fsequence,fexpression) values ('select','Integer',20,''),"
                               "('Name','String',21,''),('it''s \"quoted\"','Date',22,'%1'),('PARKING','String',23,''),"
                               "('','String',24,''),('tab'||char(9)||'here','String',25,'');"
                               "update Custom set \"select\"='7', \"Name\"='x''y' where cCode in (select cCode from Custom limit 3);"
                               "update Custom set \"it's \"\"quoted\"\"\"='2024-02-29' where cCode=(select min(cCode) from Custom);")
                    .arg(QString(drop).replace("'", "''")));
    import(file);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    const struct {
        QString name;
        const char *type;
        bool readOnly;
        QString expression;
    } columns[] = {
        {"Parking", "text", false, ""},   {"GCFinds", "number", false, ""}, {"PremFinders", "number", false, ""},
        {"PMFav", "date", false, ""},     {"Place", "yesno", false, ""},    {"FindNum", "text", true, "nullif(GCFinds,-1)"},
        {"select", "number", false, ""},  {"Name", "text", false, ""},      {quotes, "date", true, drop},
        {"Delorme", "text", false, ""},   {"Region", "text", false, ""},
    };
    QStringList expected;
    for (const auto &c : columns)
        expected << QStringLiteral("%1|%2|%3|%4").arg(c.name, QLatin1String(c.type)).arg(int(c.readOnly)).arg(c.expression);
    EXPECT_EQ(column("select name||'|'||type||'|'||readonly||'|'||ifnull(expression,'') from usercolumns order by position"),
              expected);
    const QStringList notRead = summary().notRead;
    EXPECT_TRUE(notRead.contains("custom column \"PARKING\" (named twice)")) << notRead.join(", ").toStdString();
    EXPECT_TRUE(notRead.contains("custom column \"\" (A column needs a name.)")) << notRead.join(", ").toStdString();
    // Refused in CustomLocal and a column of Custom as well: said once.
    EXPECT_TRUE(notRead.contains("custom column \"tab\there\" (The column name holds a control character.)"))
        << notRead.join(", ").toStdString();
    QStringList saidOnce = notRead;
    EXPECT_EQ(saidOnce.removeDuplicates(), 0) << notRead.join(", ").toStdString();
    for (const auto &c : columns) {
        SCOPED_TRACE(c.name.toStdString());
        const QString quoted = QLatin1Char('"') + QString(c.name).replace("\"", "\"\"") + QLatin1Char('"');
        const QStringList file_values =
            gsakRows(file, QStringLiteral("select cCode||'|'||%1 from Custom where ifnull(%1,'')<>'' order by cCode").arg(quoted));
        EXPECT_FALSE(file_values.isEmpty());
        EXPECT_EQ(column(QStringLiteral("select v.gcid||'|'||v.value from usercolumnvalues v join usercolumns c using (columnid) "
                                        "where c.name='%1' order by v.gcid").arg(QString(c.name).replace("'", "''"))),
                  file_values);
    }
    EXPECT_EQ(count("select count(*) from logs"), gsakRows(file, "select count(*) from Logs").first().toInt())
        << "no expression of the file was run";
    EditHistory &history = *EditHistory::of(&lib());
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(count("select count(*) from usercolumns") + count("select count(*) from usercolumnvalues"), 0)
        << "Undo Import takes the columns and their values away";
}

TEST_F(GsakImport, AFolderHoldingADatabaseIsThatDatabase)
{
    const QString file = database(QStringLiteral("My Finds"));
    EXPECT_EQ(GsakReader::databaseOf(QFileInfo(file).absolutePath()), file);
    EXPECT_TRUE(GsakReader::databaseOf(home()).isEmpty());
    import(QFileInfo(file).absolutePath());
    EXPECT_EQ(summary().added, 40);
    EXPECT_TRUE(lists().contains("My Finds"));
}

// ---- the ignore list, locks and the added columns in the program's own GPX

TEST_F(GsakImport, TheIgnoreListIsTakenFromTheDatabaseAndEveryLaterImportPassesItsCachesBy)
{
    const QString file = database();
    const QStringList listedInGsak = gsakRows(file, "select iCode from Ignore order by iCode");
    ASSERT_FALSE(listedInGsak.isEmpty());
    import(file);
    EXPECT_EQ(column("select code from ignorelist order by code"), listedInGsak);
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(count("select count(*) from ignorelist"), 0) << "Undo Import takes its ignore list back";

    // Two caches of the file listed by the user: neither file adds them, nor their waypoints.
    const QStringList two = gsakRows(file, "select distinct cParent from Waypoints where cParent in (select Code from Caches) "
                                           "order by cParent limit 2");
    ASSERT_EQ(two.size(), 2) << "the fixture has caches with waypoints";
    ASSERT_TRUE(IgnoreList::add(lib(), {{two[0], {}, {}}, {two[1], {}, {}}}, "2026-12-14 10:00:00").ok);
    const QString where = QStringLiteral(" in ('%1','%2')").arg(two[0], two[1]);
    for (const auto &[kind, item] : {std::pair<const char *, QString>{"GPX", sameAsGpx()}, {"GSAK", file}}) {
        SCOPED_TRACE(kind);
        import(item);
        EXPECT_EQ(summary().added, 38);
        EXPECT_EQ(summary().ignored, 2);
        EXPECT_TRUE(summary().text().contains("40 caches (38 new, 2 ignored)")) << summary().text().toStdString();
        EXPECT_EQ(count("select count(*) from waypoints where gcid" + where), 0);
        EXPECT_EQ(count("select count(*) from childwaypoints where parent" + where), 0);
        ASSERT_TRUE(EditHistory::of(&lib())->undo());
    }

    // A cache the library holds is left as it is by a refresh once it is listed.
    import(file);
    const QString held = value("select gcid from waypoints where ifnull(locked,'0')<>'1' order by gcid limit 1");
    lib().connection().execute("update waypoints set name='as I left it' where gcid='" + held + "'");
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_TRUE(IgnoreList::add(lib(), {{held, {}, {}}}, "2026-12-14 10:00:00").ok);
    EXPECT_EQ(value("select name from ignorelist where code='" + held + "'"), "as I left it") << "named as the library names it";
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(sameAsGpx());
    EXPECT_EQ(summary().ignored, 3);
    EXPECT_EQ(value("select name from waypoints where gcid='" + held + "'"), "as I left it");
    EXPECT_TRUE(members("same.gpx").contains(held)) << "it stays in the file's list, as a skipped duplicate does";
}

TEST_F(GsakImport, IgnoreAndLockEditsAreEachAStepOfUndoAndAQuotedCodeIsKeptAsGiven)
{
    import(sameAsGpx());
    EditHistory &history = *EditHistory::of(&lib());
    const QString hostile = "GC'\"); drop table ignorelist; --";
    ASSERT_TRUE(IgnoreList::add(lib(), {{hostile, "Robert'); --", {}}, {" GCABC ", {}, {}}}, "2026-12-14 10:00:00").ok);
    const QStringList listed = {"GC'\"); drop table ignorelist; --|Robert'); --", "GCABC|"};
    const QString rows = "select code||'|'||ifnull(name,'') from ignorelist order by code";
    EXPECT_EQ(column(rows), listed);
    EXPECT_EQ(history.undoName(), "Ignore");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(count("select count(*) from ignorelist"), 0);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(column(rows), listed);
    ASSERT_TRUE(IgnoreList::remove(lib(), {hostile}).ok);
    EXPECT_EQ(column(rows), QStringList{"GCABC|"});
    EXPECT_EQ(history.undoName(), "Remove from Ignore List");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(column(rows), listed);

    const QStringList codes = column("select gcid from waypoints order by gcid limit 2");
    const QString locks = "select gcid||'|'||ifnull(locked,'') from waypoints where gcid in ('" + codes.join("','") + "') order by gcid";
    const QStringList before = column(locks);
    ASSERT_TRUE(CacheLock::set(lib(), codes, true).ok);
    EXPECT_EQ(column(locks), QStringList({codes[0] + "|1", codes[1] + "|1"}));
    EXPECT_EQ(history.undoName(), "Lock");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(column(locks), before);
}

TEST_F(GsakImport, ALockedCacheIsLeftByEveryRefreshUntilItIsUnlocked)
{
    import(sameAsGpx());
    const QString code = value("select gcid from waypoints where ifnull(locked,'0')<>'1' order by gcid limit 1");
    const QString fileName = value("select name from waypoints where gcid='" + code + "'");
    ASSERT_TRUE(CacheLock::set(lib(), {code}, true).ok);
    lib().connection().execute("update waypoints set name='kept' where gcid='" + code + "'");
    ASSERT_TRUE(lib().connection().commit());
    const int lockedHeld = count("select count(*) from waypoints where locked in ('1','True','true')");
    for (int refresh = 0; refresh < 2; ++refresh) {
        recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
        import(refresh == 0 ? sameAsGpx() : database());
        EXPECT_EQ(summary().locked, lockedHeld);
        EXPECT_EQ(value("select name from waypoints where gcid='" + code + "'"), "kept");
    }
    ASSERT_TRUE(CacheLock::set(lib(), {code}, false).ok);
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(database());
    EXPECT_EQ(value("select name from waypoints where gcid='" + code + "'"), fileName) << "unlocked, the next refresh changes it";
}

TEST_F(GsakImport, TheImagesOfCachesAndLogsAreKeptAsTheirLinks)
{
    const QString file = database();
    import(file);
    // Each with its name, and its description (iDescription) after a tab when it has one.
    const QStringList cacheImages = gsakRows(file, "select iCode||'|'||group_concat(iImage||' '||iName||case when iDescription<>'' "
                                                   "then char(9)||iDescription else '' end, char(10)) from "
                                                   "(select * from CacheImages order by iCode, rowid) group by iCode order by iCode");
    const QStringList logImages = gsakRows(file, "select iCode||'|'||group_concat(iLogId||' '||iImage||' '||iName, char(10)) from "
                                                 "(select * from LogImages order by iCode, iLogId) group by iCode order by iCode");
    ASSERT_TRUE(cacheImages.join('\n').contains("\tthe view")) << "the fixture's descriptions";
    ASSERT_FALSE(cacheImages.isEmpty());
    ASSERT_FALSE(logImages.isEmpty());
    EXPECT_EQ(column("select gcid||'|'||cacheimages from waypoints where cacheimages<>'' order by gcid"), cacheImages);
    EXPECT_EQ(column("select gcid||'|'||logimages from waypoints where logimages<>'' order by gcid"), logImages);
}

TEST_F(GsakImport, TheAddedColumnsGoOutInTheProgramsGpxAndComeBackIn)
{
    import(database());
    QStringList added;
    for (const auto &a : GsakColumns::addedToLibrary()) {
        const QString c = QLatin1String(a.column);
        // The flag and the lock go out as the extension's true or false: they come back as yes or no.
        added << (c == "locked" || c == "userflag" ? QStringLiteral("(trim(ifnull(%1,'')) in ('1','true','True'))").arg(c)
                                                   : QStringLiteral("ifnull(%1,'')").arg(c));
    }
    const QString rows = "select gcid||'|'||" + added.join("||'|'||") + " from waypoints order by gcid";
    const QStringList kept = column(rows);
    ASSERT_GT(count("select count(*) from waypoints where userflag<>'' and colour<>''"), 0);
    GpxWriter::Options all;
    all.listName = "All";
    const QString exported = home() + "/exported.gpx";
    ASSERT_TRUE(GpxExportJob::writeNow(lib(), all, exported).ok);
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    for (const char *element : {"<gsak:UserFlag>", "<gsak:Lock>", "<gsak:User4>", "<gsak:UserSort>", "<gsak:Watch>",
                                "<gsak:LastGpxDate>", "<gsak:CacheImages>", "<trovella:colour>", "<trovella:usernotedate>",
                                "<trovella:gcnote>"})
        EXPECT_TRUE(text.contains(element)) << element << " in " << text.mid(text.indexOf("colour") - 200, 400).toStdString();
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    ASSERT_EQ(count("select count(*) from waypoints"), 0);
    import(exported);
    EXPECT_EQ(column(rows), kept);
}

} // namespace

// ---- GSAK's own schema, other writers and values of the wrong type

namespace {

// Runs a Python script on the database in a process of its own (another program writing it).
// `wait`: until the script prints "ready" (it holds what it did until its input closes).
std::unique_ptr<QProcess> writer(const QString &file, const QString &script, bool wait)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Each connection the script makes knows GSAK's collation, as GSAK's own do.
    p->start(GsakFixture::python(), {"-c", "import sqlite3, os, sys\nf = sys.argv[1]\n_connect = sqlite3.connect\n"
                                           "def connect(*a, **k):\n    c = _connect(*a, **k)\n"
                                           "    c.create_collation('gsaknocase', lambda x, y: (x.lower() > y.lower()) - (x.lower() < y.lower()))\n"
                                           "    c.create_function('g_chr', 1, chr)\n"
                                           "    return c\nsqlite3.connect = connect\n" + script, file});
    EXPECT_TRUE(p->waitForStarted());
    if (wait) {
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(1000);
        EXPECT_EQ(p->readLine().trimmed(), "ready");
    } else {
        EXPECT_TRUE(p->waitForFinished(60000));
    }
    return p;
}

QStringList filesBeside(const QString &file)
{
    return QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST_F(GsakImport, TheDumpsSchemaWithoutTheLaterColumnsIsReadWholeAndSaysNothingIsMissing)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(GsakFixture::python(), {TROVELLA_SOURCE_DIR "/bench/gen_gsak.py", dir.filePath("sqlite.db3"), "--version", "dump"});
    ASSERT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    import(dir.filePath("sqlite.db3"));
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(summary().added, 40);
    EXPECT_TRUE(summary().notRead.isEmpty()) << summary().notRead.join(", ").toStdString();
    EXPECT_EQ(count("select count(*) from ignorelist"), 4) << "GSAK's Ignore (iCode, iName)";
    EXPECT_EQ(column("select name||'|'||type from usercolumns order by position").mid(0, 5),
              (QStringList{"Parking|text", "GCFinds|number", "PremFinders|number", "PMFav|date", "Place|yesno"}))
        << "CustomLocal's fname, ftype, fsequence";
}

// Each table or column the reader cannot read is named; the import takes the rest.
TEST_F(GsakImport, EachTableOrColumnItCannotReadIsNamed)
{
    const struct {
        const char *name;
        const char *sql;
        std::vector<const char *> said;
        int ignored;
    } cases[] = {
        // The names the project's own generator once wrote: no GSAK database holds them.
        {"invented ignore list", "drop table Ignore; create table Ignore (Code text, Name text); insert into Ignore values ('GC1','x')",
         {"column iCode of Ignore (missing)", "column Code of Ignore (unknown)", "column Name of Ignore (unknown)"}, 0},
        {"invented definitions", "drop table CustomLocal; create table CustomLocal (Name text, Type text, DisplayOrder integer)",
         {"column fname of CustomLocal (missing)", "column DisplayOrder of CustomLocal (unknown)"}, 4},
        {"a newer column", "alter table Logs add column lExtra text; alter table WayMemo add column cMore text",
         {"column lExtra of Logs (unknown)", "column cMore of WayMemo (unknown)"}, 4},
        {"a missing column", "alter table Logs drop column lTime", {"column lTime of Logs (missing)"}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = database(QLatin1String(c.name));
        alter(file, QLatin1String(c.sql));
        recorder.clear();
        import(file);
        EXPECT_TRUE(recorder.notices.isEmpty()) << told();
        EXPECT_EQ(summary().added, 40);
        for (const char *line : c.said)
            EXPECT_TRUE(summary().notRead.contains(QLatin1String(line))) << line << " in " << summary().notRead.join(", ").toStdString();
        EXPECT_EQ(count("select count(*) from ignorelist"), c.ignored);
        ASSERT_TRUE(EditHistory::of(&lib())->undo());
    }
}

// Another program's write: an unfinished one (a hot journal, its pages in the file) is rolled back
// on a private copy, a live one is waited for and then refused, a log's pages are read with the file.
TEST_F(GsakImport, AWriteOfAnotherProgramIsNeverReadAsItLies)
{
    const QString before = snapshot();
    {
        SCOPED_TRACE("a writer stopped in the middle");
        const QString file = database(QStringLiteral("hot"));
        writer(file, "c = sqlite3.connect(f, isolation_level=None)\nc.execute('pragma cache_size=2')\nc.execute('begin')\n"
                     "c.execute(\"update Caches set Name='UNCOMMITTED'\")\nc.execute(\"update CacheMemo set UserNote='UNCOMMITTED'\")\n"
                     "os._exit(0)\n", false);
        ASSERT_TRUE(QFile::exists(file + "-journal"));
        const QStringList files = filesBeside(file);
        const QByteArray sum = checksum(file), journal = checksum(file + "-journal");
        recorder.clear();
        import(QFileInfo(file).absolutePath());
        EXPECT_TRUE(recorder.notices.isEmpty()) << told();
        EXPECT_EQ(summary().added, 40);
        EXPECT_EQ(count("select count(*) from waypoints where name like '%UNCOMMITTED%' or usernote like '%UNCOMMITTED%'"), 0);
        EXPECT_EQ(checksum(file), sum);
        EXPECT_EQ(checksum(file + "-journal"), journal);
        EXPECT_EQ(filesBeside(file), files);
        ASSERT_TRUE(EditHistory::of(&lib())->undo());
    }
    {
        SCOPED_TRACE("a writer holding its write");
        const QString file = database(QStringLiteral("busy"));
        auto holder = writer(file, "c = sqlite3.connect(f, isolation_level=None)\nc.execute('begin exclusive')\n"
                                   "c.execute(\"update Caches set Name='UNCOMMITTED'\")\nprint('ready', flush=True)\nsys.stdin.read()\n",
                             true);
        recorder.clear();
        import(file);
        EXPECT_TRUE(recorder.texts().join(" ").contains("is being written by another program")) << told();
        EXPECT_EQ(snapshot(), before) << "nothing stored";
        holder->closeWriteChannel();
        EXPECT_TRUE(holder->waitForFinished(30000));
    }
    {
        SCOPED_TRACE("a log beside the file, without its index");
        const QString file = database(QStringLiteral("wal"));
        writer(file, "c = sqlite3.connect(f, isolation_level=None)\nc.execute('pragma journal_mode=wal')\n"
                     "c.execute('pragma wal_autocheckpoint=0')\nc.execute(\"update Caches set Name='IN THE LOG'\")\n"
                     "os._exit(0)\n", false);
        QFile::remove(file + "-shm");
        ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
        const QStringList files = filesBeside(file);
        const QByteArray sum = checksum(file), log = checksum(file + "-wal");
        recorder.clear();
        import(file);
        EXPECT_TRUE(recorder.notices.isEmpty()) << told();
        EXPECT_EQ(count("select count(*) from waypoints where name='IN THE LOG'"), 40) << "the log's pages are read";
        EXPECT_EQ(filesBeside(file), files) << "nothing is made beside the file";
        EXPECT_EQ(checksum(file), sum);
        EXPECT_EQ(checksum(file + "-wal"), log);
    }
    EXPECT_TRUE(QDir(SpecialFolders::temporary()).entryList({"gsak-*"}, QDir::Dirs).isEmpty()) << "the private copies are gone";
}

TEST_F(GsakImport, ValuesOfTheWrongTypeAreNamedAndACodeThatIsNoCodeIsRefused)
{
    const QString file = database();
    const QStringList codes = gsakRows(file, "select Code from Caches order by Code limit 8");
    alter(file, QStringLiteral(
                    "update Caches set Code=cast(x'4743004142' as blob) where Code='%1';"
                    "update Caches set Code=12345 where Code='%2';"
                    "update Caches set Difficulty=1e308, Terrain='NaN' where Code='%3';"
                    "update Caches set PlacedBy=x'00ff00', FavPoints=-1e308 where Code='%4';"
                    "update Caches set PlacedDate='99999-99-99' where Code='%5';"
                    "update Logs set lLogId='abc' where rowid=(select min(rowid) from Logs where lParent='%6');"
                    "insert into Waypoints (cParent,cCode,cName,cLat,cLon) values ('%6',x'50',"
                    "'blob code','47.1','8.1');"
                    "update Custom set Parking=x'01' where cCode='%7';")
                    .arg(codes[0], codes[1], codes[2], codes[3], codes[4], codes[5], codes[6]));
    const int logsOfSix = gsakRows(file, "select count(*) from Logs where lParent='" + codes[5] + "'").first().toInt();
    import(file);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(summary().added, 38) << "the two rows without a code are not caches";
    EXPECT_EQ(count("select count(*) from waypoints where gcid not like 'GC%' or length(gcid)<>length(trim(gcid))"), 0);
    const QString two = "from waypoints where gcid='" + codes[2] + "'";
    EXPECT_EQ(count("select count(*) " + two + " and (difficulty > 5 or terrain > 5 or terrain = 'NaN')"), 0);
    EXPECT_EQ(value("select ifnull(placer,'')||'|'||ifnull(favpoints,'') from waypoints where gcid='" + codes[3] + "'"), "|");
    EXPECT_EQ(count("select count(*) from logs where gcid='" + codes[5] + "'"), logsOfSix - 1);
    EXPECT_EQ(count("select count(*) from childwaypoints where name='blob code'"), 0);
    const QStringList notRead = summary().notRead;
    for (const char *line : {"column Code of Caches: 2 value(s) left out (no code: a number, binary data, blanks or control characters; the row is not read)",
                             "column Difficulty of Caches: 1 value(s) left out (no number of the column's range)",
                             "column Terrain of Caches: 1 value(s) left out (no number of the column's range)",
                             "column FavPoints of Caches: 1 value(s) left out (no number of the column's range)",
                             "column PlacedBy of Caches: 1 value(s) left out (binary data, no text)",
                             "column lLogId of Logs: 1 value(s) left out (no whole number; the row is not read)",
                             "column cCode of Waypoints: 1 value(s) left out (no code: a number, binary data, blanks or control characters; the row is not read)",
                             "column Parking of Custom: 1 value(s) left out (binary data, no text)",
                             "1 date(s) out of range, left empty"})
        EXPECT_TRUE(notRead.contains(QLatin1String(line))) << line << "\n in " << notRead.join("\n").toStdString();
}

TEST_F(GsakImport, ACustomTableOfSQLitesMostColumnsIsRead)
{
    const QString file = database();
    QString columns;
    for (int i = 0; i < 1999 - 8; ++i)
        columns += QStringLiteral(", f%1 text").arg(i);
    alter(file, "create table c2 as select * from Custom; drop table Custom;"
                "create table Custom (cCode text primary key, Parking text, GCFinds text, PremFinders text, PMFav text, "
                "Place text, FindNum text, Delorme text, Region text" + columns + ");"
                "insert into Custom (cCode, Parking, GCFinds, PremFinders, PMFav, Place, FindNum, Delorme, Region) "
                "select cCode, Parking, GCFinds, PremFinders, PMFav, Place, FindNum, Delorme, Region from c2; drop table c2;"
                "update Custom set f1990='last' where cCode=(select min(cCode) from Custom)");
    ASSERT_EQ(gsakRows(file, "select count(*) from pragma_table_info('Custom')").first().toInt(), 2000);
    import(file);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(summary().added, 40);
    EXPECT_EQ(count("select count(*) from usercolumns"), 1999);
    EXPECT_EQ(value("select v.value from usercolumnvalues v join usercolumns c using (columnid) where c.name='f1990'"), "last");
}

TEST_F(GsakImport, TheSameDatabaseImportedAgainRefreshesItsListAsAPocketQueryDoes)
{
    const QString file = database();
    import(file);
    ASSERT_EQ(lists(), QStringList{"Default"});
    const QString gone = gsakRows(file, "select Code from Caches order by Code limit 1").first();
    alter(file, "delete from Caches where Code='" + gone + "'");
    for (const QString &again : {file, QFileInfo(file).absolutePath()}) {
        recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
        import(again);
        EXPECT_EQ(lists(), QStringList{"Default"}) << "no Default-1";
        EXPECT_EQ(count("select count(*) from cacheinlists i join cachelistkeys k using (cachekeyid) where k.cachelistname='Default'"), 40);
        EXPECT_EQ(count("select count(*) from cacheinlists where gcid='" + gone + "' and notinrefresh=1"), 1)
            << "a cache the database no longer holds is marked as not in the last refresh";
    }
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(lists(), QStringList{"Default"});
}

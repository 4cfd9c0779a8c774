// trovella-cli run as a user's script runs it: the real program as a child
// process, its home in a temporary folder; what it leaves in the library and
// the files it writes are compared with what the core does itself on the
// GUI's roads (import, the GPX and text exports, Get Field Notes, the drive send).
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <csignal>
#include <QProcess>
#include <QThread>
#include <functional>
#include <map>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/edits/CacheEdits.h"
#include "TestLibrary.h"
#include "CoreTest.h"
#include "GsakFixture.h"
#include "ImageServer.h"
#include "TestImages.h"
#include "LockHolder.h"
#include "cli/Verbs.h"
#include "core/database/Attributes.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/database/ListColumns.h"
#include "core/database/LibraryLock.h"
#include "core/Library.h"
#include "workspace/TourCommands.h"
#include "workspace/IgnoreCommands.h"
#include "core/database/tvDatabase.h"
#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/export/GgzExportJob.h"
#include "core/images/ImageCheck.h"
#include "core/images/ImageStore.h"
#include "TestImages.h"
#include "core/export/GpxExportJob.h"
#include "core/export/TemplateExport.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/ChangeRecord.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include <QDateTime>
#include "core/database/SmartSql.h"
#include "core/smartlists/SmartListManager.h"
#include "core/solver/SolverStore.h"
#include "core/challenges/ChallengeStore.h"
#include "core/tools/GPSConvert.h"
#include "settings/Preferences.h"
#include "workspace/CacheListModel.h"
#include "workspace/Commands.h"
#include "workspace/ShownList.h"
#include <QEventLoop>

namespace {

// Outcome of one run of the program. status keeps -1 when the run was cut off by the timeout in
// cli() or ended by a signal, so a check for status 0, 1 or 2 can never pass on a crash. out and
// err hold the two streams decoded as UTF-8.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
    // Joins the status and both streams into one text. The tests stream it after a failed
    // expectation, so the report shows everything the program printed, not only the value that
    // differed.
    std::string said() const { return ("status " + QString::number(status) + "\nstdout:\n" + out + "\nstderr:\n" + err).toStdString(); }
};

// The program on the arguments, with the test's home and the variables
// `extra` sets; no display.
CliRun cli(const QStringList &arguments, const std::map<QString, QString> &extra = {}, int waitMs = 120000)
{
    // The child's environment starts as a copy of this process's own, so every variable the test
    // process has reaches the program unless it is removed below or replaced through `extra`.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The three display variables are removed so the program runs as it would in a session with no
    // graphical display. A test that needs one of them can put it back through `extra`, which is
    // applied after the removals.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    // Entries of `extra` overwrite inherited values of the same name. The tests use this for
    // SOURCE_DATE_EPOCH, the locale variables and the image fetcher's switch for private networks.
    for (const auto &[name, value] : extra)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TROVELLA_CLI), arguments);
    CliRun r;
    // On a timeout the child is killed and reaped before returning, so no program outlives the
    // test. The CliRun returned still has status -1 and empty streams, which callers such as the
    // 30-second check below read as "did not finish".
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "trovella-cli did not finish: " << arguments.join(' ').toStdString();
        return r;
    }
    // A child ended by a signal reports CrashExit, and its exit code then means nothing, so it is
    // mapped to -1 like a timeout. A program that handles a signal itself and exits with 128 plus
    // its number is a normal exit and keeps that code.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only once the child has finished. QProcess buffers them in the
    // meantime, so output written between start and end is not lost.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every row of every table of the library file, columns named, nulls told
// apart from empty texts, sorted; the moments an import, a reading or a send
// stamps are left out, and (unless `withLayer`) the record of when the
// program's edits were made, which the core's own roads in these tests do not keep.
QString tables(const QString &file, const QStringList &alsoLeftOut = {}, bool withLayer = false)
{
    // The moments of a run, and the random ids of lists and own waypoints (each library makes its own).
    const QStringList stamps = QStringList{"addedon", "lastupdate", "exported", "at", "layerid"} + alsoLeftOut;
    // The library file is opened through the core's own connection class. A failed open is
    // recorded as a test failure, but the function goes on and returns whatever it could read, so
    // the comparison that follows shows the difference as well.
    SqlDatabase conn;
    conn.setDatabaseFile(file);
    EXPECT_TRUE(conn.connect(true)) << file.toStdString() << ": " << conn.errorMessage().toStdString();
    QStringList names;
    // Table names come from sqlite_master in name order. Two files whose tables were created in a
    // different order therefore still print their sections in the same order. SQLite's statistics
    // tables are listed too; withoutStatistics drops them where a test needs that.
    for (auto rs = conn.select("select name from sqlite_master where type='table' order by name"); !rs->eof();
         rs->moveNext())
        names << rs->idxField(1);
    QStringList parts;
    for (const QString &table : names) {
        // With withLayer false, every table whose name begins with "layer" is left out whole, its
        // header line included. Only the merge test passes true, because a merge writes those
        // tables.
        if (!withLayer && table.startsWith("layer"))
            continue;
        QStringList rows;
        // The name is put in double quotes so SQLite reads it as an identifier even when it
        // matches a keyword or holds characters a bare name cannot.
        auto rs = conn.select("select * from \"" + table + "\"");
        EXPECT_FALSE(conn.error()) << table.toStdString() << ": " << conn.errorMessage().toStdString();
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            // A column is dropped when its name matches one of the stamps, ignoring case, so
            // "AddedOn" and "addedon" go alike. Every other column is written as name=value, so a
            // row reads for example "gcid=GC1A2B3|name=Bridge & River|usernote=(null)".
            for (int i = 1; i <= rs->fieldCount(); ++i)
                if (!stamps.contains(rs->columnName(i), Qt::CaseInsensitive))
                    row << rs->columnName(i) + '=' + (rs->isNull(rs->columnName(i)) ? "(null)" : rs->idxField(i));
            rows << row.join('|');
        }
        // Rows are sorted as text, so rowid order and the order of inserts play no part. Two
        // libraries holding the same rows compare equal however they were filled.
        rows.sort();
        // Each table gives its header line even when it has no rows. A table present in one
        // library and missing from the other therefore still shows up as a difference.
        parts << "== " + table << rows;
    }
    conn.close();
    // The result is one text: "== name" lines, each followed by that table's sorted rows. The
    // tests compare it with EXPECT_EQ, which prints both texts in full when they differ.
    return parts.join('\n');
}

// Every file under the folder with its bytes, by relative name.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    // A QMap keeps its keys sorted, so two trees compare with == whatever order the file system
    // listed them in.
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    // The folders still to list, handled breadth first. Each subfolder found is appended and
    // listed in a later round, until none is left.
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString dir = pending.takeFirst();
        // Hidden entries are included and "." and ".." are skipped. An empty folder adds no key,
        // so only files take part in a comparison of two trees.
        for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (fi.isDir()) {
                pending << fi.filePath();
                continue;
            }
            QFile f(fi.filePath());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fi.filePath().toStdString();
            // The key is the path relative to the starting folder, for example "sub/name.txt". The
            // same tree under two different roots therefore gives the same keys.
            files.insert(root.relativeFilePath(fi.filePath()), f.readAll());
        }
    }
    return files;
}

// The fixture every test here uses. It builds on CoreTest, whose home(), lib(), recorder and
// testSettings() the helpers below call. Before each test it puts the preferences back to their
// start values with the test's owner, and writes them to disk before any child runs.
struct CliTest : CoreTest {
    // The settings the program reads are the test's (the owner's name decides what an import marks as owned).
    void SetUp() override
    {
        // Resetting first keeps a value saved by an earlier test, such as a home position, a
        // finder id or a default library name, from reaching this one.
        Preferences::resetToStartValues();
        Preferences::settings().prefOwner = testSettings().owner;
        // The preferences are saved to their file because the program under test runs as a
        // separate process and reads its settings from there, not from this process's memory.
        ASSERT_TRUE(Preferences::SavePreferences()) << told();
    }
    // The user's current library when the preferences name none.
    QString defaultLibrary() const { return libraryFolder() + "/trovellaLibrary.rsd"; }
    QString fixture(const QString &relative) const { return testDataPath(relative); }

    // The core's own connection on the default library, as the program's start opens it.
    void openCore()
    {
        // The tests also call this after removing the default library and then compare with the
        // file it leaves, so it starts a library where there is none. Every caller closes it with
        // closeCore before a child runs on the same file.
        ASSERT_TRUE(TestLibrary::open()) << told();
        tvDatabase::UpdateDatabase(lib());
        // Saving right after the update puts its changes in the file, which is all a child process
        // reading the same path can see.
        ASSERT_TRUE(tvDatabase::saveChanges(lib())) << told();
    }
    // Closing releases the core's hold on the file, so the program under test never works on a
    // library that this process also has open.
    static void closeCore() { TestLibrary::close(); }
    static void importInCore(const QString &item)
    {
        LibraryManager::importFile(lib(), item);
        // importFile queues the item; running the queue to its end here means that, when the
        // helper returns, the library holds everything the item gives and a comparison can begin.
        ThreadParseGPX::of(lib())->runQueueToEnd();
    }
    // The core's recorded messages joined with " | ", streamed after an assertion so a failure
    // shows what the core said.
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }
};

// ---------------------------------------------------------------- import

TEST_F(CliTest, ImportGivesTheLibraryTheCoreImportGives)
{
    // Each case is run twice: once through the core into the default library, once through the
    // program into a fresh file. The last case imports three files in one command, in the same
    // order in which the core takes them.
    const QStringList cases[] = {
        {"library/caches.gpx"},
        {"library/pocketquery.zip"},
        {"library/pocketquery"},                                       // a folder
        {"library/fidelity/dialect10.gpx", "library/fidelity/othersites.gpx", "library/caches.gpx"},
    };
    int n = 0;
    for (const QStringList &items : cases) {
        SCOPED_TRACE(items.join(' ').toStdString());
        // The core's library is removed before each case, so tables(defaultLibrary()) reflects
        // only this case's files and nothing from the cases before it.
        QFile::remove(defaultLibrary());
        openCore();
        QStringList paths;
        for (const QString &item : items) {
            paths << fixture(item);
            importInCore(fixture(item));
        }
        closeCore();
        // A notice from the core would mean its own import was not clean, and the program would
        // then be compared against a faulty reference.
        EXPECT_TRUE(recorder.notices.isEmpty()) << told();

        // A new file per case, cli-1.rsd to cli-4.rsd. Each run therefore starts by making a
        // library, which is why the standard error must hold exactly the line that announces it.
        const QString file = home() + "/cli-" + QString::number(++n) + ".rsd";
        const CliRun r = cli(QStringList{"--library", file, "import"} + paths);
        EXPECT_EQ(r.status, 0) << r.said();
        // Made, and said so; nothing else on the standard error (no terminal, no progress).
        EXPECT_EQ(r.err, "trovella-cli: A new library was made at " + file + ".\n") << r.said();
        // One line of output per item named: 1 for a single file, zip or folder, and 3 for the
        // last case.
        EXPECT_EQ(r.out.count('\n'), items.size()) << r.said();   // a word after each import
        EXPECT_EQ(tables(file), tables(defaultLibrary()));
    }
}

// A GSAK database (its file under any name, or its folder) imports as the
// core imports it; a damaged one is refused with the reader's message and
// nothing made of it, and the file stays byte for byte.
// `show` gives the values of the user columns a GSAK database brought, as the file holds them.
TEST_F(CliTest, ShowPrintsTheCachesUserColumns)
{
    // The fixture database is generated into a folder and imported by the program into its own
    // library. The expected values are then read from the generated file with plain SQLite, not
    // through the program's reader.
    QDir(home()).mkpath("gsak/Finds");
    QString error;
    ASSERT_TRUE(GsakFixture::generate(home() + "/gsak/Finds", &error)) << error.toStdString();
    const QString db = home() + "/gsak/Finds/sqlite.db3";
    const QString file = home() + "/gsak.rsd";
    ASSERT_EQ(cli({"--library", file, "import", db}).status, 0);
    // A cache whose computed column has a value, and its values as the file holds them.
    sqlite3 *gsak = nullptr;
    // Opened read-only, so reading the expectations cannot change the file the program has just
    // imported.
    ASSERT_EQ(sqlite3_open_v2(db.toUtf8().constData(), &gsak, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    // The first cache in code order whose FindNum is not empty. The same cache is chosen on every
    // run, and it has a value in the computed column.
    ASSERT_EQ(sqlite3_prepare_v2(gsak, "select * from Custom where FindNum<>'' order by cCode limit 1", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The row's first column is taken as the cache's code. The loop below starts at column 1 and
    // collects all the others.
    const QString code = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    std::map<QString, QString> expected;
    // A NULL gives a null pointer and an empty text an empty string; both are skipped. The
    // expected map therefore holds only columns with a value, and the output must leave the others
    // out as well.
    for (int i = 1; i < sqlite3_column_count(st); ++i)
        if (const char *v = reinterpret_cast<const char *>(sqlite3_column_text(st, i)); v && *v)
            expected[QString::fromUtf8(sqlite3_column_name(st, i))] = QString::fromUtf8(v);
    sqlite3_finalize(st);
    sqlite3_close(gsak);

    const CliRun json = cli({"--library", file, "show", "--json", code});
    ASSERT_EQ(json.status, 0) << json.said();
    std::map<QString, QString> shown;
    // Each entry of userColumns carries name, value, readOnly and expression. Only FindNum may be
    // read-only, and only it may carry the expression nullif(GCFinds,-1); every other column must
    // have readOnly false and an empty expression.
    for (const QJsonValue &v : QJsonDocument::fromJson(json.out.toUtf8()).object().value("userColumns").toArray()) {
        const QJsonObject c = v.toObject();
        shown[c.value("name").toString()] = c.value("value").toString();
        EXPECT_EQ(c.value("readOnly").toBool(), c.value("name").toString() == "FindNum");
        EXPECT_EQ(c.value("expression").toString(), c.value("name").toString() == "FindNum" ? "nullif(GCFinds,-1)" : "");
    }
    // Compared as whole maps: a column that is printed but not in the file, or in the file but not
    // printed, fails just as a different value does.
    EXPECT_EQ(shown, expected);
    const CliRun text = cli({"--library", file, "show", code});
    ASSERT_EQ(text.status, 0) << text.said();
    // In the text form each column is a "name: value" line of its own, hence the newline on both
    // sides of the searched text.
    EXPECT_TRUE(text.out.contains("\nFindNum: " + expected["FindNum"] + "\n")) << text.said();

    // `list --json` gives them by name as the list shows them (a yes/no column's Yes or No).
    const CliRun list = cli({"--library", file, "list", "--json", "All"});
    ASSERT_EQ(list.status, 0) << list.said();
    std::map<QString, QString> listed;
    // Only the object of the chosen cache is read. Its userColumns is an object keyed by column
    // name rather than an array as in `show`.
    for (const QJsonValue &v : QJsonDocument::fromJson(list.out.toUtf8()).array())
        if (v.toObject().value("code").toString() == code) {
            const QJsonObject own = v.toObject().value("userColumns").toObject();
            for (auto it = own.begin(); it != own.end(); ++it)
                listed[it.key()] = it.value().toString();
        }
    // The list shows a yes/no column as Yes or No, while the file holds the stored number. In the
    // expectation "1" becomes "Yes" and any other stored value becomes "No".
    if (expected.count("Place"))
        expected["Place"] = expected["Place"] == "1" ? "Yes" : "No";
    EXPECT_EQ(listed, expected);
}

TEST_F(CliTest, ImportOfAGsakDatabaseIsTheCoresImport)
{
    QDir(home()).mkpath("gsak/Finds");
    QString error;
    ASSERT_TRUE(GsakFixture::generate(home() + "/gsak/Finds", &error)) << error.toStdString();
    const QString db = home() + "/gsak/Finds/sqlite.db3";
    // A renamed copy whose extension says nothing of what it holds. It must give the same library
    // as the original, so the name's extension cannot be what makes the file recognised.
    QFile::copy(db, home() + "/gsak/renamed.bin");
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The database's bytes before any import. They are compared at the end to show that neither
    // the core nor the program wrote to the file.
    const QByteArray before = bytes(db);
    QFile::remove(defaultLibrary());
    openCore();
    importInCore(db);
    closeCore();
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    int n = 0;
    // The same database given three ways: its file, its folder and the renamed copy. Each must
    // give the core's library, apart from the columns the comment below names.
    for (const QString &item : {db, home() + "/gsak/Finds", home() + "/gsak/renamed.bin"}) {
        SCOPED_TRACE(item.toStdString());
        const QString file = home() + "/gsak-" + QString::number(++n) + ".rsd";
        const CliRun r = cli({"--library", file, "import", item});
        EXPECT_EQ(r.status, 0) << r.said();
        // The fixture holds 40 caches, and all of them are new to a freshly made library.
        EXPECT_TRUE(r.out.startsWith("40 caches (40 new), ")) << r.said();
        // The list takes GSAK's name of the database (its folder), or the file's (and its id from its name);
        // the ignore list is stamped with the import's time; the list keeps the database's path (its refresh key).
        EXPECT_EQ(tables(file, {"cachelistname", "layerid", "added", "pocketquery"}),
                  tables(defaultLibrary(), {"cachelistname", "layerid", "added", "pocketquery"}));
    }
    EXPECT_EQ(bytes(db), before);

    QFile damaged(home() + "/gsak/damaged.db3");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The sixteen bytes of SQLite's file header followed by 3000 filler bytes. The file starts
    // like a database but its pages cannot be read.
    damaged.write(QByteArray("SQLite format 3\0", 16) + QByteArray(3000, 'x'));
    damaged.close();
    const QString file = home() + "/gsak-damaged.rsd";
    const CliRun r = cli({"--library", file, "import", damaged.fileName()});
    // Status 1 marks a failure of the work itself. Argument errors use 2, as
    // BadArgumentsGiveStatus2AndAUsageLine checks.
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("damaged.db3 is damaged")) << r.said();
    sqlite3 *made = nullptr;
    // A library may have been made before the reader refused the file; if so, it must hold no
    // cache, no list entry and no log. When no file was made, the read-only open fails and these
    // checks are skipped.
    if (sqlite3_open_v2(file.toUtf8().constData(), &made, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        for (const char *sql : {"select count(*) from waypoints", "select count(*) from cacheInLists", "select count(*) from logs"}) {
            sqlite3_stmt *st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(made, sql, -1, &st, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(st, 0), 0) << sql << ": nothing of the damaged file";
            sqlite3_finalize(st);
        }
    // sqlite3_close takes the handle even after a failed open, and a null handle is a harmless
    // no-op, so it is called without a check.
    sqlite3_close(made);
}

// A pocket query of n caches as the site writes them: descriptions, five
// logs, ten attributes and a trackable each; every number varies with i.
QByteArray pocketQuery(int n, int first = 0)
{
    // A GPX 1.0 document with the cache extension's namespace. Each cache is one wpt element, and
    // the whole text is built in memory before it is written.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gpx version=\"1.0\" "
                     "xmlns=\"http://www.topografix.com/GPX/1/0\" "
                     "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n";
    const QByteArray words = "Walk along the old mill race to the bridge &amp; look under the third stone. ";
    // Codes run from GCK<first> to GCK<first+n-1>. notesLayer writes notes for GCK0 upward, so
    // pocketQuery(3000) and notesLayer(3000, ...) name the same caches.
    for (int i = first; i < first + n; ++i) {
        const QByteArray code = "GCK" + QByteArray::number(i);
        // Latitude is 45 plus (i mod 997)/1000 and longitude is 7 plus (i mod 991)/1000, with six
        // decimals: i = 1000 gives 45.003000 and 7.009000. The day of the time is 1 + i mod 9,
        // which keeps it to the one digit the text needs.
        QByteArray w = "<wpt lat=\"" + QByteArray::number(45 + (i % 997) / 1000.0, 'f', 6) + "\" lon=\""
                       + QByteArray::number(7 + (i % 991) / 1000.0, 'f', 6) + "\"><time>2010-05-0"
                       + QByteArray::number(1 + i % 9) + "T00:00:00</time><name>" + code + "</name><desc>Cache " + code
                       + "</desc><sym>Geocache</sym><type>Geocache|Traditional Cache</type>"
                       + "<groundspeak:cache id=\"" + QByteArray::number(100000 + i)
                       + "\" available=\"True\" archived=\"False\"><groundspeak:name>Cache " + code
                       + "</groundspeak:name><groundspeak:placed_by>Placer " + QByteArray::number(i % 37)
                       + "</groundspeak:placed_by><groundspeak:owner>Placer " + QByteArray::number(i % 37)
                       + "</groundspeak:owner><groundspeak:type>Traditional Cache</groundspeak:type>"
                       + "<groundspeak:container>Small</groundspeak:container><groundspeak:attributes>";
        // Attribute ids are 1 + (i + 3a) mod 40 for a = 0..9. Since 3a stays below 40, the ten ids
        // of one cache are distinct and all lie between 1 and 40. Whether each is set alternates
        // with (i + a) mod 2.
        for (int a = 0; a < 10; ++a)
            w += "<groundspeak:attribute id=\"" + QByteArray::number(1 + (i + 3 * a) % 40) + "\" inc=\""
                 + QByteArray::number((i + a) % 2) + "\">a</groundspeak:attribute>";
        // Difficulty runs 1 to 5 with i, and terrain is fixed. The long description repeats the
        // sentence 8 to 12 times, so descriptions differ in length from cache to cache.
        w += "</groundspeak:attributes><groundspeak:difficulty>" + QByteArray::number(1 + i % 5)
             + "</groundspeak:difficulty><groundspeak:terrain>2.5</groundspeak:terrain>"
             + "<groundspeak:country>Italy</groundspeak:country><groundspeak:state>Piemonte</groundspeak:state>"
             + "<groundspeak:short_description html=\"False\">Short " + code + "</groundspeak:short_description>"
             + "<groundspeak:long_description html=\"True\">&lt;p&gt;" + words.repeated(8 + i % 5)
             + "&lt;/p&gt;</groundspeak:long_description><groundspeak:encoded_hints>Hint " + code
             + "</groundspeak:encoded_hints><groundspeak:logs>";
        // Five logs per cache with ids 1000000 + 5i + l, unique over the whole file. The fourth (l
        // = 3) is a Didn't find it. The month is 1 + l and the day 10 + i mod 10, so i = 23 and l
        // = 2 give month 3, day 13. Log texts grow from one to five sentences.
        for (int l = 0; l < 5; ++l)
            w += "<groundspeak:log id=\"" + QByteArray::number(1000000 + 5 * i + l) + "\"><groundspeak:date>2020-0"
                 + QByteArray::number(1 + l) + "-1" + QByteArray::number(i % 10)
                 + "T12:00:00</groundspeak:date><groundspeak:type>" + (l == 3 ? "Didn't find it" : "Found it")
                 + "</groundspeak:type><groundspeak:finder id=\"" + QByteArray::number(7 + l) + "\">Finder "
                 + QByteArray::number(l) + "</groundspeak:finder><groundspeak:text encoded=\"False\">"
                 + words.repeated(1 + l) + "</groundspeak:text></groundspeak:log>";
        // One trackable per cache, with id i and a reference made of TB followed by i.
        w += "</groundspeak:logs><groundspeak:travelbugs><groundspeak:travelbug id=\"" + QByteArray::number(i)
             + "\" ref=\"TB" + QByteArray::number(i) + "\"><groundspeak:name>Bug " + QByteArray::number(i)
             + "</groundspeak:name></groundspeak:travelbug></groundspeak:travelbugs></groundspeak:cache></wpt>\n";
        out += w;
    }
    return out + "</gpx>\n";
}

// The tables without SQLite's statistics of the indexes (the clean-up after an
// import renews them apart, after the import's own commit: they are the query
// planner's hints, not the library's data).
// The tables without SQLite's statistics, and without the random ids of the layer files last written (each run writes its own).
QString withoutStatistics(const QString &tables)
{
    // Walks the tables() text line by line. Each "== " header turns dropping on for an sqlite_stat
    // table and off for any other, so "== sqlite_stat1" and its rows go while the section after it
    // stays.
    QStringList kept;
    bool statistics = false;
    for (const QString &line : tables.split('\n')) {
        if (line.startsWith("== "))
            statistics = line.startsWith("== sqlite_stat");
        // Independently of the section, any line that mentions "nonces" is dropped, whichever
        // table it belongs to.
        if (!statistics && !line.contains("nonces"))
            kept << line;
    }
    return kept.join('\n');
}

// The layer file of the machine of that name in the folder; empty when there is none.
QString layerFileOf(const QString &folder, const QString &name)
{
    // The filter needs exactly sixteen characters between the machine's name and
    // ".trovella-layer.jsonl", since each "?" stands for one character. A file named without them,
    // such as the one the merge test writes for "pal", does not match.
    const QStringList found = QDir(folder).entryList({name + ".????????????????.trovella-layer.jsonl"}, QDir::Files);
    // Empty both when no file matches and when several do, so a caller cannot tell those two cases
    // apart.
    return found.size() == 1 ? folder + "/" + found[0] : QString();
}

// A kill at any moment of an import leaves the library as it was before the
// file or as the whole file left it, never a part: the program is stopped
// (SIGKILL, no clean-up of its own) at moments spread over the import, and the
// library then opens and holds one of the two.
TEST_F(CliTest, AKillDuringAnImportLeavesTheLibraryBeforeOrAfterTheFile)
{
    // The "before" library holds the small fixture. "after" is a copy of it into which the big
    // file is imported once in full, which gives both the reference end state and the time an
    // import takes.
    const QString before = home() + "/before.rsd";
    ASSERT_EQ(cli({"--library", before, "import", fixture("library/caches.gpx")}).status, 0);
    // 3000 generated caches, so that the import lasts long enough for the kills below to land
    // within it.
    const QString big = writeFile("big.gpx", pocketQuery(3000));
    const QString after = home() + "/after.rsd";
    ASSERT_TRUE(QFile::copy(before, after));
    QElapsedTimer clock;
    clock.start();
    CliRun whole = cli({"--library", after, "import", big});
    // The time is measured from start to exit, program start-up included, so the percentages below
    // are shares of the whole run.
    const qint64 duration = clock.elapsed();
    ASSERT_EQ(whole.status, 0) << whole.said();
    const QString oldState = withoutStatistics(tables(before)), newState = withoutStatistics(tables(after));
    // If the import had changed nothing, the two states could not be told apart and the kills
    // would prove nothing.
    ASSERT_NE(oldState, newState);

    int midImport = 0, asBefore = 0;
    // From the reading of the first caches to the moments about the commit at the end.
    for (const int percent : {15, 50, 85, 95, 100}) {
        SCOPED_TRACE("killed at " + std::to_string(percent) + "% of " + std::to_string(duration) + " ms");
        // Each kill works on a fresh copy of "before", so no run inherits what an earlier kill
        // left.
        const QString file = home() + "/killed-" + QString::number(percent) + ".rsd";
        ASSERT_TRUE(QFile::copy(before, file));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TROVELLA_CLI), {"--library", file, "import", big});
        ASSERT_TRUE(p.waitForStarted());
        // The kill moment is a share of the measured run: with a 4000 ms import, 85 gives a sleep
        // of 3400 ms. Runs differ in length, so the 100 case, and sometimes 95, may come after the
        // program has ended.
        QThread::msleep(static_cast<unsigned long>(duration * percent / 100));
        // midImport counts the kills that found the program still running. A kill after the end
        // stops nothing, and the file must then hold the whole import.
        if (p.state() == QProcess::Running)
            ++midImport;
        // SIGKILL cannot be caught, so the program gets no chance to roll back, close the library
        // or remove its mark.
        p.kill();   // SIGKILL
        p.waitForFinished();
        // The program opens it again (a killed program's mark is no obstacle) and finds one of the two.
        const CliRun opened = cli({"--library", file, "lists"});
        EXPECT_EQ(opened.status, 0) << opened.said();
        const QString state = withoutStatistics(tables(file));
        // A state matching neither is reported at its first line that differs from the full
        // import, with both lines cut to 300 characters so the report stays readable.
        if (state != oldState && state != newState) {
            const QStringList lines = state.split('\n'), after = newState.split('\n');
            int at = 0;
            while (at < lines.size() && lines.value(at) == after.value(at))
                ++at;
            ADD_FAILURE() << "neither before nor after the file; from the state after, line " << at + 1 << ": \""
                          << lines.value(at).left(300).toStdString() << "\" instead of \""
                          << after.value(at).left(300).toStdString() << '"';
        }
        // At least one kill must leave the library as it was before. This shows that a kill really
        // fell before the commit, rather than every run having finished first.
        asBefore += state == oldState;
    }
    EXPECT_GT(midImport, 0) << "no kill came while the program ran";
    EXPECT_GT(asBefore, 0) << "no kill came before the import's end";
}

// A session that ends during an import (SIGTERM; SIGHUP from a terminal or a
// desktop that goes) stops it as its Cancel does and closes the library as a
// verb's end does: the library as it was before the file, no log and no index
// of it beside the file, the mark of the open library gone; the status says
// which signal ended the program.
TEST_F(CliTest, AnEndingSessionStopsTheImportAndClosesTheLibraryInOrder)
{
    // 20000 caches, so the import is still running when the signal arrives.
    const QString big = writeFile("big.gpx", pocketQuery(20000));
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        const QString file = home() + "/ended-" + QString::number(signal) + ".rsd";
        // Each signal gets its own library holding the fixture; that state is the one the stopped
        // import must leave behind.
        ASSERT_EQ(cli({"--library", file, "import", fixture("library/caches.gpx")}).status, 0);
        const QString before = withoutStatistics(tables(file));
        // The mark the program makes beside an open library. It is absent now, so its appearance
        // below shows that the program has opened the file.
        const QString mark = LibraryLock::markOf(file);
        ASSERT_FALSE(QFileInfo::exists(mark));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TROVELLA_CLI), {"--library", file, "import", big});
        ASSERT_TRUE(p.waitForStarted());
        // The library is open (and the import about to begin) once its mark is there.
        QElapsedTimer clock;
        clock.start();
        // Polls every 2 ms for at most 60 s, and stops early if the program ends on its own; the
        // next assertion reports that case.
        while (!QFileInfo::exists(mark) && p.state() == QProcess::Running && clock.elapsed() < 60000)
            QThread::msleep(2);
        ASSERT_EQ(p.state(), QProcess::Running) << "the program ended before the signal";
        // The signal is sent with POSIX kill to the child's process id, so the program receives it
        // as it would from a terminal or desktop that goes away.
        ASSERT_EQ(::kill(pid_t(p.processId()), signal), 0);
        ASSERT_TRUE(p.waitForFinished(120000));
        const std::string said = (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << said;
        // The program exits normally with 128 plus the signal's number: 143 for SIGTERM and 129
        // for SIGHUP. The ending signal can then be told from the status alone.
        EXPECT_EQ(p.exitCode(), 128 + signal) << said;
        // SQLite's -wal and -shm files are gone after an orderly close of the last connection.
        // Their presence here would mean the library was not closed.
        EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(file + "-shm"));
        EXPECT_FALSE(QFileInfo::exists(mark));
        EXPECT_EQ(withoutStatistics(tables(file)), before);
    }
}

TEST_F(CliTest, TheDuplicatesOptionAnswersTheImportsQuestion)
{
    const QString gpx = fixture("library/caches.gpx");
    const struct {
        const char *option;
        DuplicateQuestion::Answer answer;
        const char *nameAfter;   // of the cache renamed between the two imports
    } cases[] = {
        {nullptr, DuplicateQuestion::SkipDuplicates, "Renamed"},
        {"skip", DuplicateQuestion::SkipDuplicates, "Renamed"},
        {"replace", DuplicateQuestion::ReplaceExisting, "Bridge & River"},
        {"copy", DuplicateQuestion::AddWithNewName, "Renamed"},
    };
    // The rename happens between the two imports. The cache's name after the second import
    // therefore shows which answer was taken.
    const QString rename = "update waypoints set name='Renamed' where gcid='GC1A2B3'";
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option ? c.option : "(none)");
        QFile::remove(defaultLibrary());
        openCore();
        importInCore(gpx);
        lib().connection().execute(rename);
        lib().connection().commit();
        // The asker is called in place of putting the question to a user during the import. It is
        // cleared afterwards, so no later import in the test gets this answer.
        DuplicateQuestion::setAsker([&c] { return c.answer; });
        importInCore(gpx);
        DuplicateQuestion::setAsker({});
        // Only "replace" brings back the name the file gives; skip and copy leave the renamed
        // cache as it is. The tables compared below show the rest of what each answer did.
        EXPECT_EQ(LibraryRows::value("select name from waypoints where gcid='GC1A2B3'"), c.nameAfter);
        closeCore();

        const QString file = home() + "/dup-" + QString::number(++n) + ".rsd";
        ASSERT_EQ(cli({"--library", file, "import", gpx}).status, 0);
        {
            // The rename is made through a connection of its own inside a block, so that
            // connection is closed before the program's second run opens the file.
            SqlDatabase conn;
            conn.setDatabaseFile(file);
            ASSERT_TRUE(conn.connect());
            conn.execute(rename);
            ASSERT_TRUE(conn.commit());
        }
        QStringList again = {"--library", file, "import", gpx};
        // The first case passes no option, so the program's default must match SkipDuplicates.
        if (c.option)
            again << "--duplicates" << c.option;
        const CliRun r = cli(again);
        EXPECT_EQ(r.status, 0) << r.said();
        EXPECT_EQ(tables(file), tables(defaultLibrary()));
    }
}

// A refresh prints what it changed, and `changes` reads the same record later.
TEST_F(CliTest, ImportAndChangesSayWhatARefreshChanged)
{
    const QString file = home() + "/lib.rsd";
    const QString week1 = fixture("library/refresh/week1/23456789.gpx");
    const QString week2 = fixture("library/refresh/week2/23456789.gpx");
    CliRun r = cli({"--library", file, "changes"});
    EXPECT_EQ(r.status, 1) << "no library yet: " << r.said();
    // After an import that refreshed nothing, `changes` succeeds and says that no refresh has
    // changed a cache.
    ASSERT_EQ(cli({"--library", file, "import", week1}).status, 0);
    r = cli({"--library", file, "changes"});
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_EQ(r.out, "No refresh has changed a cache yet.\n");

    // The second week's file refreshes the caches of the first. "replace" takes the file's values,
    // and the differences are recorded as changes.
    r = cli({"--library", file, "import", "--duplicates", "replace", week2});
    ASSERT_EQ(r.status, 0) << r.said();
    const QStringList lines = r.out.split('\n');
    ASSERT_GE(lines.size(), 3) << r.said();
    // The file has 7 caches, 1 of them new and 6 already in the library. The report counts 8,
    // because it also takes in the cache the second file no longer has.
    EXPECT_EQ(lines[0], "7 caches (1 new, 6 refreshed) from 23456789.gpx");
    EXPECT_TRUE(lines[1].startsWith("What changed in 23456789.gpx (")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("): 8 caches")) << lines[1].toStdString();
    // The report gives each kind of change with its count, then one indented line per cache. The
    // arrow runs from the old value to the new one.
    EXPECT_EQ(lines.mid(2, 4), QStringList({"  New logs (1)", "    GC2RF01 Old mill: 1 new, newest Found it",
                                           "  Difficulty (1)", "    GC2RF02 Hill top: 2 \u2192 2.5"}));
    EXPECT_TRUE(r.out.contains("  Gone from the query (1)\n    GC2RF06 Bridge: not in the last refresh\n"))
        << r.said();

    const CliRun again = cli({"--library", file, "changes"});
    EXPECT_EQ(again.status, 0) << again.said();
    // `changes` prints the report alone, without the import's first line. r.out ends in a newline,
    // so the split leaves an empty last part and joining the rest restores that final newline.
    EXPECT_EQ(again.out, lines.mid(1).join('\n'));

    r = cli({"--library", file, "changes", "--json"});
    EXPECT_EQ(r.status, 0) << r.said();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o["source"].toString(), "23456789.gpx");
    EXPECT_EQ(o["caches"].toInt(), 8);
    QStringList whats;
    for (const QJsonValue &v : o["changes"].toArray())
        whats << v.toObject()["code"].toString() + " " + v.toObject()["what"].toString();
    // The changes come in code order, GC2RF01 to GC2RF05 and then GC2RF08; the new cache follows,
    // and the one gone from the query comes last.
    EXPECT_EQ(whats, QStringList({"GC2RF01 logs", "GC2RF02 difficulty", "GC2RF02 terrain", "GC2RF03 moved",
                                  "GC2RF04 status", "GC2RF05 status", "GC2RF08 attributes", "GC2RF07 new",
                                  "GC2RF06 gone"}));
    // The fourth entry, the move of GC2RF03, carries its distance in metres. It is 0.001 degree of
    // latitude northward, about 111 m.
    EXPECT_NEAR(o["changes"].toArray()[3].toObject()["amount"].toDouble(), ChangeRecord::metresBetween(47.4, 8.5, 47.401, 8.5), 1e-6);
}

TEST_F(CliTest, AFailedImportIsStatus1AndAMissingFileMakesNoLibrary)
{
    const QString file = home() + "/lib.rsd";
    // One file exists and one does not. The missing one is found before anything is done, so the
    // existing one is not imported either and no library file is made.
    CliRun r = cli({"--library", file, "import", fixture("library/caches.gpx"), home() + "/none.gpx"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("There is no file " + home() + "/none.gpx")) << r.said();
    EXPECT_FALSE(QFileInfo::exists(file));

    // A broken document: the core's message once, and status 1.
    r = cli({"--library", file, "import", fixture("library/truncated.gpx")});
    // The library is made this time, because the file exists, and then the import of the cut-off
    // document fails.
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_EQ(r.err.count("trovella-cli: "), 2) << r.said();   // the new library, then the core's one message
}

// ---------------------------------------------------------------- export

TEST_F(CliTest, ExportWritesWhatTheCoresExportWrites)
{
    // The preferences name the current library: the program finds it there.
    Preferences::settings().prefDefaultDatabase = "Club Library";
    // The saved name makes the program open "Club Library.rsd" without --library. The test's own
    // settings get the same name, so openCore opens that same file.
    ASSERT_TRUE(Preferences::SavePreferences());
    testSettings().name = "Club Library";
    openCore();
    importInCore(fixture("library/caches.gpx"));
    importInCore(fixture("library/pocketquery.zip"));
    const QString library = lib().connection().databaseFile();
    ASSERT_TRUE(library.endsWith("/Club Library.rsd")) << library.toStdString();

    // Each case pairs the program's options with the options for the core's GPX writer. In the
    // third case --limit 2 turns the 0 into 2 and the two flags turn the two false fields true.
    // Text cases need no writer options.
    const struct {
        const char *format;
        const char *list;
        QStringList options;
        GpxWriter::Options gpx;
    } cases[] = {
        {"gpx", "All", {}, {"All", 0, false, false, true}},
        {"gpx", "caches.gpx", {}, {"caches.gpx", 0, false, false, true}},
        {"gpx", "All", {"--limit", "2", "--strip-gc", "--long-names"}, {"All", 2, true, true, true}},
        {"text", "All", {}, {}},
        {"text", "Weekly query", {}, {}},
    };
    // All expected outputs are written while the core holds the library and before any program
    // run, so the program never meets a library the core still has open.
    int n = 0;
    for (const auto &c : cases) {
        const QString expected = home() + "/expected-" + QString::number(++n);
        if (QLatin1String(c.format) == "gpx") {
            ASSERT_TRUE(GpxExportJob::writeNow(lib(), c.gpx, expected + ".gpx").ok);
        } else {
            ASSERT_TRUE(QDir().mkpath(expected));
            // The text export uses the template named "Basic (Default)" of the text kind, and the
            // program's text export must give the same files.
            const auto templateText = TemplateExport::findTemplate("Basic (Default)", "Text");
            ASSERT_TRUE(templateText);
            QString sql, reason, failure;
            // exportRows gives the list's caches. Each is written as its own file into the
            // expected folder with the extension .txt, so a text export is a folder of files, one
            // per cache.
            auto rows = CacheQueries::exportRows(lib(), c.list, sql, reason);
            ASSERT_TRUE(rows) << reason.toStdString();
            for (; !rows->atEnd(); rows->next())
                ASSERT_TRUE(TemplateExport::writeTextFile(lib(), rows->current(), expected, *templateText,
                                                          Preferences::settings().prefCoordFormat, &failure, ".txt"))
                    << failure.toStdString();
        }
    }
    closeCore();

    // A second pass over the same cases, counted the same way, so written-n is compared with
    // expected-n.
    n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.list + " " + c.options.join(' ').toStdString());
        const QString expected = home() + "/expected-" + QString::number(++n);
        const QString written = home() + "/written-" + QString::number(n);
        const bool gpx = QLatin1String(c.format) == "gpx";
        // No --library is given: the program must find the library from the name in the
        // preferences. A GPX export gets a file name and a text export a folder.
        const CliRun r = cli(QStringList{"export", "--list", c.list, "--format", c.format} + c.options
                          + QStringList{gpx ? written + ".gpx" : written});
        EXPECT_EQ(r.status, 0) << r.said();
        // Nothing on the standard error, unlike an import that makes a library: the export only
        // opens one that already exists.
        EXPECT_EQ(r.err, "") << r.said();
        if (gpx) {
            QFile a(expected + ".gpx"), b(written + ".gpx");
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            // Compared as std::string, so a mismatch prints both texts in the failure.
            EXPECT_EQ(b.readAll().toStdString(), a.readAll().toStdString());
        } else {
            const auto want = filesUnder(expected);
            EXPECT_FALSE(want.isEmpty());
            EXPECT_EQ(filesUnder(written), want);
            // Each text file has its extension.
            for (const QString &name : filesUnder(written).keys())
                EXPECT_TRUE(name.endsWith(".txt")) << name.toStdString();
        }
    }
    // A GGZ file: a zip of the list's GPX files and their index, holding the caches the core's GGZ export holds.
    openCore();
    // The core writes its GGZ with the current moment and the program with its own. The two files
    // are therefore not compared byte for byte; only the number of caches and the zip's contents
    // are.
    const GpxExportJob::Result ggz = GgzExportJob::writeNow(lib(), {"caches.gpx", 0, false, false, true}, home() + "/core.ggz",
                                                            QDateTime::currentDateTime());
    ASSERT_TRUE(ggz.ok) << ggz.reason.toStdString();
    closeCore();
    CliRun g = cli({"export", "--list", "caches.gpx", "--format", "ggz", home() + "/cli.ggz"});
    EXPECT_EQ(g.status, 0) << g.said();
    EXPECT_EQ(g.out, QString::number(ggz.caches) + " caches written to " + home() + "/cli.ggz\n") << g.said();
    QFile ggzFile(home() + "/cli.ggz");
    ASSERT_TRUE(ggzFile.open(QIODevice::ReadOnly));
    const QByteArray zip = ggzFile.readAll();
    // The file must begin with a zip archive's local file header signature.
    EXPECT_TRUE(zip.startsWith("PK\x03\x04"));
    // File names are stored uncompressed in a zip's headers, so the index's path can be found in
    // the raw bytes.
    EXPECT_TRUE(zip.contains("index/com/garmin/geocaches/v0/index.xml"));

    // A list the library does not hold.
    const CliRun r = cli({"export", "--list", "Nowhere", "--format", "gpx", home() + "/nowhere.gpx"});
    // A list the library lacks fails with status 1 and leaves no output file behind.
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("There is no list named \"Nowhere\"")) << r.said();
    EXPECT_FALSE(QFileInfo::exists(home() + "/nowhere.gpx"));
}

// export --format ggz writes the list's companion and own waypoints beside
// the file, as the window's export does, and says where.
TEST_F(CliTest, AGgzExportWritesTheWaypointsOfItsCachesBesideIt)
{
    Preferences::settings().prefDefaultDatabase = "Club Library";
    ASSERT_TRUE(Preferences::SavePreferences());
    testSettings().name = "Club Library";
    openCore();
    importInCore(fixture("library/caches.gpx"));
    // Two points beside GC1A2B3: one that came with the listing (usermade 0) and one the user made
    // (usermade 1). Both must go into the file written beside the GGZ.
    lib().connection().execute(
        "insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,comment,usermade) values "
        "('PK1A2B3','GC1A2B3','Parking','Waypoint|Parking Area','Parking Area','47.1201','8.5401','',0),"
        "('S11A2B3','GC1A2B3','My final','Waypoint|Final Location','Final Location','47.1301','8.5501','Solved',1)");
    ASSERT_TRUE(lib().connection().commit());
    closeCore();

    const CliRun g = cli({"export", "--list", "caches.gpx", "--format", "ggz", home() + "/club.ggz"});
    EXPECT_EQ(g.status, 0) << g.said();
    // The file beside the GGZ is named after the GGZ's base name followed by " waypoints.gpx".
    const QString beside = home() + "/club waypoints.gpx";
    EXPECT_TRUE(g.out.contains(" caches and 2 waypoints written to " + home() + "/club.ggz\n" + beside + "\n")) << g.said();
    QFile file(beside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray gpx = file.readAll();
    // Exactly two wpt elements: the caches themselves go into the GGZ, not into this file.
    EXPECT_EQ(gpx.count("<wpt "), 2);
    EXPECT_TRUE(gpx.contains("<name>PK1A2B3</name>")) << gpx.toStdString();
    EXPECT_TRUE(gpx.contains("<sym>Parking Area</sym>")) << gpx.toStdString();
    EXPECT_TRUE(gpx.contains("<name>S11A2B3</name>")) << gpx.toStdString();
}

// ---------------------------------------------------------------- lists

TEST_F(CliTest, ListsAndListShowWhatAnImportStored)
{
    const QString file = home() + "/lib.rsd";
    // Both files are imported in one run, which gives the library two plain lists.
    ASSERT_EQ(cli({"--library", file, "import", fixture("library/caches.gpx"), fixture("library/pocketquery.zip")}).status, 0);
    // A smart list comes after the plain ones, whatever its name.
    auto conn = std::make_unique<SqlDatabase>();
    // The program's library is opened in this process through the core, to add a smart list. hold
    // makes it the library that lib() returns until it is released.
    conn->setDatabaseFile(file);
    ASSERT_TRUE(conn->connect());
    TestLibrary::hold(Library::adopt(std::move(conn), testSettings()));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Aaa smart", true, false, QString()));
    ASSERT_TRUE(lib().connection().commit());
    // The codes of each line, as the core has them in the list.
    const QStringList members = LibraryRows::members("caches.gpx");
    const QString bridgeLat = LibraryRows::value("select latitude from waypoints where gcid='GC1A2B3'");
    // Releasing the held library closes the core's connection before the program runs on the same
    // file.
    TestLibrary::hold(nullptr);

    CliRun r = cli({"--library", file, "lists"});
    EXPECT_EQ(r.status, 0) << r.said();
    // One line per list, its name and kind separated by a tab. The smart list comes last, although
    // "Aaa" would sort before the others.
    EXPECT_EQ(r.out, "Weekly query\tplain\ncaches.gpx\tplain\nAaa smart\tsmart\n");
    r = cli({"--library", file, "lists", "--json"});
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array(),
              QJsonArray({QJsonObject{{"name", "Weekly query"}, {"smart", false}},
                          QJsonObject{{"name", "caches.gpx"}, {"smart", false}},
                          QJsonObject{{"name", "Aaa smart"}, {"smart", true}}}))
        << r.said();

    r = cli({"--library", file, "list", "caches.gpx"});
    EXPECT_EQ(r.status, 0) << r.said();
    QStringList codes;
    // Each text line has four tab-separated fields, the first three being code, name and latitude.
    // GC1A2B3's name and latitude are checked against what the core stored.
    for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        codes << fields.first();
        if (fields.first() == "GC1A2B3") {
            EXPECT_EQ(fields.mid(1, 2), QStringList({"Bridge & River", bridgeLat}));
        }
    }
    codes.sort();
    EXPECT_EQ(codes, members);

    r = cli({"--library", file, "list", "--json", "caches.gpx"});
    EXPECT_EQ(r.status, 0) << r.said();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.said();
    ASSERT_TRUE(json.isArray());
    codes.clear();
    for (const QJsonValue &v : json.array()) {
        codes << v["code"].toString();
        if (v["code"].toString() == "GC1A2B3") {
            EXPECT_EQ(v["name"].toString(), "Bridge & River");
            // The JSON latitude is a number, so it is compared with the stored text read as a
            // double.
            EXPECT_DOUBLE_EQ(v["latitude"].toDouble(), bridgeLat.toDouble());
        }
    }
    codes.sort();
    EXPECT_EQ(codes, members);

    // An unknown list gives status 1 and nothing on the standard output.
    r = cli({"--library", file, "list", "Nowhere"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_EQ(r.out, "");
}

// Every kind of smart-list rule gives the command line the caches the window
// lists, "Distance from Home" included: both take home from the preferences.
TEST_F(CliTest, EverySmartListGivesTheCachesTheWindowLists)
{
    const QString file = home() + "/smart.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("library/caches.gpx")}).status, 0);
    // Home is set in this process for the core's queries and saved for the program, so both
    // measure distances from the same point.
    Preferences::settings().prefHomeLat = 46.6;
    Preferences::settings().prefHomeLong = 7.3;
    ASSERT_TRUE(Preferences::SavePreferences()) << told();

    using Rule = SmartListManager::SmartListRules::Rule;
    // The fields in order are the noun, the operation, the value and the unit, then the place as
    // written and its parsed form where the rule needs one.
    Rule nearHome{"Distance from Home", "is less than", "300", "km"};
    Rule nearPoint{"Distance from a point", "is less than", "150", "km", "N 44 E 5", GeoShapes::Point{44, 5}};
    Rule nearCache{"Distance from a cache", "is less than", "200", "km", "GC1A2B3"};
    Rule polygon{"Inside the polygon", "of the file", "area.kml", "", "area.kml"};
    // The polygon's shape is set directly: a rectangle from 41.5 to 45.5 north and 2.5 to 6.5
    // east. The file name is only the text the rule carries.
    polygon.shape = {{{41.5, 2.5}, {41.5, 6.5}, {45.5, 6.5}, {45.5, 2.5}}};
    Rule route{"Along the route", "within", "60", "km", "route.gpx"};
    // The route is one straight segment, and the rule takes caches within 60 km of it.
    route.shape = {{{42, 2}, {47, 9}}};
    const struct {
        const char *name;
        Rule rule;
    } cases[] = {
        {"Near home", nearHome},   {"Near a point", nearPoint}, {"Near a cache", nearCache},
        {"In the area", polygon},  {"Along the way", route},
        {"Medium", Rule{"Difficulty", "is greater than", "1"}},
    };
    {
        auto conn = std::make_unique<SqlDatabase>();
        conn->setDatabaseFile(file);
        ASSERT_TRUE(conn->connect());
        TestLibrary::hold(Library::adopt(std::move(conn), Preferences::librarySettings("smart")));
    }
    QMap<QString, QStringList> window;
    for (const auto &c : cases) {
        SmartListManager::SmartListRules rules;
        rules.rules.push_back(c.rule);
        // Each rule goes into a smart list of its own, committed before that list's query is
        // built.
        ASSERT_TRUE(LibraryManager::createPlaylist(lib(), c.name, true, false, SmartListManager::CreateSmartXML(rules)));
        ASSERT_TRUE(lib().connection().commit());
        QStringList codes;
        // buildQuery gives the list's query as the window runs it; its gcid column holds the cache
        // code.
        for (auto rs = lib().connection().select(tvDatabase::buildQuery(lib(), c.name, QString())); !rs->eof(); rs->moveNext())
            codes << rs->field("gcid");
        codes.sort();
        window.insert(c.name, codes);
    }
    TestLibrary::hold(nullptr);
    // An empty home list would let a program that matched nothing pass the comparison below.
    EXPECT_FALSE(window["Near home"].isEmpty());
    EXPECT_NE(window["Near home"].size(), 6);

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = cli({"--library", file, "list", c.name});
        EXPECT_EQ(r.status, 0) << r.said();
        QStringList codes;
        for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts))
            codes << line.section('\t', 0, 0);
        codes.sort();
        EXPECT_EQ(codes, window[c.name]);
    }
}


// ---------------------------------------------------------------- the list's columns, find, show and set

TEST_F(CliTest, ListJsonCarriesTheListsColumnsByTheirHeadings)
{
    // Home north-west of the caches, in kilometres.
    Preferences::settings().prefHomeLat = 47.5;
    Preferences::settings().prefHomeLong = 8.5;
    // The same units value goes into distanceText below, so the expected distance is written as
    // the program must write it.
    Preferences::settings().prefDisplayUnits = 1.609344;
    ASSERT_TRUE(Preferences::SavePreferences());
    const QString file = home() + "/lib.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("library/fidelity/roundtrip.gpx")}).status, 0);

    const CliRun r = cli({"--library", file, "list", "--json", "roundtrip.gpx"});
    EXPECT_EQ(r.status, 0) << r.said();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.said();
    // roundtrip.gpx holds two caches.
    ASSERT_EQ(json.array().size(), 2) << r.said();
    // Every heading the window's list can show, and the four values scripts read; nothing else.
    QStringList keys = json.array().first().toObject().keys();
    // The object's keys must be every heading the list can show plus code, name, latitude and
    // longitude, and nothing more.
    QStringList want = Columns::allHeadings() + QStringList{"code", "name", "latitude", "longitude"};
    want.removeDuplicates();   // "Type" and "Size" are headings twice, with the same text
    keys.sort();
    want.sort();
    EXPECT_EQ(keys, want);

    QJsonObject mill;
    for (const QJsonValue &v : json.array())
        if (v["code"].toString() == "GC1RT01")
            mill = v.toObject();
    ASSERT_FALSE(mill.isEmpty()) << r.said();
    // The expected texts are built with the same ListColumns helpers the list uses: the cache's
    // coordinates, its distance from home at 47.5, 8.5 in the set units, and the bearing from home
    // to the cache.
    const struct {
        const char *heading;
        QString text;
    } cells[] = {
        {"GC Code", "GC1RT01"},
        {"D", "1.5"},
        {"Difficulty", "1.5"},
        {"Coordinates", ListColumns::coordinatesText(47.6, 8.6)},
        {"Dist.", ListColumns::distanceText(GPSConvert::DistanceBetween(47.6, 8.6, 47.5, 8.5), 1.609344)},
        {"Bearing", ListColumns::bearingText(ListColumns::bearing(47.5, 8.5, 47.6, 8.6))},
        {"Favorites", "23"},
        {"Attributes", "2"},
        {"Waypoints", "1"},
        {"Last Log", "2024-03-03"},
        {"Note", ""},
    };
    // Every cell is compared as a string, so an empty Note must be the empty string, not a missing
    // key or null.
    for (const auto &c : cells)
        EXPECT_EQ(mill[c.heading].toString(), c.text) << c.heading << "\n" << r.said();
    // latitude is also given as a plain number, unlike the formatted Coordinates cell.
    EXPECT_DOUBLE_EQ(mill["latitude"].toDouble(), 47.6);
}

// The values counted per cache (newest log and find, companion waypoints,
// attributes, lists a refresh left it out of) are asked cache by cache, so the
// list streams: each is the one the window's list counts for the cache.
TEST_F(CliTest, ListJsonCountsPerCacheWhatTheWindowsListCounts)
{
    openCore();
    importInCore(fixture("library/caches.gpx"));
    importInCore(fixture("library/pocketquery.zip"));
    importInCore(fixture("library/fidelity/roundtrip.gpx"));
    // Values beside the ones the files give: logs without a day or of another
    // case, no companion for one, a list a refresh left a cache out of.
    SqlDatabase &db = lib().connection();
    // Every even rowid gets a log without a date, of the type "found IT", which differs from
    // "Found it" only in case. Its id is negative and made from the rowid, so each one is
    // distinct.
    db.execute("insert into logs (logid, gcid, FoundDate, foundtype) select -900000 - rowid, gcid, null, 'found IT' "
                           "from waypoints where rowid % 2 = 0");
    ASSERT_FALSE(db.error()) << db.errorMessage().toStdString();
    // Every third rowid gets an Attended log on day rowid mod 9 + 1 of January: rowid 12 gives day
    // 4, which always stays one digit after the '0'.
    db.execute("insert into logs (logid, gcid, FoundDate, foundtype) select -800000 - rowid, gcid, "
                           "'2031-01-0' || (rowid % 9 + 1) || 'T10:00:00Z', 'Attended' from waypoints where rowid % 3 = 0");
    ASSERT_FALSE(db.error()) << db.errorMessage().toStdString();
    // Two plain lists are made. Every odd rowid is put into both with notinrefresh 1, so those
    // caches have lists that a refresh left them out of.
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Kept"));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Also"));
    db.execute("insert into cacheinlists (gcid, cachekeyid, notinrefresh) select gcid, k.cachekeyid, 1 "
                           "from waypoints, cachelistkeys k where k.cachelistname in ('Kept','Also') and waypoints.rowid % 2 = 1");
    ASSERT_FALSE(db.error()) << db.errorMessage().toStdString();
    ASSERT_TRUE(db.commit());
    const QString file = lib().path();
    std::map<QString, std::map<QString, QByteArray>> window;   // heading -> code -> text
    // The five counted columns, each with the kind of count the window's list asks for it.
    const std::pair<QString, ListColumns::Counted> counted[] = {
        {"Last Log", ListColumns::Counted::LastLog},
        {"Last Found", ListColumns::Counted::LastFound},
        {"Waypoints", ListColumns::Counted::Waypoints},
        {"Attributes", ListColumns::Counted::Attributes},
        {"Not in Last Refresh", ListColumns::Counted::LeftQuery},
    };
    for (const auto &[heading, what] : counted) {
        // perCache gives one value per cache code as bytes. A cache without a value is absent from
        // the map, which the comparison below reads as an empty cell.
        const auto values = ListColumns::perCache(db, what);
        ASSERT_TRUE(values);
        // For attributes, the stored value is turned into a count, and a count of 0 into an empty
        // text, since the list shows nothing there.
        for (const auto &[code, value] : *values)
            window[heading][QString::fromUtf8(code)] =
                what == ListColumns::Counted::Attributes
                    ? (ListColumns::attributeCount(value) ? QByteArray::number(ListColumns::attributeCount(value)) : "")
                    : value;
    }
    closeCore();

    const CliRun r = cli({"--library", file, "list", "--json", "All"});
    ASSERT_EQ(r.status, 0) << r.said();
    const QJsonArray caches = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_GT(caches.size(), 5) << r.said();
    int filled = 0;
    for (const QJsonValue &cache : caches) {
        const QString code = cache["code"].toString();
        for (const auto &[heading, values] : window) {
            const auto it = values.find(code);
            // A cache missing from the map must show an empty cell under that heading.
            const QString want = it == values.end() ? QString() : QString::fromUtf8(it->second);
            EXPECT_EQ(cache[heading].toString(), want) << code.toStdString() << " " << heading.toStdString();
            filled += want.isEmpty() ? 0 : 1;
        }
    }
    // More than two filled values per cache on average, so the comparison did not pass on empty
    // cells alone.
    EXPECT_GT(filled, caches.size() * 2);   // the values were there to compare
}

// A smart list whose rule is the distance from home: the command line's
// JSON holds, cache after cache in the list's order, every cell the window's
// list model shows for it (home and units from the preferences, as both read them).
TEST_F(CliTest, ListJsonOfAHomeRuleListIsTheWindowsModelCellForCell)
{
    openCore();
    importInCore(fixture("library/caches.gpx"));
    importInCore(fixture("library/pocketquery.zip"));
    importInCore(fixture("library/fidelity/roundtrip.gpx"));
    // A note for one cache, so that the note column has a value to compare.
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC1RT01", "under the stone"));
    const QString file = lib().path();
    closeCore();
    // Home and units are set once the core has closed, and saved, so both this process's list
    // model and the program read them.
    Preferences::settings().prefHomeLat = 47.2;
    Preferences::settings().prefHomeLong = 8.1;
    Preferences::settings().prefDisplayUnits = 1.609344;
    ASSERT_TRUE(Preferences::SavePreferences()) << told();
    {
        auto conn = std::make_unique<SqlDatabase>();
        conn->setDatabaseFile(file);
        ASSERT_TRUE(conn->connect());
        TestLibrary::hold(Library::adopt(std::move(conn), Preferences::librarySettings("home")));
    }
    SmartListManager::SmartListRules rules;
    rules.rules.push_back({"Distance from Home", "is less than", "200", "km"});
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Near home", true, false, SmartListManager::CreateSmartXML(rules)));
    ASSERT_TRUE(lib().connection().commit());
    // The window's list of it.
    CacheListModel model;
    // Every column is shown, so every heading the model has is compared below.
    model.showEveryColumn();
    // ShownList fills the model the way the window does. show() loads the list's caches into it
    // and fails when the list cannot be shown.
    ShownList shown(&model);
    shown.setLibrary(&lib());
    ASSERT_TRUE(shown.show("Near home"));
    const int all = LibraryRows::count("select count(*) from waypoints");
    // Between 3 and one less than all caches, so the rule really filters.
    ASSERT_GT(model.rows(), 2);
    ASSERT_LT(model.rows(), all);

    const CliRun r = cli({"--library", file, "list", "--json", "Near home"});
    ASSERT_EQ(r.status, 0) << r.said();
    const QJsonArray caches = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(caches.size(), model.rows()) << r.said();
    // Compared row by row, so the program must also give the caches in the model's order, not
    // merely the same set.
    for (int row = 0; row < model.rows(); ++row) {
        const QJsonObject cache = caches[row].toObject();
        EXPECT_EQ(cache["code"].toString(), QString::fromUtf8(model.codeAt(row)));
        EXPECT_EQ(cache["name"].toString(), model.cell(row, int(Columns::Id::Name)));
        EXPECT_DOUBLE_EQ(cache["latitude"].toDouble(), model.storeValue(row, QLatin1String("latitude")).toDouble());
        for (int c = 0; c < model.columns(); ++c)
            EXPECT_EQ(cache[model.heading(c)].toString(), model.cell(row, c))
                << cache["code"].toString().toStdString() << " " << model.heading(c).toStdString();
    }
    TestLibrary::hold(nullptr);
}

TEST_F(CliTest, ListAndFindGiveTheWindowsCaches)
{
    openCore();
    importInCore(fixture("library/caches.gpx"));
    importInCore(fixture("library/pocketquery.zip"));
    // A smart list whose rule is a place: the caches within 5 km of a point.
    SmartListManager::SmartListRules rules;
    // The rule is built field by field. Its operation is the one placeOperation gives for the
    // noun, with the place as typed and its parsed point.
    SmartListManager::SmartListRules::Rule near;
    near.noun = "Distance from a point";
    near.operation = SmartListManager::placeOperation(near.noun);
    near.adj = "5";
    near.unit = "km";
    near.place = "47.39 8.56";
    near.point = GeoShapes::Point{47.39, 8.56};
    rules.rules.push_back(near);
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Near", true, false, SmartListManager::CreateSmartXML(rules)));
    ASSERT_TRUE(lib().connection().commit());
    // What the list with that text in its search box holds.
    const auto windowCodes = [](const QString &list, const QString &search) {
        // built is an output of listRows and is not read here. The codes listed are what the
        // window shows with that text in its search box.
        bool built = false;
        auto rows = CacheQueries::listRows(lib(), list, search, built);
        QStringList codes;
        for (; rows && !rows->atEnd(); rows->next())
            codes << rows->text(Columns::Id::Code);
        codes.sort();
        return codes;
    };
    // Each case gives the program's arguments, and the list and search text the window would use.
    // find without --list searches All.
    const struct {
        QStringList arguments;
        QString list, search;
    } cases[] = {
        {{"list", "Near"}, "Near", ""},
        {{"find", "bridge"}, "All", "bridge"},
        {{"find", "--list", "caches.gpx", "river"}, "caches.gpx", "river"},
        {{"find", "--list", "Near", "e"}, "Near", "e"},
        {{"find", "100%"}, "All", "100%"},   // LIKE's signs are plain characters
    };
    std::vector<QStringList> want;
    for (const auto &c : cases)
        want.push_back(windowCodes(c.list, c.search));
    // The Near list must be neither empty nor every cache, and "bridge" must find something, or
    // the comparisons could pass on nothing.
    EXPECT_FALSE(want[0].isEmpty());
    EXPECT_LT(want[0].size(), LibraryRows::count("select count(*) from waypoints"));
    EXPECT_FALSE(want[1].isEmpty());
    closeCore();

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].arguments.join(' ').toStdString());
        // Each case runs as text and as JSON. JSON objects carry the code under the heading "GC
        // Code".
        for (const bool json : {false, true}) {
            const CliRun r = cli(json ? cases[i].arguments + QStringList{"--json"} : cases[i].arguments);
            EXPECT_EQ(r.status, 0) << r.said();
            QStringList codes;
            if (json) {
                for (const QJsonValue &v : QJsonDocument::fromJson(r.out.toUtf8()).array())
                    codes << v["GC Code"].toString();
            } else {
                for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts))
                    codes << line.section('\t', 0, 0);
            }
            codes.sort();
            EXPECT_EQ(codes, want[i]) << r.said();
        }
    }
    // Nothing found is an empty answer; a list that is not there is a failure.
    CliRun r = cli({"find", "--json", "no cache says this"});
    // A search that matches nothing ends with status 0 and prints an empty JSON array.
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_EQ(r.out, "[]\n");
    r = cli({"find", "--list", "Nowhere", "x"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("There is no list named \"Nowhere\"")) << r.said();
    EXPECT_EQ(r.out, "");
}

TEST_F(CliTest, ShowGivesTheCacheItsLogsNewestFirstWaypointsAttributesAndTrackables)
{
    const QString file = home() + "/lib.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("library/fidelity/roundtrip.gpx")}).status, 0);
    CliRun r = cli({"--library", file, "show", "--json", "GC1RT01"});
    EXPECT_EQ(r.status, 0) << r.said();
    QJsonParseError error;
    const QJsonObject c = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.said();
    EXPECT_EQ(c["code"].toString(), "GC1RT01");
    EXPECT_EQ(c["hint"].toString(), "Loose stone");
    EXPECT_DOUBLE_EQ(c["latitude"].toDouble(), 47.6);
    EXPECT_FALSE(c["corrected"].toBool());

    // The logs as the library holds them, the newest first.
    const QJsonArray logs = c["logs"].toArray();
    {
        // Counted with a connection of its own, as stored, so the program must show every log the
        // library holds for the cache.
        SqlDatabase conn;
        conn.setDatabaseFile(file);
        ASSERT_TRUE(conn.connect(true));
        auto rs = conn.select("select count(*) from logs where gcid='GC1RT01'");
        EXPECT_EQ(logs.size(), rs->idxField(1).toInt());
    }
    ASSERT_GE(logs.size(), 2) << r.said();
    // Dates are compared as texts, which follows time order for dates written year first. Each log
    // must be no earlier than the one after it.
    for (int i = 1; i < logs.size(); ++i)
        EXPECT_GE(logs[i - 1]["date"].toString(), logs[i]["date"].toString()) << r.said();
    // The oldest log, last in the array, is Dee's.
    EXPECT_EQ(logs.last()["finder"].toString(), "Dee");
    EXPECT_EQ(c["waypoints"].toArray().size(), 1);
    EXPECT_EQ(c["waypoints"][0]["code"].toString(), "PK1RT01");
    // The two attributes, with names from the core's table; 24 is listed with has false.
    EXPECT_EQ(c["attributes"].toArray(),
              QJsonArray({QJsonObject{{"id", 1}, {"name", Attributes::name(1)}, {"has", true}},
                          QJsonObject{{"id", 24}, {"name", Attributes::name(24)}, {"has", false}}}));
    EXPECT_EQ(c["trackables"].toArray(),
              QJsonArray({QJsonObject{{"id", "5101"}, {"ref", "TB5101"}, {"name", "Mill wheel"}}}));

    // As text; and a code the library does not hold.
    r = cli({"--library", file, "show", "GC1RT01"});
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_TRUE(r.out.contains("Trackable: TB5101 Mill wheel")) << r.said();
    // Newest first in the text form too: Cy's log comes before Dee's.
    EXPECT_LT(r.out.indexOf("by Cy"), r.out.indexOf("by Dee")) << r.said();
    // A missing code fails the same way in both forms and prints nothing on the standard output.
    for (const bool json : {true, false}) {
        r = cli(QStringList{"--library", file, "show"} + (json ? QStringList{"--json"} : QStringList{}) + QStringList{"GC0NONE"});
        EXPECT_EQ(r.status, 1) << r.said();
        EXPECT_EQ(r.err, "trovella-cli: There is no cache GC0NONE in the library.\n") << r.said();
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliTest, SetMakesTheWindowsEditOfTheCache)
{
    openCore();
    importInCore(fixture("library/caches.gpx"));
    closeCore();
    const QString file = home() + "/cli.rsd";
    // The program edits a copy while the core edits the original. The same cases run on both, in
    // the same order, so the two files must agree after every step.
    ASSERT_TRUE(QFile::copy(defaultLibrary(), file));

    // Each case: the program's options, the line it must print, and the core's call that makes the
    // same edit.
    const struct {
        QStringList options;
        const char *said;
        std::function<bool()> inCore;
    } cases[] = {
        {{"--found"}, "GC1A2B3 is marked Found.", [] { return CacheEdits::markFound(lib(), {"GC1A2B3"}); }},
        {{"--note", "Bring a pen.\nAnd a torch."}, "The note of GC1A2B3 is saved.",
         [] { return CacheEdits::setUserNote(lib(), "GC1A2B3", "Bring a pen.\nAnd a torch."); }},
        {{"--corrected", "N 47° 23.512 E 008° 33.871"},
         "GC1A2B3 is corrected to N 47° 23.512 E 008° 33.871.",
         [] { return CacheEdits::setCorrectedCoordinates(lib(), "GC1A2B3", 47 + 23.512 / 60, 8 + 33.871 / 60); }},
        {{"--corrected", "47.5, -8.25"}, "GC1A2B3 is corrected to N 47° 30.000 W 008° 15.000.",
         [] { return CacheEdits::setCorrectedCoordinates(lib(), "GC1A2B3", 47.5, -8.25); }},
        {{"--not-found"}, "GC1A2B3 is marked Not Found.",
         [] {
             // Marking a cache not found has no single call here; the core saves the cache row
             // with these two fields, as the window does.
             auto c = CacheQueries::cacheRows(lib(), "GC1A2B3");
             return c && CacheEdits::saveCache(lib(), c->front(), {{"foundstatus", "Not Found"}, {"symbol", "Geocache"}});
         }},
        {{"--note", ""}, "The note of GC1A2B3 is cleared.", [] { return CacheEdits::setUserNote(lib(), "GC1A2B3", ""); }},
    };
    // A find marked now is stamped with the moment each makes it: the two
    // moments may fall in different seconds, so the stamp is compared apart.
    const auto foundStamp = [](const QString &library) {
        // The lastfound value of GC1A2B3 in the given file, or empty when there is none or the
        // cache is missing.
        SqlDatabase conn;
        conn.setDatabaseFile(library);
        EXPECT_TRUE(conn.connect(true));
        auto rs = conn.select("select ifnull(lastfound,'') from waypoints where gcid='GC1A2B3'");
        const QString stamp = rs->eof() ? QString() : rs->idxField(1);
        conn.close();
        return stamp;
    };
    // One second before the first edit, and below one second after each run. The stamps have whole
    // seconds, so a stamp made at the edge of the window still falls inside it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        openCore();
        ASSERT_TRUE(c.inCore()) << told();
        closeCore();
        const CliRun r = cli(QStringList{"--library", file, "set", "GC1A2B3"} + c.options);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        EXPECT_EQ(r.status, 0) << r.said();
        EXPECT_EQ(r.out, QString::fromUtf8(c.said) + "\n") << r.said();
        EXPECT_EQ(r.err, "") << r.said();
        // lastfound is left out of this comparison and checked by the stamp test below.
        EXPECT_EQ(tables(file, {"lastfound"}), tables(defaultLibrary(), {"lastfound"}));
        const QString inCore = foundStamp(defaultLibrary()), byCli = foundStamp(file);
        // Both sides set the stamp, or neither does.
        EXPECT_EQ(inCore.isEmpty(), byCli.isEmpty()) << inCore.toStdString() << " / " << byCli.toStdString();
        if (!byCli.isEmpty() && byCli != inCore) {
            // Both made during this test, so both read as moments within it.
            for (const QString &stamp : {inCore, byCli}) {
                // A stamp is read in the form "yyyy-MM-dd HH:mm:ss". One that cannot be read fails
                // isValid and so fails the check.
                const QDateTime t = QDateTime::fromString(stamp, "yyyy-MM-dd HH:mm:ss");
                EXPECT_TRUE(t.isValid() && t >= before && t <= after) << stamp.toStdString();
            }
        }
    }
}

TEST_F(CliTest, SetRefusesAndChangesNothing)
{
    const QString file = home() + "/lib.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("library/caches.gpx")}).status, 0);
    const QString before = tables(file);
    const struct {
        QStringList arguments;
        int status;
        const char *said;
    } cases[] = {
        {{"set", "GC0NONE", "--found"}, 1, "There is no cache GC0NONE in the library."},
        {{"set", "GC1A2B3", "--corrected", "north of the bridge"}, 2, "cannot be read"},
        {{"set", "GC1A2B3", "--corrected", "N 95° 00.000 E 008° 00.000"}, 2, "cannot be read"},
        {{"set", "GC1A2B3", "--corrected", "47.5"}, 2, "cannot be read"},   // a latitude alone is no position
        {{"set", "GC1A2B3"}, 2, "set needs --found, --not-found, --note TEXT or --corrected COORDS"},
        {{"set", "GC1A2B3", "--found", "--note", "x"}, 2, "set makes one change at a time"},
    };
    // Each case checks the status, the message after the program's prefix, an empty standard
    // output and an unchanged library. Argument errors give 2, and a cache that is not there gives
    // 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun r = cli(QStringList{"--library", file} + c.arguments);
        EXPECT_EQ(r.status, c.status) << r.said();
        EXPECT_TRUE(r.err.startsWith("trovella-cli: ") && r.err.contains(c.said)) << r.said();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(tables(file), before);
    }

    // Another Trovella has the library open: refused at once.
    {
        // A lock taken in this process is seen by the program as another instance holding the
        // library. It is released when the block ends.
        LibraryLock other(file);
        ASSERT_EQ(other.take(), LibraryLock::State::Taken);
        const CliRun r = cli({"--library", file, "set", "GC1A2B3", "--found"});
        EXPECT_EQ(r.status, 1) << r.said();
        EXPECT_EQ(r.err, "trovella-cli: The library " + file
                             + " is open in another Trovella; close it there and try again.\n") << r.said();
        EXPECT_EQ(tables(file), before);
    }
    // Another program writes the file: the edit cannot be saved.
    {
        // OtherProgram holds a write on the file. The edit fails with either message; release ends
        // the hold before the final check.
        OtherProgram other(file);
        ASSERT_TRUE(other.holdWrite());
        const CliRun r = cli({"--library", file, "set", "GC1A2B3", "--note", "mine"});
        EXPECT_EQ(r.status, 1) << r.said();
        EXPECT_TRUE(r.err.contains("could not be saved") || r.err.contains("locked")) << r.said();
        EXPECT_EQ(r.out, "");
        other.release();
    }
    EXPECT_EQ(tables(file), before);
}

// ---------------------------------------------------------------- field notes

TEST_F(CliTest, FieldNotesApplyAsGetFieldNotesDoes)
{
    openCore();
    // Three caches: two not found, one with a note, and one already found with its stamp. The
    // notes file from the fixtures is applied to them.
    lib().connection().execute(
        "insert into waypoints (waypointid,gcid,name,foundstatus,symbol,usernote,lastfound) values "
        "(1,'GC1A1','Old Mill Bridge','Not Found','Geocache','Bring a pen.',NULL),"
        "(2,'GC1A2','Cleo''s Tower','Not Found','Geocache',NULL,NULL),"
        "(3,'GC1A3','Hill view','Found','Geocache Found',NULL,'2024-07-01 10:00:00')");
    ASSERT_TRUE(lib().connection().commit());
    closeCore();
    const QString file = home() + "/copy.rsd";
    // The program works on a copy while the core reads the notes into the original.
    ASSERT_TRUE(QFile::copy(defaultLibrary(), file));
    const QString notes = copyFixture("export/garmin-drive/Garmin/geocache_visits.txt");

    openCore();
    QString error;
    // The core applies the notes and returns a summary. The program must print that summary's text
    // and leave the same tables.
    const auto summary = FieldNotes::readFile(lib(), notes, QDateTime::currentDateTime(), &error);
    ASSERT_TRUE(summary) << error.toStdString();
    closeCore();

    const CliRun r = cli({"--library", file, "field-notes", notes});
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_EQ(r.out, FieldNotes::summaryText(*summary) + "\n");
    EXPECT_EQ(tables(file), tables(defaultLibrary()));

    const CliRun missing = cli({"--library", file, "field-notes", home() + "/none.txt"});
    // A missing notes file fails with status 1 and names the failure.
    EXPECT_EQ(missing.status, 1) << missing.said();
    EXPECT_TRUE(missing.err.contains("The field notes could not be read")) << missing.said();
}

// ---------------------------------------------------------------- the drive send

TEST_F(CliTest, SendDriveWritesTheListAsTheDriveSendDoes)
{
    openCore();
    importInCore(fixture("library/pocketquery.zip"));
    importInCore(fixture("library/caches.gpx"));
    const QString driveA = home() + "/driveA", driveB = home() + "/driveB";
    // Two identical drive folders, each holding only the device's description file from the
    // fixtures. The core sends to one and the program to the other.
    for (const QString &drive : {driveA, driveB}) {
        ASSERT_TRUE(QDir().mkpath(drive + "/Garmin"));
        TestFiles::copyFixture(drive, "export/garmin-drive/Garmin/GarminDevice.xml", "Garmin/GarminDevice.xml");
    }
    // The device is read from drive A's description file.
    const auto device = GarminDrive::read(driveA);
    ASSERT_TRUE(device);
    ASSERT_TRUE(GarminDrive::send(lib(), *device, {"caches.gpx", 0, false, false, true}, "caches.gpx",
                                  QDateTime::currentDateTime()).ok);
    closeCore();

    CliRun r = cli({"send-drive", "--list", "caches.gpx", "--drive", driveB});
    EXPECT_EQ(r.status, 0) << r.said();
    // The whole trees are compared, description file included, so the program writes exactly what
    // the core writes and nothing more.
    EXPECT_EQ(filesUnder(driveB), filesUnder(driveA));
    // The list's name ends in ".gpx" already: the file has it once.
    EXPECT_TRUE(filesUnder(driveB).contains("Garmin/GPX/caches.gpx")) << filesUnder(driveB).keys().join(' ').toStdString();
    EXPECT_TRUE(r.out.endsWith("/Garmin/GPX/caches.gpx\n")) << r.said();
    // The program stamped the caches it sent, as the drive send does.
    openCore();
    // Both sends stamp caches in the same library. The number of stamped caches must equal the
    // number of caches in the list.
    EXPECT_EQ(LibraryRows::count("select count(*) from waypoints where exported is not null and exported<>''"),
              LibraryRows::count("select count(*) from cacheinlists k join cachelistkeys l on "
                                 "k.cachekeyid=l.cachekeyid where l.cachelistname='caches.gpx'"));
    closeCore();

    // No drive among the mounted volumes, and a folder that is no drive.
    r = cli({"send-drive"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("No Garmin drive was found.")) << r.said();
    r = cli({"send-drive", "--drive", home()});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("holds no Garmin drive")) << r.said();

    // While Trovella has the library open the send only reads it: the file is written, nothing is stamped.
    const QString before = tables(defaultLibrary());
    // While this lock is held, the program opens the library only to read: the drive gets the same
    // files and the tables stay as they were.
    LibraryLock window(defaultLibrary());
    ASSERT_EQ(window.take(), LibraryLock::State::Taken);
    const QString driveC = home() + "/driveC";
    ASSERT_TRUE(QDir().mkpath(driveC + "/Garmin"));
    TestFiles::copyFixture(driveC, "export/garmin-drive/Garmin/GarminDevice.xml", "Garmin/GarminDevice.xml");
    r = cli({"send-drive", "--list", "caches.gpx", "--drive", driveC});
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_EQ(r.err, "") << r.said();
    EXPECT_EQ(filesUnder(driveC), filesUnder(driveA));
    EXPECT_EQ(tables(defaultLibrary()), before);
}

// send-drive --format ggz writes, byte for byte, what the window's send to a
// drive writes (the GGZ file and the file of the caches' waypoints beside
// it), both dated at the same moment.
TEST_F(CliTest, SendDriveAsGgzWritesTheBytesTheWindowsSendWrites)
{
    openCore();
    importInCore(fixture("library/pocketquery.zip"));
    importInCore(fixture("library/caches.gpx"));
    const QString window = home() + "/window", command = home() + "/command";
    for (const QString &drive : {window, command}) {
        ASSERT_TRUE(QDir().mkpath(drive + "/Garmin"));
        TestFiles::copyFixture(drive, "export/garmin-drive/Garmin/GarminDevice.xml", "Garmin/GarminDevice.xml");
    }
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1767268800);   // 2026-01-01 12:00 UTC
    // The window's road: the send run as a job while the event loop turns.
    Outcome refused;
    // driveFor gives the device of a folder that holds one, and otherwise fills refused, which is
    // not read here.
    const auto device = Commands::driveFor(window, QString(), refused);
    ASSERT_TRUE(device);
    // The send built as the window builds it: all caches, in the GGZ format, dated at the fixed
    // moment.
    const std::unique_ptr<GarminDriveSend> send = Commands::driveSend(
        lib(), *device, {"All", 0, false, false, true}, "All", Commands::DriveFormat::Ggz, moment);
    QEventLoop loop;
    QObject::connect(send.get(), &GarminDriveSend::finished, &loop, &QEventLoop::quit);
    // run() may finish at once. The loop is entered only while the job still runs and quits on its
    // finished signal, so the test never waits for a signal that was already sent.
    send->run();
    if (send->isRunning())
        loop.exec();
    // sentToDrive turns the device and result into the window's outcome, which must say the send
    // was done.
    ASSERT_TRUE(Commands::sentToDrive(*device, send->result()).done);
    closeCore();

    // SOURCE_DATE_EPOCH gives the program the same moment in seconds, so the dates written into
    // the files match and the bytes can be compared.
    const CliRun r = cli({"send-drive", "--format", "ggz", "--drive", command},
                         {{"SOURCE_DATE_EPOCH", QString::number(moment.toSecsSinceEpoch())}});
    EXPECT_EQ(r.status, 0) << r.said();
    const QMap<QString, QByteArray> written = filesUnder(command);
    EXPECT_TRUE(written.contains("Garmin/GGZ/All.ggz")) << written.keys().join(' ').toStdString();
    EXPECT_GE(written.size(), 3) << written.keys().join(' ').toStdString();   // the device's file, the GGZ file, the waypoints
    EXPECT_EQ(written, filesUnder(window));
    EXPECT_TRUE(r.out.contains("/Garmin/GGZ/All.ggz")) << r.said();

    // A drive takes GPX or GGZ, never text files.
    const CliRun text = cli({"send-drive", "--format", "text", "--drive", command});
    // Asking a drive for text files is an argument error, status 2.
    EXPECT_EQ(text.status, 2) << text.said();
    EXPECT_TRUE(text.err.contains("send-drive writes --format gpx or --format ggz")) << text.said();
}

// send-drive --photos writes the photos the window's send writes (the same
// folders and files, the same list of what it wrote), and its last line says
// how many and how large, as the window's message does.
TEST_F(CliTest, SendDriveWithPhotosWritesThePhotosTheWindowsSendWrites)
{
    openCore();
    const QString gpx = home() + "/listings.gpx";
    {
        QFile f(gpx);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two caches: GC1AB with two JPEG images, one of them a spoiler, and GC2CD with one PNG
        // image.
        f.write(TestImages::listingGpx(
            {{"GC1AB", "<img src=\"http://img.example/a.jpg\" alt=\"Bridge\"><img src=\"http://img.example/s.jpg\" alt=\"Spoiler\">",
              ""},
             {"GC2CD", "<img src=\"http://img.example/b.png\" alt=\"Map\">", ""}}));
    }
    importInCore(gpx);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The image store beside the default library; both sends read the images from it.
    ImageStore store(ImageStore::folderOf(defaultLibrary()));
    const QList<std::pair<QString, QByteArray>> kept = {{"http://img.example/a.jpg", TestImages::jpeg(400, 300)},
                                                        {"http://img.example/s.jpg", TestImages::jpeg(300, 200)},
                                                        {"http://img.example/b.png", TestImages::png(20, 20)}};
    // Each image is checked first, and only then kept in the store at the moment now.
    for (const auto &[address, bytes] : kept) {
        QString why;
        const auto facts = ImageCheck::check(bytes, &why);
        ASSERT_TRUE(facts) << why.toStdString();
        ASSERT_TRUE(store.keep(address, bytes, *facts, now, &why)) << why.toStdString();
    }
    const QString window = home() + "/window", command = home() + "/command";
    for (const QString &drive : {window, command}) {
        ASSERT_TRUE(QDir().mkpath(drive + "/Garmin"));
        TestFiles::copyFixture(drive, "export/garmin-drive/Garmin/GarminDevice.xml", "Garmin/GarminDevice.xml");
    }
    // The window's road: the send with photos run as a job while the event loop turns.
    Outcome refused;
    const auto device = Commands::driveFor(window, QString(), refused);
    ASSERT_TRUE(device);
    // Photos are asked for, with 100 as the second value; the program below is given --photos
    // alone.
    const DrivePhotoCommands::Ask photos{true, 100};
    const std::unique_ptr<GarminDriveSend> send = Commands::driveSend(lib(), *device, {"All", 0, false, false, true},
                                                                      "All", Commands::DriveFormat::Gpx, now, photos);
    QEventLoop loop;
    QObject::connect(send.get(), &GarminDriveSend::finished, &loop, &QEventLoop::quit);
    send->run();
    if (send->isRunning())
        loop.exec();
    // The window's outcome for this send with photos. Its summary must end with the line the
    // program prints last.
    const Outcome windowSaid = Commands::sentToDrive(*send, photos);
    ASSERT_TRUE(windowSaid.done) << windowSaid.messages.join('\n').toStdString();
    closeCore();

    CliRun r = cli({"send-drive", "--photos", "--drive", command});
    EXPECT_EQ(r.status, 0) << r.said();
    QMap<QString, QByteArray> written = filesUnder(command);
    written.remove("Garmin/GPX/All.gpx");   // dated as it was written
    QMap<QString, QByteArray> windowWrote = filesUnder(window);
    windowWrote.remove("Garmin/GPX/All.gpx");
    EXPECT_EQ(written, windowWrote);
    // Only the two JPEGs of GC1AB are written, the spoiler in a folder of its own, plus the file
    // listing what was written. The PNG is not written.
    EXPECT_EQ(QStringList(written.keys()).filter("GeocachePhotos/"),
              QStringList({"Garmin/GeocachePhotos/B/A/GC1AB/Bridge.jpg", "Garmin/GeocachePhotos/B/A/GC1AB/Spoilers/Spoiler.jpg",
                           "Garmin/GeocachePhotos/trovella-photos.txt"}));
    // The size reported is the two JPEGs' bytes added together; the PNG left out is not counted.
    const qint64 bytes = kept.at(0).second.size() + kept.at(1).second.size();
    EXPECT_TRUE(r.out.endsWith("\n2 photos (" + DrivePhotoCommands::megabytes(bytes)
                               + ") in Garmin/GeocachePhotos. Left out: 1 not JPEG, which the Garmin does not show.\n"))
        << r.said();
    // section with -2 picks the last line before the output's final newline.
    EXPECT_TRUE(windowSaid.summary.endsWith(r.out.section('\n', -2, -2))) << windowSaid.summary.toStdString();

}

TEST_F(CliTest, ALibraryAnotherTrovellaWritesIsOnlyRead)
{
    const QString file = home() + "/lib.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("library/caches.gpx")}).status, 0);
    LibraryLock other(file);
    ASSERT_EQ(other.take(), LibraryLock::State::Taken);
    const QString before = tables(file);

    // Every command that writes, as its verb declares it, is refused and changes nothing.
    const QString meet = home() + "/meet";
    ASSERT_TRUE(QDir().mkpath(meet));
    // One command per verb that writes. Each must be refused while the lock is held, with the
    // library left as it was.
    const std::vector<QStringList> writing = {
        {"import", "--duplicates", "replace", fixture("library/caches.gpx")},
        {"set", "GC1A2B3", "--found"},
        {"field-notes", fixture("library/caches.gpx")},
        {"ignore", "--add", "GC1A2B3"},
        {"lock", "GC1A2B3"},
        {"unlock", "GC1A2B3"},
        {"exchange", "--folder", meet, "--machine", "desk"},
    };
    QStringList tried;
    for (const QStringList &command : writing) {
        SCOPED_TRACE(command.join(' ').toStdString());
        tried << command.first();
        const CliRun r = cli(QStringList{"--library", file} + command);
        EXPECT_EQ(r.status, 1) << r.said();
        EXPECT_TRUE(r.err.contains("is open in another Trovella")) << r.said();
        EXPECT_EQ(tables(file), before);
    }
    // Every name of every verb is checked. A name that writes must have been tried above and one
    // that only reads must not, so a new writing verb fails here until it is added to the list.
    for (const Verbs::Verb &verb : Verbs::all())
        for (const QString &name : verb.names)
            EXPECT_EQ(tried.contains(name), verb.mayWrite()) << name.toStdString() << ": a writing command not tried here";

    // Those that read, and the writing ones with the options that only read.
    for (const QStringList &command : {QStringList{"lists"}, QStringList{"ignore"}, QStringList{"exchange", "--conflicts"},
                                       QStringList{"show", "GC1A2B3"}}) {
        // These read, or take options that only read; each must succeed while the lock is held.
        SCOPED_TRACE(command.join(' ').toStdString());
        const CliRun r = cli(QStringList{"--library", file} + command);
        EXPECT_EQ(r.status, 0) << r.said();
    }
    // The library still holds only caches.gpx, since the refused import added nothing.
    EXPECT_EQ(cli({"--library", file, "lists"}).out, "caches.gpx\tplain\n");
    EXPECT_EQ(tables(file), before);
}

TEST_F(CliTest, TheCoresQuestionGetsItsDefaultAnswer)
{
    // An unreadable preferences file: the core asks whether to reset it; the
    // default (No) keeps it, and without the settings there is no current library.
    const QString prefs = Preferences::preferencesFile();
    QFile f(prefs);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An XML element that is never closed, so the preferences cannot be read.
    f.write("<not closed");
    f.close();
    // No --library, so the program needs the preferences to find the library.
    const CliRun r = cli({"lists"});
    EXPECT_EQ(r.status, 1) << r.said();
    // Exactly one line with the program's prefix: the question, followed by the answer it was
    // given.
    EXPECT_EQ(r.err.count("trovella-cli: "), 1) << r.said();
    EXPECT_TRUE(r.err.contains("would you like to reset your preferences?\n(answered \"No\")")) << r.said();
    // The default answer keeps the preferences file, and no library is made in its place.
    EXPECT_TRUE(QFileInfo::exists(prefs));
    EXPECT_FALSE(QFileInfo::exists(defaultLibrary()));
}

// ---------------------------------------------------------------- hostile input

// A link another user planted in a shared sticky folder (as in /tmp) is not
// followed by an export: it used to replace a file of the user's own with the
// GPX, or make a file wherever a dangling link pointed. The user's own link
// still writes where it points.
TEST_F(CliTest, AnExportRefusesALinkAnotherUserPlantedInASharedFolder)
{
    // A user id other than the test's, given to the links that must count as another user's.
    constexpr uid_t kOther = 65534;
    ASSERT_EQ(cli({"--library", defaultLibrary(), "import", fixture("library/caches.gpx")}).status, 0);
    const QString shared = home() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    // Mode 01777: everyone may write in the folder and the sticky bit is set, as on a shared
    // temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString notes = writeFile("notes.txt", "my own notes");
    // The notes are given mode 0600, so the check at the end can show the export did not change
    // their mode.
    ASSERT_EQ(::chmod(QFile::encodeName(notes).constData(), 0600), 0);
    // Makes a symbolic link in the shared folder and gives the link itself, not its target, to the
    // owner. The result is empty when the owner cannot be changed.
    const auto plant = [&](const QString &name, const QString &pointsTo, uid_t owner) {
        const QString link = shared + "/" + name;
        EXPECT_TRUE(QFile::link(pointsTo, link));
        return ::lchown(QFile::encodeName(link).constData(), owner, owner) == 0 ? link : QString();
    };
    const QString onNotes = plant("out.gpx", notes, kOther);
    const QString dangling = plant("dangling.gpx", home() + "/made-by-link.gpx", kOther);
    // Changing a link's owner to another user needs root; without it the test is skipped.
    if (onNotes.isEmpty() || dangling.isEmpty())
        GTEST_SKIP() << "the test cannot give a link to another user (it needs to run as root)";

    for (const QString &link : {onNotes, dangling}) {
        SCOPED_TRACE(link.toStdString());
        // Both links must be refused with status 1 and left in place as links.
        const CliRun r = cli({"export", "--list", "All", "--format", "gpx", link});
        EXPECT_EQ(r.status, 1) << r.said();
        EXPECT_TRUE(r.err.contains(link + " is a link another user made in a folder others can write to")) << r.said();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    QFile kept(notes);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "my own notes");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(notes).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(home() + "/made-by-link.gpx"));
    // Only the two links are in the shared folder: the export made no file there.
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2);

    // The user's own link in the shared folder, and another user's link in a
    // folder only its owner writes, are followed as before.
    const QString privateFolder = home() + "/private";
    ASSERT_TRUE(QDir().mkpath(privateFolder));
    const QString theirs = privateFolder + "/theirs.gpx";
    // A link whose target does not exist yet; following it creates the file.
    ASSERT_TRUE(QFile::link(home() + "/through-theirs.gpx", theirs));
    ASSERT_EQ(::lchown(QFile::encodeName(theirs).constData(), kOther, kOther), 0);
    for (const auto &[link, target] : {std::pair{plant("mine.gpx", home() + "/through-mine.gpx", ::geteuid()),
                                                 home() + "/through-mine.gpx"},
                                       std::pair{theirs, home() + "/through-theirs.gpx"}}) {
        // The user's own link in the shared folder and the other user's link in the private folder
        // are both followed: each target is created and holds the export.
        SCOPED_TRACE(link.toStdString());
        const CliRun r = cli({"export", "--list", "All", "--format", "gpx", link});
        EXPECT_EQ(r.status, 0) << r.said();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains("<name>GC1A2B3</name>"));
    }
}

// Qt's listing of a folder leaves out a name that is no UTF-8: such a file (a
// Latin-1 name from an old archive or a FAT stick) was skipped without a word.
// It is imported as the same file under its name read as Latin-1 would be.
TEST_F(CliTest, AFolderImportReadsAFileWhoseNameIsNoUtf8)
{
    const auto bytesOfFixture = [this](const QString &relative) {
        QFile f(fixture(relative));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        return f.readAll();
    };
    const QByteArray latin1 = bytesOfFixture("library/caches.gpx");
    const QByteArray plain = bytesOfFixture("mainwindow/four-caches.gpx");
    const QString stick = home() + "/stick";
    ASSERT_TRUE(QDir().mkpath(stick));
    // The name is built as raw bytes, one of which is not valid UTF-8. The file is made with POSIX
    // open, which takes those bytes as they are.
    const QByteArray latin1Name = QFile::encodeName(stick) + "/caf\xe9.gpx";
    const int fd = ::open(latin1Name.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, latin1.constData(), size_t(latin1.size())), ssize_t(latin1.size()));
    ::close(fd);
    writeFile("stick/plain.gpx", plain);

    // What the core makes of the same files under UTF-8 names.
    const QString same = home() + "/same";
    ASSERT_TRUE(QDir().mkpath(same));
    // The same two contents under valid UTF-8 names; the core imports these to give the reference
    // library.
    writeFile(QString::fromUtf8("same/caf\xc3\xa9.gpx"), latin1);
    writeFile("same/plain.gpx", plain);
    openCore();
    importInCore(same);
    // 9 waypoints from the two files together.
    ASSERT_EQ(LibraryRows::count("select count(*) from waypoints"), 9);   // one waypoint of caches.gpx has no code
    closeCore();
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();

    const QString file = home() + "/stick.rsd";
    // The program is given the folder. Its library must match the core's, which shows that the
    // file with the odd name was read too.
    const CliRun r = cli({"--library", file, "import", stick});
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_EQ(tables(file), tables(defaultLibrary()));
    // The file itself stays where it was, as it was.
    struct stat st {};
    // lstat, so a link left in the file's place would not pass: it must still be a regular file of
    // the same size.
    ASSERT_EQ(::lstat(latin1Name.constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(qint64(st.st_size), latin1.size());
    ::unlink(latin1Name.constData());   // the test's home is removed by a listing that cannot see it
}

// Every command that reads a file the user names reads only regular files:
// a named pipe, a link to a device, a folder and a name that is not there are
// said at once with what they are, and the command fails. A command that
// waited on the pipe or read the device without end fails the test at 30 s.
TEST_F(CliTest, ThingsThatAreNoFilesAreSaidAtOnceByEveryCommand)
{
    // Makes the default library; the commands below use it, since none is given --library.
    openCore();
    closeCore();
    struct Command {
        const char *name;
        const char *inside;   // the thing is this name in a folder given to the command
        std::function<QStringList(const QString &thing)> arguments;
    };
    const QString out = home() + "/drafts.txt";
    // compose gets the thing and an output path. The second import case puts the thing at
    // sqlite.db3 inside a folder and passes the folder, so the thing is found through the folder's
    // import.
    const Command commands[] = {
        {"import", nullptr, [](const QString &t) { return QStringList{"import", t}; }},
        {"import of a GSAK folder", "sqlite.db3",
         [](const QString &t) { return QStringList{"import", QFileInfo(t).absolutePath()}; }},
        {"field-notes", nullptr, [](const QString &t) { return QStringList{"field-notes", t}; }},
        {"compose", nullptr, [out](const QString &t) { return QStringList{"compose", t, out}; }},
    };
    // The enum's values index thingNames and said, so all three must stay in the same order.
    enum Thing { Pipe, DeviceLink, Folder, Missing };
    const char *const thingNames[] = {"a named pipe", "a link to /dev/zero", "a folder", "nothing"};
    const char *const said[] = {"is a named pipe, not a file.", "is a device, not a file.",
                                "is a folder, not a file.", "does not exist."};
    int n = 0;
    for (const Command &c : commands)
        for (const Thing thing : {Pipe, DeviceLink, Folder, Missing}) {
            const std::string name = std::string(c.name) + " given " + thingNames[thing];
            const QString folder = home() + "/case" + QString::number(++n);
            QDir().mkpath(folder);
            const QString path = folder + "/" + (c.inside ? c.inside : "thing.gpx");
            const QByteArray native = QFile::encodeName(path);
            // A named pipe, a symbolic link to /dev/zero, a folder, or nothing at all at the path.
            ASSERT_TRUE(thing == Pipe ? ::mkfifo(native.constData(), 0600) == 0
                        : thing == DeviceLink ? ::symlink("/dev/zero", native.constData()) == 0
                        : thing == Folder     ? QDir().mkpath(path)
                                              : true) << name;
            // 30 s: reading the pipe would wait for a writer and /dev/zero never ends. A program
            // that reads either is cut off, and status -1 fails the next assertion.
            const CliRun r = cli(c.arguments(path), {}, 30000);
            ASSERT_NE(r.status, -1) << name << ": did not finish within 30 s";
            // A folder given to import is a folder of files; a GSAK folder without its database too.
            const bool folderImport = (thing == Folder && QLatin1String(c.name) == QLatin1String("import"))
                                      || (thing == Missing && c.inside);
            // A folder given to import is a folder to import, and a folder missing its database is
            // imported as a folder of files too. Those cases only check that no "not a file"
            // message appears.
            if (folderImport) {
                EXPECT_FALSE(r.err.contains("not a file")) << name << "\n" << r.said();
                continue;
            }
            EXPECT_EQ(r.status, 1) << name << "\n" << r.said();
            // import looks for what it is given before it opens a library.
            const QString expected = thing == Missing && QLatin1String(c.name) == QLatin1String("import")
                                         ? "There is no file " + path + "."
                                         : path + " " + said[thing];
            // An import of a missing path says "There is no file" before a library is opened.
            // Every other case names the path and what it is.
            EXPECT_TRUE(r.err.contains(expected)) << name << "\n" << r.said();
            // compose must not have written its output file when it failed.
            EXPECT_FALSE(QFileInfo::exists(out)) << name;
        }
}

// ---------------------------------------------------------------- the command line

TEST_F(CliTest, SolveWorksOutTheSheetWithTheGivenValuesAndJudgesEachCandidate)
{
    openCore();
    importInCore(fixture("library/caches.gpx"));
    // A puzzle at N 47° 07.407 E 008° 32.593, a traditional 38 m east of its first candidate.
    lib().connection().execute("update waypoints set type='Unknown Cache' where gcid='GC1A2B3'");
    // GCNEAR1 at 47.123833, 8.543717, next to the first candidate the template gives.
    lib().connection().execute("insert into waypoints (waypointid, gcid, type, latitude, longitude) values "
                               "(9001, 'GCNEAR1', 'Traditional Cache', '47.123833', '8.543717')");
    ASSERT_TRUE(lib().connection().commit());
    // A is 4, and B is the word Tor in quotes. The stored coordinates are used when no template is
    // given.
    SolverSheet sheet;
    sheet.set("A", "4");
    sheet.set("B", "\"Tor\"");
    sheet.coordinates = QString::fromUtf8("N 47° 07.407 E 008° 32.593");
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1A2B3", sheet));
    closeCore();
    const QString before = tables(defaultLibrary());
    // A is given 0, 1 and 9, and the minutes of the latitude are 7 + A followed by .430. A = 1
    // gives 8.430 minutes, so 47 + 8.43 / 60 = 47.140500. The longitude 32.593 / 60 gives 8.543217
    // for all three.
    const QStringList solve{"--library", defaultLibrary(), "solve", "GC1A2B3", "--var", "A=0,1,9",
                            "--template", QString::fromUtf8("N 47° (7+A).430 E 008° 32.593")};

    CliRun r = cli(solve);
    EXPECT_EQ(r.status, 0) << r.said();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << r.said();
    EXPECT_EQ(lines[0], "GC1A2B3");
    EXPECT_EQ(lines[1], "  A = 0  (a range of 3 values)");
    EXPECT_EQ(lines[2], "  B = Tor");
    EXPECT_EQ(lines[3], QString::fromUtf8("Coordinates: N 47° (7+A).430 E 008° 32.593"));
    // A = 0 gives 7.43 / 60, so 47.123833, the same latitude as GCNEAR1 and 0.0005 degree of
    // longitude from it: 37 m, nearer than the 161 m a candidate must keep.
    EXPECT_EQ(lines[4], "A=0\t47.123833\t8.543217\tnot plausible: 37 m from GCNEAR1 (161 m at least)");
    EXPECT_EQ(lines[5], "A=1\t47.140500\t8.543217\tplausible");
    // A = 9 gives 16.43 minutes, so 47.273833, further from the posted coordinates than a
    // candidate may be.
    EXPECT_EQ(lines[6], "A=9\t47.273833\t8.543217\tnot plausible: 16.72 km from the posted coordinates (2 miles at most)");
    EXPECT_EQ(lines[7], "3 candidates, 1 plausible");
    // On a German desktop the command line still prints its English texts and numbers, its errors too.
    const std::map<QString, QString> german{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}};
    // German locale variables for the child; output and error texts must not change.
    const CliRun inGerman = cli(solve, german);
    EXPECT_EQ(inGerman.out, r.out) << inGerman.said();
    const CliRun stepInGerman = cli({"--library", defaultLibrary(), "solve", "GC1A2B3", "--var", "A=1..5 step 0"}, german);
    EXPECT_TRUE(stepInGerman.err.contains("A: a range cannot step by 0")) << stepInGerman.said();

    r = cli(solve + QStringList{"--json"});
    EXPECT_EQ(r.status, 0) << r.said();
    const QJsonObject top = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(top["code"].toString(), "GC1A2B3");
    // The second variable, B, is of kind "word" because its value was quoted.
    EXPECT_EQ(top["variables"].toArray()[1].toObject()["kind"].toString(), "word");
    const QJsonArray candidates = top["candidates"].toArray();
    ASSERT_EQ(candidates.size(), 3) << r.said();
    EXPECT_FALSE(candidates[0].toObject()["plausible"].toBool());
    EXPECT_TRUE(candidates[1].toObject()["plausible"].toBool());
    EXPECT_EQ(candidates[1].toObject()["values"].toObject()["A"].toString(), "1");
    EXPECT_NEAR(candidates[1].toObject()["latitude"].toDouble(), 47 + 8.43 / 60, 1e-9);
    EXPECT_EQ(candidates[1].toObject()["text"].toString(), QString::fromUtf8("N 47° 8.430 E 008° 32.593"));

    // Without the overrides, the stored sheet; what cannot be worked out says why.
    r = cli({"--library", defaultLibrary(), "solve", "GC1A2B3"});
    // The stored sheet gives 07.407 minutes, so 47.123450, 56 m from GCNEAR1 and so not plausible.
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_TRUE(r.out.endsWith("47.123450\t8.543217\tnot plausible: 56 m from GCNEAR1 (161 m at least)\n1 candidate, 0 plausible\n"))
        << r.said();
    // A step of 0 cannot be worked out: status 1, with the variable named in the message.
    r = cli({"--library", defaultLibrary(), "solve", "GC1A2B3", "--var", "A=1..5 step 0"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("A: a range cannot step by 0")) << r.said();
    // An unknown code fails with status 1 and is named in the message.
    r = cli({"--library", defaultLibrary(), "solve", "GCNONE1"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("GCNONE1")) << r.said();
    // Nothing given on the command line is stored.
    EXPECT_EQ(tables(defaultLibrary()), before);
}

// A sheet that cannot be worked out is printed all the same, and the status
// says so: a script can tell. A bare word no variable is named is refused
// with the advice to quote it.
TEST_F(CliTest, SolveExitsOneWhenTheSheetCannotBeWorkedOut)
{
    openCore();
    importInCore(fixture("library/caches.gpx"));
    SolverSheet sheet;
    sheet.set("A", "4");
    // The A inside the minutes gives 07.447 with A = 4, so the stored sheet works out.
    sheet.coordinates = QString::fromUtf8("N 47° 07.4A7 E 008° 32.593");
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1A2B3", sheet));
    closeCore();
    const QStringList solve{"--library", defaultLibrary(), "solve", "GC1A2B3"};

    CliRun r = cli(solve);
    ASSERT_EQ(r.status, 0) << r.said();

    // Each case breaks the sheet in its own way. The standard error must hold the text given, and
    // nothing in the sheet is changed.
    const struct {
        QStringList more;
        QString said;
    } cases[] = {
        {{"--var", "A=Q"}, "A: Q is not set"},
        {{"--var", "A=2*(3"}, "A: "},
        {{"--template", "N 47° 07.4Z7 E 008° 32.593"}, "Z is not set"},
        {{"--var", "B=Tor"}, "B: Tor is not set: no variable has that name (a word goes in quotes: \"Tor\")"},
    };
    for (const auto &c : cases) {
        // In both forms the status is 1 and the sheet is printed all the same: the text begins
        // with the code line, and the JSON carries the code.
        for (const bool json : {false, true}) {
            r = cli(solve + c.more + (json ? QStringList{"--json"} : QStringList{}));
            EXPECT_EQ(r.status, 1) << r.said();
            EXPECT_TRUE(r.err.contains(c.said)) << r.said();
            if (json)
                EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object()["code"].toString(), "GC1A2B3") << r.said();
            else
                EXPECT_TRUE(r.out.startsWith("GC1A2B3\n")) << r.said();
        }
    }
    // In quotes, the word is a word.
    r = cli(solve + QStringList{"--var", "B=\"Tor\""});
    // Given with quotes, the value is a word, not a name, so the sheet works out and the status is
    // 0.
    EXPECT_EQ(r.status, 0) << r.said();
}

TEST_F(CliTest, BadArgumentsGiveStatus2AndAUsageLine)
{
    const QString file = home() + "/lib.rsd";
    const struct {
        QStringList arguments;
        const char *said;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"lists", "--bogus"}, "unknown option --bogus"},
        {{"export", "--list"}, "--list needs a value"},
        {{"export", "--list", "All", "--format", "pdf", "out.pdf"}, "unknown format \"pdf\" (gpx, text or ggz)"},
        {{"export", "--list", "All", "out.gpx"}, "export needs --format"},
        {{"export", "--format", "gpx", "out.gpx"}, "export needs --list"},
        {{"import"}, "import needs FILE"},
        {{"import", "--duplicates", "maybe", "x.gpx"}, "unknown answer \"maybe\""},
        {{"list"}, "list needs NAME"},
        {{"list", "a", "b"}, "list takes one NAME"},
        {{"lists", "extra"}, "lists takes no argument"},
        {{"lists", "--found"}, "lists takes no --found"},
        {{"send-drive", "--strip-gc"}, "send-drive takes no --strip-gc"},
        {{"send-drive", "--photo-budget", "50"}, "send-drive takes --photo-budget with --photos"},
        {{"send-drive", "--photos", "--photo-budget", "0"}, "--photo-budget takes a whole number of megabytes"},
        {{"send-drive", "--photos", "--photo-budget", "1.5"}, "--photo-budget takes a whole number of megabytes"},
        {{"export", "--photos", "--list", "All", "--format", "gpx", "x.gpx"}, "export takes no --photos"},
        {{"find"}, "find needs TEXT"},
        {{"show", "--found", "GC1"}, "show takes no --found"},
        {{"show"}, "show needs CODE"},
        {{"set", "GC1", "--corrected"}, "--corrected needs a value"},
        {{"set", "GC1", "--not-found", "--found"}, "set makes one change at a time"},
        {{"list", "--note", "x", "All"}, "list takes no --note"},
        {{"--library"}, "--library needs a value"},
        {{"--library=", "lists"}, "--library needs a value"},
        {{"solve"}, "solve needs CODE"},
        {{"solve", "GC1", "--var", "A"}, "--var takes NAME=VALUE, not \"A\""},
        {{"solve", "GC1", "--var", "=3"}, "--var takes NAME=VALUE"},
        {{"show", "--var", "A=1", "GC1"}, "show takes no --var"},
        {{"compose", "notes.txt"}, "compose needs FIELDNOTES OUT"},
        {{"compose", "a", "b", "c"}, "compose takes FIELDNOTES OUT, not 3 arguments"},
        {{"stats", "--story", "x"}, "stats takes no --story"},
        {{"plan", "--hours", "5"}, "plan needs --list NAME"},
        {{"plan", "--list", "Day", "--hours", "-1"}, "--hours takes a number above 0, not \"-1\""},
        {{"plan", "--list", "Day", "--speed", "fast"}, "--speed takes a number above 0"},
        {{"list", "--from", "GC1", "All"}, "list takes no --from"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // A case that starts with --library is run as given, since that option is what it tests.
        // The others get --library with a file in the test's home put in front.
        const bool library = !c.arguments.isEmpty() && c.arguments.first().startsWith("--library");
        const CliRun r = cli(library ? c.arguments : QStringList{"--library", file} + c.arguments);
        EXPECT_EQ(r.status, 2) << r.said();
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        // Exactly two lines on the standard error: the message, then the usage line.
        ASSERT_EQ(lines.size(), 2) << r.said();
        EXPECT_TRUE(lines[0].startsWith("trovella-cli: ") && lines[0].contains(c.said)) << r.said();
        EXPECT_TRUE(lines[1].startsWith("Usage: trovella-cli ")) << r.said();
        EXPECT_EQ(r.out, "");
    }
    // No case made the library file, so argument errors are found before anything is opened.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(CliTest, AMissingLibraryIsStatus1AndNoneIsMade)
{
    const QString file = home() + "/none.rsd";
    const QStringList commands[] = {
        {"lists"},
        {"list", "All"},
        {"export", "--list", "All", "--format", "gpx", home() + "/out.gpx"},
        {"field-notes", copyFixture("export/garmin-drive/Garmin/geocache_visits.txt")},
        {"send-drive", "--drive", home()},
        {"find", "x"},
        {"show", "GC1A2B3"},
        {"set", "GC1A2B3", "--found"},
    };
    // Each command is tried with the library named and without it. The preferences name no
    // library, so the second message holds the default path.
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.first().toStdString());
        for (const bool named : {true, false}) {
            const CliRun r = cli(named ? QStringList{"--library", file} + command : command);
            EXPECT_EQ(r.status, 1) << r.said();
            EXPECT_EQ(r.err, "trovella-cli: There is no library at " + (named ? file : defaultLibrary()) + ".\n")
                << r.said();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(defaultLibrary()));
    EXPECT_FALSE(QFileInfo::exists(home() + "/out.gpx"));

    // A file that is no library is left as it is.
    const QString text = writeFile("notes.rsd", "not a library\n");
    // An import into a file that is not a library is refused, and the file keeps what was written
    // in it.
    const CliRun r = cli({"--library", text, "import", fixture("library/caches.gpx")});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("is not a Trovella library")) << r.said();
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not a library\n");
}

TEST_F(CliTest, AnotherProgramsDatabaseIsRefusedAndKeepsItsJournal)
{
    // A browser's places file: a table of its own, no library table, in the
    // rollback-journal mode (header bytes 18 and 19: 1 1).
    const QString places = home() + "/other.sqlite";
    // A plain SQLite database with one table of its own and no table of a library.
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(places.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "create table moz_places (id integer primary key, url text);"
                              "insert into moz_places (url) values ('https://example.org/')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    QFile f(places);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ASSERT_EQ(before.mid(18, 2), QByteArray("\x01\x01", 2));

    // A reading command and a writing one are both refused. The file's bytes stay the same and no
    // write-ahead log appears beside it.
    for (const QStringList &command : {QStringList{"lists"}, QStringList{"import", fixture("library/caches.gpx")}}) {
        SCOPED_TRACE(command.first().toStdString());
        const CliRun r = cli(QStringList{"--library", places} + command);
        EXPECT_EQ(r.status, 1) << r.said();
        EXPECT_TRUE(r.err.contains("is not a Trovella library")) << r.said();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        f.close();
        EXPECT_FALSE(QFileInfo::exists(places + "-wal"));
    }
}

TEST_F(CliTest, HelpAndVersion)
{
    // Help must print in full, even when it follows an unknown command.
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"frobnicate", "--help"}}) {
        const CliRun r = cli(arguments);
        EXPECT_EQ(r.status, 0) << r.said();
        for (const char *part : {"NAME\n", "SYNOPSIS\n", "COMMANDS\n", "OPTIONS\n", "EXIT STATUS\n", "EXAMPLES\n"})
            EXPECT_TRUE(r.out.contains(part)) << part;
        // Every command and every option is told, each under its heading.
        const QString synopsis = r.out.section("SYNOPSIS\n", 1).section("DESCRIPTION\n", 0, 0);
        // A newline is put in front so the first command, right after the heading, also matches
        // "\n" followed by four spaces.
        const QString commands = "\n" + r.out.section("COMMANDS\n", 1).section("OPTIONS\n", 0, 0);
        const QString options = r.out.section("OPTIONS\n", 1).section("EXIT STATUS\n", 0, 0);
        for (const char *command : {"import", "export", "lists", "list", "find", "show", "set", "field-notes", "send-drive",
                                    "solve", "stats", "changes", "check", "compose", "plan", "backup", "ignore", "lock",
                                    "exchange", "images"}) {
            EXPECT_TRUE(commands.contains(QString("\n    ") + command)) << command;
            // After "] " the command must be followed by a space, "|" or a newline, so "list"
            // cannot be matched by "lists".
            EXPECT_TRUE(synopsis.contains(QRegularExpression(QString("\\] ") + command + "[ |\n]"))) << command;
        }
        for (const char *option : {"--library", "--duplicates", "--list", "--format", "--template", "--limit", "--strip-gc",
                                   "--long-names", "--json", "--found", "--not-found", "--note", "--corrected", "--drive",
                                   "--help", "--version", "--story", "--html", "--var", "--from", "--to", "--pin",
                                   "--finds-of", "--people", "--add", "--remove", "--folder", "--machine", "--conflicts"})
            EXPECT_TRUE(options.contains(option)) << option;
        // The commands that write are named as refused while another Trovella has the library open.
        EXPECT_TRUE(r.out.simplified().contains("import, set, field-notes, ignore with --add or --remove, lock, unlock "
                                                "and exchange without --conflicts are refused"))
            << r.out.section("DESCRIPTION\n", 1).section("COMMANDS\n", 0, 0).toStdString();
        // Help prints nothing on the standard error.
        EXPECT_EQ(r.err, "");
    }
    // A command's help: its synopsis, what it does, its options (and those every command takes), its examples.
    for (const Verbs::Verb &verb : Verbs::all()) {
        SCOPED_TRACE(verb.name().toStdString());
        // Each verb's help is asked by the last of its names.
        const CliRun r = cli({verb.names.last(), "--help"});
        EXPECT_EQ(r.status, 0) << r.said();
        EXPECT_FALSE(r.out.contains("COMMANDS\n")) << r.said();
        const QString synopsis = r.out.section("SYNOPSIS\n", 1).section("DESCRIPTION\n", 0, 0);
        EXPECT_TRUE(synopsis.contains("] " + verb.synopsis.first().section(' ', 0, 0))) << r.said();
        const QString options = r.out.section("OPTIONS\n", 1);
        for (const Verbs::Option &o : verb.options)
            EXPECT_TRUE(options.contains("    " + o.name) || options.contains(", " + o.name)) << o.name.toStdString();
        for (const char *common : {"--library PATH", "-h, --help", "--version"})
            EXPECT_TRUE(options.contains(common)) << common;
        // The sentence about writing the library appears exactly for the verbs that may write.
        EXPECT_EQ(r.out.contains("It writes the library"), verb.mayWrite()) << r.said();
    }
    const CliRun plan = cli({"plan", "--help"});
    EXPECT_TRUE(plan.out.contains("JSON on the standard output. plan: one object")) << plan.said();
    // plan's help holds only plan's part of the shared option texts, not the part for ignore.
    EXPECT_FALSE(plan.out.contains("ignore:")) << plan.said();   // only plan's part of the shared options

    const CliRun r = cli({"--version"});
    EXPECT_EQ(r.status, 0) << r.said();
    EXPECT_TRUE(r.out.startsWith("trovella-cli 1.")) << r.said();
    // Neither help nor version makes a library.
    EXPECT_FALSE(QFileInfo::exists(defaultLibrary()));
}

} // namespace

namespace {

// ---------------------------------------------------------------- stats

TEST_F(CliTest, StatsPrintsTheUsersFiguresAsJsonOrWritesThePage)
{
    // 4711 is the finder id whose logs count as the user's own.
    Preferences::settings().prefFinderId = "4711";
    ASSERT_TRUE(Preferences::SavePreferences()) << told();
    const QString file = home() + "/finds.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("stats/myfinds.gpx")}).status, 0);

    // The finds of the user's own logs: no field notes here, so three fewer than the hand count with them.
    const CliRun json = cli({"--library", file, "stats", "--json"});
    ASSERT_EQ(json.status, 0) << json.said();
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // finds counts logs and caches counts distinct caches: 57 against 56.
    EXPECT_EQ(o.value("finds").toInt(), 57);
    EXPECT_EQ(o.value("caches").toInt(), 56);
    EXPECT_EQ(o.value("dnfs").toInt(), 2);
    EXPECT_EQ(o.value("longestStreak").toObject().value("days").toInt(), 10);
    EXPECT_EQ(o.value("first").toObject().value("code").toString(), "GCA001");

    // The import's only list gives the same count of finds.
    const CliRun listed = cli({"--library", file, "stats", "--list", "myfinds.gpx", "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(listed.out.toUtf8()).object().value("finds").toInt(), 57) << listed.said();

    const QString page = home() + "/finds.html";
    const CliRun html = cli({"--library", file, "stats", "--html", page});
    ASSERT_EQ(html.status, 0) << html.said();
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("<h1>My finds</h1>"));
    // The page holds neither scripts nor any address with "http".
    EXPECT_FALSE(bytes.contains("<script"));
    EXPECT_FALSE(bytes.contains("http"));

    const CliRun none = cli({"--library", file, "stats", "--list", "No such list"});
    // An unknown list fails with status 1 and is named.
    EXPECT_EQ(none.status, 1) << none.said();
    EXPECT_TRUE(none.err.contains("There is no list named \"No such list\".")) << none.said();
}

TEST_F(CliTest, StatsSaysTheFindsItCannotDateAndKeepsItsGridsToTheGamesDays)
{
    Preferences::settings().prefFinderId = "4711";
    ASSERT_TRUE(Preferences::SavePreferences()) << told();
    // Four finds the user logged: an ordinary one, one of a cache placed in the
    // year 9999, one dated in 9999 and one whose date cannot be read.
    openCore();
    // Each row holds the code, the date the cache was placed, and the date of the user's find.
    const char *const rows[][3] = {{"GCQ001", "2010-03-01", "2024-05-01"},
                                   {"GCQ002", "9999-12-31", "2024-05-02"},
                                   {"GCQ003", "2011-01-01", "9999-01-01"},
                                   {"GCQ004", "2012-01-01", "the day after"}};
    int id = 1;
    for (const auto &r : rows) {
        // Prepared and bound, so each date goes in as the given text, the unreadable one included.
        std::unique_ptr<SqlStatement> c = lib().connection().prepare(
            "insert into waypoints (waypointid,gcid,name,latitude,longitude,date) values (?1,?2,'A cache',47,8,?3)");
        c->bindInt(1, id);
        c->bindText(2, r[0]);
        c->bindText(3, r[1]);
        ASSERT_TRUE(c->exec()) << lib().connection().errorMessage().toStdString();
        std::unique_ptr<SqlStatement> l = lib().connection().prepare(
            "insert into logs (logid,gcid,foundType,FoundBy,FoundDate,finderid) values (?1,?2,'Found it','Someone',?3,4711)");
        l->bindInt(1, id++);
        l->bindText(2, r[0]);
        l->bindText(3, r[2]);
        ASSERT_TRUE(l->exec()) << lib().connection().errorMessage().toStdString();
    }
    ASSERT_TRUE(lib().connection().commit());
    closeCore();
    // The upper end of the game's days is the end of next year.
    const QString nextYear = QString::number(QDate::currentDate().year() + 1);

    const CliRun summary = cli({"--library", defaultLibrary(), "stats"});
    ASSERT_EQ(summary.status, 0) << summary.said();
    // Three finds are counted; the one without a readable date is reported on its own line.
    EXPECT_TRUE(summary.out.contains("Finds\t3\n")) << summary.said();
    EXPECT_TRUE(summary.out.contains("Finds without a readable date (not counted)\t1\n")) << summary.said();
    EXPECT_TRUE(summary.out.contains("Finds dated outside 2000-05 to " + nextYear + "\t1\n")) << summary.said();
    EXPECT_TRUE(summary.out.contains("Caches placed outside 2000-05 to " + nextYear + "\t1\n")) << summary.said();

    const CliRun json = cli({"--library", defaultLibrary(), "stats", "--json"});
    ASSERT_EQ(json.status, 0) << json.said();
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(o.value("findsWithoutDate").toInt(), 1);
    EXPECT_EQ(o.value("findsOutsideGameDays").toInt(), 1);
    EXPECT_EQ(o.value("placedOutsideGameDays").toInt(), 1);
    EXPECT_EQ(o.value("longestGap").toObject().value("days").toInt(), 0);
    // A QJsonObject's keys come sorted, so the first and last are the earliest and latest months.
    // The grid starts at 2000-05 and ends no later than next year's December.
    const QStringList months = o.value("placedMonths").toObject().keys();
    ASSERT_FALSE(months.isEmpty());
    EXPECT_EQ(months.first(), "2000-05");
    EXPECT_LE(months.last(), nextYear + "-12");

    const QString page = home() + "/finds.html";
    const CliRun html = cli({"--library", defaultLibrary(), "stats", "--html", page});
    ASSERT_EQ(html.status, 0) << html.said();
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString bytes = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(bytes.contains("<th>Finds without a readable date (not counted)</th><td>1</td>"));
    EXPECT_TRUE(bytes.contains("Caches found that were placed outside May 2000 to " + nextYear + " (not in the grid): 1"));
    // There is no row for 9999 and none for the year after next.
    EXPECT_FALSE(bytes.contains("<th>9999</th>"));
    EXPECT_FALSE(bytes.contains("<tr><th>" + QString::number(QDate::currentDate().year() + 2) + "</th>"));
}

} // namespace

namespace {

// ---------------------------------------------------------------- compose

TEST_F(CliTest, ComposeWritesTheDraftsFileAndChangesNothingInTheLibrary)
{
    Preferences::settings().prefFinderId = "4711";
    ASSERT_TRUE(Preferences::SavePreferences()) << told();
    const QString file = home() + "/day.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("compose/day.gpx")}).status, 0);
    const QString notes = home() + "/geocache_visits.txt";
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two notes on CRLF lines, the later one first in the file.
        f.write("GCK005,2024-03-01T12:30Z,Found it,\"Steep\"\r\nGCK003,2024-03-01T12:00Z,Found it,\"Easy\"\r\n");
    }
    const QString before = tables(file);
    const QString out = home() + "/drafts.txt";
    // The story and template fill the placeholders. The drafts come in time order, 12:00 before
    // 12:30.
    const CliRun r = cli({"--library", file, "compose", "--story", "Hike.", "--template", "Found it=[STORY] #[NUMBER] [NAME]",
                          "--json", notes, out});
    ASSERT_EQ(r.status, 0) << r.said();
    const QJsonArray drafts = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(drafts.size(), 2) << r.said();
    EXPECT_EQ(drafts[0].toObject().value("text").toString(), "Hike. #3 Castle View");
    EXPECT_EQ(drafts[1].toObject().value("text").toString(), "Hike. #4 Forest Path");
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The written file must equal what FieldNotes::encode gives for the two notes with their
    // drafts, in time order.
    EXPECT_EQ(bytes, FieldNotes::encode({{"GCK003", QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC), "Found it",
                                          "Hike. #3 Castle View"},
                                         {"GCK005", QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC), "Found it",
                                          "Hike. #4 Forest Path"}}));
    EXPECT_EQ(tables(file), before);

    const CliRun plain = cli({"--library", file, "compose", notes, out});
    EXPECT_EQ(plain.status, 0) << plain.said();
    // Without --json, only a count of the drafts and the path written.
    EXPECT_EQ(plain.out, "2 drafts written to " + out + "\n");

    const CliRun bad = cli({"--library", file, "compose", "--template", "Found=x", notes, out});
    // A template that is refused is an argument error, status 2.
    EXPECT_EQ(bad.status, 2) << bad.said();
    EXPECT_TRUE(bad.err.contains("--template takes TYPE=TEXT")) << bad.said();
}

// ---------------------------------------------------------------- check

TEST_F(CliTest, IgnoreAndLockChangeWhatTheWindowShowsAndTheNextImportHonoursThem)
{
    openCore();
    importInCore(fixture("library/caches.gpx"));
    // The first two codes of All.
    const QStringList held = CacheQueries::listCodes(lib(), "All").value_or(QStringList()).mid(0, 2);
    ASSERT_EQ(held.size(), 2);
    closeCore();
    const QString file = defaultLibrary();
    // A code holding both quote marks, a semicolon and SQL's comment marker; it must be stored and
    // listed exactly as given.
    const QString quoted = "GC'\"; --";
    // --add may repeat and takes comma-separated codes: two plus one make three.
    CliRun r = cli({"--library", file, "ignore", "--add", held.join(','), "--add", quoted});
    ASSERT_EQ(r.status, 0) << r.said();
    EXPECT_EQ(r.out, "3 caches added to the ignore list: later imports pass them by.\n") << r.said();
    // Refused whole: one of them is not listed.
    const QString before = tables(file);
    // Removal is all or nothing: one code that is not on the list refuses the whole command and
    // changes nothing.
    r = cli({"--library", file, "ignore", "--remove", quoted + ",GCNOTLISTED"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("GCNOTLISTED is not on the ignore list.")) << r.said();
    EXPECT_EQ(tables(file), before);
    r = cli({"--library", file, "lock", held[0]});
    EXPECT_EQ(r.status, 0) << r.said();
    // Unlocking a code the library does not hold fails.
    r = cli({"--library", file, "unlock", "GCNOSUCH"});
    EXPECT_EQ(r.status, 1) << r.said();

    r = cli({"--library", file, "ignore", "--json"});
    ASSERT_EQ(r.status, 0) << r.said();
    openCore();
    // The core's view of the ignore list. The program's JSON must list the same entries in the
    // same order.
    const auto listed = IgnoreCommands::listed(lib());
    ASSERT_TRUE(listed);
    QStringList window, printed;
    for (const IgnoreList::Entry &e : *listed)
        window << e.code + '|' + e.name + '|' + e.added;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out.toUtf8()).array())
        printed << v["code"].toString() + '|' + v["name"].toString() + '|' + v["added"].toString();
    EXPECT_EQ(printed, window);
    EXPECT_EQ(window.size(), 3);
    // The quoted code has no name in the library, and it was added by the same command as the
    // first entry, so it carries the same added value.
    EXPECT_TRUE(window.contains(quoted + "||" + listed->front().added)) << window.join(", ").toStdString();
    // The locked cache has "1" in its locked column.
    auto locked = lib().connection().prepare("select ifnull(locked,'') from waypoints where gcid=?1");
    locked->bindText(1, held[0]);
    ASSERT_TRUE(locked->next()) << "a cache listed stays in the library until the user deletes it";
    EXPECT_EQ(locked->text(0), "1");
    locked.reset();
    closeCore();
}

TEST_F(CliTest, PlanPrintsTheToursOrderTheWindowIsGiven)
{
    openCore();
    importInCore(fixture("stats/myfinds.gpx"));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Day"));
    // Nine caches of All go into the Day list.
    const QStringList members = CacheQueries::listCodes(lib(), "All").value_or(QStringList()).mid(0, 9);
    ASSERT_EQ(members.size(), 9);
    ASSERT_TRUE(LibraryManager::addToList(lib(), members, "Day"));
    TourCommands::Request request;
    request.list = "Day";
    request.from = members[4];
    request.hours = 3;
    // The core's plan: from the fifth member, within 3 hours.
    const auto plan = TourCommands::plan(lib(), request, nullptr);
    ASSERT_TRUE(plan);
    closeCore();

    CliRun r = cli({"--library", defaultLibrary(), "plan", "--list", "Day", "--from", members[4], "--hours", "3",
                    "--json"});
    ASSERT_EQ(r.status, 0) << r.said();
    const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QStringList codes;
    for (const QJsonValue &s : json["stops"].toArray())
        codes << s.toObject()["code"].toString();
    // The program's stops come in the core's order and start at the given cache.
    EXPECT_EQ(codes, plan->codes()) << r.said();
    EXPECT_EQ(codes.value(0), members[4]);
    EXPECT_DOUBLE_EQ(json["km"].toDouble(), plan->km);
    EXPECT_EQ(json["leftOut"].toArray().size(), int(plan->leftOut.size()));

    r = cli({"--library", defaultLibrary(), "plan", "--list", "Day", "--from", members[4], "--hours", "3"});
    ASSERT_EQ(r.status, 0) << r.said();
    // The tour runs from the start cache and back to it.
    EXPECT_TRUE(r.out.startsWith("Tour of Day from " + members[4] + " to " + members[4] + ": ")) << r.said();
    r = cli({"--library", defaultLibrary(), "plan", "--list", "Nowhere"});
    // An unknown list fails with status 1.
    EXPECT_EQ(r.status, 1) << r.said();
}

// The day sheet written by plan --html: the order and the times plan --json
// prints, each cache's texts escaped (a name that is markup stays text), the
// hint in ROT13; and a kept tour in the list's "Tour" column.
TEST_F(CliTest, PlanWritesTheDaySheetOfTheOrderAndTimesItPrints)
{
    openCore();
    importInCore(fixture("stats/myfinds.gpx"));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Day"));
    const QStringList members = CacheQueries::listCodes(lib(), "All").value_or(QStringList()).mid(0, 6);
    ASSERT_EQ(members.size(), 6);
    ASSERT_TRUE(LibraryManager::addToList(lib(), members, "Day"));
    // A name made of markup and an ampersand; the sheet must show it as text.
    const QString hostile = "<script>alert(1)</script><b onmouseover=\"x\">Mill & Co</b>";
    {
        const auto rename = lib().connection().prepare("update waypoints set name=?1, hint=?2 where gcid=?3");
        ASSERT_TRUE(rename && rename->isValid());
        rename->bindText(1, hostile);
        rename->bindText(2, "Under the rock [at noon]");
        rename->bindText(3, members[2]);
        ASSERT_TRUE(rename->exec());
    }
    // A tour of two is kept: members[3] first, members[1] second. The list's Tour column numbers
    // them 1 and 2.
    ASSERT_TRUE(TourCommands::applyOrder(lib(), "Day", {members[3], members[1]}).done);
    closeCore();

    // The list's kept tour in its "Tour" column, as the command line lists it.
    CliRun listed = cli({"--library", defaultLibrary(), "list", "--json", "Day"});
    ASSERT_EQ(listed.status, 0) << listed.said();
    QStringList numbered;
    for (const QJsonValue &cache : QJsonDocument::fromJson(listed.out.toUtf8()).array())
        if (!cache["Tour"].toString().isEmpty())
            numbered << cache["Tour"].toString() + '=' + cache["code"].toString();
    numbered.sort();
    EXPECT_EQ(numbered, QStringList({"1=" + members[3], "2=" + members[1]})) << listed.said();

    const QStringList plan{"--library", defaultLibrary(), "plan", "--list", "Day", "--from", members[0]};
    CliRun r = cli(plan + QStringList{"--json"});
    ASSERT_EQ(r.status, 0) << r.said();
    QStringList printed;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out.toUtf8()).object()["stops"].toArray()) {
        const QJsonObject stop = v.toObject();
        // clockText turns each arrival into the text the sheet shows, so both sides can be
        // compared as texts.
        printed << stop["code"].toString() + ' ' + TourCommands::clockText(stop["arrival"].toDouble());
    }
    ASSERT_EQ(printed.size(), 6) << r.said();

    const QString sheet = home() + "/day.html";
    r = cli(plan + QStringList{"--html", sheet});
    ASSERT_EQ(r.status, 0) << r.said();
    EXPECT_EQ(r.out, "The day sheet of 6 caches is in " + sheet + ".\n");
    QFile f(sheet);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    QStringList rows;
    // The dot does not match a newline here, so arrival and code must lie on the same line of the
    // page. Each match gives one stop.
    static const QRegularExpression row("<td class=\"arrival\">([^<]*)</td>.*<td class=\"code\">([^<]*)</td>");
    for (auto m = row.globalMatch(page); m.hasNext();) {
        const auto found = m.next();
        rows << found.captured(2) + ' ' + found.captured(1);
    }
    // The sheet's stops, in their order and with their times, equal the JSON's.
    EXPECT_EQ(rows, printed);
    // The hostile name is text: no element of it is in the page, and it reads back whole.
    EXPECT_FALSE(page.contains("<script")) << page.toStdString();
    EXPECT_FALSE(page.contains("<b onmouseover"));
    EXPECT_EQ(page.count("<td class=\"name\">"), 6);
    EXPECT_TRUE(page.contains("<td class=\"name\">" + hostile.toHtmlEscaped() + "</td>"));
    // The hint is in ROT13; the text in brackets is left as written.
    EXPECT_TRUE(page.contains("<td class=\"hint\">Haqre gur ebpx [at noon]</td>"));
}

TEST_F(CliTest, PlanTakesTheCachesTheDetourTheDriveAndTheMinutesAsTheWindowDoes)
{
    openCore();
    importInCore(fixture("stats/myfinds.gpx"));
    const QStringList m = CacheQueries::listCodes(lib(), "All").value_or(QStringList()).mid(0, 6);
    ASSERT_EQ(m.size(), 6);
    // The position of m[0], as texts.
    const auto at = CacheQueries::lookupPosition(lib(), m[0]);
    ASSERT_TRUE(at);
    // "latitude,longitude,20", built from the stored texts.
    const QString within = at->latitude + "," + at->longitude + ",20";
    struct Case {
        QStringList arguments;
        TourCommands::Request request;
    };
    std::vector<Case> cases(4);
    // Codes as a comma list, one of them in lower case; the program must take it as the upper-case
    // code.
    cases[0].arguments = {"--codes", m[1] + "," + m[2].toLower() + "," + m[3]};
    cases[0].request.codes = {m[1], m[2], m[3]};
    cases[1].arguments = {"--list", "All", "--within", within};
    cases[1].request.within = TourCommands::Area{at->latitude.toDouble(), at->longitude.toDouble(), 20};
    // A detour factor, a driving speed, minutes for one cache and the hours, all given together.
    cases[2].arguments = {"--codes", QStringList(m.mid(1, 5)).join(","), "--detour", "1.5", "--drive-speed", "40",
                          "--minutes", m[2] + "=45", "--hours", "2"};
    cases[2].request.codes = m.mid(1, 5);
    cases[2].request.detour = 1.5;
    cases[2].request.driveKmh = 40;
    cases[2].request.minutes[m[2]] = 45;
    cases[2].request.hours = 2;
    // A cache the hours leave out is in when pinned.
    TourCommands::Request tight;
    // With half an hour the five caches do not all fit. The last one left out is pinned in the
    // fourth case, given in lower case.
    tight.codes = m.mid(1, 5);
    tight.from = m[0];
    tight.hours = 0.5;
    const auto unpinned = TourCommands::plan(lib(), tight, nullptr);
    ASSERT_TRUE(unpinned);
    ASSERT_FALSE(unpinned->leftOut.empty());
    const QString pin = unpinned->leftOut.back().code;
    cases[3].arguments = {"--codes", QStringList(m.mid(1, 5)).join(","), "--hours", "0.5", "--pin", pin.toLower()};
    cases[3].request = tight;
    cases[3].request.pinned = {pin};
    std::vector<TourCommands::Plan> plans;
    // Every case starts from m[0]. The core plans each request, which gives the expected order,
    // distance, finish and legs.
    for (Case &c : cases) {
        c.request.from = m[0];
        c.arguments << "--from" << m[0] << "--json";
        const auto plan = TourCommands::plan(lib(), c.request, nullptr);
        ASSERT_TRUE(plan);
        plans.push_back(*plan);
    }
    EXPECT_FALSE(plans[2].legs.empty());
    EXPECT_TRUE(plans[3].codes().contains(pin));
    closeCore();

    for (size_t i = 0; i < cases.size(); ++i) {
        CliRun r = cli(QStringList{"--library", defaultLibrary(), "plan"} + cases[i].arguments);
        ASSERT_EQ(r.status, 0) << r.said();
        const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QStringList codes;
        for (const QJsonValue &s : json["stops"].toArray())
            codes << s.toObject()["code"].toString();
        EXPECT_EQ(codes, plans[i].codes()) << r.said();
        EXPECT_DOUBLE_EQ(json["km"].toDouble(), plans[i].km);
        EXPECT_DOUBLE_EQ(json["finishMinutes"].toDouble(), plans[i].finishMinutes);
        EXPECT_EQ(json["legs"].toArray().size(), int(plans[i].legs.size()));
    }
    // Each refused set ends with an option and its bad value, and the message must name that
    // option. A set with only --hours has no list and no codes and must say "plan needs".
    for (const QStringList &refused :
         {QStringList{"--within", "50.7,7.1"}, QStringList{"--codes", m[1], "--detour", "0.5"},
          QStringList{"--codes", m[1], "--minutes", m[1]}, QStringList{"--codes", m[1], "--drive-speed", "-3"},
          QStringList{"--codes", m[1], "--pin", ","}, QStringList{"--codes", m[1], "--seconds", "-1"},
          QStringList{"--codes", m[1], "--start-time", "25:00"}, QStringList{"--hours", "2"}}) {
        CliRun r = cli(QStringList{"--library", defaultLibrary(), "plan"} + refused);
        EXPECT_NE(r.status, 0) << r.said();
        EXPECT_TRUE(r.err.contains(refused.size() == 2 && refused[0] == "--hours" ? "plan needs" : refused.value(refused.size() - 2)))
            << r.said();
    }
    // A pinned code none of the caches planned is named; the time given to improve and the start time are taken.
    CliRun r = cli({"--library", defaultLibrary(), "plan", "--codes", m[1] + "," + m[2], "--from", m[0], "--pin",
                    "GC0NONE," + m[1], "--seconds", "0.2", "--start-time", "8:30"});
    // GC0NONE is pinned but is not among the caches planned, so it is named. 8:30 is printed as
    // 08:30, and the first stop's time falls in the 8 or 9 o'clock hour.
    ASSERT_EQ(r.status, 0) << r.said();
    EXPECT_TRUE(r.out.contains("\nPinned, but none of the caches planned: GC0NONE.")) << r.said();
    EXPECT_TRUE(r.out.contains("\nSetting off at 08:30.\n")) << r.said();
    EXPECT_TRUE(r.out.contains(QRegularExpression("\n  1  \\S+ .* 0[89]:[0-9][0-9]  "))) << r.said();
}

TEST_F(CliTest, CheckPrintsEachChallengesVerdictAndKeepsIt)
{
    Preferences::settings().prefFinderId = "4711";
    ASSERT_TRUE(Preferences::SavePreferences()) << told();
    openCore();
    importInCore(fixture("stats/myfinds.gpx"));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Two"));
    ASSERT_TRUE(LibraryManager::addToList(lib(), {"GCN001", "GCZ001"}, "Two"));
    // Three rules: a grid challenge at its defaults, a streak of 10, and 13 finds on one day.
    Challenges::Rule grid = Challenges::defaultRule(Challenges::Family::DTGrid);
    Challenges::Rule streak = Challenges::defaultRule(Challenges::Family::Streak);
    streak.count = 10;
    Challenges::Rule day = Challenges::defaultRule(Challenges::Family::OneDay);
    day.count = 13;
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN001", grid));
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN002", streak));
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCZ001", day));
    closeCore();

    CliRun r = cli({"--library", defaultLibrary(), "check"});
    ASSERT_EQ(r.status, 0) << r.said();
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.said();
    // Tab-separated fields: code, name, verdict, what is missing, and how many are had. GCN001
    // lacks 67 and has 14.
    EXPECT_TRUE(lines[0].startsWith("GCN001\tCache GCN001\tnot\t67 more: D1/T1.5, ")) << r.said();
    EXPECT_TRUE(lines[0].endsWith("\t14")) << r.said();
    EXPECT_EQ(lines[1], "GCN002\tCache GCN002\tqualifies\t-\t10");
    EXPECT_EQ(lines[2], "GCZ001\tCache GCZ001\tclose\t1 more\t12");
    EXPECT_EQ(lines[3], "3 challenges checked: 1 qualify, 1 close, 1 not");
    // The verdicts are kept: the list's column shows them.
    {
        SqlDatabase conn;
        conn.setDatabaseFile(defaultLibrary());
        ASSERT_TRUE(conn.connect(true));
        // The verdicts are stored; perCache with Challenge reads them as the list's column does.
        const auto marks = ListColumns::perCache(conn, ListColumns::Counted::Challenge);
        ASSERT_TRUE(marks);
        EXPECT_EQ(marks->at("GCN002"), "qualifies");
        EXPECT_EQ(marks->at("GCZ001"), "close");
    }

    // Only the challenges among the list's two caches.
    r = cli({"--library", defaultLibrary(), "check", "--list", "Two", "--json"});
    ASSERT_EQ(r.status, 0) << r.said();
    const QJsonArray checks = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(checks.size(), 2) << r.said();
    const QJsonObject first = checks[0].toObject();
    EXPECT_EQ(first["code"].toString(), "GCN001");
    EXPECT_EQ(first["family"].toString(), "dt");
    EXPECT_EQ(first["parameters"].toObject()["n"].toInt(), 81);
    EXPECT_EQ(first["verdict"].toString(), "not");
    EXPECT_EQ(first["have"].toInt(), 14);
    EXPECT_EQ(first["need"].toInt(), 81);
    // 67 missing: 81 needed minus the 14 had.
    EXPECT_EQ(first["missing"].toArray().size(), 67);
    const QJsonArray evidence = checks[1].toObject()["evidence"].toArray();
    // 12 finds on the one day, one short of 13, hence "close".
    ASSERT_EQ(evidence.size(), 12);
    EXPECT_EQ(evidence[0].toObject()["date"].toString(), "2024-06-15");
    EXPECT_EQ(evidence[0].toObject()["code"].toString(), "GCD001");

    r = cli({"--library", defaultLibrary(), "check", "--list", "No such list"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("There is no list named")) << r.said();

    // The window holds the library: the verdicts are printed, not kept, and the status says so.
    const QString before = tables(defaultLibrary());
    {
        // With the lock held, the verdicts are printed but not stored, and the status is 1.
        LibraryLock window(defaultLibrary());
        ASSERT_EQ(window.take(), LibraryLock::State::Taken);
        r = cli({"--library", defaultLibrary(), "check"});
        EXPECT_EQ(r.status, 1) << r.said();
        EXPECT_TRUE(r.out.contains("GCN002\tCache GCN002\tqualifies")) << r.said();
        EXPECT_TRUE(r.err.contains("The verdicts were not kept: the library is open for reading only")) << r.said();
    }
    EXPECT_EQ(tables(defaultLibrary()), before);
}

TEST_F(CliTest, ImportFindsOfKeepsAPersonsFindsAndStatsComparesThePeople)
{
    const QString file = home() + "/group.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("group/area.gpx")}).status, 0);
    // Every table but the people's finds.
    const auto cachesOf = [](const QString &library) {
        // Removes the peoplefinds section: its header line and the lines after it, up to the next
        // "==" header. Every other table stays.
        return tables(library).remove(QRegularExpression("== peoplefinds\n(.*\n)*?(?===)"));
    };
    const QString before = cachesOf(file);
    const CliRun ann = cli({"--library", file, "import", "--finds-of", "Ann", fixture("group/ann.gpx")});
    ASSERT_EQ(ann.status, 0) << ann.said();
    // Ann's finds are found under the name she logs with.
    EXPECT_EQ(ann.out.trimmed(), "3 finds of Ann (logged as \"AnnOnTheTrail\") from ann.gpx");
    // The --finds-of=NAME form works as well.
    ASSERT_EQ(cli({"--library", file, "import", "--finds-of=Bob", fixture("group/bob.gpx")}).status, 0);
    // The caches are what they were; only the people's finds were added.
    EXPECT_EQ(cachesOf(file), before);

    const CliRun table = cli({"--library", file, "stats", "--people", "Ann,Bob"});
    ASSERT_EQ(table.status, 0) << table.said();
    const QStringList lines = table.out.split('\n');
    // The first five lines: a header naming the people, then one row per figure.
    EXPECT_EQ(lines.mid(0, 5), QStringList({"\tAnn\tBob", "Finds\t3\t3", "Caches found\t3\t3",
                                            "First find\t2022-12-24\t2024-03-03", "Newest find\t2024-02-10\t2024-07-07"}));
    const CliRun json = cli({"--library", file, "stats", "--people", "Bob", "--json"});
    ASSERT_EQ(json.status, 0) << json.said();
    EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).array().at(0).toObject().value("byType").toObject().value(
                  "Event Cache").toInt(),
              1);
    // Refused, status 1: a person the library does not keep, a name with a comma.
    const CliRun nobody = cli({"--library", file, "stats", "--people", "Cy"});
    EXPECT_EQ(nobody.status, 1);
    EXPECT_TRUE(nobody.err.contains("The library keeps no finds of Cy")) << nobody.said();
    // A name holding a comma is refused with status 1.
    EXPECT_EQ(cli({"--library", file, "import", "--finds-of", "Ann, Bob", fixture("group/ann.gpx")}).status, 1);
}

TEST_F(CliTest, BackupWritesACopyOfTheLibraryAndNeverOverIt)
{
    const QString file = home() + "/mine.rsd";
    ASSERT_EQ(cli({"--library", file, "import", fixture("group/area.gpx")}).status, 0);
    const QString copy = home() + "/copy.rsd";
    const CliRun done = cli({"--library", file, "backup", copy});
    ASSERT_EQ(done.status, 0) << done.said();
    EXPECT_TRUE(done.out.startsWith("The library was backed up to " + copy + " (")) << done.said();
    // The copy holds the same tables.
    EXPECT_EQ(tables(copy), tables(file));
    // The copy is a library of its own: the command line works on it.
    EXPECT_EQ(cli({"--library", copy, "list", "All"}).out.count('\n'), 5);

    // A link to the library. A backup to it is refused as well, so the check goes by the file and
    // not only by the path given.
    QFile::link(file, home() + "/link.rsd");
    const QString held = tables(file);
    for (const QString &target : {file, home() + "/link.rsd"}) {
        const CliRun refused = cli({"--library", file, "backup", target});
        EXPECT_EQ(refused.status, 1) << refused.said();
        EXPECT_TRUE(refused.err.contains("A backup never goes over the open library")) << refused.said();
    }
    EXPECT_EQ(tables(file), held);
}

} // namespace

namespace {

// A layer file of another machine ("pal") that sets the note of the caches GCK<first>.. GCK<first+n-1>.
QByteArray notesLayer(int n, const QByteArray &text)
{
    QByteArray out;
    // One JSON line per cache. For n = 2 and "Under the stone", the values are "Under the stone 0"
    // and "Under the stone 1". Every line carries the same moment, the machine "pal" and the op
    // "set".
    for (int i = 0; i < n; ++i)
        out += R"({"code":"GCK)" + QByteArray::number(i) + R"(","field":"note","value":")" + text + " "
               + QByteArray::number(i) + R"(","changed_at":"2026-03-02T10:00:00.000Z","machine":"pal","op":"set"})"
               + "\n";
    return out;
}

} // namespace

// Two machines meet in a folder: each exchange merges the other's file and
// writes its own, never the other's; the conflicts are printed on request.
TEST_F(CliTest, ExchangeMergesTheOtherMachinesLayerAndWritesOnlyItsOwn)
{
    const QString desk = home() + "/desk.rsd", laptop = home() + "/laptop.rsd", meet = home() + "/meet";
    QDir().mkpath(meet);
    for (const QString &library : {desk, laptop})
        ASSERT_EQ(cli({"--library", library, "import", fixture("library/caches.gpx")}).status, 0);
    // Two edits on the laptop only: a note and a find.
    ASSERT_EQ(cli({"--library", laptop, "set", "GC1A2B3", "--note", "Behind the fence"}).status, 0);
    ASSERT_EQ(cli({"--library", laptop, "set", "GCEXT11", "--found"}).status, 0);
    // The laptop writes its own layer file into the meeting folder.
    const CliRun written = cli({"--library", laptop, "exchange", "--folder", meet, "--machine", "laptop"});
    ASSERT_EQ(written.status, 0) << written.said();
    const QString laptopFile = layerFileOf(meet, "laptop");
    QFile f(laptopFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray laptopBytes = f.readAll();
    f.close();
    EXPECT_TRUE(laptopBytes.contains(R"("field":"note")")) << laptopBytes.toStdString();

    // The desk reads the laptop's file: one note and one find come in, and the desk writes its own
    // file.
    const CliRun merged = cli({"--library", desk, "exchange", "--folder", meet, "--machine", "desk", "--json"});
    ASSERT_EQ(merged.status, 0) << merged.said();
    const QJsonObject doc = QJsonDocument::fromJson(merged.out.toUtf8()).object();
    EXPECT_EQ(doc["machines"].toArray(), QJsonArray{"laptop"}) << merged.said();
    EXPECT_EQ(doc["came_in"].toObject()["note"].toInt(), 1) << merged.said();
    EXPECT_EQ(doc["came_in"].toObject()["found"].toInt(), 1) << merged.said();
    EXPECT_TRUE(tables(desk).contains("usernote=Behind the fence"));
    EXPECT_FALSE(layerFileOf(meet, "desk").isEmpty());
    // The laptop's file is byte for byte what it was.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), laptopBytes);
    f.close();

    // A second exchange finds nothing new.
    const CliRun again = cli({"--library", desk, "exchange", "--folder", meet, "--machine", "desk"});
    EXPECT_EQ(again.status, 0) << again.said();
    EXPECT_TRUE(again.out.contains("Nothing new from laptop.")) << again.said();
    // Without --folder and --machine: the folder and the name the preferences keep, as the window's sheet saves them.
    QFile prefs(Preferences::preferencesFile());
    QDir().mkpath(QFileInfo(prefs).absolutePath());
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The preferences file is written by hand with only the folder and the machine name. It
    // replaces every setting saved before.
    prefs.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Prefs><ExchangeFolder>" + meet
                 + "</ExchangeFolder><MachineName>desk</MachineName></Prefs>\n")
                    .toUtf8());
    prefs.close();
    const CliRun kept = cli({"--library", desk, "exchange"});
    EXPECT_EQ(kept.status, 0) << kept.said();
    EXPECT_TRUE(kept.out.contains("Nothing new from laptop.")) << kept.said();
    EXPECT_TRUE(kept.out.contains("Wrote " + layerFileOf(meet, "desk"))) << kept.said();
    // Two files: the desk's and the laptop's.
    EXPECT_EQ(QDir(meet).entryList(QDir::Files).size(), 2);
    const CliRun conflicts = cli({"--library", desk, "exchange", "--conflicts", "--folder", meet});
    EXPECT_EQ(conflicts.status, 0) << conflicts.said();
    // Nothing waits to be settled.
    EXPECT_EQ(conflicts.out.trimmed(), "No conflicts wait.");
    // A name that climbs out of the folder, one that starts with a dot, and an empty one are all
    // refused.
    for (const char *machine : {"../laptop", ".hidden", ""}) {
        const CliRun refused = cli({"--library", desk, "exchange", "--folder", meet, "--machine", machine});
        EXPECT_NE(refused.status, 0) << machine << refused.said();
    }
    // No laptop file appeared outside the meeting folder.
    EXPECT_TRUE(layerFileOf(home(), "laptop").isEmpty());
}

// A kill at any moment of a merge leaves the library as it was before the
// merge or as the whole merge left it.
TEST_F(CliTest, AKillDuringAMergeLeavesTheLibraryBeforeOrAfterIt)
{
    const QString before = home() + "/before.rsd", meet = home() + "/meet", empty = home() + "/empty";
    QDir().mkpath(meet);
    QDir().mkpath(empty);
    ASSERT_EQ(cli({"--library", before, "import", writeFile("pq.gpx", pocketQuery(3000))}).status, 0);
    // The library's own fields are recorded first, by an exchange that meets nobody.
    ASSERT_EQ(cli({"--library", before, "exchange", "--folder", empty, "--machine", "desk"}).status, 0);
    // The other machine's file names all 3000 caches, so the merge lasts long enough for the
    // kills.
    writeFile("meet/pal.trovella-layer.jsonl", notesLayer(3000, "Under the stone"));
    const QString after = home() + "/after.rsd";
    ASSERT_TRUE(QFile::copy(before, after));
    QElapsedTimer clock;
    clock.start();
    const CliRun whole = cli({"--library", after, "exchange", "--folder", meet, "--machine", "desk"});
    const qint64 duration = clock.elapsed();
    ASSERT_EQ(whole.status, 0) << whole.said();
    // The layer tables are included, because the merge writes them.
    const QString oldState = withoutStatistics(tables(before, {}, true)),
                  newState = withoutStatistics(tables(after, {}, true));
    ASSERT_NE(oldState, newState);
    int asBefore = 0, asAfter = 0;
    for (const int percent : {10, 40, 70, 90, 100}) {
        SCOPED_TRACE("killed at " + std::to_string(percent) + "% of " + std::to_string(duration) + " ms");
        const QString file = home() + "/killed-" + QString::number(percent) + ".rsd";
        ASSERT_TRUE(QFile::copy(before, file));
        // Each copy meets the folder as the first did: the file the last run wrote would tell it is a copy.
        QFile::remove(layerFileOf(meet, "desk"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TROVELLA_CLI), {"--library", file, "exchange", "--folder", meet, "--machine", "desk"});
        ASSERT_TRUE(p.waitForStarted());
        // Sleeps a share of the measured run before the kill.
        QThread::msleep(static_cast<unsigned long>(duration * percent / 100));
        p.kill();   // SIGKILL
        p.waitForFinished();
        // The program must open each killed file.
        EXPECT_EQ(cli({"--library", file, "lists"}).status, 0);
        const QString state = withoutStatistics(tables(file, {}, true));
        EXPECT_TRUE(state == oldState || state == newState) << "neither before nor after the merge";

        asBefore += state == oldState;
        asAfter += state == newState;
    }
    EXPECT_GT(asBefore, 0) << "no kill came before the merge's end";
}

// ---------------------------------------------------------------- images

TEST_F(CliTest, ImagesFetchesAListsImagesBesideTheLibraryAndRefusesPrivateAddressesUnlessAllowed)
{
    // A local server that serves the two images and counts the requests for each path.
    ImageServer server;
    const QByteArray photo = TestImages::png(32, 24), hint = TestImages::jpeg(48, 16);
    server.image("/photo.png", photo);
    server.image("/hint.jpg", hint);
    // Builds an img tag that points at the server.
    const auto img = [&](const QString &path, const QString &alt) {
        return QStringLiteral("<img src=\"%1\" alt=\"%2\">").arg(server.url(path), alt);
    };
    const QString gpx = home() + "/Walk.gpx";
    {
        QFile f(gpx);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // GCCLI2 uses photo.png again, so the list holds two distinct addresses.
        f.write(TestImages::listingGpx({{"GCCLI1", img("/photo.png", "The view"), "Found it"},
                                        {"GCCLI2", img("/hint.jpg", "Spoiler") + img("/photo.png", "again"), "TFTC"}}));
    }
    openCore();
    importInCore(gpx);
    closeCore();
    const QString before = tables(defaultLibrary());
    // The store folder: the library's path with ".images" added.
    const QString store = defaultLibrary() + ".images";

    // At the defaults, an address of this machine is not fetched.
    CliRun r = cli({"--library", defaultLibrary(), "images", "--list", "walk.gpx", "--json"});
    // The list is asked for as walk.gpx though the file was Walk.gpx, and the command finds it.
    ASSERT_EQ(r.status, 0) << r.said();
    QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o["images"].toInt(), 2) << r.said();
    EXPECT_EQ(o["fetched"].toInt(), 0);
    ASSERT_EQ(o["failed"].toArray().size(), 2);
    EXPECT_TRUE(o["failed"].toArray()[0].toObject()["why"].toString().contains("lies in a private network")) << r.said();
    // Nothing was asked of the server, and no store was made.
    EXPECT_EQ(server.requests(), 0);
    EXPECT_FALSE(QFileInfo::exists(store));

    // Allowed, both are fetched once and kept beside the library; a second run keeps them.
    const std::map<QString, QString> allow{{"TROVELLA_IMAGES_PRIVATE_NETWORKS", "allow"}};
    // The variable lets the fetcher reach this machine's addresses.
    r = cli({"--library", defaultLibrary(), "images", "--list", "walk.gpx"}, allow);
    ASSERT_EQ(r.status, 0) << r.said();
    EXPECT_TRUE(r.out.contains("Fetched: 2")) << r.said();
    EXPECT_TRUE(r.out.contains("Failed: 0")) << r.said();
    // The second run keeps both and fetches none, so photo.png was requested once in all.
    r = cli({"--library", defaultLibrary(), "images", "--list", "walk.gpx", "--json"}, allow);
    o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o["kept"].toInt(), 2) << r.said();
    EXPECT_EQ(o["fetched"].toInt(), 0);
    EXPECT_EQ(server.requests("/photo.png"), 1);
    EXPECT_TRUE(QFileInfo(store + "/index.sqlite").isFile());
    // The library's tables are unchanged: the images are kept in the store folder, not in the
    // library.
    EXPECT_EQ(tables(defaultLibrary()), before);

    r = cli({"--library", defaultLibrary(), "images"});
    // Without --list the command is an argument error, status 2.
    EXPECT_EQ(r.status, 2) << r.said();
    EXPECT_TRUE(r.err.contains("images needs --list NAME")) << r.said();
    r = cli({"--library", defaultLibrary(), "images", "--list", "Nowhere"});
    EXPECT_EQ(r.status, 1) << r.said();
    EXPECT_TRUE(r.err.contains("There is no list named")) << r.said();
}

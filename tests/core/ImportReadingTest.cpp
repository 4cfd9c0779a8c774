// What the import stores of what it reads: whole libraries compared with
// recorded tables, logs without a numeric id, and an overlong field.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CoreTest.h"
#include "core/gsak/GsakColumns.h"
#include "core/database/tvDatabase.h"
#include "core/export/GpxExportJob.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/GPXReader.h"
#include "core/platform/SqlDatabase.h"

namespace {

// A column of GSAK's own (filled by a GSAK database, or by the GSAK extension of
// a GPX file GSAK or Trovella wrote): left out of the record.
bool gsakOnly(const QString &table, const QString &column)
{
    if (table != QLatin1String("waypoints"))
        return false;
    for (const GsakColumns::Added &a : GsakColumns::addedToLibrary())
        if (column.compare(QLatin1String(a.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct ImportGolden : CoreLibraryTest {
    // The whole content of the six tables, typed (quote()), row by row.
    static QString dump()
    {
        const struct {
            const char *table;
            const char *order;
        } tables[] = {{"waypoints", "waypointid"},
                      {"logs", "logid"},
                      {"cacheListKeys", "cachekeyid"},
                      {"cacheInLists", "cachelistid"},
                      {"cacheattributes", "rowid"},
                      {"travelbugs", "rowid"}};
        QString out;
        for (const auto &t : tables) {
            out += QStringLiteral("== %1\n").arg(QLatin1String(t.table));
            QStringList columns;
            for (auto rs = lib().connection().select(QStringLiteral("pragma table_info(%1)").arg(QLatin1String(t.table)));
                 !rs->eof(); rs->moveNext())
                if (!gsakOnly(QLatin1String(t.table), rs->field(QStringLiteral("name"))))
                    columns << rs->field(QStringLiteral("name"));
            QStringList quoted;
            for (const QString &c : columns)
                quoted << (c == QLatin1String("lastupdate") || c == QLatin1String("addedon")
                               ? QStringLiteral("case when `%1` is null then 'NULL' else '(time of import)' end").arg(c)
                               : QStringLiteral("quote(`%1`)").arg(c));
            auto rs = lib().connection().select(QStringLiteral("select %1 from %2 order by %3")
                                                 .arg(quoted.join(QLatin1Char(',')), QLatin1String(t.table),
                                                      QLatin1String(t.order)));
            EXPECT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
            for (; !rs->eof(); rs->moveNext()) {
                for (int i = 0; i < columns.size(); ++i) {
                    QString v = rs->idxField(i + 1);
                    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
                        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
                    out += columns[i] + QLatin1Char('=') + v + QLatin1Char('\n');
                }
                out += QLatin1String("--\n");
            }
        }
        return out;
    }
    static void emptyLibrary()
    {
        for (const char *table : {"waypoints", "logs", "cacheInLists", "cacheListKeys", "cacheattributes", "travelbugs"})
            lib().connection().execute(QStringLiteral("delete from ") + QLatin1String(table));
        lib().connection().commit();
    }
    // The tables against the recorded ones; the first line that differs says where.
    static void expectRecordedTables(const QString &golden)
    {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden.toStdString();
        const QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        const QStringList actual = dump().split(QLatin1Char('\n'));
        for (int i = 0; i < std::max(expected.size(), actual.size()); ++i) {
            if (expected.value(i) != actual.value(i)) {
                ADD_FAILURE() << "line " << i + 1 << ": expected \"" << expected.value(i).toStdString() << "\", got \""
                              << actual.value(i).toStdString() << '"';
                break;
            }
        }
    }
};

// Each file imported into an empty library gives exactly the tables recorded
// in tests/data/library/golden/<file>.txt: every row and column of waypoints,
// logs, cacheListKeys, cacheInLists, cacheattributes and travelbugs (the times
// of the import masked).
// TROVELLA_WRITE_GOLDEN=1 writes the files instead of comparing.
TEST_F(ImportGolden, LibrariesMatchTheRecordedTables)
{
    const QString data = QStringLiteral(TROVELLA_TEST_DATA);
    const QString real = QStringLiteral(TROVELLA_REAL_DATA);
    const QStringList files = {
        data + "/library/reader-edges.gpx",   real + "/GC7FA4.gpx",
        data + "/library/windows1252.gpx",    real + "/GCGCA8.gpx",
        data + "/library/caches.gpx",         real + "/GCGCA8_nasty.gpx",
        data + "/mainwindow/four-caches.gpx", real + "/gc1bkp3_gpx100.gpx",
        data + "/smartlists/six-caches.gpx",  real + "/tc2012.gpx",
        data + "/converter/pq_extension_1_0.gpx", data + "/library/shared-ids.gpx",
    };
    const bool write = qEnvironmentVariableIntValue("TROVELLA_WRITE_GOLDEN") == 1;
    // The real files are compared when they are there; the others always.
    QString realGap;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        if (file.startsWith(real)) {
            const QString gap = realDataMissing({QFileInfo(file).fileName()});
            if (!gap.isEmpty()) {
                if (realGap.isEmpty())
                    realGap = gap;
                continue;
            }
        }
        emptyLibrary();
        import(file);
        EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();
        const QString golden = data + "/library/golden/" + QFileInfo(file).fileName() + ".txt";
        QFile f(golden);
        if (write) {
            QDir().mkpath(QFileInfo(golden).path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(dump().toUtf8());
            continue;
        }
        expectRecordedTables(golden);
    }
    if (!realGap.isEmpty())
        GTEST_SKIP() << realGap.toStdString();
}

// Every table of a library (the index of positions by its rows, its own
// tables left out), each in the order of its rows, typed; the moments an
// import stamps masked.
QString everyTable()
{
    SqlDatabase &db = lib().connection();
    QStringList tables;
    for (auto rs = db.select("select name from sqlite_master where type='table' and name not like 'sqlite%' and "
                             "name not like 'spatial%' order by name");
         !rs->eof(); rs->moveNext())
        tables << rs->idxField(1);
    QString out;
    const auto dumpRows = [&](const QString &table, const QString &order) {
        QStringList columns;
        for (auto rs = db.select(QStringLiteral("pragma table_info(`%1`)").arg(table)); !rs->eof(); rs->moveNext())
            if (!gsakOnly(table, rs->field(QStringLiteral("name"))))
                columns << rs->field(QStringLiteral("name"));
        QStringList quoted{QStringLiteral("quote(%1)").arg(order)};
        for (const QString &c : columns)
            quoted << (QStringList{"lastupdate", "addedon", "at"}.contains(c, Qt::CaseInsensitive)
                           ? QStringLiteral("case when `%1` is null then 'NULL' else '(time of import)' end").arg(c)
                           : QStringLiteral("quote(`%1`)").arg(c));
        out += QStringLiteral("== %1\n").arg(table);
        auto rs = db.select(QStringLiteral("select %1 from `%2` order by %3").arg(quoted.join(','), table, order));
        EXPECT_FALSE(db.error()) << table.toStdString() << ": " << db.errorMessage().toStdString();
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 0; i <= columns.size(); ++i)
                row << (i ? columns[i - 1] : order) + '=' + rs->idxField(i + 1).replace('\\', "\\\\").replace('\n', "\\n");
            out += row.join('|') + '\n';
        }
    };
    for (const QString &table : tables)
        dumpRows(table, table == "newestlogs" ? "gcid" : "rowid");   // kept by code, without a rowid
    for (const char *index : {"spatial_caches", "spatial_childwaypoints"})
        dumpRows(QLatin1String(index), "id");
    return out;
}

// One library through a series of imports (the recorded files, a pocket query
// with its waypoints, a weekly refresh that replaces caches and records what
// changed, attributes) holds exactly the rows recorded in
// tests/data/library/golden/every-table.txt: every table, the index of
// positions included. What the import stores must not move when it is made faster.
// TROVELLA_WRITE_GOLDEN=1 writes the file instead of comparing.
TEST_F(ImportGolden, EveryTableAfterASeriesOfImportsMatchesTheRecordedRows)
{
    const QString data = QStringLiteral(TROVELLA_TEST_DATA);
    const QString real = QStringLiteral(TROVELLA_REAL_DATA);
    const QStringList realFiles = {"GC7FA4.gpx", "GCGCA8.gpx", "GCGCA8_nasty.gpx", "gc1bkp3_gpx100.gpx", "tc2012.gpx"};
    if (const QString gap = realDataMissing(realFiles); !gap.isEmpty())
        GTEST_SKIP() << gap.toStdString();
    QStringList files = {data + "/library/reader-edges.gpx", data + "/library/windows1252.gpx",
                         data + "/library/caches.gpx",       data + "/mainwindow/four-caches.gpx",
                         data + "/smartlists/six-caches.gpx", data + "/converter/pq_extension_1_0.gpx",
                         data + "/library/shared-ids.gpx",   data + "/library/fidelity/attributes.gpx",
                         data + "/library/pocketquery",      data + "/library/refresh/week1/23456789.gpx"};
    for (const QString &name : realFiles)
        files << real + "/" + name;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        import(file);
        EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();
    }
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(data + "/library/refresh/week2/23456789.gpx");
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();

    const QString golden = data + "/library/golden/every-table.txt";
    QFile f(golden);
    if (qEnvironmentVariableIntValue("TROVELLA_WRITE_GOLDEN") == 1) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(everyTable().toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden.toStdString();
    const QStringList expected = QString::fromUtf8(f.readAll()).split('\n');
    const QStringList actual = everyTable().split('\n');
    for (int i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        if (expected.value(i) != actual.value(i)) {
            ADD_FAILURE() << "line " << i + 1 << ": expected \"" << expected.value(i).toStdString() << "\", got \""
                          << actual.value(i).toStdString() << '"';
            break;
        }
    }
}

// A library exported as GPX and imported into an empty library again gives
// the same recorded tables: an owner's number without a name comes back, and
// logs that shared an id come back once each.
TEST_F(ImportGolden, AnExportImportsBackToTheRecordedTables)
{
    const QString data = QStringLiteral(TROVELLA_TEST_DATA);
    for (const QString name : {"shared-ids.gpx"}) {
        SCOPED_TRACE(name.toStdString());
        emptyLibrary();
        import(data + "/library/" + name);
        // Under the same name, so that its list is named the same.
        const QString exported = home() + "/exported/" + name;
        QDir().mkpath(home() + "/exported");
        const GpxExportJob::Result r = GpxExportJob::writeNow(lib(), {"All", 0, false, false, true}, exported);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        emptyLibrary();
        import(exported);
        EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();
        expectRecordedTables(data + "/library/golden/" + name + ".txt");
    }
}

QByteArray cacheWithLogs(const QByteArray &code, const QByteArray &logs)
{
    return "<wpt lat=\"1\" lon=\"2\"><name>" + code
           + "</name><groundspeak:cache><groundspeak:name>n</groundspeak:name><groundspeak:logs>" + logs
           + "</groundspeak:logs></groundspeak:cache></wpt>";
}

QByteArray log(const QByteArray &idAttribute, const QByteArray &text)
{
    return "<groundspeak:log" + idAttribute + "><groundspeak:text>" + text + "</groundspeak:text></groundspeak:log>";
}

QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" "
           "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">"
           + body + "</gpx>";
}

using ImportLogs = ImportGolden;

TEST_F(ImportLogs, LogsWithoutAPlainNumberForAnIdAreEachKept)
{
    const QByteArray first = cacheWithLogs("GCA1", log("", "no id") + log(" id=\"\"", "empty id")
                                                       + log(" id=\"abc\"", "letters") + log(" id=\"77\"", "numbered")
                                                       + log(" id=\"77.9\"", "decimal") + log(" id=\"0\"", "zero"));
    import(writeFile("a.gpx", document(first + cacheWithLogs("GCA2", log("", "other cache")))));
    // The plain numbers as written; the others get ids of their own, in the file's order.
    EXPECT_EQ(column("select logid||' '||foundnote from logs where gcid='GCA1' order by logid desc"),
              QStringList({"77 numbered", "0 zero", "-1 no id", "-2 empty id", "-3 letters", "-4 decimal"}));
    EXPECT_EQ(column("select logid from logs where logid<0 order by logid desc"), QStringList({"-1", "-2", "-3", "-4", "-5"}));

    // A later document goes on below the ids already given.
    import(writeFile("b.gpx", document(cacheWithLogs("GCB1", log(" id=\"x\"", "b1") + log("", "b2")))));
    EXPECT_EQ(column("select logid from logs where gcid='GCB1' order by logid desc"), QStringList({"-6", "-7"}));

    // Replacing the cache merges its logs: the file's version of 77, a new
    // one, and those the file no longer carries; none is lost or doubled.
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(writeFile("a2.gpx", document(cacheWithLogs("GCA1", log("", "again") + log(" id=\"77\"", "numbered again")
                                                                  + log("", "no id")))));
    EXPECT_EQ(column("select foundnote from logs where gcid='GCA1' order by foundnote"),
              QStringList({"again", "decimal", "empty id", "letters", "no id", "numbered again", "zero"}));
    EXPECT_EQ(count("select count(*) from logs"), 10);
}

// Ids that are no plain number, or that another cache's log already holds,
// used to be read by their leading digits and dropped as doubles.
TEST_F(ImportLogs, IdsThatCollideAreNeverLost)
{
    const QByteArray logs = log(" id=\"3f2504e0-4f89-11d3-9a0c-0305e82c3301\"", "guid")
                            + log(" id=\"12345678901234567890\"", "twenty digits") + log(" id=\"1e3\"", "exponent")
                            + log(" id=\"1000\"", "thousand") + log(" id=\"3\"", "three") + log(" id=\"-4\"", "negative")
                            + log(" id=\"12345678901234567891\"", "twenty digits too");
    import(writeFile("ids.gpx", document(cacheWithLogs("GCIDS", logs) + cacheWithLogs("GCOTHER", log(" id=\"1000\"", "its own")))));
    EXPECT_EQ(column("select foundnote from logs where gcid='GCIDS' order by foundnote"),
              QStringList({"exponent", "guid", "negative", "thousand", "three", "twenty digits", "twenty digits too"}));
    EXPECT_EQ(column("select logid from logs where gcid='GCIDS' and logid>0 order by logid"), QStringList({"3", "1000"}));
    // The other cache's log 1000 is its own log, under an id of its own.
    EXPECT_EQ(column("select foundnote from logs where gcid='GCOTHER' and logid<0"), QStringList{"its own"});
    EXPECT_EQ(value("select foundnote from logs where logid=1000"), "thousand");
    EXPECT_EQ(count("select count(*) from logs"), 8);
}

TEST_F(ImportLogs, AnOverlongFieldIsCutAndTheRestOfTheCacheStored)
{
    // Eleven megabytes of text in the long description of the first cache.
    const QByteArray huge = QByteArray("Caf\xC3\xA9 ").repeated(int(11u * 1024u * 1024u / 6u));
    const QByteArray body =
        "<wpt lat=\"1\" lon=\"2\"><name>GCBIG</name><groundspeak:cache><groundspeak:long_description>" + huge
        + "</groundspeak:long_description><groundspeak:owner>Owner after</groundspeak:owner>"
          "<groundspeak:logs>" + log(" id=\"5\"", "log after") + "</groundspeak:logs></groundspeak:cache></wpt>"
        + cacheWithLogs("GCNEXT", log(" id=\"6\"", "next cache"));
    import(writeFile("big.gpx", document(body)));
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();
    const QByteArray stored = value("select longdesc from waypoints where gcid='GCBIG'").toUtf8();
    EXPECT_LE(stored.size(), qsizetype(GPXReader::MaxFieldBytes));
    EXPECT_GT(stored.size(), qsizetype(GPXReader::MaxFieldBytes) - 6);
    EXPECT_TRUE(huge.startsWith(stored));   // cut between whole characters
    EXPECT_EQ(value("select owner from waypoints where gcid='GCBIG'"), "Owner after");
    EXPECT_EQ(column("select foundnote from logs order by logid"), QStringList({"log after", "next cache"}));
}

} // namespace

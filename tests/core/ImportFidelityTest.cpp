// Nothing a file carries is lost on the way in: logs that share an id, the
// cache extension wherever and under whatever prefix a file puts it, the
// extensions of other sites and their codes; and the program's own GPX comes
// back as the rows it was written from.
#include "TestLibrary.h"
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "CoreTest.h"
#include "core/edits/CacheEdits.h"
#include "core/export/GpxDocument.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

struct ImportFidelity : CoreLibraryTest {
    QString fixture(const QString &name) const { return copyFixture(QStringLiteral("library/fidelity/") + name); }
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }

    // Every row of the query, its columns joined, but for the columns left out
    // (nulls told apart from empty texts).
    static QStringList rows(const QString &sql, const QStringList &leftOut = {})
    {
        QStringList out;
        auto rs = lib().connection().select(sql);
        EXPECT_FALSE(lib().connection().error()) << sql.toStdString() << ": " << lib().connection().errorMessage().toStdString();
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 1; i <= rs->fieldCount(); ++i)
                if (!leftOut.contains(rs->columnName(i), Qt::CaseInsensitive))
                    row << rs->columnName(i) + QLatin1Char('=')
                               + (rs->isNull(rs->columnName(i)) ? QStringLiteral("(null)") : rs->idxField(i));
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    // The logs of a cache as the details pane lists them: "finder type day".
    static QStringList detailLogs(const QString &code)
    {
        QStringList out;
        for (const CacheQueries::Log &l : CacheQueries::detailLogs(lib(), code).value_or(std::vector<CacheQueries::Log>()))
            out << l.finder + QLatin1Char(' ') + l.type + QLatin1Char(' ') + l.date.left(10);
        return out;
    }
    // The finders of the logs the written GPX carries for a cache, in the file's order.
    QStringList writtenFinders(const QString &code) const
    {
        const QString path = home() + "/written.gpx";
        {
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            EXPECT_TRUE(GPXhelper::WriteGPX(lib(), &out, "All", 0, false, false, true));
        }
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(in.readAll());
        const qsizetype from = text.indexOf("<name>" + code + "</name>");
        const qsizetype to = text.indexOf("</wpt>", from);
        QStringList out;
        const QRegularExpression finder("<groundspeak:finder>([^<]*)</groundspeak:finder>");
        for (auto it = finder.globalMatch(text.mid(from, to - from)); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }
};

TEST_F(ImportFidelity, DifferentLogsSharingAnIdAreKeptAndAnExactRepeatIsOne)
{
    const QString file = fixture("sharedids.gpx");
    import(file);
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    // Ann's log twice is one log; Bob's and Cy's, which carry her id, are logs of their own.
    const QStringList expected = {"Cy Write note 2024-06-01", "Eve Found it 2024-05-01", "Ann Found it 2024-05-01",
                                  "Bob Didn't find it 2024-04-02", "Dee Found it 2024-03-03"};
    EXPECT_EQ(detailLogs("GC1ID01"), expected);
    EXPECT_EQ(value("select FoundBy from logs where logid=500"), "Ann");

    // Imported again, with either answer, the logs are the same rows.
    const QStringList logs = rows("select * from logs order by logid");
    for (const DuplicateQuestion::Answer answer : {DuplicateQuestion::ReplaceExisting, DuplicateQuestion::SkipDuplicates}) {
        SCOPED_TRACE(int(answer));
        recorder.answerDuplicate(answer);
        ThreadParseGPX::of(lib())->duplicateAnswer = DuplicateQuestion::NotAsked;
        import(file);
        EXPECT_EQ(rows("select * from logs order by logid"), logs);
    }
}

TEST_F(ImportFidelity, LogsAreReadShownAndWrittenNewestFirst)
{
    import(fixture("sharedids.gpx"));
    const QStringList newestFirst = {"Cy", "Eve", "Ann", "Bob", "Dee"};
    QStringList viewer;
    for (const Log &l : CacheQueries::viewerLogs(lib(), "GC1ID01", CacheQueries::LogFilter::All).value_or(std::vector<Log>()))
        viewer << l.finder;
    EXPECT_EQ(viewer, newestFirst);
    QStringList exported;
    for (const CacheQueries::Log &l : CacheQueries::exportLogs(lib(), "GC1ID01").value_or(std::vector<CacheQueries::Log>()))
        exported << l.finder;
    EXPECT_EQ(exported, newestFirst);
    EXPECT_EQ(writtenFinders("GC1ID01"), newestFirst);
    // The Found filter keeps the order.
    QStringList found;
    for (const Log &l : CacheQueries::viewerLogs(lib(), "GC1ID01", CacheQueries::LogFilter::Found).value_or(std::vector<Log>()))
        found << l.finder;
    EXPECT_EQ(found, QStringList({"Eve", "Ann", "Dee"}));
}

TEST_F(ImportFidelity, TheCacheExtensionIsReadWhereverAndUnderWhateverPrefixTheFilePutsIt)
{
    import(fixture("dialect10.gpx"));
    import(fixture("dialect11.gpx"));
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    ASSERT_EQ(codes(), QStringList({"GC1DI01", "GC1DI02", "GC1DI03"}));
    // The same cache in GPX 1.0, inside GPX 1.1's <extensions> (1.0.2) and under
    // the prefix "c" (1.0): the same row and the same log.
    const QStringList stamps = {"gcid", "waypointid", "addedon", "lastupdate"};
    const QStringList posted = rows("select * from waypoints where gcid='GC1DI01'", stamps);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted.first().contains("type=Multi-cache|")) << posted.first().toStdString();
    EXPECT_TRUE(posted.first().contains("hint=Under the larch")) << posted.first().toStdString();
    const QStringList log = rows("select * from logs where gcid='GC1DI01'", {"logid", "gcid"});
    ASSERT_EQ(log.size(), 1);
    for (const char *code : {"GC1DI02", "GC1DI03"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(rows(QStringLiteral("select * from waypoints where gcid='%1'").arg(code), stamps), posted);
        EXPECT_EQ(rows(QStringLiteral("select * from logs where gcid='%1'").arg(code), {"logid", "gcid"}), log);
    }
}

TEST_F(ImportFidelity, OtherSitesExtensionsFillWhatTheyCarryAndTheirCodesAreKept)
{
    import(fixture("othersites.gpx"));
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(codes(), QStringList({"GCE286", "OC5952", "TCNZ"}));
    // Opencaching's type and size, opencaching.com's difficulty and terrain.
    EXPECT_EQ(value("select type||'|'||size from waypoints where gcid='OC5952'"), "Quiz|Micro");
    EXPECT_EQ(count("select count(*) from waypoints where gcid='OC5952' and difficulty=2.5 and terrain=4"), 1);
    // Terracaching's fields and log.
    EXPECT_EQ(value("select name||'|'||owner||'|'||type||'|'||size||'|'||country||'|'||state||'|'||longdesc||'|'||hint "
                    "from waypoints where gcid='TCNZ'"),
              "Harbour|Kiri|Classic|Small|New Zealand|Auckland|By the ferry.|Below the sign");
    EXPECT_EQ(rows("select logid,foundType,FoundBy,FoundNote,FoundDateTime from logs where gcid='TCNZ'"),
              QStringList{"logid=77|foundType=Found it|FoundBy=Moana|FoundNote=Nice view.|FoundDateTime=2012-01-02T00:00:00"});
}

TEST(StoredCode, BareShortCodesGetGCAndOtherSitesCodesStayAsWritten)
{
    const struct {
        const char *code;
        const char *stored;
    } cases[] = {
        // Bare short codes of geocaching.com.
        {"E286", "GCE286"}, {"e286", "GCE286"}, {"Aid3", "GCAID3"}, {"1AB2C", "GC1AB2C"}, {"AB", "GCAB"},
        // Its own codes, and every code of eight characters or more.
        {"GC1AB2C", "GC1AB2C"}, {"gc12", "gc12"}, {"GC", "GC"}, {"N1234567", "N1234567"}, {"ABCDEFGHIJ", "ABCDEFGHIJ"},
        // Other sites: opencaching's national sites, terracaching, Geocaching
        // Australia, Waymarking, lab caches.
        {"OC5952", "OC5952"}, {"oc5952", "oc5952"}, {"OK0123", "OK0123"}, {"OP1A2B", "OP1A2B"}, {"OU0042", "OU0042"},
        {"OB1234", "OB1234"}, {"OZ1234", "OZ1234"}, {"OS0001", "OS0001"}, {"OR00A1", "OR00A1"}, {"TCNZ", "TCNZ"},
        {"GA1234", "GA1234"}, {"TP0815", "TP0815"}, {"WM1ABC", "WM1ABC"}, {"LC1X2Y", "LC1X2Y"},
        // A prefix alone is no code of another site.
        {"OC", "GCOC"}, {"TC", "GCTC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LibraryManager::storedCode(c.code), c.stored) << c.code;
}

TEST_F(ImportFidelity, TheProgramsOwnGpxComesBackAsTheRowsItWasWrittenFrom)
{
    import(fixture("roundtrip.gpx"));
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    ASSERT_EQ(codes(), QStringList({"GC1RT01", "GC1RT02"}));
    // Found by the user, as the field notes mark it; a note and a correction of the user's.
    ASSERT_TRUE(CacheEdits::markFound(lib(), {"GC1RT01"}));
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC1RT01", "Came by bike."));
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(lib(), "GC1RT01", 47.605, 8.605));

    // What differs: the times of the import (addedon, lastupdate), and the
    // list each file makes is named after the file.
    const QStringList stamps = {"addedon", "lastupdate"};
    const auto tables = [&] {
        return QStringList{rows("select * from waypoints order by waypointid", stamps).join('\n'),
                           rows("select * from logs order by logid").join('\n'),
                           rows("select * from childwaypoints order by parent,rowid").join('\n'),
                           rows("select * from cacheattributes order by gcid,rowid").join('\n'),
                           rows("select * from travelbugs order by gcid,rowid").join('\n'),
                           rows("select gcid from cacheinlists order by gcid").join('\n')};
    };
    const QStringList before = tables();
    EXPECT_TRUE(before[0].contains("foundstatus=Owner")) << before[0].toStdString();
    EXPECT_TRUE(before[0].contains("corrected=1")) << before[0].toStdString();
    EXPECT_TRUE(before[0].contains("usernote=Solved on the train.")) << before[0].toStdString();
    EXPECT_EQ(count("select count(*) from logs"), 4);
    EXPECT_EQ(count("select count(*) from childwaypoints"), 2);
    EXPECT_TRUE(before[0].contains("cacheid=701|favpoints=23")) << before[0].toStdString();
    EXPECT_TRUE(before[1].contains("finderid=4102|encoded=1")) << before[1].toStdString();
    EXPECT_EQ(count("select count(*) from cacheattributes where inc=0"), 1);
    EXPECT_EQ(count("select count(*) from travelbugs"), 1);

    const QString path = home() + "/export.gpx";
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(GPXhelper::WriteGPX(lib(), &out, "All", 0, false, false, true));
    }

    // Into a fresh library: the same rows.
    testSettings().name = "second";
    ASSERT_TRUE(TestLibrary::open());
    import(path);
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    const QStringList fresh = tables();
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(fresh[i].toStdString(), before[i].toStdString()) << "table " << i;
    EXPECT_EQ(lists(), QStringList{"export.gpx"});

    // Into the library it came from, replacing: nothing changes.
    testSettings().name = LibrarySettings().name;   // the default library
    ASSERT_TRUE(TestLibrary::open());
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(path);
    EXPECT_EQ(recorder.duplicateQuestions, 1);
    const QStringList replaced = tables();
    for (int i = 0; i < before.size() - 1; ++i)
        EXPECT_EQ(replaced[i].toStdString(), before[i].toStdString()) << "table " << i;
}

// What a phone app or another manager takes from the GSAK extension of the
// written file, read by the extension's element names: "GcNote", "UserFound",
// "LatBeforeCorrect", "LonBeforeCorrect", "UserFlag", "Lock".
QMap<QString, QString> gsakFieldsOf(const QString &path, const QString &code)
{
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&in);
    QMap<QString, QString> out;
    QString name;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name") && xml.namespaceUri() == QLatin1String("http://www.topografix.com/GPX/1/0"))
            name = xml.readElementText();
        else if (name == code && xml.namespaceUri() == QLatin1String("http://www.gsak.net/xmlv1/6")
                 && xml.name() != QLatin1String("wptExtension"))
            out.insert(xml.name().toString(), xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

TEST_F(ImportFidelity, ThePersonalNoteFlagAndLockGoWhereOtherProgramsReadThemAndComeBack)
{
    import(fixture("roundtrip.gpx"));
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    const QString note = "Under the third stone.\nBring a torch & <gloves>.";
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC1RT02", note));
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(lib(), "GC1RT02", 47.615, 8.625));
    ASSERT_TRUE(CacheEdits::markFound(lib(), {"GC1RT02"}));
    lib().connection().execute("update waypoints set lastfound='2026-11-03 14:20:00', userflag='True', locked='1' "
                            "where gcid='GC1RT02'");
    ASSERT_TRUE(lib().connection().commit()) << lib().connection().errorMessage().toStdString();
    const QString path = home() + "/phone.gpx";
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(GPXhelper::WriteGPX(lib(), &out, "All", 0, false, false, true));
    }

    // Read as the other program's parser does: by the extension's documented fields.
    const QMap<QString, QString> fields = gsakFieldsOf(path, "GC1RT02");
    EXPECT_EQ(fields.value("GcNote"), note);
    EXPECT_EQ(fields.value("UserNote"), note);
    EXPECT_EQ(fields.value("UserFound"), "2026-11-03T14:20:00");
    EXPECT_EQ(fields.value("UserFlag"), "true");
    EXPECT_EQ(fields.value("Lock"), "true");
    EXPECT_FALSE(fields.value("LatBeforeCorrect").isEmpty());
    EXPECT_FALSE(fields.value("LonBeforeCorrect").isEmpty());
    // A cache with no flag, lock or note says none of them.
    const QMap<QString, QString> plain = gsakFieldsOf(path, "GC1RT01");
    for (const char *absent : {"GcNote", "UserFlag", "Lock"})
        EXPECT_FALSE(plain.contains(absent)) << absent;

    // The file as a phone app writes it back (the note in GcNote only) comes
    // into a fresh library with the correction, the note, the find date, the flag and the lock.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    text.remove(QRegularExpression("<gsak:UserNote>[^<]*</gsak:UserNote>"));
    ASSERT_FALSE(text.contains("UserNote"));
    const QString phone = home() + "/from-phone.gpx";
    {
        QFile out(phone);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    testSettings().name = "second";
    ASSERT_TRUE(TestLibrary::open());
    import(phone);
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1RT02'"), note);
    EXPECT_EQ(value("select corrected||' '||latitude||' '||longitude from waypoints where gcid='GC1RT02'"),
              "1 47.615 8.625");
    EXPECT_EQ(value("select lastfound from waypoints where gcid='GC1RT02'"), "2026-11-03 14:20:00");
    EXPECT_EQ(value("select userflag||' '||locked from waypoints where gcid='GC1RT02'"), "true true");
    EXPECT_EQ(value("select count(*) from waypoints where gcid='GC1RT01' and (userflag is not null or locked is not null)"),
              "0");
}

} // namespace

// The weekly refresh of a pocket query as the window does it: the program
// started on the week's file, the duplicate question answered with Return, and
// the program then killed (SIGKILL, no clean-up of its own). The run of the
// program is a child process (this test program again, running only the
// program's run below), so that the kill stops it dead as it would stop a
// user's; the library it leaves is then opened and compared with the states
// before and after the file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

#include "AppHarness.h"
#include "LibraryRows.h"
#include "ModalScript.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include "gui/app/Pellow1.h"
#include "gui/shown/ShownForms.h"

namespace {

// The run's home and the file it is started on, handed to the child.
const char *const kRunHome = "TROVELLA_TEST_REFRESH_HOME";
const char *const kRunFile = "TROVELLA_TEST_REFRESH_FILE";

constexpr int kCaches = 3000;

// A week of the pocket query "Night Walk": week 1 brings caches 0 to 2999,
// week 2 caches 300 to 3299, each with another difficulty and one more log.
QByteArray week(int n)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gpx version=\"1.0\" "
                     "xmlns=\"http://www.topografix.com/GPX/1/0\" "
                     "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n<name>Night Walk</name>\n";
    const int first = n == 1 ? 0 : kCaches / 10;
    for (int i = first; i < first + kCaches; ++i) {
        const QByteArray code = "GCW" + QByteArray::number(i), number = QByteArray::number(i);
        out += "<wpt lat=\"" + QByteArray::number(46 + (i % 500) / 1000.0, 'f', 6) + "\" lon=\""
               + QByteArray::number(8 + (i % 700) / 1000.0, 'f', 6) + "\"><name>" + code + "</name><desc>Walk "
               + number + "</desc><sym>Geocache</sym><type>Geocache|Traditional Cache</type><groundspeak:cache id=\""
               + number + "\" available=\"True\" archived=\"False\"><groundspeak:name>Walk " + number
               + "</groundspeak:name><groundspeak:type>Traditional Cache</groundspeak:type><groundspeak:difficulty>"
               + (n == 1 ? "1.5" : "2") + "</groundspeak:difficulty><groundspeak:terrain>2</groundspeak:terrain>"
               + "<groundspeak:long_description html=\"False\">Along the river to stone " + number
               + ".</groundspeak:long_description><groundspeak:logs>";
        for (int l = 1; l <= n; ++l)
            out += "<groundspeak:log id=\"" + QByteArray::number(10 * i + l) + "\"><groundspeak:date>2026-11-0"
                   + QByteArray::number(l) + "T10:00:00Z</groundspeak:date><groundspeak:type>Found it"
                   + "</groundspeak:type><groundspeak:finder id=\"7\">Bo</groundspeak:finder><groundspeak:text "
                   + "encoded=\"False\">Found in week " + QByteArray::number(l) + ".</groundspeak:text></groundspeak:log>";
        out += "</groundspeak:logs></groundspeak:cache></wpt>\n";
    }
    return out + "</gpx>\n";
}

QString write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// What the run tells the test that watches it, one line at a time.
void say(const QByteArray &line) { std::cout << "refresh: " << line.constData() << std::endl; }

// The library's rows that a refresh writes (its record of changes too), without the moments it stamps.
QString state(const QString &file)
{
    SqlDatabase conn;
    conn.setDatabaseFile(file);
    EXPECT_TRUE(conn.connect()) << file.toStdString() << ": " << conn.errorMessage().toStdString();
    const QString rows = LibraryRows::snapshotOf(conn, LibraryRows::importTables() << QStringLiteral("cachechanges"),
                                                 {QStringLiteral("addedon"), QStringLiteral("lastupdate"),
                                                  QStringLiteral("at")});
    conn.close();
    return rows;
}

// What a refresh of the query leaves, counted: members marked "not in the last
// refresh", members, changes recorded, logs of week 2.
QString counts(const QString &file)
{
    SqlDatabase conn;
    conn.setDatabaseFile(file);
    EXPECT_TRUE(conn.connect()) << file.toStdString();
    auto rs = conn.select("select (select count(*) from cacheinlists where notinrefresh=1),(select count(*) from "
                          "cacheinlists),(select count(*) from cachechanges),(select count(*) from logs where "
                          "FoundNote like '%week 2%')");
    const QString said = QStringLiteral("%1 of %2 members marked, %3 changes recorded, %4 logs of week 2")
                             .arg(rs->idxField(1), rs->idxField(2), rs->idxField(3), rs->idxField(4));
    rs.reset();
    conn.close();
    return said;
}

struct ChildRun {
    bool killed = false;
    QProcess::ExitStatus ending = QProcess::NormalExit;
    int exitCode = -1;
    QStringList said;
};

// The program's run in a child process on a copy of `home`, killed when it says `killAt` (never when empty).
ChildRun runRefresh(const QString &home, const QString &file, const QString &killAt)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRunHome, home);
    env.insert(kRunFile, file);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_WindowRefreshRun.*"});
    ChildRun run;
    if (!p.waitForStarted())
        return run;
    QByteArray pending;
    while (!run.killed && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        pending += p.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.startsWith("refresh: "))
                continue;
            run.said << line.mid(9);
            if (!killAt.isEmpty() && run.said.last() == killAt) {
                p.kill();   // SIGKILL
                run.killed = true;
                break;
            }
        }
    }
    p.waitForFinished(180000);
    if (!run.killed) {
        run.ending = p.exitStatus();
        run.exitCode = p.exitCode();
        if (run.exitCode != 0)
            std::cerr << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    }
    return run;
}

void copyHome(const QString &from, const QString &to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    ASSERT_EQ(QProcess::execute("cp", {"-a", from + "/.", to}), 0);
}

} // namespace

// The program's run, in the child: started on the file, Return on the
// duplicate question, its progress said as it comes; it ends once the
// import is done.
TEST(DISABLED_WindowRefreshRun, StartedOnTheWeeksFile)
{
    const QString home = qEnvironmentVariable(kRunHome), file = qEnvironmentVariable(kRunFile);
    ASSERT_FALSE(home.isEmpty() || file.isEmpty());
    TestFiles::HomeVariables kept;
    TestFiles::pointHomeAt(home);
    TestApp app({file});
    ModalScript::clear();
    ModalScript::queueScript("AskDuplicate", [](QWidget *w) {
        say("question");
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused && w->isAncestorOf(focused) ? focused : w, Qt::Key_Return);
        say("answered");
    });
    app.start();
    ASSERT_TRUE(app->startupComplete());
    ThreadParseGPX *job = LibraryManager::importThread();
    ASSERT_NE(job, nullptr);
    QObject::connect(job, &ThreadParseGPX::progress, job, [](int percent) { say("progress " + QByteArray::number(percent)); });
    QObject::connect(job, &ThreadParseGPX::runSummarized, job, [job](const ImportSummary &s) {
        say(s.text().toUtf8());
        say("ended");
    });
    ASSERT_TRUE(TestApp::runUntil([job] { return !job->isBusy(); }, 170000));
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"AskDuplicate"});
}

// A kill at any moment after the question leaves the library as it was
// before the file or as the whole file left it: the members the query no
// longer brings marked, its caches refreshed and the record of what changed,
// all of them or none.
TEST(WindowRefresh, AKillAfterTheDuplicateQuestionLeavesTheLibraryBeforeOrAfterTheFile)
{
    TestHome home;
    const QString week2 = write(home.path() + "/12345678.gpx", week(2));
    const QString ready = home.path() + "/week1";
    {
        TestHome first;
        {
            TestApp app;
            app.start();
            ASSERT_TRUE(app->startupComplete());
            LibraryManager::importFile(write(first.path() + "/12345678.gpx", week(1)));
            ASSERT_TRUE(TestApp::runUntil([] { return !LibraryManager::importThread()->isBusy(); }, 120000));
        }
        copyHome(first.path(), ready);
    }
    const QString library = "/.local/share/Dovrik/Trovella/trovellaLibrary.rsd";
    const QString before = state(ready + library);
    ASSERT_EQ(counts(ready + library), "0 of 3000 members marked, 0 changes recorded, 0 logs of week 2");

    // The whole run, for the state after the file.
    copyHome(ready, home.path() + "/whole");
    const ChildRun whole = runRefresh(home.path() + "/whole", week2, QString());
    ASSERT_EQ(whole.exitCode, 0) << whole.said.join(" / ").toStdString();
    ASSERT_TRUE(whole.said.contains("answered") && whole.said.contains("ended")) << whole.said.join(" / ").toStdString();
    const QString after = state(home.path() + "/whole" + library);
    // The caches the query no longer brings are marked; every cache of the week is recorded.
    ASSERT_EQ(counts(home.path() + "/whole" + library),
              "300 of 3300 members marked, 6000 changes recorded, 3000 logs of week 2");

    int killedMidRefresh = 0, asBefore = 0;
    QStringList moments = {"answered"};
    for (const QString &said : whole.said)
        if (said.startsWith("progress ") && said != "progress 0")
            moments << said;
    for (const QString &moment : moments) {
        SCOPED_TRACE("killed at \"" + moment.toStdString() + "\"");
        const QString killedHome = home.path() + "/killed " + moment;
        copyHome(ready, killedHome);
        const ChildRun run = runRefresh(killedHome, week2, moment);
        if (!run.killed)
            continue;
        killedMidRefresh += !run.said.contains("ended");
        const QString now = state(killedHome + library);
        asBefore += now == before;
        if (now == before || now == after)
            continue;
        ADD_FAILURE() << "neither before nor after the file: " << counts(killedHome + library).toStdString();
    }
    EXPECT_GT(killedMidRefresh, 0) << "no kill came while the refresh ran";
    EXPECT_GT(asBefore, 0) << "no kill came before the refresh's end";
}

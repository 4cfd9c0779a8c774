#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "TestHome.h"
#include "core/platform/SqlDatabase.h"
#include "gui/app/InstanceMessage.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/app/SingleInstance.h"
#include "gui/mainwindow/MainWindow.h"

namespace {

const QByteArray kHead("TROVELLA-OPEN/1\0", 16);

QByteArray raw(std::initializer_list<QByteArray> entries)
{
    QByteArray out = kHead;
    for (const QByteArray &e : entries)
        out.append(e).append('\0');
    return out.append('\0');
}

// The library a start in this home opens, made by a first start in the test.
QString defaultLibrary(const TestHome &home)
{
    {
        TestApp first;
        first.start();
    }
    return home.libraryFolder() + "/trovellaLibrary.rsd";
}

// The real program, started in the test's home with these documents.
void startProgram(QProcess &program, const QStringList &documents = {})
{
    program.setProgram(QStringLiteral(TROVELLA_PROGRAM));
    program.setArguments(documents);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start();
}

QStringList codesIn(const QString &library)
{
    SqlDatabase db;
    db.setDatabaseFile(library);
    QStringList codes;
    if (!db.connect())
        return codes;
    for (auto rs = db.select("select gcid from waypoints order by gcid"); rs && !rs->eof(); rs->moveNext())
        codes << rs->field("gcid");
    return codes;
}

} // namespace

TEST(InstanceMessage, OnlyAWholeMessageOfAbsolutePathsWithinItsBoundsIsRead)
{
    const QStringList paths{"/home/u/Pocket Query ü.gpx", "/tmp/a\nb.zip"};
    EXPECT_EQ(InstanceMessage::decode(InstanceMessage::encode(paths)), paths);
    EXPECT_EQ(InstanceMessage::decode(InstanceMessage::encode({})), QStringList());   // a bare start
    EXPECT_EQ(InstanceMessage::decode(raw({QByteArray(4096, 'a').replace(0, 1, "/")})).value_or(QStringList()).size(), 1);

    QList<QByteArray> many;
    for (int i = 0; i <= InstanceMessage::kMostPaths; ++i)
        many << "/f" + QByteArray::number(i);
    QByteArray tooMany = kHead;
    for (const QByteArray &m : many)
        tooMany.append(m).append('\0');
    tooMany.append('\0');
    const struct {
        const char *what;
        QByteArray bytes;
    } refused[] = {
        {"a relative path", raw({"caches.gpx"})},
        {"a command in place of the head", QByteArray("RUN\0/bin/sh\0\0", 13)},
        {"no head", QByteArray("/a.gpx\0\0", 8)},
        {"not ended", kHead + QByteArray("/a.gpx\0", 7)},
        {"an empty path between two", raw({"/a"}) .chopped(1) + QByteArray("\0/b\0\0", 5)},
        {"a path longer than a path can be", raw({"/" + QByteArray(4096, 'a')})},
        {"more paths than a start is given", tooMany},
        {"more bytes than a message holds", raw({"/" + QByteArray(InstanceMessage::kMostBytes, 'a')})},
        {"nothing", QByteArray()},
    };
    for (const auto &c : refused)
        EXPECT_FALSE(InstanceMessage::decode(c.bytes).has_value()) << c.what;
    EXPECT_TRUE(InstanceMessage::encode({"caches.gpx"}).isEmpty());
    EXPECT_TRUE(InstanceMessage::encode(QStringList(InstanceMessage::kMostPaths + 1, "/a")).isEmpty());
}

TEST(SingleInstance, TheSocketAnswersOnlyAWholeMessageOfPathsAndOnlyItsUser)
{
    TestHome home;
    TestApp app;   // the event loop the socket's notices come by
    SingleInstance server;
    const QString library = home.path() + "/some library.rsd";
    ASSERT_TRUE(server.listen(library));
    const QString socket = SingleInstance::socketPath(library);
    EXPECT_EQ(QFileInfo(socket).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(QFileInfo(socket).path()).permissions() & (QFile::ExeOther | QFile::ExeGroup), QFile::Permissions());
    QSignalSpy arrived(&server, &SingleInstance::documentsArrived);

    // Says `bytes` on the socket and gives what came back.
    const auto say = [&](const QByteArray &bytes) {
        QLocalSocket client;
        client.connectToServer(socket);
        EXPECT_TRUE(client.waitForConnected(2000));
        client.write(bytes);
        QByteArray answer;
        TestApp::runUntil([&] {
            answer += client.readAll();
            return client.state() == QLocalSocket::UnconnectedState || answer.endsWith('\n');
        });
        return answer;
    };
    EXPECT_EQ(say(QByteArray("RUN\0/bin/sh -c x\0\0", 19)), "NO\n");
    EXPECT_EQ(say(raw({"relative.gpx"})), "NO\n");
    EXPECT_EQ(say(QByteArray(InstanceMessage::kMostBytes + 10, 'x')), QByteArray());   // cut off, no answer
    EXPECT_EQ(arrived.count(), 0);
    EXPECT_EQ(say(raw({"/a.gpx", "/b c.zip"})), "OK\n");
    ASSERT_EQ(arrived.count(), 1);
    EXPECT_EQ(arrived.at(0).at(0).toStringList(), (QStringList{"/a.gpx", "/b c.zip"}));
}

TEST(SingleInstance, ASecondStartHandsItsFileToTheRunningProgramAndEnds)
{
    TestHome home;
    const QString library = defaultLibrary(home);
    const QString gpx = home.copyFixture("library/caches.gpx", "week two.gpx");
    QProcess first;
    startProgram(first);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(TestApp::runUntil([&] { return QFileInfo::exists(SingleInstance::socketPath(library)); }, 30000))
        << first.readAll().toStdString();

    QProcess second;
    startProgram(second, {gpx});
    ASSERT_TRUE(second.waitForFinished(30000)) << second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first program imported the file into its library.
    EXPECT_TRUE(TestApp::runUntil([&] { return codesIn(library).contains("GC1A2B3"); }, 30000))
        << codesIn(library).join(' ').toStdString();
    first.kill();
    first.waitForFinished();
}

TEST(SingleInstance, ABareSecondStartRaisesTheRunningWindow)
{
    TestHome home;
    defaultLibrary(home);
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    ASSERT_TRUE(app->singleInstance()->listening());
    MainWindow *window = MainWindow::instance();
    window->hide();

    QProcess second;
    startProgram(second);
    ASSERT_TRUE(TestApp::runUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(window->isVisible());
}

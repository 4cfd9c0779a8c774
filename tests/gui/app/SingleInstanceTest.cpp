#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A folder of the home whose path leaves no room for a socket in it (a
// socket's path holds at most 107 bytes), private to the user.
QString longFolder(const TestHome &home, const QString &name)
{
    const QString folder = home.path() + "/" + name + QString(120, QLatin1Char('x'));
    QDir().mkpath(folder);
    QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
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
    const SingleInstance::Address socket = server.address();
    ASSERT_FALSE(socket.abstract) << socket.text().toStdString();
    EXPECT_EQ(QFileInfo(socket.name).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(QFileInfo(socket.name).path()).permissions() & (QFile::ExeOther | QFile::ExeGroup), QFile::Permissions());
    QSignalSpy arrived(&server, &SingleInstance::documentsArrived);

    // Says `bytes` on the socket and gives what came back.
    const auto say = [&](const QByteArray &bytes) {
        QLocalSocket client;
        client.connectToServer(socket.name);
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
    ASSERT_TRUE(TestApp::runUntil([&] { return SingleInstance::running(library); }, 30000))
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

// The socket lies in the runtime folder; where that path is too long for a
// socket, in the temporary folder; where that is too long too, under an
// abstract name. Wherever it is, a later start finds it.
TEST(SingleInstance, ASocketPathTooLongForItsFolderFallsBackToAShorterPlaceThatLaterStartsFind)
{
    const struct {
        const char *what;
        bool longRuntime, longTemporary;
        const char *folder;   // where the socket lies ("": an abstract name)
    } cases[] = {
        {"both short", false, false, "/run/"},
        {"a long runtime folder", true, false, "/tmp/"},
        {"both long", true, true, ""},
    };
    for (const auto &c : cases) {
        TestHome home;
        TestApp app;
        if (c.longRuntime)
            qputenv("XDG_RUNTIME_DIR", longFolder(home, "run").toUtf8());
        if (c.longTemporary)
            qputenv("TMPDIR", longFolder(home, "tmp").toUtf8());
        const QString library = home.path() + "/library.rsd";
        SingleInstance server;
        ASSERT_TRUE(server.listen(library)) << c.what << ": " << server.failure().toStdString();
        const SingleInstance::Address at = server.address();
        EXPECT_EQ(at.abstract, QString(c.folder).isEmpty()) << c.what << ": " << at.text().toStdString();
        if (!at.abstract) {
            EXPECT_TRUE(at.name.startsWith(home.path() + c.folder)) << c.what << ": " << at.text().toStdString();
        }
        EXPECT_TRUE(SingleInstance::running(library)) << c.what;
        EXPECT_FALSE(SingleInstance::running(home.path() + "/another library.rsd")) << c.what;
    }
}

// The real program with both folders too long for a socket: a second start
// still hands its file over and ends.
TEST(SingleInstance, WithLongRuntimeAndTemporaryFoldersASecondStartStillHandsItsFileOver)
{
    TestHome home;
    qputenv("XDG_RUNTIME_DIR", longFolder(home, "run").toUtf8());
    qputenv("TMPDIR", longFolder(home, "tmp").toUtf8());
    const QString library = defaultLibrary(home);
    const QString gpx = home.copyFixture("library/caches.gpx", "week two.gpx");
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    ASSERT_TRUE(app->singleInstance()->listening()) << app->singleInstance()->failure().toStdString();
    EXPECT_TRUE(app->singleInstance()->address().abstract);

    QProcess second;
    startProgram(second, {gpx});
    ASSERT_TRUE(TestApp::runUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(TestApp::runUntil([&] { return codesIn(library).contains("GC1A2B3"); }, 30000))
        << codesIn(library).join(' ').toStdString();
}

// Another user holds the abstract name (and says "OK" to anything) while
// neither folder has room for a socket: the program says that later starts
// cannot reach it, and a later start never hands its files to the stranger.
TEST(SingleInstance, WhenNoSocketCanBeMadeTheStatusLineSaysSoAndNoFileGoesToAnotherUser)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "a socket of another user is made by root only";
    TestHome home;
    qputenv("XDG_RUNTIME_DIR", longFolder(home, "run").toUtf8());
    qputenv("TMPDIR", longFolder(home, "tmp").toUtf8());
    const QString library = defaultLibrary(home);
    const QByteArray name = SingleInstance::addresses(library).back().name.toUtf8();
    ASSERT_TRUE(SingleInstance::addresses(library).back().abstract);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t stranger = ::fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path + 1, name.constData(), size_t(name.size()));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0
            || ::listen(fd, 8) != 0)
            ::_exit(2);
        (void)!::write(ready[1], "r", 1);
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c >= 0) {
                // A caller that hangs up first must not end the stranger (SIGPIPE).
                (void)!::send(c, "OK\n", 3, MSG_NOSIGNAL);
                ::close(c);
            }
        }
    }
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    {
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        EXPECT_FALSE(app->singleInstance()->listening());
        MainWindow::instance()->finishRefresh();
        QCoreApplication::processEvents();
        const QString said = MainWindow::instance()->txtStatusLine->text();
        EXPECT_TRUE(said.startsWith("Files opened later with Trovella cannot be handed to this window (@trovella-"))
            << said.toStdString();
        const QString gpx = home.copyFixture("library/caches.gpx", "week two.gpx");
        EXPECT_EQ(SingleInstance::handOver(library, {gpx}, 300), SingleInstance::HandOver::NoneRunning);
    }
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}

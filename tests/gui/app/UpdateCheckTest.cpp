/*
 * Tests the update check end to end against local servers: which page is read, how its text
 * decides between an update dialog, an up-to-date message, a no-answer message or silence, and how
 * the reminder and beta preferences change that. The helper check() queues scripts for both update
 * dialogs and runs one check through the event loop until the app no longer reports it pending. It
 * then returns what was shown as a Seen record, clearing ModalScript before and after so that no
 * texts leak between checks. StallingServer supplies servers that never finish answering, for the
 * deadline tests. Further tests cover HttpGet's handling of answers and the two update dialogs'
 * buttons, text and position.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

#include "AppHarness.h"
#include "TestHome.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/MakerSite.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/tools/frmGPSConvert.h"
#include "gui/platform/ModalShow.h"
#include "gui/app/Pellow1.h"
#include "gui/platform/SystemOpen.h"
#include "gui/app/UpdateAvailableWindow.h"
#include "gui/app/UpdateBetaAvailableWindow.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/HttpGet.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "ModalScript.h"
#include "OpenedUrls.h"

namespace {

const QString kUpToDate = "Your version of Trovella is up to date.";
const QString kBetaUpToDate = "Your build of Trovella is up to date.";
const QString kNoAnswer = "Trovella could not reach the update server, so it could not check for a newer version. "
                          "Please try again later.";

// Builds relative to the running one, so the tests hold whatever number the build carries.
int running() { return Pellow1::buildNumber(); }
// Expected builds are offsets from the running build, so the cases hold for any build number; with
// a running build of 120, build(1) is "121" and build(-1) is "119".
QByteArray build(int offset) { return QByteArray::number(running() + offset); }

// What one update check showed.
struct Seen {
    // Compared against the names queued in check(), so it is "UpdateAvailableWindow",
    // "UpdateBetaAvailableWindow" or empty.
    QString dialog;        // objectName of the update dialog shown, empty for none
    // Filled only for the release dialog; the beta dialog leaves it empty.
    QString newVersion;
    QString newBuild;
    // Texts of the other modal windows shown during the check, as ModalScript::shownTexts reports
    // them.
    QStringList messages;
};

// userInitiated is passed straight to UpdateCheck; the cases below show it decides whether "up to
// date" and "no answer" are said at all.
Seen check(bool userInitiated)
{
    Seen seen;
    // One recorder serves both dialogs; the cast picks which fields exist, so a beta dialog sets
    // only the build.
    auto record = [&seen](QWidget *w) {
        seen.dialog = w->objectName();
        if (auto *r = qobject_cast<UpdateAvailableWindow *>(w)) {
            seen.newVersion = r->newVersion;
            seen.newBuild = r->newBuild;
        } else if (auto *b = qobject_cast<UpdateBetaAvailableWindow *>(w)) {
            seen.newBuild = b->newBuild;
        }
    };
    // Clearing first drops scripts and texts left by an earlier check or test, so the result
    // reflects this call only.
    ModalScript::clear();
    ModalScript::queueScript("UpdateAvailableWindow", record);
    ModalScript::queueScript("UpdateBetaAvailableWindow", record);
    App()->UpdateCheck(userInitiated);
    // The check returns at once; its outcome comes from the event loop.
    EXPECT_TRUE(TestApp::runUntil([] { return !App()->updateCheckPending(); }));
    seen.messages = ModalScript::shownTexts();
    // Cleared again so texts shown by this check are not counted by the next one.
    ModalScript::clear();
    return seen;
}

// Whether the texts are the one no-answer message (its reason follows on a line of its own).
bool saysNoAnswer(const QStringList &messages)
{
    // Exactly one message, and it must begin with the no-answer text plus a newline; a second
    // message or a missing reason line fails the match.
    return messages.size() == 1 && messages.first().startsWith(kNoAnswer + "\n");
}

// A server on 127.0.0.1 in the test's own event loop that accepts every
// connection and then never answers, or answers one byte at a time, every
// few milliseconds, without ever finishing the page.
class StallingServer : public QObject {
public:
    // With trickle false the accepted sockets are only kept and never written to.
    explicit StallingServer(bool trickle)
    {
        // Port 0 lets the system pick a free port; hostAndPort reads back whichever one was given.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // A loop because one newConnection signal can stand for several queued connections.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                m_sockets << s;
        });
        if (trickle) {
            connect(&m_timer, &QTimer::timeout, this, [this] {
                // QPointer turns null when a socket is deleted, so closed or deleted sockets are
                // skipped rather than written to.
                for (const QPointer<QTcpSocket> &s : std::as_const(m_sockets)) {
                    if (!s || s->state() != QAbstractSocket::ConnectedState)
                        continue;
                    const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n";
                    // Sends the header one byte per tick, then the digit "9" forever; at 20 ms a
                    // tick, a 1000 ms deadline lets about 50 bytes through, far short of the
                    // 100000 the header promises, so the body never completes.
                    s->write(m_sent < answer.size() ? answer.mid(m_sent, 1) : QByteArray("9"));
                    // The counter is shared by all sockets; the tests open only one connection, so
                    // it is both the position in the header and the byte total.
                    ++m_sent;
                }
            });
            m_timer.start(20);
        }
    }
    QString hostAndPort() const { return "127.0.0.1:" + QString::number(m_server.serverPort()); }
    // Counts every connection ever accepted, so the tests can check that the update check
    // connected once and did not retry.
    int connections() const { return int(m_sockets.size()); }
    int bytesSent() const { return m_sent; }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QTimer m_timer;
    int m_sent = 0;
};

// Each case sets the release page and the stored reminder, then runs one check and compares
// dialog, offered version and build, and the message.
TEST(UpdateCheck, ReleasePageDecisions)
{
    TestHome home;
    TestApp app;
    LocalHttpServer server;
    WebHostOverride host(server.hostAndPort());

    const struct {
        QByteArray page;
        QByteArray reminder;
        bool user;
        // The dialog's objectName, matching Seen::dialog.
        const char *dialog;       // "" no dialog
        const char *version;
        // Added to running() to get the build the dialog should offer.
        int buildOffset;          // of the offered build
        const char *message;      // "" none
    } cases[] = {
        // newer build: offered unless the user asked not to be reminded of it (or a later one)
        {"2.1-" + build(1), "0", false, "UpdateAvailableWindow", "2.1", 1, ""},
        {"2.1-" + build(1), "0", true, "UpdateAvailableWindow", "2.1", 1, ""},
        {"2.1-" + build(1), "", false, "UpdateAvailableWindow", "2.1", 1, ""},
        {"2.1-" + build(1), "abc", false, "UpdateAvailableWindow", "2.1", 1, ""},
        {"2.1-" + build(1), build(1), false, "", "", 0, ""},
        {"2.1-" + build(1), build(2), false, "", "", 0, ""},
        {"2.1-" + build(1), build(1), true, "UpdateAvailableWindow", "2.1", 1, ""},
        {"2.1-" + build(1), build(2), true, "UpdateAvailableWindow", "2.1", 1, ""},
        // same or older build
        {"2.1-" + build(0), "0", false, "", "", 0, ""},
        {"2.1-" + build(0), "0", true, "", "", 0, "Your version of Trovella is up to date."},
        {"2.0-" + build(-1), "0", true, "", "", 0, "Your version of Trovella is up to date."},
        // the page's form
        {" \r\n 2.1-" + build(1) + " \n", "0", false, "UpdateAvailableWindow", "2.1", 1, ""},
        {"2.1-" + build(1) + "-beta", "0", false, "UpdateAvailableWindow", "2.1", 1, ""},
        {"2.1", "0", true, "", "", 0, "Your version of Trovella is up to date."},
        {"", "0", false, "", "", 0, ""},
        {"", "0", true, "", "", 0, "Your version of Trovella is up to date."},
    };
    for (const auto &c : cases) {
        // The same server serves every case; only the page text changes.
        server.setPage("/version.html", c.page);
        // A reminder of "0", empty or "abc" does not hold back build+1, while build+1 or build+2
        // does, but only on a start-up check; a user check offers it regardless.
        Preferences::settings().prefBuildReminder = QString::fromLatin1(c.reminder);
        const Seen seen = check(c.user);
        // arg(bool) renders the flag as a number, and the label is attached to every failure so
        // the failing case can be told apart.
        const QString label = QString("page '%1' reminder '%2' user %3").arg(QString(c.page), QString(c.reminder)).arg(c.user);
        EXPECT_EQ(seen.dialog, c.dialog) << label.toStdString();
        // Version and build are compared only when a dialog is expected; without one those fields
        // stay empty.
        if (QString(c.dialog).size()) {
            EXPECT_EQ(seen.newVersion, c.version) << label.toStdString();
            EXPECT_EQ(seen.newBuild, QString::number(running() + c.buildOffset)) << label.toStdString();
        }
        // Cases list at most one message, so the expectation is either no texts or exactly that
        // one.
        EXPECT_EQ(seen.messages, QString(c.message).isEmpty() ? QStringList() : QStringList{c.message})
            << label.toStdString();
    }
    // Only the release page was read, once per check.
    EXPECT_EQ(server.requestedPaths(), QStringList(int(std::size(cases)), "/version.html"));
}

TEST(UpdateCheck, BetaPageIsReadInsteadWhenBetaBuildsAreWanted)
{
    TestHome home;
    TestApp app;
    LocalHttpServer server;
    WebHostOverride host(server.hostAndPort());
    // Wanting beta builds switches the check to the beta page, whose text is a bare build number
    // instead of version-build.
    Preferences::settings().prefAllowBetaUpdateCheck = true;
    Preferences::settings().prefBuildReminder = "0";

    // The surrounding space and newline test that the build is read from trimmed text.
    server.setPage("/betaversion.html", " " + build(1) + "\n");
    Seen seen = check(false);
    EXPECT_EQ(seen.dialog, "UpdateBetaAvailableWindow");
    EXPECT_EQ(seen.newBuild, QString::number(running() + 1));

    server.setPage("/betaversion.html", build(0));
    seen = check(true);
    EXPECT_EQ(seen.dialog, "");
    // A beta check that finds nothing newer says the beta wording, not kUpToDate.
    EXPECT_EQ(seen.messages, QStringList{kBetaUpToDate});
    EXPECT_EQ(server.requestedPaths(), (QStringList{"/betaversion.html", "/betaversion.html"}));
    // section(':', 1) keeps the text between the first and second colon of each trace entry, so
    // only the message part is compared; entry 0 must be the beta message and entry 1 the release
    // one.
    EXPECT_EQ(DebugInfo::trace().DebugDesc.value(0).section(':', 1), "Calling Update Beta Check");
    EXPECT_EQ(DebugInfo::trace().DebugDesc.value(1).section(':', 1), "Calling UpdateChecK");
}

TEST(UpdateCheck, SwitchedOffItAsksNothingAtStartButTheMenuCommandStillChecks)
{
    TestHome home;
    TestApp app;
    LocalHttpServer server;
    WebHostOverride host(server.hostAndPort());
    server.setPage("/version.html", "2.1-" + build(1));
    server.setPage("/betaversion.html", build(1));
    // With update checks switched off, a start-up check must read no page at all, while the menu
    // command still checks.
    Preferences::settings().prefAllowUpdateCheck = false;

    // The trace is read from entry 0 below, so it is initialised before this check.
    DebugInfo::InitDebug();
    Seen seen = check(false);
    EXPECT_EQ(seen.dialog, "");
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_EQ(DebugInfo::trace().DebugDesc.value(0).section(':', 1), "Calling UpdateChecK");

    ModalScript::clear();
    // A hand-written script here, since the menu command is run directly rather than through
    // check().
    ModalScript::queueScript("UpdateAvailableWindow", [&seen](QWidget *w) { seen.dialog = w->objectName(); });
    EXPECT_TRUE(App()->HandleMenuCommand("mnuCheck4Update"));
    EXPECT_TRUE(TestApp::runUntil([] { return !App()->updateCheckPending(); }));
    EXPECT_EQ(seen.dialog, "UpdateAvailableWindow");

    // With beta builds wanted as well, start-up still asks nothing; the command reads the beta page.
    Preferences::settings().prefAllowBetaUpdateCheck = true;
    // Start-up still reads nothing, so the path list stays at the one release page the menu
    // command read.
    seen = check(false);
    EXPECT_EQ(server.requestedPaths(), QStringList{"/version.html"});
    // A user check with beta wanted reads the beta page, and the beta dialog appears.
    seen = check(true);
    EXPECT_EQ(seen.dialog, "UpdateBetaAvailableWindow");
    EXPECT_EQ(server.requestedPaths(), (QStringList{"/version.html", "/betaversion.html"}));
}

TEST(UpdateCheck, NoAnswerIsSaidPlainlyWhenTheUserAskedAndNotAtAllAtStartUp)
{
    TestHome home;
    TestApp app;
    // A port nobody listens on: take one from the system and close it again.
    QString closedPort;
    {
        // The probe is destroyed at the end of the block, so the port it got is closed again and a
        // connection to it is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = "127.0.0.1:" + QString::number(probe.serverPort());
    }
    WebHostOverride host(closedPort);
    // At start-up a failed check shows nothing at all.
    EXPECT_EQ(check(false).messages, QStringList());
    const Seen asked = check(true);
    EXPECT_EQ(asked.dialog, "");
    EXPECT_TRUE(saysNoAnswer(asked.messages)) << asked.messages.join(" | ").toStdString();

    // An error page whose text happens to look like a version is no answer either.
    LocalHttpServer server;
    WebHostOverride served(server.hostAndPort());
    // Status 500 with a body that parses as a newer version: the status decides, so the user hears
    // no answer rather than seeing a dialog.
    server.setPage("/version.html", "9.9-" + build(5), 500);
    const Seen seen = check(true);
    EXPECT_EQ(seen.dialog, "");
    EXPECT_TRUE(saysNoAnswer(seen.messages)) << seen.messages.join(" | ").toStdString();
    // An answered page that names no build is an answer: up to date.
    server.setPage("/version.html", "");
    // An empty page with a good status is taken as an answer that names no newer build.
    EXPECT_EQ(check(true).messages, QStringList{kUpToDate});
}

TEST(UpdateCheck, AServerThatNeverAnswersOrTricklesIsLeftAtTheDeadlineWhileTheProgramGoesOn)
{
    TestHome home;
    TestApp app;
    // One second keeps the test short; both servers stall longer than that.
    app->updateCheckDeadlineMs = 1000;
    for (const bool trickle : {false, true}) {
        StallingServer server(trickle);
        WebHostOverride host(server.hostAndPort());
        ModalScript::clear();
        App()->UpdateCheck(true);
        // The call came back before any answer: the program is free meanwhile.
        EXPECT_TRUE(App()->updateCheckPending());
        bool ran = false;
        // A zero-delay timer only fires if the event loop keeps running while the check waits,
        // which ran confirms.
        QTimer::singleShot(0, [&ran] { ran = true; });
        // One deadline for the whole answer: a byte now and then does not
        // keep the check waiting (a wait restarted by each byte never ends).
        ASSERT_TRUE(TestApp::runUntil([] { return !App()->updateCheckPending(); })) << "trickle " << trickle;
        EXPECT_TRUE(ran);
        EXPECT_EQ(server.connections(), 1);
        if (trickle) {
            // More than one byte sent shows the trickle reached the check and still did not keep
            // it past its deadline.
            EXPECT_GT(server.bytesSent(), 1);
        }
        EXPECT_TRUE(saysNoAnswer(ModalScript::shownTexts())) << ModalScript::shownTexts().join(" | ").toStdString();
    }
}

TEST(UpdateCheck, StartUpShowsTheMainWindowWithoutWaitingForTheServer)
{
    TestHome home;
    {
        TestApp app;
        StallingServer server(false);
        WebHostOverride host(server.hostAndPort());
        // One hour, so nothing in this block can end the check by deadline.
        app->updateCheckDeadlineMs = 60 * 60 * 1000;   // the server has all the time in the world
        app.start();
        // Start-up has finished while the server is connected but silent, so it did not wait for
        // an answer.
        ASSERT_TRUE(app->startupComplete());
        EXPECT_TRUE(MainWindow::instance()->isVisible());
        // Waits for the connection, since the check only connects once the event loop runs.
        ASSERT_TRUE(TestApp::runUntil([&server] { return server.connections() == 1; }));
        EXPECT_TRUE(app->updateCheckPending());
        // The program is in use while the check waits.
        EXPECT_TRUE(App()->HandleMenuCommand("ToolsCoordConverter"));
        EXPECT_TRUE(WindowAccessor::exists<frmGPSConvert>());
        // The converter window is deleted by hand so it does not outlive the block.
        delete WindowAccessor::existing<frmGPSConvert>();
        // Quitting with the check still waiting ends it without a word.
        ModalScript::clear();
    }
    // Leaving the block destroyed the app with its check still pending, and nothing was shown.
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());

    // With a deadline that passes, the start-up check ends as silently.
    TestApp app;
    StallingServer server(true);
    WebHostOverride host(server.hostAndPort());
    app->updateCheckDeadlineMs = 1000;
    ModalScript::clear();
    app.start();
    ASSERT_TRUE(TestApp::runUntil([] { return !App()->updateCheckPending(); }));
    EXPECT_EQ(server.connections(), 1);
    // Other start-up texts may appear; only the no-answer message is forbidden, hence a check of
    // each text rather than of the list being empty.
    for (const QString &text : ModalScript::shownTexts())
        EXPECT_FALSE(text.startsWith(kNoAnswer)) << text.toStdString();
}

TEST(HttpGet, ReadsHostAndPathWithoutSchemeAndRefusesIncompleteAnswers)
{
    TestHome home;
    TestApp app;
    LocalHttpServer server;
    server.setPage("/version.html", "1.2-3");
    server.setRawAnswer("/chunked.html",
                        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n1.2\r\n2\r\n-3\r\n0\r\n\r\n");
    // Promises 50 bytes but delivers 5, which must count as a failed answer.
    server.setRawAnswer("/short.html", "HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\n1.2-3");
    // No length header: the body runs until the server closes, which must be accepted.
    server.setRawAnswer("/closed.html", "HTTP/1.0 200 OK\r\n\r\n1.2-3");

    auto get = [](const QString &address) {
        std::optional<HttpGet::Result> result;
        QObject context;
        HttpGet::start(address, 5000, &context, [&result](const HttpGet::Result &r) { result = r; });
        // Checked right after start: the callback must only run later from the event loop, never
        // inside start itself.
        EXPECT_FALSE(result.has_value());   // never inside the call
        EXPECT_TRUE(TestApp::runUntil([&result] { return result.has_value(); })) << address.toStdString();
        // If the wait timed out, a default Result stands in so the checks below fail instead of
        // throwing.
        return result.value_or(HttpGet::Result{});
    };
    for (const char *path : {"/version.html", "/chunked.html", "/closed.html"}) {
        const HttpGet::Result r = get(server.hostAndPort() + path);
        EXPECT_TRUE(r.ok) << path << " " << r.error.toStdString();
        EXPECT_EQ(r.body, "1.2-3") << path;
    }
    EXPECT_EQ(get("http://" + server.hostAndPort() + "/version.html").body, "1.2-3");

    const HttpGet::Result shortAnswer = get(server.hostAndPort() + "/short.html");
    EXPECT_FALSE(shortAnswer.ok);
    EXPECT_TRUE(shortAnswer.body.isEmpty());

    const HttpGet::Result missing = get(server.hostAndPort() + "/missing.html");
    EXPECT_FALSE(missing.ok);
    // A 404 reports its status but no body, so an error page's text never reaches the caller.
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.body.isEmpty());

    // A scheme other than http and an empty address both fail with an error text.
    for (const char *bad : {"ftp://127.0.0.1/x", ""}) {
        const HttpGet::Result r = get(bad);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_FALSE(r.error.isEmpty()) << bad;
    }

    // A request whose owner goes first never reports.
    bool reported = false;
    {
        // The owner is destroyed at the end of the block, before any answer can arrive.
        QObject owner;
        HttpGet::start(server.hostAndPort() + "/version.html", 5000, &owner, [&reported](const HttpGet::Result &) {
            reported = true;
        });
    }
    // The predicate is never true, so this just runs the event loop for 300 ms, long enough for
    // the answer to have come.
    TestApp::runUntil([] { return false; }, 300);
    EXPECT_FALSE(reported);
    // The request did reach the server; only the report was dropped.
    EXPECT_EQ(server.requestedPaths().first(), "/version.html");
}

TEST(UpdateDialogs, ReleaseDialogStoresTheReminderOnlyWhenAskedTo)
{
    TestHome home;
    TestApp app;
    // A fixed host so the opened download address can be compared exactly.
    WebHostOverride host("updates.test:8080");
    Preferences::settings().prefBuildReminder = "7";

    // Unchecked and OK: the reminder stays.
    auto *w = WindowAccessor::instance<UpdateAvailableWindow>();
    w->newVersion = "2.1";
    w->newBuild = "121";
    w->show();
    EXPECT_EQ(w->txtLatest->text(), "v2.1 is the latest.");
    EXPECT_EQ(w->StaticText1->text(), "A New Version of Trovella is available!");
    EXPECT_EQ(w->chkNoRemind->text(), "Don't remind me about this version again");
    QTest::mouseClick(w->btnOK, Qt::LeftButton);
    EXPECT_EQ(Preferences::settings().prefBuildReminder, "7");
    // The dialog is deleted once closed; waiting for that makes instance() below create a fresh
    // one.
    ASSERT_TRUE(TestApp::runUntil([] { return !WindowAccessor::exists<UpdateAvailableWindow>(); }));

    // Checked: the offered build is stored, even when lower than the earlier one.
    w = WindowAccessor::instance<UpdateAvailableWindow>();
    w->newBuild = "5";
    w->show();
    w->chkNoRemind->setChecked(true);
    QTest::mouseClick(w->btnOK, Qt::LeftButton);
    // The stored value is the offered build as is, with no comparison to the reminder already
    // stored.
    EXPECT_EQ(Preferences::settings().prefBuildReminder, "5");
    ASSERT_TRUE(TestApp::runUntil([] { return !WindowAccessor::exists<UpdateAvailableWindow>(); }));

    // The close box stores nothing.
    w = WindowAccessor::instance<UpdateAvailableWindow>();
    w->newBuild = "121";
    w->show();
    w->chkNoRemind->setChecked(true);
    // Closing through the window's close instead of a button leaves the reminder at "5" though the
    // box is ticked.
    w->close();
    EXPECT_EQ(Preferences::settings().prefBuildReminder, "5");
    ASSERT_TRUE(TestApp::runUntil([] { return !WindowAccessor::exists<UpdateAvailableWindow>(); }));

    // The download button stores the reminder and opens the download page.
    w = WindowAccessor::instance<UpdateAvailableWindow>();
    w->newBuild = "121";
    w->show();
    w->chkNoRemind->setChecked(true);
    QTest::mouseClick(w->btnVisitTV, Qt::LeftButton);
    EXPECT_EQ(Preferences::settings().prefBuildReminder, "121");
    // The download address is built from the overridden host, port included.
    EXPECT_EQ(OpenedUrls::list(), QStringList{"http://updates.test:8080/downloads/"});
}

TEST(UpdateDialogs, BetaDialogKeepsItsBetaChoiceOnlyThroughOK)
{
    TestHome home;
    TestApp app;
    WebHostOverride host("updates.test");
    Preferences::settings().prefAllowBetaUpdateCheck = true;

    auto *w = WindowAccessor::instance<UpdateBetaAvailableWindow>();
    w->newBuild = "121";
    w->show();
    // The box starts from the stored beta preference.
    EXPECT_TRUE(w->chkCheckForBetaBuilds->isChecked());
    EXPECT_EQ(w->txtCurrent->text(), "Current Build:  " + QString::number(running()));
    EXPECT_EQ(w->txtLatest->text(), "Latest Build:  121");
    EXPECT_EQ(w->chkNoRemind->text(), "Don't remind me about this build again");
    w->chkCheckForBetaBuilds->setChecked(false);
    QTest::mouseClick(w->btnVisitTV, Qt::LeftButton);
    // Unchecking the box and then downloading leaves the preference alone; only OK stores it.
    EXPECT_TRUE(Preferences::settings().prefAllowBetaUpdateCheck);
    EXPECT_EQ(OpenedUrls::list(), QStringList{"http://updates.test/latest-builds/"});
    ASSERT_TRUE(TestApp::runUntil([] { return !WindowAccessor::exists<UpdateBetaAvailableWindow>(); }));

    w = WindowAccessor::instance<UpdateBetaAvailableWindow>();
    w->show();
    w->chkCheckForBetaBuilds->setChecked(false);
    QTest::mouseClick(w->btnOK, Qt::LeftButton);
    // newBuild is not set for this second dialog; the test concerns only the beta choice.
    EXPECT_FALSE(Preferences::settings().prefAllowBetaUpdateCheck);
}

TEST(UpdateDialogs, StandTwentyPixelsAboveTheMiddleOfTheScreen)
{
    // Centred and raised 20 pixels: x = (1024 - 473) / 2 = 275, y = (768 - 201) / 2 - 20 = 263
    // after rounding down.
    EXPECT_EQ(UpdateAvailableWindow::centerPosition(QSize(1024, 768), QSize(473, 201)), QPoint(275, 263));
    // A taller dialog: y = (768 - 238) / 2 - 20 = 245, x unchanged.
    EXPECT_EQ(UpdateAvailableWindow::centerPosition(QSize(1024, 768), QSize(473, 238)), QPoint(275, 245));
}

TEST(UpdateDialogs, TheServersTextIsShownAsPlainText)
{
    TestHome home;
    TestApp app;
    LocalHttpServer server;
    WebHostOverride host(server.hostAndPort());
    // Markup in the version part of the page must appear as literal characters in the label.
    const QByteArray version = "<img src=\"x.png\"><a href=\"http://x\">2.1</a>";
    server.setPage("/version.html", version + "-" + build(1));
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    ModalScript::clear();
    ModalScript::queueScript("UpdateAvailableWindow", [&](QWidget *w) {
        auto *d = static_cast<UpdateAvailableWindow *>(w);
        shown = d->txtLatest->text();
        format = d->txtLatest->textFormat();
        // Pressing OK ends the modal dialog so the check can finish.
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    App()->UpdateCheck(true);
    ASSERT_TRUE(TestApp::runUntil([] { return !App()->updateCheckPending(); }));
    EXPECT_EQ(shown, "v" + QString::fromLatin1(version) + " is the latest.");
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(UpdateDialogs, ARemindedBuildIsNotOfferedAgainButTheNextIs)
{
    TestHome home;
    TestApp app;
    LocalHttpServer server;
    WebHostOverride host(server.hostAndPort());
    Preferences::settings().prefBuildReminder = "0";
    server.setPage("/version.html", "2.1-" + build(1));

    // Queued without check(), so ticking the box and pressing OK go through the real dialog on a
    // start-up check.
    ModalScript::queueScript("UpdateAvailableWindow", [](QWidget *w) {
        auto *d = static_cast<UpdateAvailableWindow *>(w);
        d->chkNoRemind->setChecked(true);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    App()->UpdateCheck(false);
    ASSERT_TRUE(TestApp::runUntil([] { return !App()->updateCheckPending(); }));
    // The stored reminder is the offered build, running + 1.
    EXPECT_EQ(Preferences::settings().prefBuildReminder, QString::number(running() + 1));
    // The same page now raises nothing at start-up, since the stored reminder equals the offered
    // build.
    EXPECT_EQ(check(false).dialog, "");
    server.setPage("/version.html", "2.2-" + build(2));
    // A higher build than the stored reminder is offered again.
    EXPECT_EQ(check(false).dialog, "UpdateAvailableWindow");
}

} // namespace

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QPointer>
#include <QDialog>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ModalScript.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/app/ModalShow.h"
#include "UserInput.h"
#include "TestHome.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/ChildProcess.h"
#include "core/platform/CooperativeJob.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/NumberText.h"
#include "core/platform/SpecialFolders.h"

namespace {

TEST(NumberText, ValReadsTheLeadingNumberWithAPoint)
{
    const struct { const char *text; double value; } cases[] = {
        {"12.5", 12.5}, {" -3.25abc", -3.25}, {"abc", 0}, {"", 0}, {"+7", 7}, {".5", 0.5},
        {"1e3", 1000}, {"1e", 1}, {"1,5", 1}, {"-", 0}, {"nan", 0}, {"inf", 0}, {"0x10", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NumberText::val(c.text), c.value) << c.text;
}

TEST(NumberText, StrAndFormatWriteAPointWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(NumberText::str(1.5), "1.5");
    EXPECT_EQ(NumberText::str(2.0), "2");
    EXPECT_EQ(NumberText::str(-104.123456), "-104.123456");
    const struct { double v; const char *pattern; const char *text; } cases[] = {
        {0.5, "#.000", ".500"},   {12.3456, "#.000", "12.346"}, {1.25, "#.###", "1.25"},
        {3.0, "#.0", "3.0"},      {0.04, "#.0", ".0"},          {0.5, "0.0", "0.5"},
        {-1.5, "#.000", "-1.500"}, {-0.0001, "#.000", ".000"},  {7.0, "00", "07"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberText::format(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
    QLocale::setDefault(QLocale::c());
}

TEST(ChildProcess, ArgumentsReachTheProgramUntouchedByAShell)
{
    const auto r = ChildProcess::run("printf", {"%s|", "a b", "$(echo hi)", "x;y", "'q'"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "a b|$(echo hi)|x;y|'q'|");
    const auto missing = ChildProcess::run("no-such-program-here", {});
    EXPECT_FALSE(missing.started);
    const auto failing = ChildProcess::run("sh", {"-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_EQ(failing.output, "out\nerr\n");
}

TEST(SpecialFolders, TheTemporaryFolderIsPrivate)
{
    TestHome home;
    const QString t = SpecialFolders::temporary();
    ASSERT_FALSE(t.isEmpty());
    struct stat st;
    ASSERT_EQ(lstat(QFile::encodeName(t).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(SpecialFolders::libraryFolder().startsWith(home.path()));
    EXPECT_TRUE(QFileInfo(SpecialFolders::libraryFolder()).isDir());
    EXPECT_TRUE(SpecialFolders::preferences().startsWith(home.path()));
}

class CountingJob : public CooperativeJob {
public:
    int limit = 100, steps = 0, finishes = 0, begins = 0, killAt = -1;
protected:
    void begin() override { ++begins; }
    bool step() override
    {
        ++steps;
        if (steps == killAt)
            kill();
        return steps < limit;
    }
    void finish() override { ++finishes; }
};

TEST(CooperativeJob, RunsEveryStepOnTheEventLoopAndEndsOnce)
{
    CountingJob job;
    int finishedSignals = 0;
    QObject::connect(&job, &CooperativeJob::finished, [&] { ++finishedSignals; });
    job.setSliceMs(0);
    job.run();
    EXPECT_TRUE(job.isRunning());
    EXPECT_EQ(job.steps, 0);   // nothing runs before the event loop has its turn
    while (job.isRunning())
        QCoreApplication::processEvents();
    EXPECT_EQ(job.begins, 1);
    EXPECT_EQ(job.steps, 100);
    EXPECT_EQ(job.finishes, 1);
    EXPECT_EQ(finishedSignals, 1);
}

TEST(CooperativeJob, AKilledJobRunsNoEndSteps)
{
    CountingJob job;
    job.killAt = 10;
    job.runToEnd();
    EXPECT_EQ(job.steps, 10);
    EXPECT_TRUE(job.wasKilled());
    EXPECT_EQ(job.finishes, 0);
    EXPECT_FALSE(job.isRunning());
}

TEST(Dialogs, BoxesAndFileDialogsAreAnsweredFromInsideTheirLoops)
{
    TestHome home;
    const QString existing = home.path() + "/x.gpx";
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    ModalScript::queueAnswer(7);
    EXPECT_EQ(Dialogs::msgBox("Replace it?", 3), 7);
    EXPECT_EQ(Dialogs::msgBox("Again?", 4), 6);   // nothing queued: the default button
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);
    Dialogs::Message m;
    m.message = "Top";
    m.explanation = "More";
    m.cancelVisible = true;
    EXPECT_EQ(Dialogs::show(m), Dialogs::Answer::Cancel);
    ModalScript::queueFile(existing);
    EXPECT_EQ(Dialogs::getOpenFile("Pick"), existing);
    EXPECT_EQ(Dialogs::getOpenFile("Pick"), "");
    // Saving over a file asks first; declined, the dialog stays and is cancelled.
    ModalScript::queueFile(existing);
    ModalScript::queueAnswer(7);
    EXPECT_EQ(Dialogs::getSaveFile("Save"), "");
    ModalScript::queueFile(existing);
    ModalScript::queueAnswer(6);
    EXPECT_EQ(Dialogs::getSaveFile("Save"), existing);
    const QString replace = "x.gpx already exists.\nDo you want to replace it?";
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList({"Replace it?", "Again?", "Top\nMore", "Pick", "Pick", "Save", replace, "Save", replace}));
}

TEST(Dialogs, AFileDialogWithATitleShowsItsPromptInside)
{
    TestHome home;
    QString title, prompt;
    QTimer::singleShot(0, [&] {
        QWidget *d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        if (auto *l = d->findChild<QLabel *>(Dialogs::PromptLabel))
            prompt = l->isVisibleTo(d) ? l->text() : QString();
    });
    EXPECT_EQ(Dialogs::getOpenFile("Please Select an GPX File", QString(), nullptr, "Select XML File"), "");
    EXPECT_EQ(title, "Select XML File");
    EXPECT_EQ(prompt, "Please Select an GPX File");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Please Select an GPX File"});
}

TEST(Dialogs, TextsFromFilesAndServersAreShownAsPlainText)
{
    TestHome home;
    QList<Qt::TextFormat> formats;
    QTimer::singleShot(0, [&formats] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            for (QLabel *l : box->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    formats << l->textFormat();
    });
    Dialogs::Message m;
    m.message = "<h1>file.gpx</h1>";
    m.explanation = "<img src=x><a href='http://x'>link</a>";
    Dialogs::show(m);
    EXPECT_EQ(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
}

// A window of the program, made through the accessor as every window is.
class ProbeWindow : public QDialog {
public:
    ProbeWindow()
    {
        setObjectName("ProbeWindow");
        resize(200, 80);
        ok = new QPushButton("OK", this);
        ok->setGeometry(10, 10, 80, 24);
        connect(ok, &QPushButton::clicked, this, [this] {
            choice = "chosen";
            hide();
        });
    }
    QPushButton *ok;
    QString choice;
};

TEST(ModalShow, AnsweredWindowsLiveOnAndClosedOnesGoOnceTheLoopHasEnded)
{
    TestHome home;
    ModalScript::queueScript("ProbeWindow", [](QWidget *w) { EXPECT_TRUE(UserInput::click(static_cast<ProbeWindow *>(w)->ok)); });
    ProbeWindow *w = WindowAccessor::instance<ProbeWindow>();
    ModalShow::exec(w);
    // Only hidden by its button: the same window, with what the user chose in it.
    ASSERT_EQ(WindowAccessor::existing<ProbeWindow>(), w);
    EXPECT_EQ(w->choice, "chosen");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowAccessor::existing<ProbeWindow>(), w);

    // Closed with its close box: still readable by the caller, gone for everyone else.
    ModalScript::queueScript("ProbeWindow", [](QWidget *w) { w->close(); });
    QPointer<ProbeWindow> closed = w;
    ModalShow::exec(w);
    ASSERT_FALSE(closed.isNull());
    EXPECT_EQ(closed->choice, "chosen");
    EXPECT_FALSE(WindowAccessor::exists<ProbeWindow>());
    EXPECT_NE(WindowAccessor::instance<ProbeWindow>(), closed.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    delete WindowAccessor::existing<ProbeWindow>();
}

TEST(DebugInfo, KeepsTheTenNewestEntriesNewestFirst)
{
    DebugInfo::DebugDesc.clear();
    DebugInfo::index = 0;
    DebugInfo::Inited = false;
    DebugInfo::ad("early");
    EXPECT_EQ(DebugInfo::getDebugString(), "Debugger Not Initilized");
    DebugInfo::InitDebug();
    DebugInfo::ad("b");
    DebugInfo::ad("");
    EXPECT_EQ(DebugInfo::getDebugString(), "3:\n2:b\n1:early\n\n\n\n\n\n\n\n");
    for (int i = 4; i <= 15; ++i)
        DebugInfo::ad("m" + QString::number(i));
    const QStringList lines = DebugInfo::getDebugString().split('\n');
    ASSERT_EQ(lines.size(), 11);   // ten lines, each ending in a line end
    EXPECT_EQ(lines.first(), "15:m15");
    EXPECT_EQ(lines.at(9), "6:m6");
    EXPECT_EQ(DebugInfo::DebugDesc.size(), 11);
    EXPECT_EQ(DebugInfo::DebugDesc.last(), "5:m5");
}

} // namespace

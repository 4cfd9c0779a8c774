// The platform pieces that are not windows: number text, child processes,
// the program's folders, cooperative jobs and the breadcrumb trace.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>

#include "CoreTest.h"
#include "core/platform/ChildProcess.h"
#include "core/platform/CooperativeJob.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/NumberText.h"
#include "core/platform/SpecialFolders.h"

namespace {

TEST(NumberText, ValReadsTheLeadingNumberWithAPoint)
{
    // Only a leading decimal number with a point is read: "1,5" stops at the comma, giving 1, and
    // "1e" drops the incomplete exponent, giving 1, while "nan", "inf" and "0x10" give 0.
    const struct { const char *text; double value; } cases[] = {
        {"12.5", 12.5}, {" -3.25abc", -3.25}, {"abc", 0}, {"", 0}, {"+7", 7}, {".5", 0.5},
        {"1e3", 1000}, {"1e", 1}, {"1,5", 1}, {"-", 0}, {"nan", 0}, {"inf", 0}, {"0x10", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NumberText::val(c.text), c.value) << c.text;
}

TEST(NumberText, StrAndFormatWriteAPointWhateverTheLocale)
{
    // German writes a comma as its decimal mark, so a point in every result shows the default
    // locale is ignored.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(NumberText::str(1.5), "1.5");
    EXPECT_EQ(NumberText::str(2.0), "2");
    EXPECT_EQ(NumberText::str(-104.123456), "-104.123456");
    // A "#" before the point drops a zero integer part (0.5 gives ".500") where "0" keeps it, and
    // -0.0001 rounds to zero and loses its sign.
    const struct { double v; const char *pattern; const char *text; } cases[] = {
        {0.5, "#.000", ".500"},   {12.3456, "#.000", "12.346"}, {1.25, "#.###", "1.25"},
        {3.0, "#.0", "3.0"},      {0.04, "#.0", ".0"},          {0.5, "0.0", "0.5"},
        {-1.5, "#.000", "-1.500"}, {-0.0001, "#.000", ".000"},  {7.0, "00", "07"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberText::format(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
    // QLocale::setDefault is process-wide, so the C locale goes back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST(ChildProcess, ArgumentsReachTheProgramUntouchedByAShell)
{
    // printf repeats "%s|" for each argument, so every argument comes out whole and in order, its
    // spaces, quotes and "$(...)" left as text.
    const auto r = ChildProcess::run("printf", {"%s|", "a b", "$(echo hi)", "x;y", "'q'"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "a b|$(echo hi)|x;y|'q'|");
    const auto missing = ChildProcess::run("no-such-program-here", {});
    EXPECT_FALSE(missing.started);
    // Output holds stdout and stderr together, and the exit code comes back unchanged.
    const auto failing = ChildProcess::run("sh", {"-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_EQ(failing.output, "out\nerr\n");
}

using SpecialFolderPaths = CoreTest;

TEST_F(SpecialFolderPaths, TheTemporaryFolderIsPrivate)
{
    const QString t = SpecialFolders::temporary();
    ASSERT_FALSE(t.isEmpty());
    struct stat st;
    // lstat looks at the path itself rather than a link's target, and only the permission bits are
    // compared with 0700.
    ASSERT_EQ(lstat(QFile::encodeName(t).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(SpecialFolders::libraryFolder().startsWith(home()));
    EXPECT_TRUE(QFileInfo(SpecialFolders::libraryFolder()).isDir());
    EXPECT_TRUE(SpecialFolders::preferences().startsWith(home()));
}

class CountingJob : public CooperativeJob {
public:
    // killAt -1 never matches, because steps counts up from 1.
    int limit = 100, steps = 0, finishes = 0, begins = 0, killAt = -1;
protected:
    void begin() override { ++begins; }
    bool step() override
    {
        ++steps;
        if (steps == killAt)
            kill();
        // With limit 100, step returns false on its hundredth call, so exactly 100 steps run.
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
    // Killing at step 10 ends the job even though step returned true, and finish is never called.
    EXPECT_EQ(job.steps, 10);
    EXPECT_TRUE(job.wasKilled());
    EXPECT_EQ(job.finishes, 0);
    EXPECT_FALSE(job.isRunning());
}

TEST(DebugInfo, KeepsTheTenNewestEntriesNewestFirst)
{
    // The trace is shared by the whole process, so its entries, counter and started flag are
    // cleared first.
    DebugInfo::trace().DebugDesc.clear();
    DebugInfo::trace().index = 0;
    DebugInfo::trace().Inited = false;
    DebugInfo::ad("early");
    EXPECT_EQ(DebugInfo::getDebugString(), "Debugger Not Initilized");
    DebugInfo::InitDebug();
    DebugInfo::ad("b");
    DebugInfo::ad("");
    // "early" was kept before InitDebug and counts as entry 1; an empty entry still shows its
    // number, and fewer than ten entries are padded with empty lines.
    EXPECT_EQ(DebugInfo::getDebugString(), "3:\n2:b\n1:early\n\n\n\n\n\n\n\n");
    for (int i = 4; i <= 15; ++i)
        DebugInfo::ad("m" + QString::number(i));
    const QStringList lines = DebugInfo::getDebugString().split('\n');
    // Ten lines that each end in "\n" split into 11 parts, the last one empty.
    ASSERT_EQ(lines.size(), 11);   // ten lines, each ending in a line end
    EXPECT_EQ(lines.first(), "15:m15");
    EXPECT_EQ(lines.at(9), "6:m6");
    // The store keeps eleven entries, down to "5:m5", one more than the text shows.
    EXPECT_EQ(DebugInfo::trace().DebugDesc.size(), 11);
    EXPECT_EQ(DebugInfo::trace().DebugDesc.last(), "5:m5");
}

} // namespace

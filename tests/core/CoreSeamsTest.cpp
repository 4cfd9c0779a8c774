// What the core tells and asks its observers, with the recorder standing in
// for the windows.
#include "TestLibrary.h"
#include <QSignalSpy>

#include "CoreTest.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/smartlists/SmartListManager.h"

namespace {

using Seams = CoreLibraryTest;

TEST(NoticeWithoutSink, QuestionsGetTheirEscapeAnswer)
{
    Notice::Sink *before = Notice::sink();
    Notice::setSink(nullptr);
    Notice::Message question;
    question.message = "Try again?";
    question.actionCaption = "Try Again";
    question.cancelVisible = true;
    question.cancelCaption = "Read Only";
    EXPECT_EQ(Notice::ask(question), Notice::Answer::Cancel);
    question.cancelVisible = false;
    EXPECT_EQ(Notice::ask(question), Notice::Answer::Action);
    // A Yes/No question is answered No; Yes/No/Cancel and OK/Cancel, Cancel.
    EXPECT_EQ(Notice::ask("Delete?", 4), 7);
    EXPECT_EQ(Notice::ask("Replace?", 3), 2);
    EXPECT_EQ(Notice::ask("Go on?", 1), 2);
    Notice::setSink(before);
}

TEST_F(Seams, AnImportSaysWhereItIsAndWhatChanged)
{
    ThreadParseGPX *job = ThreadParseGPX::of(lib());
    QSignalSpy started(job, &ThreadParseGPX::runStarted);
    QSignalSpy progress(job, &ThreadParseGPX::progress);
    QSignalSpy stopped(job, &ThreadParseGPX::runStopped);
    import(copyFixture("library/caches.gpx"));
    EXPECT_EQ(started.count(), 1);
    EXPECT_GE(progress.count(), 1);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(codes().size(), 5);
    EXPECT_TRUE(recorder.events.contains("listsChanged"));
    EXPECT_EQ(recorder.events.filter("cachesWritten").last(), "cachesWritten:All");
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
}

TEST_F(Seams, TheDuplicateAnswerBelongsToTheRun)
{
    const QString file = copyFixture("library/caches.gpx");
    import(file);
    recorder.answerDuplicate(DuplicateQuestion::AddWithNewName);
    import(file);
    // Asked once for five duplicates; the answer held for the run and is gone after it.
    EXPECT_EQ(recorder.duplicateQuestions, 1);
    EXPECT_EQ(codes().size(), 10);
    EXPECT_EQ(ThreadParseGPX::of(lib())->duplicateAnswer, DuplicateQuestion::NotAsked);

    // Cancel on the question stops the run: the document is undone and the next run asks again.
    recorder.answerDuplicate(DuplicateQuestion::CancelImport);
    ThreadParseGPX *job = ThreadParseGPX::of(lib());
    QSignalSpy stopped(job, &ThreadParseGPX::runStopped);
    import(file);
    EXPECT_GE(stopped.count(), 1);
    EXPECT_EQ(codes().size(), 10);
    EXPECT_FALSE(job->isBusy());
    EXPECT_EQ(recorder.duplicateQuestions, 2);
    EXPECT_EQ(job->duplicateAnswer, DuplicateQuestion::NotAsked);
}

TEST_F(Seams, TheSearchTextComesFromTheCaller)
{
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "All", ""), tvDatabase::buildQuery(lib(), "all", QString()));
    const QString searched = tvDatabase::buildQuery(lib(), "All", "50%");
    EXPECT_TRUE(searched.contains("like '%50/%%' escape '/'")) << searched.toStdString();
}

TEST_F(Seams, ACleanUpLetsReadersFinishFirstAndAFailedListLookupAsksToQuit)
{
    ASSERT_TRUE(tvDatabase::DatabaseCleanup(lib(), true));
    ASSERT_FALSE(recorder.events.isEmpty());
    EXPECT_EQ(recorder.events.first(), "aboutToWrite");

    recorder.clear();
    lib().connection().execute("drop table cachelistkeys");
    lib().connection().commit();
    EXPECT_TRUE(tvDatabase::buildQuery(lib(), "Mine", QString()).isEmpty());
    EXPECT_TRUE(recorder.said("Error: select smart,xmldescription from cachelistkeys"));
    EXPECT_TRUE(recorder.events.contains("quitRequested:0"));
}

TEST_F(Seams, TheSmartListEditorsRowsAreAValue)
{
    SmartListManager::SmartListRules rules;
    rules.rules = {{"Country", "is", "Spain"}, {"Difficulty", "is greater than", "2"}};
    rules.limit = "10";
    rules.liveUpdate = true;
    rules.matchAny = true;
    const QString xml = SmartListManager::CreateSmartXML(rules);
    EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), xml),
              "select * from waypoints where country = 'Spain' or difficulty > '2' limit 10");
    EXPECT_EQ(SmartListManager::createSmartList(lib(), xml, rules.liveUpdate), "New Smart Cachelist");
    EXPECT_EQ(SmartListManager::createSmartList(lib(), xml, false), "New Smart Cachelist-1");
    EXPECT_EQ(count("select count(*) from cachelistkeys where smart and liveupdate"), 1);
    EXPECT_EQ(SmartListManager::GetXMLDesc(lib().connection(), "New Smart Cachelist"), xml);
    EXPECT_EQ(recorder.events.count("listsChanged"), 2);
}

} // namespace

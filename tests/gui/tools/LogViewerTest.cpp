#include "ModalScript.h"
#include "ToolsFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

QStringList rows(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QTextCharFormat formatAt(QTextEdit *edit, int position)
{
    QTextCursor c(edit->document());
    c.setPosition(position + 1);   // the format of the character before the cursor
    return c.charFormat();
}

} // namespace

struct LogViewerTest : ToolsTest {
    void SetUp() override
    {
        ToolsTest::SetUp();
        addCache(QStringLiteral("GC100"), QStringLiteral("Alpha"), QStringLiteral("34"), QStringLiteral("-104"));
        addCache(QStringLiteral("GC12AB"), QStringLiteral("Base"), QStringLiteral("35"), QStringLiteral("-105"));
        addCache(QStringLiteral("GC12AB-1"), QStringLiteral("Copy"), QStringLiteral("35"), QStringLiteral("-105"));
        addCache(QStringLiteral("GC'Q"), QStringLiteral("Quote"), QStringLiteral("36"), QStringLiteral("-106"));
        addLog(QStringLiteral("GC100"), QStringLiteral("Found it"), QStringLiteral("Ann"),
               QStringLiteral("2020-05-06 00:00:00"), QStringLiteral("Nice cache\r\nThanks"));
        addLog(QStringLiteral("GC100"), QStringLiteral("Didn't find it"), QStringLiteral("Bob"),
               QStringLiteral("2020-05-07 00:00:00"), QStringLiteral("No luck"));
        addLog(QStringLiteral("GC100"), QStringLiteral("Write note"), QString(), QStringLiteral("2020-05-08T10:11:12Z"),
               QStringLiteral("A note"));
        addLog(QStringLiteral("GC100"), QString(), QStringLiteral("Cy"), QStringLiteral("someday later"),
               QStringLiteral("Untyped"));
        addLog(QStringLiteral("GC12AB"), QStringLiteral("Found it"), QStringLiteral("Base finder"),
               QStringLiteral("2021-01-01 00:00:00"), QStringLiteral("base log"));
        addLog(QStringLiteral("GC12AB-1"), QStringLiteral("Found it"), QStringLiteral("Copy finder"),
               QStringLiteral("2021-01-02 00:00:00"), QStringLiteral("copy log"));
        addLog(QStringLiteral("GC'Q"), QStringLiteral("Found it"), QStringLiteral("Quinn"),
               QStringLiteral("2021-02-03 00:00:00"), QStringLiteral("quoted"));
        show();
        ASSERT_EQ(codes(), (QStringList{"GC100", "GC12AB", "GC12AB-1", "GC'Q"}));
        v = WindowAccessor::instance<LogViewer>();
    }
    LogViewer *v = nullptr;
    QString text() const { return v->ListLogs->toPlainText(); }
};

TEST_F(LogViewerTest, ANewWindowIsShownEmptyWithTheFilterAll)
{
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), "Log Viewer: n/a");
    EXPECT_EQ(v->popCaches->count(), 0);
    EXPECT_TRUE(v->rdoAll->isChecked());
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(v->ListLogs->isReadOnly());
    // The layout of a new 633 x 300 window.
    EXPECT_EQ(v->size(), QSize(633, 300));
    EXPECT_EQ(v->btnClose->geometry(), QRect(276, 266, 80, 20));
    EXPECT_EQ(v->ListLogs->geometry(), QRect(20, 77, 593, 175));
    EXPECT_TRUE(v->btnClose->isDefault());
}

TEST_F(LogViewerTest, TheLogsOfTheCacheWithBoldHeaders)
{
    v->populatePopupList(QStringLiteral("GC100"));
    EXPECT_EQ(rows(v->popCaches),
              (QStringList{"GC100 - Alpha", "GC12AB - Base", "GC12AB-1 - Copy", "GC'Q - Quote"}));
    EXPECT_EQ(v->popCaches->currentIndex(), 0);
    EXPECT_EQ(v->windowTitle(), "Log Viewer: GC100");
    // The newest first (a date that is none, as text, before every date).
    const QString expected = QStringLiteral("someday -  - Cy\nUntyped\n\n"
                                            "2020-05-08 - Write note - \nA note\n\n"
                                            "2020-05-07 - Didn't find it - Bob\nNo luck\n\n"
                                            "2020-05-06 - Found it - Ann\nNice cache\nThanks\n\n");
    EXPECT_EQ(text(), expected);

    // Each header line (and its line end) is bold 14-point; the texts are not.
    for (const char *header : {"2020-05-06 - Found it - Ann", "2020-05-07 - Didn't find it - Bob", "someday -  - Cy"}) {
        const int start = int(expected.indexOf(QLatin1String(header)));
        const int end = start + int(qstrlen(header));
        for (int p : {start, end - 1}) {
            EXPECT_EQ(formatAt(v->ListLogs, p).fontWeight(), QFont::Bold) << header << " at " << p;
            EXPECT_EQ(formatAt(v->ListLogs, p).fontPointSize(), 14) << header << " at " << p;
        }
        EXPECT_NE(formatAt(v->ListLogs, end + 1).fontWeight(), QFont::Bold) << header;
    }
}

TEST_F(LogViewerTest, TheFilterButtonsChooseTheKindsOfLog)
{
    v->populatePopupList(QStringLiteral("GC100"));
    const struct {
        QRadioButton *button;
        QStringList finders;
    } cases[] = {
        {v->rdoFound, {"Ann"}},
        {v->rdoNotFound, {"Bob"}},
        // An untyped log is listed only under All.
        {v->rdoOther, {"A note"}},
        {v->rdoAll, {"Ann", "Bob", "A note", "Cy"}},
    };
    for (const auto &c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        const QString shown = text();
        for (const QString &f : {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("A note"),
                                 QStringLiteral("Cy")})
            EXPECT_EQ(shown.contains(f), c.finders.contains(f)) << c.button->text().toStdString() << " " << f.toStdString();
    }
    QTest::mouseClick(v->rdoNotFound, Qt::LeftButton);
    EXPECT_EQ(v->getLogQuery(QStringLiteral("GC1")),
              "select * from logs where gcid='GC1' and foundtype='Didn''t find it' order by FoundDate desc,FoundDateTime desc,logid desc");
    QTest::mouseClick(v->rdoOther, Qt::LeftButton);
    EXPECT_EQ(v->getLogQuery(QStringLiteral("GC1")),
              "select * from logs where gcid='GC1' and foundtype <> 'Found it' AND foundtype <> 'Didn''t find it' order by FoundDate desc,FoundDateTime desc,logid desc");
}

TEST_F(LogViewerTest, ACopyShowsItsOwnLogsAndQuotesAreDoubled)
{
    // A copy made by "Add Caches with new Name" has logs of its own, under its own code.
    v->populatePopupList(QStringLiteral("GC12AB-1"));
    EXPECT_EQ(v->popCaches->currentText(), "GC12AB-1 - Copy");
    EXPECT_EQ(v->windowTitle(), "Log Viewer: GC12AB-1");
    EXPECT_TRUE(text().contains("Copy finder"));
    EXPECT_FALSE(text().contains("Base finder"));
    EXPECT_EQ(v->getLogQuery(QStringLiteral("-GC1")), "select * from logs where gcid='-GC1' order by FoundDate desc,FoundDateTime desc,logid desc");

    v->populatePopupList(QStringLiteral("GC'Q"));
    EXPECT_EQ(v->getLogQuery(QStringLiteral("GC'Q")), "select * from logs where gcid='GC''Q' order by FoundDate desc,FoundDateTime desc,logid desc");
    EXPECT_EQ(text(), "2021-02-03 - Found it - Quinn\nquoted\n\n");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(LogViewerTest, ChoosingAnotherRowShowsItsLogsUnderTheSameTitle)
{
    v->populatePopupList(QStringLiteral("GC100"));
    QTest::mouseClick(v->rdoFound, Qt::LeftButton);
    v->popCaches->setFocus();
    QTest::keyClick(v->popCaches, Qt::Key_Down);
    EXPECT_EQ(v->popCaches->currentText(), "GC12AB - Base");
    EXPECT_EQ(text(), "2021-01-01 - Found it - Base finder\nbase log\n\n");
    EXPECT_EQ(v->windowTitle(), "Log Viewer: GC100");

    // Opening again for another cache refills the same window with the filter kept.
    v->populatePopupList(QStringLiteral("GC100"));
    EXPECT_EQ(WindowAccessor::existing<LogViewer>(), v);
    EXPECT_TRUE(v->rdoFound->isChecked());
    EXPECT_EQ(text(), "2020-05-06 - Found it - Ann\nNice cache\nThanks\n\n");
}

TEST_F(LogViewerTest, ACacheTheMainListDoesNotShowGetsItsOwnRow)
{
    w->CoordList->removeRow(0);   // GC100
    v->populatePopupList(QStringLiteral("GC100"));
    EXPECT_EQ(rows(v->popCaches), (QStringList{"GC12AB - Base", "GC12AB-1 - Copy", "GC'Q - Quote", "GC100 - Alpha"}));
    EXPECT_EQ(v->popCaches->currentText(), "GC100 - Alpha");
    EXPECT_TRUE(text().startsWith("someday -  - Cy"));

    // An empty main list and no code: nothing to show, and no earlier logs stay.
    w->CoordList->deleteAllRows();
    v->populatePopupList(QString());
    EXPECT_EQ(v->popCaches->count(), 0);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(v->windowTitle(), "Log Viewer: ");
}

TEST_F(LogViewerTest, FailuresLeaveTheWindowAsItWas)
{
    v->populatePopupList(QStringLiteral("GC100"));
    const QString before = text();
    w->CoordList->setHeading(column(QStringLiteral("Name")), QStringLiteral("Title"));
    v->populatePopupList(QStringLiteral("GC12AB"));
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Couldn't find Columns for Log Viewer."});
    EXPECT_EQ(v->popCaches->currentText(), "GC100 - Alpha");
    EXPECT_EQ(text(), before);
    EXPECT_EQ(v->windowTitle(), "Log Viewer: GC100");

    ModalScript::clearScript();
    tvDatabase::db->execute(QStringLiteral("drop table logs"));
    QTest::mouseClick(v->rdoFound, Qt::LeftButton);
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith(
        "db Error: \nselect * from logs where gcid='GC100' and foundtype='Found it' order by FoundDate desc,"
        "FoundDateTime desc,logid desc\n"));
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(v->isVisible());
}

TEST_F(LogViewerTest, TheControlsFollowTheWindowSize)
{
    v->resize(600, 300);
    EXPECT_EQ(v->popCaches->width(), 560);
    EXPECT_EQ(v->ListLogs->geometry(), QRect(20, 77, 560, 175));
    v->resize(900, 500);
    EXPECT_EQ(v->popCaches->width(), 860);
    EXPECT_EQ(v->btnClose->geometry(), QRect(276, 466, 80, 20));
    EXPECT_EQ(v->ListLogs->geometry(), QRect(20, 77, 860, 375));
    v->resize(300, 100);
    EXPECT_EQ(v->size(), QSize(600, 300));

    QTest::mouseClick(v->btnClose, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(WindowAccessor::exists<LogViewer>());
}

/*
 * GUI tests for the challenges tool window, opened from the main window through the menu action
 * "ToolsChallenges" and found with WindowAccessor. Each test fills the library with caches (and
 * logs where needed), shows the main window and then dispatches the action. It then drives the
 * window's buttons and reads its table, labels and lists. The first test also follows a gap list
 * into the main window, its library pane and the database.
 */
#include "ToolsFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "core/Library.h"
#include "gui/app/MenuBar1.h"
#include "gui/shown/Shown.h"
#include "gui/tools/frmChallenges.h"

// Reuses the tools fixture's library, main window and helpers unchanged.
struct ChallengesWindowTest : ToolsTest {};

namespace {

// Clicks a button at its centre. If the button is disabled, the failed assertion names it and
// returns from this helper only, so the click is skipped and the calling test goes on.
void click(QPushButton *b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

} // namespace

TEST_F(ChallengesWindowTest, ARuleConfirmedIsCheckedAndItsGapListShownInTheMainWindow)
{
    // Owner "Tester" matches the finder of the two logs, and home at 47.0/8.0 is the point
    // distances are measured from.
    LibrarySettings s = shownLibrary()->settings();
    s.owner = QStringLiteral("Tester");
    s.home = GeoShapes::Point{47.0, 8.0};
    shownLibrary()->setSettings(s);
    addCache("GC1", "Found one", "47.1", "8.0", {"difficulty=1", "terrain=1", "foundstatus=Found", "lastfound=2024-05-01 10:00:00"});
    addLog("GC1", "Found it", "Tester", "2024-05-01 10:00:00", "tftc");
    addCache("GC2", "Found two", "47.1", "8.0", {"difficulty=1", "terrain=1.5", "foundstatus=Found", "lastfound=2024-05-02 10:00:00"});
    addLog("GC2", "Found it", "Tester", "2024-05-02 10:00:00", "tftc");
    addCache("GCCH1", "The Grid Challenge", "47.3", "8.0",
             {"type=Unknown Cache", "difficulty=1", "terrain=1", "foundstatus=Not Found",
              "shortdesc=<p>Find caches of 3 D/T combinations.</p>"});
    // GC5 (5/5) and GC6 (4/4) sit in D/T cells still empty, while GC7 (1/1) shares GC1's cell.
    addCache("GC5", "Far", "47.5", "8.0", {"difficulty=5", "terrain=5", "foundstatus=Not Found"});
    addCache("GC6", "Near", "47.2", "8.0", {"difficulty=4", "terrain=4", "foundstatus=Not Found"});
    addCache("GC7", "Same cell", "47.05", "8.0", {"difficulty=1", "terrain=1", "foundstatus=Not Found"});
    show();

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsChallenges")));
    frmChallenges *f = WindowAccessor::existing<frmChallenges>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // The challenge cache, its rule proposed from its listing.
    ASSERT_EQ(f->tblChallenges->rowCount(), 1);
    EXPECT_EQ(f->tblChallenges->item(0, 0)->text(), "GCCH1");
    // 81 is the 9 by 9 grid of difficulty and terrain from 1 to 5 in half steps.
    EXPECT_EQ(f->tblChallenges->item(0, 2)->text(), "Proposed: D/T grid: 3 of 81 cells");
    EXPECT_EQ(f->selectedCode(), "GCCH1");
    EXPECT_EQ(f->popFamily->currentText(), "D/T grid");
    EXPECT_EQ(f->numCount->value(), 3);
    // Only a kept rule, not a proposal, enables the gap list.
    EXPECT_FALSE(f->btnGapList->isEnabled());   // no rule kept yet

    click(f->btnKeepRule);
    EXPECT_EQ(f->tblChallenges->item(0, 2)->text(), "D/T grid: 3 of 81 cells");
    EXPECT_EQ(f->tblChallenges->item(0, 3)->text(), "unchecked");

    // GC1 (1/1) and GC2 (1/1.5) fill two distinct cells, so 2 of 3 gives "close" and "1 more".
    click(f->btnCheckAll);
    EXPECT_EQ(f->tblChallenges->item(0, 3)->text(), "close");
    EXPECT_EQ(f->tblChallenges->item(0, 4)->text(), "1 more");
    EXPECT_TRUE(f->lblResult->text().contains("2 of 3")) << f->lblResult->text().toStdString();
    ASSERT_EQ(f->lstEvidence->count(), 2);
    EXPECT_TRUE(f->lstEvidence->item(0)->text().contains("GC1"));
    EXPECT_TRUE(f->lstEvidence->item(1)->text().contains("GC2"));

    click(f->btnGapList);
    EXPECT_EQ(f->lastGapList(), "Challenge GCCH1");
    // The main window's refresh is finished and queued events delivered before the list it shows
    // is read.
    w->finishRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->listShown(), "Challenge GCCH1");
    EXPECT_EQ(paneSelection(), "Challenge GCCH1");   // the library pane follows the list shown
    // The caches not found that fill an empty cell; not the one whose cell is filled.
    QStringList shown = codes();
    shown.sort();
    // GC7 is left out because cell 1/1 is already filled by GC1.
    EXPECT_EQ(shown, (QStringList{"GC5", "GC6"}));
    // The list holds the nearest first.
    auto first = tvDatabase::db->select("select gcid from cacheinlists where cachekeyid=(select cachekeyid from "
                                        "cachelistkeys where cachelistname='Challenge GCCH1') order by cachelistid limit 1");
    ASSERT_FALSE(first->eof());
    EXPECT_EQ(first->idxField(1), "GC6");

    // The main list's mark says the verdict.
    show();
    EXPECT_EQ(cellOf("GCCH1", "Challenge"), "close");
    // A cache that is not a challenge gets an empty mark.
    EXPECT_EQ(cellOf("GC1", "Challenge"), "");
    f->close();
}

// Check All with only proposals (no rule kept) says why it checks nothing.
TEST_F(ChallengesWindowTest, CheckAllWithNoRuleKeptSaysSo)
{
    addCache("GCCH1", "The Grid Challenge", "47.3", "8.0",
             {"type=Unknown Cache", "difficulty=1", "terrain=1", "foundstatus=Not Found",
              "shortdesc=<p>Find caches of 3 D/T combinations.</p>"});
    show();
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsChallenges")));
    frmChallenges *f = WindowAccessor::existing<frmChallenges>();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->tblChallenges->rowCount(), 1);
    // One answer is queued for the message box the click raises, so the test does not block, and
    // lastShown returns its text.
    ModalScript::clear();
    ModalScript::queueAnswer(1);
    click(f->btnCheckAll);
    EXPECT_EQ(ModalScript::lastShown(), "No challenge has a kept rule yet, so there is nothing to check. Choose a "
                                        "challenge, confirm its rule with Keep Rule, then Check All.");
    f->close();
}

TEST_F(ChallengesWindowTest, AListingOfTenMegabytesThatRepeatsTheWordsIsProposedAsTheWindowOpens)
{
    // As an import keeps a very long listing: the family's words over and over,
    // with no number beside any of them (each is looked at for one).
    const QString listing = QStringLiteral("Find caches on a streak of days, ").repeated(10 * 1024 * 1024 / 33);
    addCache("GCCH9", "Long walk challenge", "47.3", "8.0",
             {"type=Unknown Cache", "difficulty=2", "terrain=2", "foundstatus=Not Found", "longdesc=" + listing});
    show();

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsChallenges")));
    frmChallenges *f = WindowAccessor::existing<frmChallenges>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    ASSERT_EQ(f->tblChallenges->rowCount(), 1);
    EXPECT_EQ(f->tblChallenges->item(0, 0)->text(), "GCCH9");
    // Only the listing's beginning was read, and the proposal says so.
    EXPECT_EQ(f->tblChallenges->item(0, 2)->text(),
              "Proposed: Streak: 30 consecutive days (from the first 100000 characters of the listing)");
    EXPECT_EQ(f->popFamily->currentText(), "Streak");
    f->close();
}

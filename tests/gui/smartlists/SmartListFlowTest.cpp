/*
 * These tests drive the smart-list editor through scripted modal runs and check what reaches the
 * database and the list pane. Each test first queues a script with nextRun, then calls
 * AddSmartPlaylist or EditSmartCachelist, which shows the editor; the queued script then sets
 * rules and ends the run with a button, a key or the close box. The assertions check the
 * cachelistkeys row, the stored XML description, the SQL that CreateSmartSQL builds from it, and
 * the caches shown once the list is chosen. Direct UpdateSmartCachelist calls, with refusing
 * triggers and a renamed table, cover the failure paths.
 */
#include "ShownLibrary.h"
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ModalScript.h"
#include "SmartListFixture.h"
#include "core/database/ListColumns.h"
#include "gui/controls/UtilityButton.h"

namespace {

using SL = SmartCacheListWindow;

// The name a new list gets when none is typed; later lists made this way get "-1", "-2" and so on.
const QString kBase = "New Smart Cachelist";

struct SmartFlowTest : SmartListTest {
    // What the user does in the next editor run.
    void nextRun(std::function<void(SL *)> script)
    {
        // The script is stored until an SL window is shown, so it must be queued before the call
        // that opens the editor. If an ASSERT in this lambda fails, it returns from the lambda
        // only, and the user script is then skipped.
        ModalScript::queueScript("SmartCacheListWindow", [script](QWidget *window) {
            auto *w = qobject_cast<SL *>(window);
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible());
            script(w);
        });
    }
    // An editor run that sets one rule and presses OK.
    void nextRunOK(const QString &noun, const QString &op, const QString &value)
    {
        // The strings are captured by value because the script runs later, after this call has
        // returned.
        nextRun([noun, op, value](SL *w) {
            ui::pick(w->popLabel(1), noun);
            ui::pick(w->popOperation(1), op);
            ui::type(w->txtData(1), value);
            ui::click(w->btnOK);
        });
    }
    QString description(const QString &name)
    {
        // The name goes through escapeSQL, so names with quotes such as "it's" still match
        // exactly.
        return value("select XMLdescription from cachelistkeys where cachelistname='" + tvDatabase::escapeSQL(name)
                     + "'");
    }
    QString rowOf(const QString &name)
    {
        // Joins key, name, smart flag and live-update flag with '|'. For example, "40|Easy
        // traditionals|1|0" is key 40, smart, not live.
        return value("select cachekeyid || '|' || cachelistname || '|' || smart || '|' || liveupdate from cachelistkeys "
                     "where cachelistname='"
                     + tvDatabase::escapeSQL(name) + "'");
    }
    void addSmartRow(int key, const QString &name, const QString &xml)
    {
        // Writes a smart list straight to the table without the editor: always smart, never
        // live-updating.
        DatabaseRecord rec;
        rec.setColumn("cachekeyid", key);
        rec.setColumn("cachelistname", name);
        rec.setColumn("smart", true);
        rec.setColumn("liveupdate", false);
        rec.setColumn("XMLdescription", xml);
        tvDatabase::db->insertRecord("cacheListKeys", rec);
        // Stops the test at once if the insert failed, so later checks don't run against a missing
        // row.
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    }
    // Builds a one-branch description exactly as the editor stores it: live update True and "and"
    // joining. Tests compare stored text to it byte for byte.
    static QString oneRule(const QString &noun, const QString &op, const QString &adj, const QString &limit = "0")
    {
        return "<SmartList><Branch id=\"1\"><noun>" + noun + "</noun><operation>" + op + "</operation><adj>" + adj
               + "</adj><Limit>" + limit + "</Limit><LiveUpdate>True</LiveUpdate><booleanOperation>and"
               "</booleanOperation></Branch></SmartList>";
    }
};

TEST_F(SmartFlowTest, OKCreatesASmartListThatShowsTheCachesItsRulesSelect)
{
    // Three rules are joined by "Any", so they must become "or" in the SQL below.
    nextRun([](SL *w) {
        ui::pick(w->popLabel(1), "Difficulty");
        ui::pick(w->popOperation(1), "is greater than");
        ui::type(w->txtData(1), "2");
        // Each press adds a rule row, so row 2 and then row 3 exist before they are filled.
        ui::click(w->AddButton11);
        ui::pick(w->popLabel(2), "Country");
        ui::type(w->txtData(2), "Spain");
        ui::click(w->AddButton11);
        ui::pick(w->popLabel(3), "Status");
        // Status takes its value from the popAdj list rather than from typed text, so the item is
        // chosen by its index.
        w->popAdj(3)->setCurrentIndex(w->popAdj(3)->findText("Found"));
        ui::pick(w->popBooleanOperation, "Any");
        ui::click(w->btnOK);
    });
    // Returns only after the scripted run has ended and the editor has closed.
    SmartCacheListWindow::AddSmartPlaylist();

    EXPECT_EQ(ModalScript::shownWindows(), QStringList({"SmartCacheListWindow"}));
    EXPECT_FALSE(WindowAccessor::exists<SL>());   // the flow closes the editor
    EXPECT_EQ(smartListNames(), QStringList({kBase}));
    // The key is assigned by the database and can't be predicted, so only the tail is checked:
    // smart=1, liveupdate=1.
    EXPECT_TRUE(rowOf(kBase).endsWith("|" + kBase + "|1|1")) << rowOf(kBase).toStdString();
    // A smart list keeps no membership rows; its caches come from the rule query.
    EXPECT_EQ(count("select count(*) from cacheinlists where cachekeyid=(select cachekeyid from cachelistkeys "
                    "where cachelistname='New Smart Cachelist')"),
              0);
    const QString xml = description(kBase);
    EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), xml),
              "select * from waypoints where difficulty > '2' or country = 'Spain' or foundstatus = 'Found'");
    EXPECT_TRUE(paneNames().contains(kBase));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("|").toStdString();

    // Choosing the list runs its query, and the fixture's caches that match any rule are shown.
    choose(kBase);
    EXPECT_EQ(main->LastRefresh(), kBase);
    EXPECT_EQ(codes(), QStringList({"GC5A2", "GC5A3", "GC5A4", "GC5A5"}));
}

// "Not in Last Refresh" is a yes or no with no value: each answer the editor
// offers makes a list of the caches whose column names a list (yes) or none (no).
TEST_F(SmartFlowTest, EachNotInLastRefreshRuleTheEditorOffersFindsWhatItsColumnShows)
{
    // Gives two caches a non-empty value in the list column, so that yes and no select different
    // sets.
    tvDatabase::db->execute("update cacheinlists set notinrefresh=1 where gcid in ('GC5A2','GC5A4')");
    ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    const auto shown = ListColumns::perCache(lib().connection(), ListColumns::Counted::LeftQuery);
    ASSERT_TRUE(shown);
    QStringList named, unnamed;
    // Splits the fixture caches by whether the column shows a non-empty name; this split is what
    // each answer must reproduce.
    for (const char *code : {"GC5A1", "GC5A2", "GC5A3", "GC5A4", "GC5A5", "GC5A6"})
        (shown->count(code) && !shown->at(code).isEmpty() ? named : unnamed) << QString::fromLatin1(code);
    ASSERT_EQ(named, QStringList({"GC5A2", "GC5A4"}));

    QStringList offered;
    // First run: only reads the operators offered for this field, then cancels, so nothing is
    // stored.
    nextRun([&offered](SL *w) {
        ui::pick(w->popLabel(1), "Not in Last Refresh");
        for (int i = 0; i < w->popOperation(1)->count(); ++i)
            offered << w->popOperation(1)->itemText(i);
        ui::click(w->btnCancel);
    });
    SmartCacheListWindow::AddSmartPlaylist();
    ASSERT_EQ(offered, QStringList({"yes", "no"}));

    // Each answer makes its own list, named after the answer, so that choose() can pick it.
    for (const QString &answer : offered) {
        nextRun([answer](SL *w) {
            ui::pick(w->popLabel(1), "Not in Last Refresh");
            ui::pick(w->popOperation(1), answer);
            EXPECT_TRUE(w->txtData(1)->isHidden()) << "a yes or no takes no value";
            EXPECT_TRUE(w->popAdj(1)->isHidden());
            ui::type(w->txtName, answer);
            ui::click(w->btnOK);
        });
        SmartCacheListWindow::AddSmartPlaylist();
        EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("|").toStdString();
        choose(answer);
        EXPECT_EQ(main->LastRefresh(), answer);
        // "yes" must list exactly the caches with a named column, and "no" all the rest.
        EXPECT_EQ(codes(), answer == "yes" ? named : unnamed) << answer.toStdString();
    }
}

TEST_F(SmartFlowTest, NewListsTakeTheFirstFreeName)
{
    // Three lists made with no typed name take the base name, then "-1", then "-2".
    for (int i = 0; i < 3; ++i) {
        nextRunOK("Name", "contains", "a");
        SmartCacheListWindow::AddSmartPlaylist();
    }
    EXPECT_EQ(smartListNames(), QStringList({kBase, kBase + "-1", kBase + "-2"}));

    // Frees the middle name, so that the next list must fill that gap rather than take "-3".
    tvDatabase::db->execute("delete from cachelistkeys where cachelistname='New Smart Cachelist-1'");
    nextRunOK("Name", "contains", "b");
    SmartCacheListWindow::AddSmartPlaylist();
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname='New Smart Cachelist-1'"), 1);
    // The "-1" row now holds the newest rule (value "b"), not the deleted one.
    EXPECT_TRUE(description(kBase + "-1").contains("<adj>b</adj>"));
    // Three smart lists in all: one was deleted and one added.
    EXPECT_EQ(count("select count(*) from cachelistkeys where smart"), 3);
}

TEST_F(SmartFlowTest, CancelCloseBoxAndEscapeCreateNothingReturnIsOK)
{
    const QStringList paneBefore = paneNames();
    // Three ways to leave the editor without OK: Cancel, no action at all (the run is then closed
    // by its close box), and Escape.
    const std::function<void(SL *)> endings[] = {
        [](SL *w) {
            ui::type(w->txtData(1), "GC5A1");
            ui::click(w->btnCancel);
        },
        [](SL *w) { ui::type(w->txtData(1), "GC5A1"); },   // left open: closed by its close box
        [](SL *w) {
            ui::type(w->txtData(1), "GC5A1");
            QTest::keyClick(w, Qt::Key_Escape);
        },
    };
    for (const auto &ending : endings) {
        nextRun(ending);
        SmartCacheListWindow::AddSmartPlaylist();
        EXPECT_TRUE(smartListNames().isEmpty());
        EXPECT_FALSE(WindowAccessor::exists<SL>());
    }
    // Each ending showed the editor once, and none of them left a list in the pane.
    EXPECT_EQ(ModalScript::shownWindows().size(), 3);
    EXPECT_EQ(paneNames(), paneBefore);

    // Return in the value field is OK.
    nextRun([](SL *w) {
        ui::type(w->txtData(1), "GC5A1");
        QTest::keyClick(w->txtData(1), Qt::Key_Return);
    });
    SmartCacheListWindow::AddSmartPlaylist();
    EXPECT_EQ(smartListNames(), QStringList({kBase}));
    EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), description(kBase)), "select * from waypoints where gcid = 'GC5A1'");
}

TEST_F(SmartFlowTest, EditingShowsTheStoredRulesAndReplacesThem)
{
    // A list made first leaves nothing behind in the next editor.
    nextRun([](SL *w) {
        // Makes a list with four rows, so that the next editor can be checked for leftover rows.
        ui::click(w->AddButton11);
        ui::click(w->AddButton11);
        ui::click(w->AddButton11);
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::AddSmartPlaylist();

    const QString stored =
        "<SmartList>"
        "<Branch id=\"1\"><noun>Type</noun><operation>is</operation><adj>Traditional Cache</adj><Limit>2</Limit>"
        "<LiveUpdate>False</LiveUpdate><booleanOperation>and</booleanOperation></Branch>"
        "<Branch id=\"2\"><noun>Difficulty</noun><operation>is less than</operation><adj>4</adj><Limit>2</Limit>"
        "<LiveUpdate>False</LiveUpdate><booleanOperation>and</booleanOperation></Branch>"
        "</SmartList>";
    // Two rules, a limit of 2 and live update off, stored under a fixed key so the key can be
    // checked after the edit.
    addSmartRow(40, "Easy traditionals", stored);
    tvDatabase::db->commit();
    // The pane is rebuilt so that the new row can be chosen.
    main->refreshLibraryListBox();
    choose("Easy traditionals");
    // The limit of 2 cuts the matching caches down to two.
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A3"}));

    nextRun([](SL *w) {
        EXPECT_EQ(w->VisibleBranches, 2);
        EXPECT_EQ(w->height(), 256);
        EXPECT_EQ(w->popLabel(1)->currentText(), "Type");
        EXPECT_EQ(w->txtData(1)->text(), "Traditional Cache");
        EXPECT_EQ(w->popOperation(2)->currentText(), "is less than");
        EXPECT_EQ(w->txtData(2)->text(), "4");
        EXPECT_TRUE(w->chkLimit->isChecked());
        EXPECT_EQ(w->txtLimit->text(), "2");
        EXPECT_FALSE(w->chkLive->isChecked());
        ui::type(w->txtData(2), "5");
        // Unchecking the limit should let a third cache through after the edit.
        ui::click(w->chkLimit);
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::EditSmartCachelist("Easy traditionals");

    EXPECT_EQ(rowOf("Easy traditionals"), "40|Easy traditionals|1|0");   // key, name and flags kept
    EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), description("Easy traditionals")),
              "select * from waypoints where type = 'Traditional Cache' and difficulty < '5'");
    // Live update stays off because chkLive was left unchecked.
    EXPECT_TRUE(description("Easy traditionals").contains("<LiveUpdate>False</LiveUpdate>"));
    EXPECT_FALSE(WindowAccessor::exists<SL>());
    // The list shown follows its new rules, and the change is committed by that refresh.
    settle();
    EXPECT_FALSE(tvDatabase::db->inTransaction());
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A3", "GC5A5"}));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("|").toStdString();

    // OK without changes stores the same rules.
    const QString before = description("Easy traditionals");
    // An editor that is unchanged must write back the same description text.
    nextRun([](SL *w) { ui::click(w->btnOK); });
    SmartCacheListWindow::EditSmartCachelist("Easy traditionals");
    EXPECT_EQ(description("Easy traditionals"), before);

    // A later run ended by the close box changes nothing, although the OK before left its result behind.
    nextRun([](SL *w) {
        ui::type(w->txtData(1), "Multi-cache");
        // close() stands for the close box. Even though this window's previous run ended with OK,
        // this run must not be taken as one.
        w->close();
    });
    SmartCacheListWindow::EditSmartCachelist("Easy traditionals");
    EXPECT_EQ(description("Easy traditionals"), before);
}

TEST_F(SmartFlowTest, ARealModalRunKeepsTheEditorUntilTheFlowHasReadIt)
{
    // Outside the scripted runs the editor runs in its own event loop, as in the program.
    addSmartRow(6, "Italy", oneRule("Country", "is", "Italy"));
    // A zero timer fires inside the editor's own modal loop, once the editor exists, and edits it
    // there.
    QTimer::singleShot(0, [] {
        SL *w = WindowAccessor::existing<SL>();
        ASSERT_NE(w, nullptr);
        ui::type(w->txtData(1), "Spain");
        ui::click(w->btnOK);
    });
    // Should anything else be shown, it is closed rather than waited for; the
    // guard ends with this test, and so does the timer.
    QObject guard;
    // Closes whatever modal window is open after five seconds, so an unexpected dialog can't hang
    // the run; parenting the timer to guard cancels it when the test ends.
    QTimer::singleShot(5000, &guard, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    SmartCacheListWindow::EditSmartCachelist("Italy");
    EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), description("Italy")), "select * from waypoints where country = 'Spain'");
    EXPECT_FALSE(WindowAccessor::exists<SL>());
}

TEST_F(SmartFlowTest, NamesWithPatternCharactersAreMatchedExactly)
{
    // The name holds the LIKE wildcards % and _, the slash escape character and a quote.
    const QString name = "50%_off/it's";
    addSmartRow(7, name, oneRule("Name", "contains", "%"));
    // Decoys a name match read as a LIKE pattern could also hit: "_" matches "X", and "50%" shares
    // the prefix.
    addSmartRow(8, "50X_off/it's", oneRule("Name", "is", "decoy"));
    addSmartRow(9, "50%", oneRule("Name", "is", "decoy"));
    EXPECT_EQ(SmartListManager::GetXMLDesc(name), oneRule("Name", "contains", "%"));
    // An unknown name gives an empty description and shows no message.
    EXPECT_EQ(SmartListManager::GetXMLDesc("no such list"), "");

    nextRun([](SL *w) {
        EXPECT_EQ(w->txtData(1)->text(), "%");
        ui::type(w->txtData(1), "it's");
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::EditSmartCachelist(name);
    EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), description(name)),
              "select * from waypoints where name LIKE '%it''s%' escape '/' ");
    EXPECT_EQ(description("50X_off/it's"), oneRule("Name", "is", "decoy"));
    EXPECT_EQ(description("50%"), oneRule("Name", "is", "decoy"));
    EXPECT_EQ(rowOf(name), "7|" + name + "|1|0");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("|").toStdString();
}

TEST_F(SmartFlowTest, AFailedReplacementKeepsTheStoredList)
{
    const QString old = oneRule("Type", "is", "Multi-cache");
    addSmartRow(3, "Multis", old);
    tvDatabase::db->commit();

    // The list is missing.
    SmartListManager::UpdateSmartCachelist(*tvDatabase::db, "Multi", oneRule("Type", "is", "x"));
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Unable to update SmartCacheList: Failed to find existing."}));

    // The insert fails after the delete: the delete is undone, and a change
    // of someone else that waits for its commit survives.
    ModalScript::clearScript();
    // Every insert into the keys table now aborts, so the replace fails after its delete.
    tvDatabase::db->execute("create trigger refuseInsert before insert on cacheListKeys "
                            "begin select raise(abort, 'refused'); end");
    tvDatabase::db->commit();
    // An uncommitted change made outside the update, which must not be rolled back with it.
    tvDatabase::db->execute("update waypoints set name='Renamed' where gcid='GC5A1'");
    SmartListManager::UpdateSmartCachelist(*tvDatabase::db, "Multis", oneRule("Type", "is", "x"));
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Failed to update record (Smart Cachelist"}));
    EXPECT_EQ(description("Multis"), old);
    EXPECT_EQ(rowOf("Multis"), "3|Multis|1|0");
    // The failed update undid only its own delete; the pending rename is still there.
    EXPECT_EQ(value("select name from waypoints where gcid='GC5A1'"), "Renamed");
    tvDatabase::db->commit();

    // Nothing pending: the same.
    ModalScript::clearScript();
    // The same failure with no other change pending leaves the old row as well.
    SmartListManager::UpdateSmartCachelist(*tvDatabase::db, "Multis", oneRule("Type", "is", "x"));
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Failed to update record (Smart Cachelist"}));
    EXPECT_EQ(description("Multis"), old);

    // The delete fails as well: both are reported, the row stays.
    ModalScript::clearScript();
    // Now the delete fails too, and each failure is reported in order.
    tvDatabase::db->execute("create trigger refuseDelete before delete on cacheListKeys "
                            "begin select raise(abort, 'refused'); end");
    SmartListManager::UpdateSmartCachelist(*tvDatabase::db, "Multis", oneRule("Type", "is", "x"));
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Failed to remove old cachelist (beofre inserting the new one",
                                                  "Failed to update record (Smart Cachelist"}));
    EXPECT_EQ(description("Multis"), old);
    // After the commit the old description is still the one stored.
    tvDatabase::db->commit();
    EXPECT_EQ(description("Multis"), old);
}

TEST_F(SmartFlowTest, ABrokenStoreOpensADefaultEditorAndChangesNothing)
{
    // A description that can't be parsed as a smart list.
    addSmartRow(5, "Broken", "<SmartList><Branch>");
    nextRun([](SL *w) {
        // A failed load leaves the editor at its default: one GC Code row.
        EXPECT_EQ(w->VisibleBranches, 1);
        EXPECT_EQ(w->popLabel(1)->currentText(), "GC Code");
        ui::pick(w->popLabel(1), "Name");
        ui::type(w->txtData(1), "Mill");
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::EditSmartCachelist("Broken");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Unable to load SmartPlaylist, it is corrupted."}));
    // OK replaces the broken description with the rules set up.
    EXPECT_EQ(SmartListManager::CreateSmartSQL(lib(), description("Broken")), "select * from waypoints where name = 'Mill'");

    // The table cannot be read: the fetch and the load are reported, nothing is written.
    // (The refresh the first edit asked for ends first: the modal loops below would run it.)
    settle();
    ModalScript::clearScript();
    // Every read of the keys table now fails.
    tvDatabase::db->execute("alter table cacheListKeys rename to keysAway");
    nextRun([](SL *w) { ui::click(w->btnOK); });
    SmartCacheListWindow::EditSmartCachelist("Broken");
    // The fetch, the load and the later update each report their failure in turn, and nothing is
    // written.
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Failed to fetch smartcachelist description.",
                                                  "Unable to load SmartPlaylist, it is corrupted.",
                                                  "Unable to update SmartCacheList: Failed to find existing."}));
}

} // namespace

// The editor's name field and its rows of the rules on attributes, dates and
// what a cache has, used as the user uses them; and the name asked for a list
// drawn on the map. Each new list is selected in the library pane and shown.
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <functional>

#include "ModalScript.h"
#include "SmartListFixture.h"
#include "core/database/Attributes.h"
#include "gui/controls/UtilityButton.h"
#include "gui/smartlists/AttributeChooser.h"
#include "gui/smartlists/PeopleChooser.h"
#include "gui/shown/Shown.h"
#include "workspace/GroupCommands.h"
#include "gui/smartlists/SmartListNameDialog.h"

namespace {

using SL = SmartCacheListWindow;

// Reads a combo box's entries in display order, so one QStringList comparison checks both which
// operations are offered and their order. An empty box gives an empty list.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Uses the SmartListTest fixture with two extra attribute rows for attribute 1. A script queued
// with nextRun must be queued before the call that opens the editor, because it is matched when
// the window is shown.
struct SmartRuleRowsTest : SmartListTest {
    void SetUp() override
    {
        SmartListTest::SetUp();
        // Dogs allowed at the Old Mill, explicitly not on the coast trail.
        tvDatabase::db->execute("insert into cacheattributes (gcid,attrid,inc) values ('GC5A1',1,1),('GC5A3',1,0)");
        // A failed commit stops the test here, before any list is built on rows that were never
        // stored.
        ASSERT_TRUE(tvDatabase::db->commit());
    }
    // Queues a script for the next modal showing of the window named "SmartCacheListWindow". The
    // test fails at once if that window is not a SmartCacheListWindow.
    void nextRun(std::function<void(SL *)> script)
    {
        ModalScript::queueScript("SmartCacheListWindow", [script](QWidget *window) {
            auto *w = qobject_cast<SL *>(window);
            ASSERT_NE(w, nullptr);
            script(w);
        });
    }
    // Column 1 of the selected row of the library pane. When nothing is selected, listIndex is
    // negative and the result is an empty string.
    QString selectedInPane() const
    {
        const int row = main->LibraryListBox->listIndex();
        return row >= 0 ? main->LibraryListBox->cell(row, 1) : QString();
    }
};

// Ticks the rows of the attributes chooser by their names and presses OK.
void chooseAttributes(const QStringList &labels)
{
    // Queued under "AttributeChooser", so it runs when btnPlace opens the chooser; it must be
    // queued before that click. Each label must match exactly one row, which must carry an icon.
    // Each row is clicked at its centre as a user would, and the click must leave it ticked.
    ModalScript::queueScript("AttributeChooser", [labels](QWidget *window) {
        auto *c = qobject_cast<AttributeChooser *>(window);
        ASSERT_NE(c, nullptr);
        for (const QString &label : labels) {
            const auto found = c->lstAttributes->findItems(label, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << label.toStdString();
            EXPECT_FALSE(found[0]->icon().isNull());
            // Scrolling first keeps the row's rectangle inside the viewport; otherwise the click
            // could land outside the list and tick nothing.
            c->lstAttributes->scrollToItem(found[0]);
            QTest::mouseClick(c->lstAttributes->viewport(), Qt::LeftButton, Qt::NoModifier,
                              c->lstAttributes->visualItemRect(found[0]).center());
            EXPECT_EQ(found[0]->checkState(), Qt::Checked) << label.toStdString();
        }
        ui::click(c->btnOK);
    });
}

TEST_F(SmartRuleRowsTest, TheNameTypedAndTheNewRulesMakeTheListShownAtOnce)
{
    // The chooser's row and the rule's text are both compared with this one label, so its wording
    // is not written into the test.
    const QString dogs = Attributes::label(1, true);
    nextRun([&](SL *w) {
        // The name proposed, selected: typing replaces it.
        EXPECT_EQ(w->txtName->text(), "New Smart Cachelist");
        EXPECT_EQ(w->txtName->selectedText(), "New Smart Cachelist");
        // The whole proposed name is selected, so the typed keys replace it instead of adding to
        // it.
        QTest::keyClicks(w->txtName, "Dog walks");

        ui::pick(w->popLabel(1), "Attributes");
        EXPECT_EQ(items(w->popOperation(1)), QStringList({"has all of", "has none of", "has any of"}));
        EXPECT_TRUE(w->btnPlace(1)->isVisible());
        // The Attributes rule's text cannot be typed; it is filled only from the chooser opened by
        // btnPlace.
        EXPECT_TRUE(w->txtData(1)->isReadOnly());
        ui::pick(w->popOperation(1), "has any of");
        // Queued before btnPlace is clicked, so the chooser finds its script when it appears.
        chooseAttributes({dogs});
        ui::click(w->btnPlace(1));
        EXPECT_EQ(w->txtData(1)->text(), dogs);

        // Adds a second rule row; the rows below are addressed with index 2.
        ui::click(w->AddButton11);
        ui::pick(w->popLabel(2), "Placed");
        EXPECT_EQ(items(w->popOperation(2)), QStringList({"before", "after", "within the last", "never"}));
        ui::pick(w->popOperation(2), "within the last");
        EXPECT_EQ(w->txtData(2)->placeholderText(), "days");
        // Zero is below the allowed range of 1 or more days. OK then shows a one-button notice,
        // which ModalScript answers and records, and the editor stays open.
        ui::type(w->txtData(2), "0");
        ui::click(w->btnOK);   // refused: the editor stays
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(ModalScript::lastShown(), "Type the number of days, 1 or more.");
        ui::pick(w->popOperation(2), "before");
        EXPECT_EQ(w->txtData(2)->text(), "");   // a day is typed anew
        ui::type(w->txtData(2), "2021-06-02");
        ui::click(w->btnOK);
    });
    // The editor runs modally inside this call, and the script queued above drives it from inside
    // that loop.
    SmartCacheListWindow::AddSmartPlaylist();
    settle();
    EXPECT_EQ(smartListNames(), QStringList({"Dog walks"}));
    EXPECT_EQ(selectedInPane(), "Dog walks");
    // LastRefresh shows that the new list was also displayed, not only stored.
    EXPECT_EQ(main->LastRefresh(), "Dog walks");
    // Only GC5A1 passes both rules. GC5A3's attribute row has inc 0, so "has any of" does not
    // count it.
    EXPECT_EQ(codes(), QStringList({"GC5A1"}));

    // Edited: the rows come back as made; the name can be changed there.
    nextRun([&](SL *w) {
        EXPECT_EQ(w->txtName->text(), "Dog walks");
        EXPECT_EQ(w->popLabel(1)->currentText(), "Attributes");
        EXPECT_EQ(w->popOperation(1)->currentText(), "has any of");
        EXPECT_EQ(w->txtData(1)->text(), dogs);
        EXPECT_EQ(w->popLabel(2)->currentText(), "Placed");
        EXPECT_EQ(w->popOperation(2)->currentText(), "before");
        EXPECT_EQ(w->txtData(2)->text(), "2021-06-02");
        ui::pick(w->popOperation(1), "has none of");
        ui::type(w->txtName, "No dogs");
        ui::click(w->btnOK);
    });
    // Opens the existing list by name; the script above checks that each row is restored as it was
    // saved.
    SmartCacheListWindow::EditSmartCachelist("Dog walks");
    settle();
    // Renaming replaces the list: only "No dogs" remains, not a second list.
    EXPECT_EQ(smartListNames(), QStringList({"No dogs"}));
    EXPECT_EQ(main->LastRefresh(), "No dogs");
    // With "has none of" and the unchanged date rule, five caches remain. These include GC5A3,
    // whose attribute row has inc 0.
    EXPECT_EQ(codes(), QStringList({"GC5A2", "GC5A3", "GC5A4", "GC5A5", "GC5A6"}));
}

TEST_F(SmartRuleRowsTest, ANameOfAnotherListOrNoneIsRefusedAndTheEditorStays)
{
    nextRun([&](SL *w) {
        // Three refused names: the name of a list that already exists, "all" (refused even in
        // lower case, as the message naming "All" shows) and blanks only. Each refusal is a
        // one-button notice, and the editor must still be visible after it.
        for (const QString &name : {importedList, QString("all"), QString("  ")}) {
            ui::type(w->txtName, name);
            ui::click(w->btnOK);
            ASSERT_TRUE(w->isVisible()) << name.toStdString();
        }
        ui::type(w->txtName, "Mine");
        // "Owner is me" takes no value, so its data field is hidden.
        ui::pick(w->popLabel(1), "Owner is me");
        EXPECT_FALSE(w->txtData(1)->isVisible());
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::AddSmartPlaylist();
    settle();
    // The three notices are recorded in the order the names were tried.
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList({"There is already a cache list named \"" + importedList + "\". Please choose another name.",
                           "The name \"All\" stands for the whole library. Please choose another name.",
                           "A cache list needs a name."}));
    EXPECT_EQ(smartListNames(), QStringList({"Mine"}));
    EXPECT_EQ(main->LastRefresh(), "Mine");
    // The list is created even though no cache in the library matches the rule.
    EXPECT_EQ(codes(), QStringList());
}

// The end of Draw Area: the name asked as the editor asks it, the list made
// under it, selected and shown; Cancel makes nothing.
TEST_F(SmartRuleRowsTest, ADrawnAreaIsNamedThenSelectedAndShown)
{
    const QString area = "4:45.0,8.9 45.0,9.2 45.3,9.2 45.3,8.9";
    // First run: the proposed name is selected, then Cancel. makeDrawnAreaList must return an
    // empty string and create no list.
    ModalScript::queueScript("SmartListNameDialog", [](QWidget *window) {
        auto *d = qobject_cast<SmartListNameDialog *>(window);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->txtName->selectedText(), "New Smart Cachelist");
        ui::click(d->btnCancel);
    });
    EXPECT_EQ(SmartListNaming::makeDrawnAreaList(area, main), QString());
    EXPECT_TRUE(smartListNames().isEmpty());

    // Second run: the name of an existing list is refused and the dialog stays open. selectAll
    // lets the typed name replace it, and Return confirms the dialog as OK does.
    ModalScript::queueScript("SmartListNameDialog", [this](QWidget *window) {
        auto *d = qobject_cast<SmartListNameDialog *>(window);
        ASSERT_NE(d, nullptr);
        ui::type(d->txtName, importedList);
        ui::click(d->btnOK);
        ASSERT_TRUE(d->isVisible());
        d->txtName->selectAll();
        QTest::keyClicks(d->txtName, "Around Pavia");
        QTest::keyClick(d->txtName, Qt::Key_Return);
    });
    EXPECT_EQ(SmartListNaming::makeDrawnAreaList(area, main), "Around Pavia");
    settle();
    // Only the refusal of the existing name was shown; the cancelled run showed no message box.
    EXPECT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_EQ(smartListNames(), QStringList({"Around Pavia"}));
    EXPECT_EQ(selectedInPane(), "Around Pavia");
    // GC5A1 and GC5A2 are the caches that fall inside the drawn polygon.
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A2"}));
}

TEST_F(SmartRuleRowsTest, FoundByOffersThePeopleTheLibraryKeepsAndListsTheCachesNoneOfThemFound)
{
    // Ann's My Finds: the Old Mill and the coast trail.
    const QString file = home.path() + "/ann.gpx";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two waypoints, GC5A1 and GC5A3, each with a "Found it" log by Ann. Importing this file
        // makes her the library's only known finder.
        QByteArray gpx = "<?xml version=\"1.0\"?><gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\" "
                         "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">";
        for (const char *code : {"GC5A1", "GC5A3"})
            gpx += QByteArray("<wpt lat=\"45\" lon=\"9\"><name>") + code + "</name><groundspeak:cache><groundspeak:type>"
                   "Traditional Cache</groundspeak:type><groundspeak:logs><groundspeak:log><groundspeak:date>"
                   "2024-05-01T10:00:00Z</groundspeak:date><groundspeak:type>Found it</groundspeak:type>"
                   "<groundspeak:finder>Ann</groundspeak:finder></groundspeak:log></groundspeak:logs>"
                   "</groundspeak:cache></wpt>";
        f.write(gpx + "</gpx>");
    }
    ASSERT_TRUE(GroupCommands::importFindsOf(*shownLibrary(), "Ann", {file}).done);
    // Queues a PeopleChooser script that requires Ann to be the only person offered. It sets every
    // row's tick from names, unticking the others, then presses OK.
    const auto tick = [](const QStringList &names) {
        ModalScript::queueScript("PeopleChooser", [names](QWidget *window) {
            auto *c = qobject_cast<PeopleChooser *>(window);
            ASSERT_NE(c, nullptr);
            ASSERT_EQ(c->lstPeople->count(), 1);
            EXPECT_EQ(c->lstPeople->item(0)->text(), "Ann");
            for (int i = 0; i < c->lstPeople->count(); ++i)
                c->lstPeople->item(i)->setCheckState(names.contains(c->lstPeople->item(i)->text()) ? Qt::Checked
                                                                                                  : Qt::Unchecked);
            ui::click(c->buttons->button(QDialogButtonBox::Ok));
        });
    };
    nextRun([&](SL *w) {
        ui::type(w->txtName, "Not yet Ann's");
        ui::pick(w->popLabel(1), "Found by");
        EXPECT_EQ(items(w->popOperation(1)), QStringList({"none of", "any of"}));
        EXPECT_TRUE(w->btnPlace(1)->isVisible());
        EXPECT_TRUE(w->txtData(1)->isReadOnly());
        // Nobody chosen: said, and the editor stays.
        ui::click(w->btnOK);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(ModalScript::lastShown(), "Choose at least one person.");
        // Queued before btnPlace is clicked, so the chooser opened by that click gets this script.
        tick({"Ann"});
        ui::click(w->btnPlace(1));
        EXPECT_EQ(w->txtData(1)->text(), "Ann");
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::AddSmartPlaylist();
    settle();
    // "none of" Ann: every cache except the two her file logs as found.
    EXPECT_EQ(codes(), QStringList({"GC5A2", "GC5A4", "GC5A5", "GC5A6"}));
    // Edited: the person comes back ticked and shown; "any of" lists hers.
    nextRun([&](SL *w) {
        EXPECT_EQ(w->txtData(1)->text(), "Ann");
        // Switching between the two "Found by" operations keeps the chosen people, unlike the date
        // row, whose text is cleared when its operation changes.
        ui::pick(w->popOperation(1), "any of");
        EXPECT_EQ(w->txtData(1)->text(), "Ann");
        ui::click(w->btnOK);
    });
    SmartCacheListWindow::EditSmartCachelist("Not yet Ann's");
    settle();
    EXPECT_EQ(codes(), QStringList({"GC5A1", "GC5A3"}));
}

} // namespace

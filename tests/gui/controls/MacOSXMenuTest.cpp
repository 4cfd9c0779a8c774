/*
 * Checks the menu wrapper's one-based item numbering, check marks, enabling, indents and text
 * styles, its error reports for bad item numbers, the sharing of one QMenu between holders and a
 * search field, cloning and submenus, and the item number that Show answers. Each test builds its
 * own MacOSXMenu, and items are always addressed from 1, with separators counted and reading back
 * as "-". The Error signal is watched with QSignalSpy, whose first argument is the status code.
 * Show runs its own tracking loop, so whenPoppedUp queues the simulated choice to run from inside
 * that loop.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "gui/controls/MacOSXMenu.h"
#include "gui/controls/MacOSXSearchField.h"

namespace {

// Collects the texts of items 1 through Count in order, so a separator shows up as "-" at its own
// position.
QStringList texts(MacOSXMenu &menu)
{
    QStringList all;
    for (int i = 1; i <= menu.Count(); ++i)
        all << menu.Text(i);
    return all;
}

// Acts on the pop-up menu once it is open (inside Show's tracking).
void whenPoppedUp(std::function<void(QMenu *)> act)
{
    // A zero-delay single shot fires only once the event loop runs again, which here is the loop
    // Show starts while the pop-up is open. Without it the action would run before the menu
    // existed.
    QTimer::singleShot(0, [act]() {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // ASSERT in a void lambda only ends the lambda, so the test fails without the pop-up being
        // acted on.
        ASSERT_NE(popup, nullptr);
        act(popup);
    });
}

} // namespace

TEST(MacOSXMenu, ItemsAndSeparatorsAreNumberedFromOne)
{
    MacOSXMenu menu;
    menu.Append("Two");
    menu.AppendSeparator();
    menu.Append("Géocache Ωmega 𝄞");
    // Insert(1) puts the new item before the current first, and InsertSeparator(3) goes before the
    // third, giving One, Two, -, - and the last text. The non-ASCII text checks that the
    // characters survive the round trip.
    menu.Insert(1, "One");
    menu.InsertSeparator(3);
    EXPECT_EQ(texts(menu), (QStringList{"One", "Two", "-", "-", "Géocache Ωmega 𝄞"}));
    const QList<QAction *> actions = menu.Handle()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[2]->isSeparator() && actions[3]->isSeparator());
    EXPECT_FALSE(actions[0]->isSeparator());

    // Removing item 3 takes out one of the two adjacent separators.
    menu.Remove(3);
    menu.Insert(99, "Last");                      // past the end: appended
    EXPECT_EQ(texts(menu), (QStringList{"One", "Two", "-", "Géocache Ωmega 𝄞", "Last"}));
    menu.setText(1, "First");
    EXPECT_EQ(menu.Text(1), "First");
}

TEST(MacOSXMenu, CheckMarksEnablingAndIndent)
{
    MacOSXMenu menu;
    menu.Append("All Displayed Fields");
    menu.Append("Names");
    // Count is 2 here, so this checks item 1, and the next two lines confirm item 2 stays
    // unchecked.
    menu.setChecked(menu.Count() - 1, true);
    EXPECT_TRUE(menu.Checked(1));
    EXPECT_FALSE(menu.Checked(2));
    EXPECT_TRUE(menu.Handle()->actions()[0]->isChecked());
    menu.setChecked(1, false);
    EXPECT_FALSE(menu.Checked(1));

    EXPECT_TRUE(menu.Enabled(2));
    menu.setEnabled(2, false);
    EXPECT_FALSE(menu.Enabled(2));
    EXPECT_FALSE(menu.Handle()->actions()[1]->isEnabled());
    menu.setIndent(2, 3);
    EXPECT_EQ(menu.Indent(2), 3);
}

TEST(MacOSXMenu, EachTextStyleReplacesTheLastAndTestsAlone)
{
    using Set = void (MacOSXMenu::*)(int);
    using Test = bool (MacOSXMenu::*)(int) const;
    // Each row pairs a style setter with its query. The loop below sets one style at a time and
    // expects only the matching query to answer true, since comparing the row addresses with &set
    // == &test picks out the same row.
    const struct { const char *name; Set set; Test test; } styles[] = {
        {"Normal", &MacOSXMenu::SetItemTextNormal, &MacOSXMenu::TextNormal},
        {"Bold", &MacOSXMenu::SetItemTextBold, &MacOSXMenu::TextBold},
        {"Italic", &MacOSXMenu::SetItemTextItalic, &MacOSXMenu::TextItalic},
        {"Underline", &MacOSXMenu::SetItemTextUnderline, &MacOSXMenu::TextUnderline},
        {"Outline", &MacOSXMenu::SetItemTextOutline, &MacOSXMenu::TextOutline},
        {"Shadow", &MacOSXMenu::SetItemTextShadow, &MacOSXMenu::TextShadow},
        {"Condense", &MacOSXMenu::SetItemTextCondense, &MacOSXMenu::TextCondense},
        {"Extend", &MacOSXMenu::SetItemTextExtend, &MacOSXMenu::TextExtend},
    };
    MacOSXMenu menu;
    menu.Append("Item");
    EXPECT_TRUE(menu.TextNormal(1));
    for (const auto &set : styles) {
        (menu.*set.set)(1);
        for (const auto &test : styles)
            EXPECT_EQ((menu.*test.test)(1), &set == &test) << "set " << set.name << ", test " << test.name;
    }
    menu.SetItemTextBold(1);
    EXPECT_TRUE(menu.Handle()->actions()[0]->font().bold());
}

TEST(MacOSXMenu, BadItemNumbersReportAndGiveNeutralResults)
{
    MacOSXMenu menu;
    menu.Append("Only");
    // The four calls below each carry a bad number. Text(2) and Enabled(0) name missing items,
    // setText(5) is past the end, and Insert(0) is refused as a bad parameter, which gives four
    // reports in that order.
    QSignalSpy errors(&menu, &MacOSXMenu::Error);
    EXPECT_EQ(menu.Text(2), QString());
    EXPECT_FALSE(menu.Enabled(0));
    menu.setText(5, "x");
    menu.Insert(0, "x");
    ASSERT_EQ(errors.count(), 4);
    EXPECT_EQ(errors[0][0].toInt(), MacOSXMenu::menuItemNotFoundErr);
    EXPECT_EQ(errors[3][0].toInt(), MacOSXMenu::paramErr);

    // Calls without a status report nothing.
    EXPECT_FALSE(menu.Checked(7));
    menu.Remove(7);
    menu.SetItemTextBold(7);
    EXPECT_EQ(errors.count(), 4);
    // The calls with bad numbers left the single item unchanged.
    EXPECT_EQ(texts(menu), QStringList{"Only"});
}

TEST(MacOSXMenu, HoldersShareTheMenuUntilTheLastLetsGo)
{
    QPointer<QMenu> dropped;
    {
        MacOSXMenu menu;
        dropped = menu.Handle();
        // A menu built by the wrapper starts with one reference, and a second holder wrapping the
        // same handle raises it to 2.
        EXPECT_EQ(MacOSXMenu::RetainCount(menu.Handle()), 1);
        MacOSXMenu second(menu.Handle());
        EXPECT_EQ(MacOSXMenu::RetainCount(menu.Handle()), 2);
    }
    // Once both holders leave scope the QMenu is gone, so the QPointer reads null.
    EXPECT_TRUE(dropped.isNull());

    // A search field takes its own reference to the menu it is given.
    QWidget window;
    MacOSXSearchField field;
    ASSERT_TRUE(field.Create(&window));
    QPointer<QMenu> kept;
    {
        MacOSXMenu menu;
        menu.Append("All Displayed Fields");
        menu.setChecked(menu.Count(), true);
        field.setMenu(&menu);
        kept = menu.Handle();
    }
    // The local MacOSXMenu has gone, but the field's own reference keeps the QMenu alive, with its
    // item and check mark intact.
    ASSERT_FALSE(kept.isNull());
    auto again = field.Menu();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Handle(), kept.data());
    EXPECT_EQ(again->Text(1), "All Displayed Fields");
    EXPECT_TRUE(again->Checked(1));

    // A menu made elsewhere is never disposed of by its holders.
    QMenu own;
    { MacOSXMenu holder(&own); }
    // A holder built from a QMenu it did not create leaves the count where it was when it goes, so
    // the stack object is never deleted twice.
    EXPECT_EQ(MacOSXMenu::RetainCount(&own), 1);
}

TEST(MacOSXMenu, WithoutMenuEverythingIsNeutral)
{
    MacOSXMenu menu;
    menu.Append("x");
    // Destructor may be called twice, and afterwards the wrapper acts like one built on nullptr.
    menu.Destructor();
    menu.Destructor();
    MacOSXMenu none(nullptr);
    for (MacOSXMenu *m : {&menu, &none}) {
        QSignalSpy errors(m, &MacOSXMenu::Error);
        EXPECT_EQ(m->Handle(), nullptr);
        EXPECT_EQ(m->Count(), 0);
        EXPECT_EQ(m->Text(1), QString());
        m->Append("y");
        m->Insert(1, "y");
        EXPECT_EQ(m->Count(), 0);
        EXPECT_EQ(m->Clone(), nullptr);
        EXPECT_EQ(m->Show(10, 10), 0);
        // Calls on a wrapper with no menu answer zero, empty or null and raise no Error at all,
        // unlike bad item numbers on a live menu.
        EXPECT_EQ(errors.count(), 0);
    }
}

TEST(MacOSXMenu, CloneAndSubmenus)
{
    MacOSXMenu menu;
    menu.Append("Caches");
    menu.Append("Logs");
    menu.setChecked(2, true);
    menu.setEnabled(1, false);
    {
        MacOSXMenu sub;
        sub.Append("Found");
        menu.setSubmenu(1, &sub);
    }   // the item keeps its submenu alive
    auto sub = menu.Submenu(1);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->Text(1), "Found");
    EXPECT_EQ(menu.Submenu(2), nullptr);

    auto copy = menu.Clone();
    ASSERT_TRUE(copy);
    // Clone makes a new QMenu that copies texts, check marks and enabling. Changing the copy
    // leaves the original alone, but a submenu is shared by handle rather than copied.
    EXPECT_NE(copy->Handle(), menu.Handle());
    EXPECT_EQ(texts(*copy), (QStringList{"Caches", "Logs"}));
    EXPECT_TRUE(copy->Checked(2));
    EXPECT_FALSE(copy->Enabled(1));
    copy->setText(2, "Changed");
    EXPECT_EQ(menu.Text(2), "Logs");
    EXPECT_EQ(copy->Submenu(1)->Handle(), sub->Handle());

    QSignalSpy errors(sub.get(), &MacOSXMenu::Error);
    MacOSXMenu parentMenu(menu.Handle());
    // The sub is already inside menu, so putting menu into sub would make a loop. It is refused
    // with paramErr on the sub's own Error signal.
    sub->setSubmenu(1, &parentMenu);              // a menu inside itself is refused
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), MacOSXMenu::paramErr);
}

TEST(MacOSXMenu, ShowAnswersTheChosenItemOrZero)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MacOSXMenu menu;
    menu.Append("One");
    menu.AppendSeparator();
    menu.Append("Three");

    whenPoppedUp([](QMenu *popup) {
        // Action index 2 is the second real item, and Show answers its one-based position counting
        // the separator, so the answer is 3.
        QAction *third = popup->actions().at(2);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(third).center());
    });
    EXPECT_EQ(menu.Show(20, 30, &window), 3);

    // Escape closes the pop-up without a choice, and Show answers 0.
    whenPoppedUp([](QMenu *popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    EXPECT_EQ(menu.Show(20, 30, &window), 0);
}

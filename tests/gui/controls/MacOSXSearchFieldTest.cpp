/*
 * Drives a MacOSXSearchField inside a dialog and records, as text, the order in which it raises
 * its events: searches while typing or on Return, clearing by the cancel button, focus changes,
 * the menu popped up from the search icon, and the quiet state after Destroy. The fixture connects
 * every signal before Create, builds the field and its one-item menu, and lets the local
 * MacOSXMenu go because the field keeps its own reference. It then clears the log so each test
 * sees only its own events. The search icon and cancel button are found as the tool buttons of
 * named actions on the field's QLineEdit. Tests without the fixture check the field before
 * creation, its frame setters and where Create places it.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "gui/controls/MacOSXMenu.h"
#include "gui/controls/MacOSXSearchField.h"

namespace {

// Looks up the named QAction among the field's children and answers the QToolButton that shows it.
// It answers nullptr when the action or its button is absent.
QToolButton *buttonOf(QLineEdit *field, const char *actionName)
{
    auto *action = field->findChild<QAction *>(QLatin1String(actionName));
    if (!action)
        return nullptr;
    for (QObject *o : action->associatedObjects())
        if (auto *button = qobject_cast<QToolButton *>(o))
            return button;
    return nullptr;
}

// The cancel button counts as shown only if it exists and is visible, so a field without one reads
// as not shown.
bool cancelShown(QLineEdit *field)
{
    QToolButton *button = buttonOf(field, "cancelButton");
    return button && button->isVisible();
}

// A window holding a search field set up the way the main window sets up its own,
// every event of the field written into `events` in the order raised.
struct SearchFieldTest : ::testing::Test {
    QDialog window;
    QPushButton *defaultButton = nullptr;
    QLineEdit *other = nullptr;
    // The field is declared after the window, so it is destroyed first and never outlives the
    // widget it wraps.
    MacOSXSearchField field;
    QLineEdit *view = nullptr;
    QStringList events;

    void SetUp() override
    {
        window.resize(792, 459);
        defaultButton = new QPushButton("OK", &window);
        defaultButton->setDefault(true);
        defaultButton->setGeometry(10, 400, 80, 24);
        other = new QLineEdit(&window);
        other->setGeometry(10, 100, 100, 22);
        field.setObjectName("txtSearchField");
        // Connecting before Create means an Open raised during creation would be logged too. It is
        // cleared at the end of SetUp.
        connect();
        ASSERT_TRUE(field.Create(&window));
        // This wrapper leaves scope at the end of SetUp. The field's own reference keeps the menu
        // for the tests.
        MacOSXMenu menu;
        menu.Append("All Displayed Fields");
        menu.setChecked(menu.Count(), true);
        field.setMenu(&menu);
        field.setVisible(true);
        field.setPlaceholder("All");
        field.setHasSearchIcon(true);
        field.setWidth(175);
        field.setHeight(22);
        // With a width of 792 the left edge is 792 - 320 = 472, which the first test expects.
        field.setLeft(window.width() - 320);
        field.setTop(0);
        view = field.Handle();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();   // clicking its buttons gives the field the focus too
        // Drops Open, GotFocus and any other events raised while the window was set up.
        events.clear();
    }

    void connect()
    {
        QObject::connect(&field, &MacOSXSearchField::Search, [this](const QString &t) { events << "Search:" + t; });
        QObject::connect(&field, &MacOSXSearchField::SearchCleared,
                         [this]() { events << "SearchCleared(text " + field.Text() + ")"; });
        QObject::connect(&field, &MacOSXSearchField::GotFocus, [this]() { events << "GotFocus"; });
        QObject::connect(&field, &MacOSXSearchField::LostFocus, [this]() { events << "LostFocus"; });
        QObject::connect(&field, &MacOSXSearchField::Open, [this]() { events << "Open"; });
        QObject::connect(&field, &MacOSXSearchField::Close, [this]() { events << "Close"; });
        QObject::connect(&field, &MacOSXSearchField::EnableMenuItems, [this]() { events << "EnableMenuItems"; });
        QObject::connect(&field, &MacOSXSearchField::MenuChanged, [this](MacOSXMenu *menu, int item) {
            events << QString("MenuChanged:%1:%2").arg(menu->Text(item)).arg(item);
        });
    }
};

} // namespace

TEST_F(SearchFieldTest, IsTheWindowsNamedControlAtItsPlace)
{
    EXPECT_EQ(window.findChild<QLineEdit *>("txtSearchField"), view);
    EXPECT_EQ(view->geometry(), QRect(792 - 320, 0, 175, 22));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->placeholderText(), "All");
    EXPECT_TRUE(field.HasSearchIcon());
    EXPECT_TRUE(buttonOf(view, "searchIcon")->isVisible());
    EXPECT_FALSE(cancelShown(view));
}

TEST_F(SearchFieldTest, LiveTypingSearchesAfterEveryChange)
{
    QTest::keyClick(view, 'a');
    // The cancel button appears as soon as the text is not empty.
    EXPECT_TRUE(cancelShown(view));
    QTest::keyClick(view, 'b');
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Backspace);
    // Each change searches with the whole text. When backspacing leaves the text empty,
    // SearchCleared is raised with an empty text, not a search for "".
    EXPECT_EQ(events, (QStringList{"Search:a", "Search:ab", "Search:a", "SearchCleared(text )"}));
    EXPECT_FALSE(cancelShown(view));
}

TEST_F(SearchFieldTest, WithoutLiveSearchOnlyReturnSearches)
{
    field.LiveSearch = false;
    // With LiveSearch off, typing raises nothing, although the cancel button still follows the
    // text.
    QTest::keyClicks(view, "gc1");
    EXPECT_EQ(events, QStringList{});
    EXPECT_TRUE(cancelShown(view));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, "x");
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_FALSE(cancelShown(view));
    QTest::keyClick(view, Qt::Key_Enter);
    // Return searched "gc1". Backspacing "gc1x" down to empty and pressing Enter then add just one
    // SearchCleared with an empty text, and no search for the longer text.
    EXPECT_EQ(events, (QStringList{"Search:gc1", "SearchCleared(text )"}));
}

TEST_F(SearchFieldTest, ReturnIsTakenByTheFieldNotTheDefaultButton)
{
    QSignalSpy clicked(defaultButton, &QPushButton::clicked);
    view->setFocus();
    QTest::keyClicks(view, "abc");
    QTest::keyClick(view, Qt::Key_Return);
    // The field consumes Return, so the dialog's default button is never clicked.
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(events.last(), "Search:abc");
}

TEST_F(SearchFieldTest, CancelButtonClearsAfterTellingAndNoSearchFollows)
{
    QTest::keyClicks(view, "abc");
    events.clear();
    QTest::mouseClick(buttonOf(view, "cancelButton"), Qt::LeftButton);
    // SearchCleared is raised while the text is still "abc", and the field is emptied afterwards.
    EXPECT_EQ(events, QStringList{"SearchCleared(text abc)"});
    EXPECT_EQ(field.Text(), QString());
    EXPECT_FALSE(cancelShown(view));

    // The main window's handler empties the text itself: still one event.
    QObject::connect(&field, &MacOSXSearchField::SearchCleared, [this]() { field.setText(""); });
    QTest::keyClicks(view, "d");
    events.clear();
    QTest::mouseClick(buttonOf(view, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(events, QStringList{"SearchCleared(text d)"});
}

TEST_F(SearchFieldTest, FocusInAndOut)
{
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(events, QStringList{"LostFocus"});
    events.clear();
    // A click at x 80 on the 175-wide field lands on the text rather than on either button.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(80, 11));
    EXPECT_TRUE(view->hasFocus());
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_FALSE(view->hasFocus());
    field.SetFocus();
    // The first LostFocus was already checked and cleared, so these three come from the click, the
    // Tab and SetFocus in that order.
    EXPECT_EQ(events, (QStringList{"GotFocus", "LostFocus", "GotFocus"}));
}

TEST_F(SearchFieldTest, MenuChoiceFromTheSearchIcon)
{
    QTest::mouseClick(buttonOf(view, "searchIcon"), Qt::LeftButton);
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    // The pop-up is the field's own menu object, not a copy.
    EXPECT_EQ(popup, field.Menu()->Handle());
    QAction *first = popup->actions().at(0);
    EXPECT_TRUE(first->isChecked());
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(first).center());
    // EnableMenuItems comes before the choice. MenuChanged then carries the menu and the chosen
    // item number 1, and the pop-up closes.
    EXPECT_EQ(events, (QStringList{"EnableMenuItems", "MenuChanged:All Displayed Fields:1"}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(SearchFieldTest, DestroyedFieldStaysButRaisesNothing)
{
    QObject::connect(&field, &MacOSXSearchField::Close,
                     [this]() { events << (MacOSXSearchField::FindSearchField(view) ? "registered" : "gone"); });
    field.Destroy();
    // Close is raised while the field can still be found by its widget, and the lookup fails only
    // after Destroy returns.
    EXPECT_EQ(events, (QStringList{"Close", "registered"}));
    EXPECT_EQ(MacOSXSearchField::FindSearchField(view), nullptr);
    EXPECT_EQ(field.Handle(), nullptr);
    EXPECT_EQ(field.Text(), QString());
    EXPECT_EQ(field.Width(), 0);
    EXPECT_EQ(field.Menu(), nullptr);

    events.clear();
    // The QLineEdit is still on the window, so typing, Return and the icon still reach it. The
    // field raises none of its events for them.
    QTest::keyClicks(view, "abc");                 // the widget is still on the window
    QTest::keyClick(view, Qt::Key_Return);
    QTest::mouseClick(buttonOf(view, "searchIcon"), Qt::LeftButton);
    // Guarded because a destroyed field may or may not still pop up a menu. Only the absence of
    // events is checked.
    if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions().at(0)).center());
    EXPECT_EQ(view->text(), "abc");
    EXPECT_EQ(events, QStringList{});
}

TEST(SearchField, BeforeCreationEverythingIsEmpty)
{
    MacOSXSearchField field;
    QSignalSpy errors(&field, &MacOSXSearchField::Error);
    field.setLeft(600);
    field.setVisible(true);
    field.setHasSearchIcon(true);
    field.setPlaceholder("All");
    // Setters called before Create are dropped without a report, so every getter still answers
    // zero, false or empty.
    EXPECT_EQ(field.Left() + field.Top() + field.Width() + field.Height(), 0);
    EXPECT_EQ(field.MaxWidth() + field.MinWidth(), 0);
    EXPECT_FALSE(field.Visible() || field.HasSearchIcon() || field.Enabled());
    EXPECT_EQ(field.Placeholder(), QString());
    EXPECT_EQ(field.Menu(), nullptr);
    EXPECT_EQ(errors.count(), 0);

    // setText is the only call here that raises Error before creation, with code -50 and the
    // message checked below.
    field.setText("x");   // the one setter that reports a missing field
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), -50);
    EXPECT_EQ(errors[0][1].toString(), "SetControlData failed with error #-50");
    EXPECT_EQ(field.Text(), QString());
    field.Destroy();      // harmless on a field never created
}

TEST(SearchField, FrameSettersChangeOneComponent)
{
    QWidget window;
    MacOSXSearchField field;
    ASSERT_TRUE(field.Create(&window));
    // A created field starts with an all-zero frame.
    EXPECT_EQ(QRect(field.Left(), field.Top(), field.Width(), field.Height()), QRect(0, 0, 0, 0));
    field.setLeft(600);
    field.setWidth(175);
    EXPECT_EQ(field.Left(), 600);
    // Each frame setter changes one component and keeps the others, so moving the left edge back
    // to 20 keeps the width 175 set before.
    field.setLeft(20);
    field.setTop(3);
    field.setHeight(22);
    EXPECT_EQ(field.Handle()->geometry(), QRect(20, 3, 175, 22));
}

TEST(SearchField, CreatedWithoutWindowOrContent)
{
    MacOSXSearchField loose;
    QSignalSpy opened(&loose, &MacOSXSearchField::Open);
    // Create without a window still succeeds, raises Open and registers the field under its
    // widget.
    ASSERT_TRUE(loose.Create(nullptr));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(MacOSXSearchField::FindSearchField(loose.Handle()), &loose);
    loose.setVisible(true);
    EXPECT_EQ(loose.Handle()->parentWidget(), nullptr);
    // Even when set visible, a field with no parent widget is never shown as a top-level window.
    EXPECT_FALSE(loose.Handle()->isVisible());      // never a window of its own

    QMainWindow bare;                                // no central widget
    MacOSXSearchField field;
    QSignalSpy errors(&field, &MacOSXSearchField::Error);
    QSignalSpy fieldOpened(&field, &MacOSXSearchField::Open);
    // A QMainWindow with no central widget gives the field nowhere to go. Create fails with code 0
    // and that message, and Open is not raised.
    EXPECT_FALSE(field.Create(&bare));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 0);
    EXPECT_EQ(errors[0][1].toString(), "Could not locate window's content view");
    EXPECT_EQ(fieldOpened.count(), 0);

    QMainWindow main;                                // the central widget holds the field
    auto *content = new QWidget;
    main.setCentralWidget(content);
    MacOSXSearchField placed;
    ASSERT_TRUE(placed.Create(&main));
    // In a QMainWindow the field is parented to the central widget, not to the main window itself.
    EXPECT_EQ(placed.Handle()->parentWidget(), content);
}

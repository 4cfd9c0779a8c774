#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "OpenedUrls.h"
#include "AppHarness.h"
#include "TestHome.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/SystemOpen.h"

namespace {

struct Entry {
    const char *name;
    const char *caption;
    const char *shortcut;   // in the menus' text form; "" for none
};

struct Menu {
    const char *name;
    const char *caption;
    std::vector<Entry> entries;
};

// The whole bar, in order. Entries of the File menu's submenu follow it, marked by a path.
const std::vector<Menu> &theBar()
{
    static const std::vector<Menu> bar = {
        {"FileMenu", "&File", {
            {"FileNewSmartPlaylist", "New Smart Cachelist...", "Cmd+Shift+N"},
            {"UntitledSeparator1", "-", ""},
            {"FileOpen", "Open...", ""},
            {"UntitledSeparator", "-", ""},
            {"FileExport", "Export...", "Cmd+E"},
            {"FileImportFindsOf", "Import Finds Of...", ""},
            {"FileBackUpLibrary", "Back Up Library...", ""},
            {"FileExchangeNow", "Exchange Now", ""},
            {"UntitledSeparator4", "-", ""},
            {"FileQuit", "&Quit", "Cmd+Q"}}},
        {"EditMenu", "&Edit", {
            {"EditUndo", "&Undo", "Cmd+Z"},
            {"EditRedo", "&Redo", "Cmd+Shift+Z"},
            {"UntitledMenu1", "-", ""},
            {"EditCut", "Cu&t", "Cmd+X"},
            {"EditCopy", "&Copy", "Cmd+C"},
            {"EditPaste", "&Paste", "Cmd+V"},
            {"EditClear", "Clear", ""},
            {"UntitledMenu0", "-", ""},
            {"EditSelectAll", "Select &All", "Cmd+A"},
            {"EditPreferences", "Preferences...", "Cmd+,"},
            {"UntitledSeparator6", "-", ""},
            {"EditDeleteCaches", "Delete Selected Cache(s)", ""}}},
        {"mnuView", "View", {
            {"ViewViewOptions", "View Options...", "Cmd+J"},
            {"ViewCoordinateEditor", "Cache Editor...", "Cmd+I"},
            {"ViewLayoutSeparator", "-", ""},
            {"ViewTodaysColumns", "Today's Columns", ""},
            {"ViewOriginalColumns", "Original Columns", ""}}},
        {"ToolsMenu", "&Tools", {
            {"ToolsCoordConverter", "&Coordinate Converter...", "Cmd+Shift+T"},
            {"ToolsGPSDistanceCalculator", "&Distance Calculator...", "Cmd+Shift+D"},
            {"ToolsSolver", "&Solver...", ""},
            {"ToolsStatistics", "My Finds Statistics...", ""},
            {"ToolsChallenges", "Challenges...", ""},
            {"ToolsComposeLogs", "Compose Logs...", ""},
            {"ToolsPlanTour", "Plan Tour...", ""},
            {"ToolsIgnoreList", "Ignore List...", ""},
            {"ToolsExchangeConflicts", "Exchange Conflicts...", ""},
            {"ToolsFetchImages", "Fetch Images for List...", ""},
            {"ToolsImageStore", "Image Store...", ""},
            {"mnuCheck4Update", "Check For &Updates...", ""},
            {"mnuDebug", "Debug...", ""},
            {"UntitledSeparator9", "-", ""},
            {"ToolsResetOwnerData", "Reset Owner Tags", ""},
            {"ToolsResetFoundSymbols", "Reset Found Symbols", ""},
            {"ToolsOptimizeTrovellaDatabase", "Optimize Database", ""},
            {"UntitledSeparator8", "-", ""},
            {"ToolsSelectDatabase", "Select Database...", ""}}},
        {"WindowMenu", "Window", {
            {"ViewPlotvistas", "Plotvistas...", "Cmd+M"},
            {"UntitledSeparator0", "-", ""},
            {"WindowCloseMainWindow", "Close Main Window", "Cmd+W"},
            {"UntitledSeparator5", "-", ""},
            {"WindowShowMainWindow", "Show Main Window", ""}}},
        {"GPSMenu", "GPS", {
            {"GPSGetFromGPS", "Get Data From GPS...", "Cmd+G"},
            {"GPSSendCachelist", "Send Data To GPS...", "Cmd+Shift+S"},
            {"GPSGetFieldNotes", "Get Field Notes...", ""},
            {"UntitledSeparator3", "-", ""},
            {"GPSKnownWorkingDevices", "Known Working Devices...", ""}}},
        {"mnuHelp", "Help", {
            {"mnuAbout", "About Trovella...", ""},
            {"HelpTrovellaHelp", "Trovella Help...", "Cmd+Shift+?"},
            {"HelpTrovellaManual", "Trovella Manual...", "F1"},
            {"UntitledSeparator2", "-", ""},
            {"HelpGoToPublicForums", "Go To Public Forums...", ""},
            {"HelpOnlineFAQ", "Online FAQ...", ""}}},
    };
    return bar;
}

void expectEntry(QAction *a, const Entry &e)
{
    ASSERT_NE(a, nullptr) << e.name;
    EXPECT_EQ(a->objectName(), e.name);
    const bool separator = QString(e.caption) == "-";
    EXPECT_EQ(a->isSeparator(), separator) << e.name;
    // A separator is drawn as a line, with no caption beside it.
    EXPECT_EQ(a->text(), separator ? QString() : QString(e.caption)) << e.name;
    EXPECT_EQ(MenuBar1::shortcutText(a), e.shortcut) << e.name;
    QString qtForm = e.shortcut;
    qtForm.replace("Cmd", "Ctrl");
    EXPECT_EQ(a->shortcut(), QKeySequence(qtForm)) << e.name;
    EXPECT_TRUE(a->isVisible() || QString(e.name) == "mnuDebug") << e.name;
    // Undo and Redo are disabled while there is nothing to take back or do again.
    const bool history = QString(e.name) == "EditUndo" || QString(e.name) == "EditRedo";
    EXPECT_EQ(a->isEnabled(), !history) << e.name;
    EXPECT_FALSE(a->isChecked()) << e.name;
}

TEST(MenuBar, EveryMenuAndItemHasItsNameCaptionAndShortcutInOrder)
{
    TestHome home;
    TestApp app;
    MenuBar1 *bar = MenuBar1::instance();
    const QList<QAction *> menus = bar->actions();
    ASSERT_EQ(menus.size(), int(theBar().size()));
    for (size_t m = 0; m < theBar().size(); ++m) {
        const Menu &expected = theBar()[m];
        QAction *menuAction = menus.at(int(m));
        EXPECT_EQ(menuAction->objectName(), expected.name);
        EXPECT_EQ(menuAction->text(), expected.caption);
        ASSERT_NE(menuAction->menu(), nullptr);
        const QList<QAction *> items = menuAction->menu()->actions();
        ASSERT_EQ(items.size(), int(expected.entries.size())) << expected.name;
        for (size_t i = 0; i < expected.entries.size(); ++i)
            expectEntry(items.at(int(i)), expected.entries[i]);
    }

    // The one submenu and its two items, found by name like every other item.
    QMenu *open = MenuBar1::menu("FileOpen");
    ASSERT_NE(open, nullptr);
    const QList<QAction *> openItems = open->actions();
    ASSERT_EQ(openItems.size(), 2);
    expectEntry(openItems.at(0), {"FileOpenOpenGPX", ".GPX File", "Cmd+O"});
    expectEntry(openItems.at(1), {"FileOpenOpenLOC", ".LOC FIle", ""});
    EXPECT_EQ(MenuBar1::FileOpenOpenGPX(), openItems.at(0));
    EXPECT_EQ(MenuBar1::FileOpenOpenLOC(), openItems.at(1));
    EXPECT_EQ(MenuBar1::item("NoSuchItem"), nullptr);

    // The items the platform may place in an application menu.
    EXPECT_EQ(MenuBar1::item("FileQuit")->menuRole(), QAction::QuitRole);
    EXPECT_EQ(MenuBar1::item("EditPreferences")->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(MenuBar1::item("mnuAbout")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(MenuBar1::item("mnuCheck4Update")->menuRole(), QAction::ApplicationSpecificRole);
}

// A window with its own handler for the GPS item, as the main window has.
class WindowWithGPSHandler : public QDialog {
    Q_OBJECT
public:
    int calls = 0;
public slots:
    bool _GPSGetFromGPS_Action()
    {
        ++calls;
        return true;
    }
};

TEST(MenuBar, AWindowsOwnHandlerRunsOnlyWhileThatWindowIsInFront)
{
    TestHome home;
    TestApp app;
    WindowWithGPSHandler gps;
    QDialog other;
    gps.show();
    QApplication::setActiveWindow(&gps);
    EXPECT_TRUE(MenuBar1::dispatch("GPSGetFromGPS"));
    EXPECT_EQ(gps.calls, 1);

    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(MenuBar1::dispatch("GPSGetFromGPS"));
    EXPECT_EQ(gps.calls, 1);
}

TEST(MenuBar, ApplicationCommandsWorkWhicheverWindowIsInFront)
{
    TestHome home;
    TestApp app;
    QDialog other;
    other.show();
    QApplication::setActiveWindow(&other);
    ModalScript::queueAnswer(2);   // Cancel the FAQ question
    EXPECT_TRUE(MenuBar1::dispatch("HelpOnlineFAQ"));
    EXPECT_EQ(ModalScript::lastShown(), "Are you sure you want to launch your\nweb browser to view our online FAQ?");
    EXPECT_TRUE(OpenedUrls::list().isEmpty());
    // The item's action runs the same dispatch.
    MenuBar1::item("HelpGoToPublicForums")->trigger();
    ASSERT_EQ(OpenedUrls::list().size(), 1);
    EXPECT_TRUE(OpenedUrls::list().at(0).startsWith("http://forum."));
}

TEST(MenuBar, EditingItemsWorkOnTheFocusedTextField)
{
    TestHome home;
    TestApp app;
    QDialog window;
    auto *field = new QLineEdit("hello world", &window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(TestApp::runUntil([&] { return QApplication::focusWidget() == field; }, 2000));

    field->setSelection(0, 6);
    MenuBar1::dispatch("EditClear");
    EXPECT_EQ(field->text(), "world");
    MenuBar1::dispatch("EditSelectAll");
    EXPECT_EQ(field->selectedText(), "world");
    MenuBar1::dispatch("EditCut");
    EXPECT_EQ(field->text(), "");
    MenuBar1::dispatch("EditPaste");
    MenuBar1::dispatch("EditPaste");
    EXPECT_EQ(field->text(), "worldworld");
    MenuBar1::dispatch("EditUndo");
    EXPECT_EQ(field->text(), "world");
}

TEST(MenuBar, QuitEndsTheEventLoop)
{
    TestHome home;
    TestApp app;
    QTimer::singleShot(0, [] { MenuBar1::item("FileQuit")->trigger(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app->exec(), 0);
    EXPECT_TRUE(app->quitRequested());
}

} // namespace

#include "MenuBarTest.moc"

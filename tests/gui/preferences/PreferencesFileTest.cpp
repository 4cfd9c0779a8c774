#include "PreferencesEntries.h"
#include <QDomDocument>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestHome.h"
#include "gui/app/WelcomeSheet.h"
#include "core/database/tvDatabase.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/preferences/prefsWindow.h"
#include "gui/shown/ShownForms.h"

// What the windows give and do as the preferences are saved or made at the
// first run. The preferences file itself is tested in tests/core.

namespace {

using PreferencesEntries::Entries;

using PreferencesEntries::fileEntries;
using PreferencesEntries::savedWidths;

class PreferencesFile : public ::testing::Test {
protected:
    // As at start-up: the settings hold their start values.
    void SetUp() override
    {
        Preferences::resetToStartValues();
    }
    void TearDown() override
    {
        if (MainWindow::exists())
            delete MainWindow::instance();
        if (WindowAccessor::exists<prefsWindow>())
            delete WindowAccessor::existing<prefsWindow>();
        if (WindowAccessor::exists<WelcomeSheet>())
            delete WindowAccessor::existing<WelcomeSheet>();
        Preferences::resetToStartValues();
    }
    TestHome home;
};

TEST_F(PreferencesFile, SaveTakesTheWidthsTheCacheListShows)
{
    MainWindow *main = MainWindow::instance();
    main->CoordList->setColumnCount(3);
    main->CoordList->setColumnWidths("120,0,45");
    Preferences::settings().prefColWidths = "1,2,3";
    ASSERT_TRUE(Preferences::SavePreferences());
    const Entries entries = fileEntries();
    EXPECT_EQ(entries[7], std::make_pair(QString("ColWidths"), savedWidths("120,0,45")));
    EXPECT_EQ(Preferences::settings().prefColWidths, "1,2,3");
}

TEST_F(PreferencesFile, FirstRunAndSaveMakeNoSheetOfTheirOwnAndASaveHidesAnOpenOne)
{
    // The first run shows the welcome sheet; like a save, it makes no preferences sheet
    // (a hidden one would later save its stale start values).
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_TRUE(WindowAccessor::exists<WelcomeSheet>());
    EXPECT_FALSE(WindowAccessor::exists<prefsWindow>());
    ASSERT_TRUE(Preferences::SavePreferences());
    EXPECT_FALSE(WindowAccessor::exists<prefsWindow>());
    prefsWindow *sheet = prefsWindow::instance();
    sheet->showWithin(nullptr);
    ASSERT_TRUE(Preferences::SavePreferences());
    EXPECT_TRUE(WindowAccessor::exists<prefsWindow>());
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace

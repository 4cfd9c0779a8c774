// Every setting as an entry of the settings object: its start value, its way
// through a save and the next start's load, and the bytes a save writes.
#include <QFile>
#include <QString>
#include <functional>
#include <type_traits>
#include <vector>

#include "SettingsTest.h"
#include "settings/Preferences.h"

namespace {

using Preferences::Settings;

// An unreadable or missing file gives an empty array, so the comparison still runs and shows the
// difference instead of stopping.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One setting: its start value, another value given to it, and what the next
// start holds after a save of that other value.
struct SettingCase {
    // Printed with every failed expectation, so the failing setting can be named.
    const char *name;
    std::function<void(Settings &)> giveOther;
    std::function<bool(const Settings &)> holdsStart;
    std::function<bool(const Settings &)> holdsReloaded;
    // Set to !(other == start), so a case fails its first check when giving the other value
    // changes nothing.
    bool otherDiffers;
};

// Wrapping the value parameters in std::common_type keeps them out of deduction, so T comes only
// from the member pointer. A literal such as "1,2,3" for prefColWidths then converts to that
// member's QString instead of clashing with it.
template <typename T>
SettingCase setting(const char *name, T Settings::*member, typename std::common_type<T>::type start,
                    typename std::common_type<T>::type other, typename std::common_type<T>::type reloaded)
{
    // Each lambda copies the member pointer and its value, so a case outlives this call. The check
    // needs only operator== on the member's type.
    return {name, [member, other](Settings &s) { s.*member = other; },
            [member, start](const Settings &s) { return s.*member == start; },
            [member, reloaded](const Settings &s) { return s.*member == reloaded; }, !(other == start)};
}

// The table is built once, on the first call, so prefColNames' reloaded value is the generated
// name list as it was then. Where reloaded differs from other, the value is not carried through a
// save. For example, prefCoordFormat is given 0 and comes back as its start value 2. WinLoc is
// read back from prefWinLoc's saved "5,6,700,500,300", while prefWinLoc itself returns to its
// start value.
const std::vector<SettingCase> &everySetting()
{
    using S = Settings;
    const QString generatedNames = Preferences::GenerateColumnSelect();
    static const std::vector<SettingCase> cases = {
        setting("prefUSB", &S::prefUSB, false, true, true),
        // Whether a port is used comes from the port read.
        setting("prefSerial", &S::prefSerial, false, true, true),
        setting("prefUseSerial", &S::prefUseSerial, "none", "/dev/ttyS1", "/dev/ttyS1"),
        setting("prefGPSrType", &S::prefGPSrType, "garmin", "Magellan", "Magellan"),
        setting("prefLimit200", &S::prefLimit200, false, true, true),
        setting("prefStripGC", &S::prefStripGC, false, true, true),
        setting("prefGPXExportName", &S::prefGPXExportName, 0, 1, 1),
        setting("prefiPodNotes", &S::prefiPodNotes, false, true, true),
        setting("prefDriveGGZ", &S::prefDriveGGZ, false, true, true),
        setting("prefHomeLat", &S::prefHomeLat, Preferences::kStartHomeLat, 12.345678901234567, 12.345678901234567),
        setting("prefHomeLong", &S::prefHomeLong, Preferences::kStartHomeLong, -0.1, -0.1),
        setting("prefOwner", &S::prefOwner, "Not Set", "Ann & <Bob>", "Ann & <Bob>"),
        // The file's "WinLoc" is written from prefWinLoc and read into WinLoc.
        setting("WinLoc", &S::WinLoc, "", "1,2,3,4,5", "5,6,700,500,300"),
        setting("prefWinLoc", &S::prefWinLoc, "0,0,792,459,351", "5,6,700,500,300", "0,0,792,459,351"),
        setting("prefColWidths", &S::prefColWidths, Preferences::kDefaultColWidths,
                "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"),
        setting("prefWindowGeometry", &S::prefWindowGeometry, "", "AdnQywADAAA=", "AdnQywADAAA="),
        setting("prefLastOpenFolder", &S::prefLastOpenFolder, "", "/home/ann/gpx", "/home/ann/gpx"),
        // Cleared as a save begins: only a window showing the list puts widths in.
        setting("shownColWidths", &S::shownColWidths, "", "7,8", ""),
        setting("prefAllColWidths", &S::prefAllColWidths, "", "1,2,3", "1,2,3"),
        setting("prefColOrder", &S::prefColOrder, "", "20,0,4", "20,0,4"),
        setting("prefUserColWidths", &S::prefUserColWidths, "", "Parking=80,a%2Cb=0", "Parking=80,a%2Cb=0"),
        // Never written: a start without them has the default names.
        setting("prefColNames", &S::prefColNames, "Name", "Name\tType", generatedNames),
        setting("prefSepDesc", &S::prefSepDesc, true, false, false),
        setting("prefLastSort", &S::prefLastSort, 0, 4, 4),
        setting("prefSortDir", &S::prefSortDir, 0, -1, -1),
        setting("prefDisplayUnits", &S::prefDisplayUnits, 1.0, 1.609, 1.609),
        setting("prefDistFromDropdown", &S::prefDistFromDropdown, "Home Coordinates,Home Coordinates, Clear, ----",
                "Home Coordinates,GC1", "Home Coordinates,GC1"),
        setting("prefCoordFormat", &S::prefCoordFormat, 2, 0, 2),
        setting("prefShowMap", &S::prefShowMap, false, true, false),
        setting("AppString", &S::AppString, "Trovella 0.0.0", "Trovella v9", "Trovella 0.0.0"),
        setting("prefAllowUpdateCheck", &S::prefAllowUpdateCheck, true, false, false),
        setting("prefAllowBetaUpdateCheck", &S::prefAllowBetaUpdateCheck, false, true, true),
        setting("prefBuildReminder", &S::prefBuildReminder, "0", "412", "412"),
        setting("prefAgreeMapTerms", &S::prefAgreeMapTerms, false, true, true),
        setting("prefOfflineMapFile", &S::prefOfflineMapFile, "", "/maps/alps.mbtiles", "/maps/alps.mbtiles"),
        setting("prefShowHint", &S::prefShowHint, false, true, true),
        setting("prefVCardSync", &S::prefVCardSync, true, false, false),
        setting("prefDefaultDatabase", &S::prefDefaultDatabase, "trovellaLibrary", "Trip", "Trip"),
        setting("prefAskDbAtStart", &S::prefAskDbAtStart, false, true, true),
        setting("prefCurrentDatabase", &S::prefCurrentDatabase, "", "open", ""),
        setting("debugMenuWanted", &S::debugMenuWanted, false, true, false),
    };
    return cases;
}

// Gives the values in table order. It serves as the change for both the round trip and the first
// golden file.
void giveEveryOther(Settings &s)
{
    for (const SettingCase &c : everySetting())
        c.giveOther(s);
}

// The settings here are the fixture's own object, so the first loop checks a new object before
// anything has touched it.
TEST_F(SettingsTest, ResetGivesEverySettingItsStartValue)
{
    Settings &s = Preferences::settings();
    for (const SettingCase &c : everySetting()) {
        // A case whose other value equals its start would pass the reset and round trip without
        // proving anything.
        EXPECT_TRUE(c.otherDiffers) << c.name;
        EXPECT_TRUE(c.holdsStart(s)) << c.name << " of a new object";
    }
    // After a save (the document made), every setting other than its start.
    ASSERT_TRUE(Preferences::SavePreferences());
    // The values are changed only after the save, so the reset has to undo both the changed values
    // and what the save built.
    giveEveryOther(s);
    Preferences::resetToStartValues();
    for (const SettingCase &c : everySetting())
        EXPECT_TRUE(c.holdsStart(s)) << c.name;
    EXPECT_TRUE(s.xPreferences.isNull());
    EXPECT_TRUE(s.xPrefRoot.isNull());
}

// Each reloaded value must match after a save, a reset and a load. An empty recorder shows that
// the load told the user nothing.
TEST_F(SettingsTest, EverySettingComesBackAsItsEntrySavesIt)
{
    Settings &s = Preferences::settings();
    giveEveryOther(s);
    ASSERT_TRUE(Preferences::SavePreferences());
    // The reset comes before the load, so a value the load does not read ends at its start rather
    // than keeping its other value. This is why prefShowMap comes back false.
    Preferences::resetToStartValues();
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_TRUE(recorder.texts().isEmpty());
    for (const SettingCase &c : everySetting())
        EXPECT_TRUE(c.holdsReloaded(s)) << c.name;
}

// The bytes of the file as the program has always written it: every entry,
// and only those always written.
TEST_F(SettingsTest, ASaveWritesTheFileByteForByte)
{
    // Each golden path is relative to the test data, and each case has the change made before its
    // save.
    const struct {
        const char *golden;
        std::function<void(Settings &)> give;
    } cases[] = {
        {"preferences/saved-every-entry.plist", giveEveryOther},
        {"preferences/saved-start-values.plist", [](Settings &) {}},
    };
    for (const auto &c : cases) {
        // Every case starts from the start values, so the first case's values do not reach the
        // second file.
        Preferences::resetToStartValues();
        c.give(Preferences::settings());
        ASSERT_TRUE(Preferences::SavePreferences()) << c.golden;
        EXPECT_EQ(bytesOf(Preferences::preferencesFile()), bytesOf(testDataPath(c.golden))) << c.golden;
    }
}

} // namespace

// The preferences file: start values, saving, loading, the first run and a
// damaged file; the column settings' text.
#include "PreferencesEntries.h"
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "SettingsTest.h"
#include "settings/Preferences.h"

namespace {

using PreferencesEntries::Entries;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileAt(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

using PreferencesEntries::fileEntries;

struct PreferencesFile : SettingsTest {
    // As at start-up: the settings hold their start values (the fixture's
    // owner undone).
    void SetUp() override { Preferences::resetToStartValues(); }
    // Loads a file whose root holds the given entries.
    bool loadEntries(const QString &entries)
    {
        writeFileAt(Preferences::preferencesFile(), ("<Prefs>" + entries + "</Prefs>").toUtf8());
        return Preferences::LoadPreferences();
    }
};

TEST_F(PreferencesFile, SettingsHoldTheirStartValues)
{
    using namespace Preferences;
    settings().prefOwner = "someone";
    settings().prefCoordFormat = 0;
    settings().WinLoc = "1,2,3,4,5";
    resetToStartValues();
    EXPECT_EQ(settings().prefGPSrType, "garmin");
    EXPECT_EQ(settings().prefUseSerial, "none");
    EXPECT_FALSE(settings().prefUSB || settings().prefSerial || settings().prefLimit200 || settings().prefStripGC || settings().prefiPodNotes || settings().prefShowHint
                 || settings().prefShowMap || settings().prefAgreeMapTerms || settings().prefAllowBetaUpdateCheck || settings().prefAskDbAtStart);
    EXPECT_TRUE(settings().prefSepDesc && settings().prefAllowUpdateCheck && settings().prefVCardSync);
    EXPECT_EQ(settings().prefOwner, "Not Set");
    EXPECT_EQ(settings().prefDisplayUnits, 1.0);
    EXPECT_EQ(settings().prefCoordFormat, 2);
    EXPECT_EQ(settings().prefGPXExportName, 0);
    EXPECT_EQ(settings().prefLastSort, 0);
    EXPECT_EQ(settings().prefSortDir, 0);
    EXPECT_TRUE(settings().WinLoc.isEmpty());
    EXPECT_TRUE(settings().prefCurrentDatabase.isEmpty());
    EXPECT_EQ(settings().prefWinLoc, "0,0,792,459,351");
    EXPECT_EQ(settings().prefColWidths, "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100");
    EXPECT_EQ(settings().prefColNames, "Name");
    EXPECT_EQ(settings().prefDistFromDropdown, "Home Coordinates,Home Coordinates, Clear, ----");
    EXPECT_EQ(settings().AppString, "Trovella 0.0.0");
    EXPECT_EQ(settings().prefBuildReminder, "0");
    EXPECT_EQ(settings().prefDefaultDatabase, "trovellaLibrary");
    EXPECT_EQ(settings().prefHomeLat, kStartHomeLat);
    EXPECT_EQ(settings().prefHomeLong, kStartHomeLong);
    EXPECT_TRUE(settings().xPreferences.isNull());
}

TEST_F(PreferencesFile, SaveWritesTheKeysInOrderWithTheirTextForms)
{
    using namespace Preferences;
    settings().prefUSB = true;
    settings().prefUseSerial = "/dev/ttyUSB0";
    settings().prefGPSrType = "GPX";
    settings().prefHomeLat = 39.5;
    settings().prefHomeLong = -105.25;
    settings().prefDisplayUnits = 1.609;
    settings().prefLastSort = 3;
    settings().prefSortDir = -1;
    settings().prefOwner = "";
    settings().prefWinLoc = "5,6,700,500,300";
    settings().WinLoc = "not written";
    settings().prefColWidths = "10,20,30";
    settings().prefGPXExportName = 1;
    settings().prefBuildReminder = "412";
    settings().prefDefaultDatabase = "trip";
    ASSERT_TRUE(SavePreferences());
    EXPECT_TRUE(recorder.texts().isEmpty());
    const Entries expected = {
        {"UseUSB", "True"}, {"UseSerial", "/dev/ttyUSB0"}, {"GPSrType", "GPX"}, {"ShowHint", "False"},
        {"SepDesc", "True"}, {"Vcard", "True"}, {"WinLoc", "5,6,700,500,300"},
        {"ColWidths", "10,20,30"},   // as the settings hold them: the windows fit them to the list
        {"DistanceFroms", "Home Coordinates,Home Coordinates, Clear, ----"}, {"DisplayUnits", "1.609"},
        {"LastSort", "3"}, {"SortDir", "-1"}, {"HomeCoord", "39.5/-105.25"}, {"Limit200", "False"},
        {"StripGC", "False"}, {"GPXExportName", "1"}, {"iPodNotes", "False"}, {"Owner", ""},
        {"BuildReminder", "412"}, {"AllowBetaUpdateCheck", "False"}, {"AllowUpdateCheck", "True"},
        {"AgreeToMapTerms", "False"}, {"DefaultDatabase", "trip"}, {"AskDbAtStart", "False"},
    };
    EXPECT_EQ(fileEntries(), expected);
    EXPECT_EQ(settings().xPrefRoot.tagName(), "Prefs");
    EXPECT_EQ(settings().xPrefRoot.childNodes().count(), 24);
}

TEST_F(PreferencesFile, SavedSettingsComeBackAtTheNextStart)
{
    using namespace Preferences;
    settings().prefUSB = true;
    settings().prefUseSerial = "/dev/ttyACM0";
    settings().prefGPSrType = "Magellan";
    settings().prefShowHint = true;
    settings().prefSepDesc = false;
    settings().prefVCardSync = false;
    settings().prefWinLoc = "5,6,700,500,300";
    settings().prefDistFromDropdown = "Home Coordinates,GC1";
    settings().prefDisplayUnits = 1.609;
    settings().prefLastSort = 4;
    settings().prefSortDir = 1;
    settings().prefHomeLat = 34.215066666666666;   // needs all its digits to come back the same
    settings().prefHomeLong = -0.1;
    settings().prefLimit200 = settings().prefStripGC = settings().prefiPodNotes = true;
    settings().prefGPXExportName = 1;
    settings().prefOwner = "Tom & <Jerry> \"quoted\"\x01\x1f";
    settings().prefBuildReminder = "77";
    settings().prefAllowBetaUpdateCheck = true;
    settings().prefAllowUpdateCheck = false;
    settings().prefAgreeMapTerms = true;
    settings().prefDefaultDatabase = "Trip 'north'";
    settings().prefAskDbAtStart = true;
    // never saved
    settings().prefShowMap = true;
    settings().prefCoordFormat = 0;
    settings().prefCurrentDatabase = "open";
    ASSERT_TRUE(SavePreferences());

    resetToStartValues();
    ASSERT_TRUE(LoadPreferences());
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_TRUE(settings().prefUSB);
    EXPECT_TRUE(settings().prefSerial);
    EXPECT_EQ(settings().prefUseSerial, "/dev/ttyACM0");
    EXPECT_EQ(settings().prefGPSrType, "Magellan");
    EXPECT_TRUE(settings().prefShowHint);
    EXPECT_FALSE(settings().prefSepDesc);
    EXPECT_FALSE(settings().prefVCardSync);
    EXPECT_EQ(settings().WinLoc, "5,6,700,500,300");
    EXPECT_EQ(settings().prefWinLoc, "0,0,792,459,351");
    EXPECT_EQ(settings().prefDistFromDropdown, "Home Coordinates,GC1");
    EXPECT_EQ(settings().prefDisplayUnits, 1.609);
    EXPECT_EQ(settings().prefLastSort, 4);
    EXPECT_EQ(settings().prefSortDir, 1);
    EXPECT_EQ(settings().prefHomeLat, 34.215066666666666);
    EXPECT_EQ(settings().prefHomeLong, -0.1);
    EXPECT_TRUE(settings().prefLimit200 && settings().prefStripGC && settings().prefiPodNotes);
    EXPECT_EQ(settings().prefGPXExportName, 1);
    // Characters XML cannot hold are left out rather than making the file unreadable.
    EXPECT_EQ(settings().prefOwner, "Tom & <Jerry> \"quoted\"");
    EXPECT_EQ(settings().prefBuildReminder, "77");
    EXPECT_TRUE(settings().prefAllowBetaUpdateCheck);
    EXPECT_FALSE(settings().prefAllowUpdateCheck);
    EXPECT_TRUE(settings().prefAgreeMapTerms);
    EXPECT_EQ(settings().prefDefaultDatabase, "Trip 'north'");
    EXPECT_TRUE(settings().prefAskDbAtStart);
    EXPECT_FALSE(settings().prefShowMap);
    EXPECT_EQ(settings().prefCoordFormat, 2);
    EXPECT_TRUE(settings().prefCurrentDatabase.isEmpty());
    EXPECT_EQ(settings().prefColNames, GenerateColumnSelect());
    EXPECT_EQ(settings().prefColWidths, "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100");
}

// The folder File > Open was last used in is kept after the other entries,
// which stay as they were; a file without it gives none.
TEST_F(PreferencesFile, TheLastOpenFolderIsKeptAfterTheOtherEntries)
{
    using namespace Preferences;
    ASSERT_TRUE(SavePreferences());
    Entries before = fileEntries();
    settings().prefLastOpenFolder = "/home/ann/Pocket Queries & more";
    ASSERT_TRUE(SavePreferences());
    before.push_back({"LastOpenFolder", "/home/ann/Pocket Queries & more"});
    EXPECT_EQ(fileEntries(), before);

    resetToStartValues();
    EXPECT_TRUE(settings().prefLastOpenFolder.isEmpty());
    ASSERT_TRUE(LoadPreferences());
    EXPECT_EQ(settings().prefLastOpenFolder, "/home/ann/Pocket Queries & more");
}

// The GGZ choice of a drive send is written after iPodNotes once chosen and
// comes back; a file without it (one from before the choice) gives GPX, and
// a file saved without the choice is the file it was.
TEST_F(PreferencesFile, TheDriveGgzChoiceIsKeptOnceChosen)
{
    using namespace Preferences;
    ASSERT_TRUE(loadEntries("<GPSrType>Garmin Drive</GPSrType><iPodNotes>True</iPodNotes>"));
    EXPECT_FALSE(settings().prefDriveGGZ);

    resetToStartValues();
    ASSERT_TRUE(SavePreferences());
    const Entries before = fileEntries();
    settings().prefDriveGGZ = true;
    ASSERT_TRUE(SavePreferences());
    Entries expected = before;
    const auto notes = std::find_if(expected.begin(), expected.end(), [](const auto &e) { return e.first == "iPodNotes"; });
    ASSERT_NE(notes, expected.end());
    expected.insert(notes + 1, {"DriveGGZ", "True"});
    EXPECT_EQ(fileEntries(), expected);
    resetToStartValues();
    ASSERT_TRUE(LoadPreferences());
    EXPECT_TRUE(settings().prefDriveGGZ);

    settings().prefDriveGGZ = false;
    ASSERT_TRUE(SavePreferences());
    EXPECT_EQ(fileEntries(), before);
}

TEST_F(PreferencesFile, AnEmptyOwnerComesBackAsNotSet)
{
    Preferences::settings().prefOwner = "";
    ASSERT_TRUE(Preferences::SavePreferences());
    Preferences::resetToStartValues();
    Preferences::settings().prefOwner = "Not Set";
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_EQ(Preferences::settings().prefOwner, "Not Set");
}

TEST_F(PreferencesFile, SaveReplacesTheWholeFile)
{
    writeFileAt(Preferences::preferencesFile(),
              "<Prefs><Debug>qaplomirskut</Debug><ShowMap>True</ShowMap><ColumnNames>a,b</ColumnNames>"
              "<Owner>old</Owner><Owner>older</Owner></Prefs>");
    ASSERT_TRUE(Preferences::SavePreferences());
    const Entries entries = fileEntries();
    ASSERT_EQ(entries.size(), 24u);
    for (const auto &[key, value] : entries)
        EXPECT_TRUE(key != "Debug" && key != "ShowMap" && key != "ColumnNames") << key.toStdString();
    EXPECT_EQ(entries[17], std::make_pair(QString("Owner"), QString("Not Set")));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(QFileInfo(Preferences::preferencesFile()).absolutePath()).entryList(QDir::Files),
              QStringList{"trovella preferences.plist"});
}

TEST_F(PreferencesFile, AFailedSaveIsReportedAndChangesNothing)
{
    // A folder in the file's place: nothing can be written there.
    QDir().mkpath(Preferences::preferencesFile());
    EXPECT_FALSE(Preferences::SavePreferences());
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("Your preferences could not be saved.\n"
                                                + Preferences::preferencesFile()));
    EXPECT_TRUE(QFileInfo(Preferences::preferencesFile()).isDir());
    EXPECT_EQ(QDir(QFileInfo(Preferences::preferencesFile()).absolutePath()).entryList(QDir::Files),
              QStringList());
}

TEST_F(PreferencesFile, FirstRunWritesAndLoadsTheFirstRunValues)
{
    using namespace Preferences;
    ASSERT_FALSE(QFileInfo::exists(preferencesFile()));
    ASSERT_TRUE(LoadPreferences());
    EXPECT_EQ(recorder.events.count("firstRun"), 1);
    EXPECT_TRUE(recorder.texts().isEmpty());
    const Entries expected = {
        {"UseUSB", "False"}, {"UseSerial", "none"}, {"GPSrType", "Garmin"}, {"ShowHint", "TRUE"},
        {"SepDesc", "True"}, {"WinLoc", "100,100,700,400,263"},
        {"ColWidths", "100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100"},
        {"DistanceFroms", "Home Coordinates"}, {"DisplayUnits", "1"}, {"LastSort", "0"}, {"SortDir", "0"},
        {"HomeCoord", "45.4642/9.19"}, {"Limit200", "True"}, {"StripGC", "True"}, {"GPXExportName", "All"},
        {"CoordFormat", "2"}, {"iPodNotes", "False"},
    };
    EXPECT_EQ(fileEntries(), expected);
    EXPECT_TRUE(settings().prefShowHint && settings().prefLimit200 && settings().prefStripGC && settings().prefSepDesc);
    EXPECT_FALSE(settings().prefUSB || settings().prefSerial || settings().prefiPodNotes);
    EXPECT_EQ(settings().prefUseSerial, "none");
    EXPECT_EQ(settings().prefGPSrType, "Garmin");
    EXPECT_EQ(settings().WinLoc, "100,100,700,400,263");
    EXPECT_EQ(settings().prefColWidths, "100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100");
    EXPECT_EQ(settings().prefColNames, GenerateColumnSelect());
    EXPECT_EQ(settings().prefDistFromDropdown, "Home Coordinates");
    EXPECT_EQ(settings().prefHomeLat, kFirstRunHomeLat);
    EXPECT_EQ(settings().prefHomeLong, kFirstRunHomeLong);
    EXPECT_NE(settings().prefHomeLat, kStartHomeLat);
    EXPECT_EQ(settings().prefGPXExportName, 0);
    EXPECT_EQ(settings().prefOwner, "Not Set");
    EXPECT_EQ(settings().prefDefaultDatabase, "trovellaLibrary");
    EXPECT_TRUE(settings().prefAllowUpdateCheck);
    EXPECT_EQ(settings().prefCoordFormat, 2);
}

TEST_F(PreferencesFile, AHandWrittenFileLoads)
{
    using namespace Preferences;
    writeFileAt(preferencesFile(), fileBytes(testDataPath("preferences/handwritten.plist")));
    ASSERT_TRUE(LoadPreferences());
    EXPECT_FALSE(recorder.events.contains("firstRun"));
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_TRUE(settings().prefUSB);
    EXPECT_TRUE(settings().prefSerial);
    EXPECT_EQ(settings().prefUseSerial, "/dev/ttyUSB0");
    EXPECT_EQ(settings().prefGPSrType, "Magellan");
    EXPECT_EQ(settings().WinLoc, "10,20,800,600,400");
    EXPECT_EQ(settings().prefWinLoc, "0,0,792,459,351");
    EXPECT_FALSE(settings().prefVCardSync);
    EXPECT_FALSE(settings().prefShowHint);   // " True" is not True
    EXPECT_TRUE(settings().prefSepDesc);
    EXPECT_FALSE(settings().prefLimit200);   // "1"
    EXPECT_FALSE(settings().prefStripGC);    // "yes"
    EXPECT_TRUE(settings().prefiPodNotes);
    EXPECT_EQ(settings().prefGPXExportName, 0);
    EXPECT_EQ(settings().prefLastSort, 3);
    EXPECT_EQ(settings().prefSortDir, -1);
    EXPECT_EQ(settings().prefHomeLat, 12.5);
    EXPECT_EQ(settings().prefHomeLong, -7.25);
    EXPECT_EQ(settings().prefDisplayUnits, 1.609);
    EXPECT_EQ(settings().prefDistFromDropdown, "Home Coordinates,GC12345");
    EXPECT_EQ(settings().prefOwner, "Second & Co");
    EXPECT_EQ(settings().prefBuildReminder, "0");
    EXPECT_EQ(settings().prefColNames, "Name\tLatitude\tDistance");
    EXPECT_EQ(settings().prefColWidths, "94,0,286");
    EXPECT_TRUE(settings().debugMenuWanted);
    EXPECT_TRUE(settings().prefShowMap);
    EXPECT_EQ(settings().prefCoordFormat, 2);
    EXPECT_TRUE(settings().prefAgreeMapTerms);
    EXPECT_EQ(settings().prefDefaultDatabase, "trip");
    EXPECT_TRUE(settings().prefAskDbAtStart);
    EXPECT_FALSE(settings().prefAllowUpdateCheck);
    EXPECT_TRUE(settings().prefAllowBetaUpdateCheck);
}

TEST_F(PreferencesFile, EntryValuesConvertAsTheirKindSays)
{
    using namespace Preferences;
    const struct {
        const char *entries;
        std::function<bool()> holds;
    } cases[] = {
        {"<ShowHint>true</ShowHint>", [] { return settings().prefShowHint; }},
        {"<showhint>TRUE</showhint>", [] { return settings().prefShowHint; }},
        {"<ShowHint>1</ShowHint>", [] { return !settings().prefShowHint; }},
        {"<ShowHint>yes</ShowHint>", [] { return !settings().prefShowHint; }},
        {"<ShowHint> True</ShowHint>", [] { return !settings().prefShowHint; }},
        {"<UseSerial>None</UseSerial>", [] { return !settings().prefSerial && settings().prefUseSerial == "None"; }},
        {"<UseSerial>False</UseSerial>", [] { return settings().prefSerial && settings().prefUseSerial == "False"; }},
        {"<UseSerial>/dev/ttyS0</UseSerial>", [] { return settings().prefSerial && settings().prefUseSerial == "/dev/ttyS0"; }},
        {"<UseSerial></UseSerial>", [] { return !settings().prefSerial && settings().prefUseSerial == "none"; }},
        {"<HomeCoord>12.5/-7.25</HomeCoord>", [] { return settings().prefHomeLat == 12.5 && settings().prefHomeLong == -7.25; }},
        {"<HomeCoord>12.5</HomeCoord>", [] { return settings().prefHomeLat == 12.5 && settings().prefHomeLong == 0; }},
        {"<HomeCoord>north/west</HomeCoord>", [] { return settings().prefHomeLat == 0 && settings().prefHomeLong == 0; }},
        {"<HomeCoord>1/2/3</HomeCoord>", [] { return settings().prefHomeLat == 1 && settings().prefHomeLong == 2; }},
        {"<DisplayUnits>1.609</DisplayUnits>", [] { return settings().prefDisplayUnits == 1.609; }},
        {"<LastSort>3</LastSort>", [] { return settings().prefLastSort == 3; }},
        {"<LastSort>2.7</LastSort>", [] { return settings().prefLastSort == 2; }},
        {"<LastSort>99999999999</LastSort>", [] { return settings().prefLastSort == 2147483647; }},
        {"<GPXExportName>All</GPXExportName>", [] { return settings().prefGPXExportName == 0; }},
        {"<WinLoc>1,2,3,4,5</WinLoc>", [] { return settings().WinLoc == "1,2,3,4,5" && settings().prefWinLoc == "0,0,792,459,351"; }},
        {"<vCard>False</vCard>", [] { return !settings().prefVCardSync; }},
        {"<VCARD>false</VCARD>", [] { return !settings().prefVCardSync; }},
        {"<Owner/>", [] { return settings().prefOwner == "Not Set"; }},
        {"<Owner>a</Owner><Owner>b</Owner>", [] { return settings().prefOwner == "b"; }},
        {"<Owner>  spaced  </Owner>", [] { return settings().prefOwner == "  spaced  "; }},
        {"<Owner><![CDATA[a<b]]></Owner>", [] { return settings().prefOwner == "a<b"; }},
        {"<Debug>qaplomirskut</Debug>", [] { return settings().debugMenuWanted; }},
        {"<Debug>QaplomirskuT</Debug>", [] { return settings().debugMenuWanted; }},
        {"<Debug>other</Debug>", [] { return !settings().debugMenuWanted; }},
        {"<CoordFormat>0</CoordFormat>", [] { return settings().prefCoordFormat == 2; }},
        {"<Nothing>1</Nothing><Owner>x</Owner>", [] { return settings().prefOwner == "x"; }},
    };
    for (const auto &c : cases) {
        resetToStartValues();
        ASSERT_TRUE(loadEntries(c.entries)) << c.entries;
        EXPECT_TRUE(c.holds()) << c.entries;
    }
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(PreferencesFile, ColumnNamesAndWidthsAreSettledAfterTheWalk)
{
    using namespace Preferences;
    ASSERT_TRUE(loadEntries("<ColumnNames>Name,Type,Distance</ColumnNames><ColWidths>94,0,286,1,2</ColWidths>"));
    EXPECT_EQ(settings().prefColNames, "Name\tType\tDistance");
    EXPECT_EQ(settings().prefColWidths, "94,0,286");

    resetToStartValues();
    ASSERT_TRUE(loadEntries("<Owner>x</Owner>"));
    EXPECT_EQ(settings().prefColNames, GenerateColumnSelect());
    EXPECT_EQ(settings().prefColWidths, "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100");

    resetToStartValues();
    settings().prefColWidths.clear();
    ASSERT_TRUE(loadEntries("<ColWidths></ColWidths>"));
    EXPECT_EQ(settings().prefColWidths, "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100");
}

TEST_F(PreferencesFile, OnlyTheDocumentsFirstNodeIsTheRoot)
{
    using namespace Preferences;
    // Any root name will do; the XML declaration is passed over.
    writeFileAt(preferencesFile(), "<?xml version=\"1.0\"?>\n<Other><Owner>me</Owner></Other>");
    ASSERT_TRUE(LoadPreferences());
    EXPECT_EQ(settings().prefOwner, "me");
    // A leading comment is the first node: no setting is read.
    resetToStartValues();
    writeFileAt(preferencesFile(), "<!-- note --><Prefs><Owner>me</Owner></Prefs>");
    ASSERT_TRUE(LoadPreferences());
    EXPECT_EQ(settings().prefOwner, "Not Set");
    EXPECT_EQ(settings().prefColNames, GenerateColumnSelect());
}

TEST_F(PreferencesFile, ADamagedFileIsResetOnlyWhenTheUserSaysYesAndReturnKeepsIt)
{
    using namespace Preferences;
    const QByteArray damaged = "<Prefs><Owner>me</Owner><Owner>unfinished";
    const QString question = "An error occured while loading your preferences\nwould you like to reset your preferences?";

    // The default button (what Return presses) keeps every preference.
    writeFileAt(preferencesFile(), damaged);
    EXPECT_FALSE(LoadPreferences());
    EXPECT_EQ(recorder.texts(), QStringList{question});
    EXPECT_EQ(fileBytes(preferencesFile()), damaged);
    EXPECT_EQ(settings().prefOwner, "Not Set");
    EXPECT_EQ(settings().prefColNames, "Name");

    // "Yes", the button that resets, deletes the file.
    recorder.clear();
    recorder.answer(Notice::Answer::Alternate);
    EXPECT_FALSE(LoadPreferences());
    EXPECT_EQ(recorder.texts(), QStringList{question});
    EXPECT_FALSE(QFileInfo::exists(preferencesFile()));

    // The next start is a first run.
    recorder.clear();
    ASSERT_TRUE(LoadPreferences());
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(settings().WinLoc, "100,100,700,400,263");
    EXPECT_EQ(fileEntries().size(), 17u);
}

TEST_F(PreferencesFile, AFirstRunFileThatCannotBeWrittenIsReported)
{
    // The preferences folder cannot be made: a file stands in its place.
    const QString folder = QFileInfo(Preferences::preferencesFile()).absolutePath();
    writeFileAt(folder, "not a folder");
    EXPECT_FALSE(Preferences::LoadPreferences());
    EXPECT_EQ(recorder.texts(),
              (QStringList{"Error Creating New Preference File.",
                           "An error occured while loading your preferences\nwould you like to reset your preferences?"}));
    EXPECT_EQ(fileBytes(folder), "not a folder");
}

TEST(ColumnSettingsText, DefaultColumnNames)
{
    EXPECT_EQ(Preferences::GenerateColumnSelect(),
              "Name\tLatitude\tLongitude\tElevation\tDescription\tShort\tLong\tURL\tHint\tDifficulty\tTerrain\t"
              "PlacedBy\tState\tCountry\tSize\tType\tStatus\tDistance\tSymbol");
}

TEST(ColumnSettingsText, WidthsAreFittedAndRepaired)
{
    const QString names19 = Preferences::GenerateColumnSelect();
    const struct { const char *widths; QString names; const char *result; } cases[] = {
        {"94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100", names19, "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", names19, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"},
        {"94,0,286", "a\tb\tc\td\te", "94,0,286,100,100"},
        {"1234567,123456", "a\tb", "100,123456"},
        {"2*,50*,75*,-5*,*,60*", "a\tb\tc\td\te\tf", "100,50,75,-5,0,60"},
        {"abc, 94,", "a\tb\tc", "abc, 94,"},
        {"94,0,286", "Name", "94"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Preferences::ValidateColWidths(c.widths, c.names), c.result) << c.widths;
}

TEST(SystemVersion, TheMinorDigitOfThePackedVersion)
{
    const struct { quint32 packed; int digit; } cases[] = {
        {0x1039, 3}, {0x1049, 4}, {0x1052, 5}, {0, 0}, {0x10, 0}, {0x10A2, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Preferences::systemVersionDigit(c.packed), c.digit) << std::hex << c.packed;
    // This platform answers as a system with the search field.
    EXPECT_GE(Preferences::systemVersion(), 4);
}

} // namespace

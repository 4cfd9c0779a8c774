// The settings: what they tell the application, the preferences sheet's
// values, and their file on a full disk.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "FileSizeLimit.h"
#include "SettingsTest.h"
#include "settings/Preferences.h"
#include "settings/SettingsEvents.h"

namespace {

// The literals below hold "°" and "º", which need decoding as UTF-8.
QString u(const char *text) { return QString::fromUtf8(text); }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed too, so a left-behind file starting with a dot would show up as a second
// name.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(SettingsTest, SettingsTellTheFirstRunAndTakeTheShownWidthsAtASave)
{
    ASSERT_TRUE(Preferences::LoadPreferences());
    // On a new home the load's first event is firstRun.
    EXPECT_EQ(recorder.events.first(), "firstRun");

    // The window puts the widths it shows in as the save begins.
    QObject::connect(SettingsEvents::instance(), &SettingsEvents::preferencesAboutToSave, &recorder,
                     [] { Preferences::settings().shownColWidths = "120,0,45"; });
    // A value unlike the shown widths, so a reload starting with "120,0,45" proves the handler's
    // widths were saved. Only the start of the value is checked.
    Preferences::settings().prefColWidths = "1,2,3";
    ASSERT_TRUE(Preferences::SavePreferences());
    ASSERT_TRUE(Preferences::LoadPreferences());
    EXPECT_TRUE(Preferences::settings().prefColWidths.startsWith("120,0,45")) << Preferences::settings().prefColWidths.toStdString();
}

TEST_F(SettingsTest, TheSheetsValuesAreAppliedAndARefusedHomeIsTold)
{
    Preferences::SheetValues v;
    v.serial = true;
    v.serialPort = "/dev/ttyUSB0";
    v.gpsrType = "Magellan";
    v.homeLat = QString("N 45") + QChar(0xBA) + " 30.000'";
    v.homeLon = QString("E 9") + QChar(0xBA) + " 15.000'";
    v.owner = "Me";
    v.updateCheck = false;
    v.betaUpdateCheck = true;
    EXPECT_TRUE(Preferences::ApplyPrefs(v));
    EXPECT_EQ(Preferences::settings().prefUseSerial, "/dev/ttyUSB0");
    EXPECT_EQ(Preferences::settings().prefGPSrType, "Magellan");
    // "N 45º 30.000'" reads as 45 + 30/60 = 45.5, and "E 9º 15.000'" as 9 + 15/60 = 9.25.
    EXPECT_DOUBLE_EQ(Preferences::settings().prefHomeLat, 45.5);
    EXPECT_DOUBLE_EQ(Preferences::settings().prefHomeLong, 9.25);
    // The beta check was asked for, but with the update check off it comes out false.
    EXPECT_FALSE(Preferences::settings().prefAllowBetaUpdateCheck);

    v.homeLat = "north";
    // A refused home makes the call return false and leaves the earlier 45.5 in place.
    EXPECT_FALSE(Preferences::ApplyPrefs(v));
    EXPECT_TRUE(recorder.said("Invalid Home Coord Format"));
    EXPECT_DOUBLE_EQ(Preferences::settings().prefHomeLat, 45.5);
}

TEST_F(SettingsTest, HomeCoordinatesTakeEveryFormAndARefusalSaysWhy)
{
    Preferences::SheetValues v;
    // A decimal pair in the latitude field alone sets both latitude and longitude.
    v.homeLat = u("47.3916666667, 8.565");
    EXPECT_TRUE(Preferences::ApplyPrefs(v));
    EXPECT_NEAR(Preferences::settings().prefHomeLat, 47.3916666667, 1e-9);
    EXPECT_NEAR(Preferences::settings().prefHomeLong, 8.565, 1e-9);
    v.homeLat = u("S 33° 51.5");   // the form the old check refused: no minute mark
    v.homeLon = u("151.2");
    EXPECT_TRUE(Preferences::ApplyPrefs(v));
    // "S" makes the latitude negative: -(33 + 51.5/60), about -33.8583.
    EXPECT_NEAR(Preferences::settings().prefHomeLat, -(33 + 51.5 / 60), 1e-9);
    EXPECT_NEAR(Preferences::settings().prefHomeLong, 151.2, 1e-9);
    EXPECT_TRUE(recorder.texts().isEmpty());

    v.homeLat = u("N 95");
    EXPECT_FALSE(Preferences::ApplyPrefs(v));
    // The two messages come in this order: first why the latitude was refused, then the general
    // notice.
    EXPECT_EQ(recorder.texts(), (QStringList{u("Latitude not a valid format.\nA latitude is 90º at most (read 95º).\n"
                                               "Read: N 95º\nExample: N 47º 23.500'"),
                                             "Invalid Home Coord Format"}));
    EXPECT_NEAR(Preferences::settings().prefHomeLat, -(33 + 51.5 / 60), 1e-9);
}

TEST_F(SettingsTest, PreferencesOnAFullDiskStayWholeAndTheUserIsTold)
{
    Preferences::settings().prefOwner = "Before";
    ASSERT_TRUE(Preferences::SavePreferences());
    const QByteArray before = bytesOf(Preferences::preferencesFile());
    // More than 500 bytes, so the 100-byte limit below is sure to cut the second save short.
    ASSERT_GT(before.size(), 500);
    Preferences::settings().prefOwner = "After";
    // Cleared so that the one message counted is the failed save's.
    recorder.clear();
    bool saved = true;
    {
        // The limit is scoped, so it is lifted before the file is read back.
        const FileSizeLimit limit(100);
        saved = Preferences::SavePreferences();
    }
    EXPECT_FALSE(saved);
    // The failed save leaves the earlier file's bytes as they were.
    EXPECT_EQ(bytesOf(Preferences::preferencesFile()), before);
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(recorder.lastText(), "Your preferences could not be saved.\n" + Preferences::preferencesFile() + "\n"
                                       + QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(filesIn(QFileInfo(Preferences::preferencesFile()).absolutePath()),
              QStringList{"trovella preferences.plist"});
}

} // namespace

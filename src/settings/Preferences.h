#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include "core/database/LibrarySettings.h"

// The application's settings. Every subsystem reads and assigns them directly
// by name; writes happen on the GUI event loop only.
namespace Preferences {

// GPS receiver and transfer
extern bool prefUSB;
extern bool prefSerial;
extern QString prefUseSerial;
extern QString prefGPSrType;
extern bool prefLimit200;
extern bool prefStripGC;
extern int prefGPXExportName;
extern bool prefiPodNotes;
// A send to a Garmin drive writes a GGZ file rather than a GPX file ("Garmin
// GGZ" of the send dialog). Saved under "DriveGGZ" once chosen; a file
// without it (an older one) gives GPX.
extern bool prefDriveGGZ;

// Home and owner
extern double prefHomeLat;
extern double prefHomeLong;
extern QString prefOwner;

// Main window and cache list
extern QString WinLoc;
extern QString prefWinLoc;
extern QString prefColWidths;
// The main window's place, size and state (maximised or not) as the window
// system keeps them (Qt's saved window geometry, in base64); empty until the
// window has been shown once. Saved under "WindowGeometry".
extern QString prefWindowGeometry;
// The folder File > Open was last used in; empty until then. Saved under
// "LastOpenFolder" once it is known.
extern QString prefLastOpenFolder;
// The cache list's column widths as its window shows them ("w1,w2,..."), put
// here by the window as a save begins (preferencesAboutToSave); empty when no
// list is shown, and the save then keeps prefColWidths.
extern QString shownColWidths;
// The widths of every column of the list, the twenty and those of today after
// them ("," between, 0 for a hidden one), while a column of today shows or the
// order is not the catalogue's; empty otherwise, and the list then takes
// ColWidths as it always did. Saved under "AllColWidths" when not empty
// (ColWidths is saved as always beside it); it takes precedence on loading.
extern QString prefAllColWidths;
// The list's columns in the order they show, by their place in the catalogue
// ("20,0,4,..."); empty for the catalogue's order. Saved under "ColumnOrder" when not empty.
extern QString prefColOrder;
extern QString prefColNames;
extern bool prefSepDesc;
extern int prefLastSort;
extern int prefSortDir;
extern double prefDisplayUnits;
extern QString prefDistFromDropdown;
extern int prefCoordFormat;
extern bool prefShowMap;
extern QString AppString;

// Update check, map terms and editor
extern bool prefAllowUpdateCheck;
extern bool prefAllowBetaUpdateCheck;
extern QString prefBuildReminder;
extern bool prefAgreeMapTerms;
// The MBTiles file the map draws its background from; empty: the online map.
extern QString prefOfflineMapFile;
extern bool prefShowHint;
extern bool prefVCardSync;

// Database
extern QString prefDefaultDatabase;
extern bool prefAskDbAtStart;
extern QString prefCurrentDatabase;

// The preferences document last built or read
extern QDomDocument xPreferences;
extern QDomElement xPrefRoot;

// Start values of the home coordinates (decimal degrees).
constexpr double kStartHomeLat = 34.0;
constexpr double kStartHomeLong = -104.0;
// The home coordinates a first run writes.
constexpr double kFirstRunHomeLat = 45.4642;
constexpr double kFirstRunHomeLong = 9.19;

// The default column widths and the code that shows the Debug menu item.
inline const char *const kDefaultColWidths = "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100";
inline const char *const kDebugCode = "qaplomirskut";

// Set by LoadPreferences when the file's "Debug" entry holds the debug code:
// start-up then unchecks the Debug menu item and makes it visible.
extern bool debugMenuWanted;

// Puts every setting back to its start value (as at program start).
void resetToStartValues();

// What a library is told of these settings: the owner, the coordinate format,
// the display units and home; `name` is the name the user knows it by.
LibrarySettings librarySettings(const QString &name);

// ---- the preferences file

// "trovella preferences.plist" in the per-user preferences folder.
QString preferencesFile();

// Writes the settings into the preferences file (replacing it whole, through a
// temporary file, so a failed save leaves the old file as it was). Those who
// show settings put what they hold into them first (preferencesAboutToSave:
// the cache list's column widths as shown). False, after a message, when the
// file could not be written.
bool SavePreferences();

// Writes the first-run preferences file. False when it could not be written
// (the loader reports that).
bool createPreferences();

// Reads the settings from the preferences file at start-up. A first run is
// told (SettingsEvents::firstRun: the welcome sheet) and the first-run file written. False when the file
// could not be read: the user has been asked whether to reset it (Yes deletes
// it; the question's default, No, keeps it) and the caller must quit at once
// with exit status 0.
[[nodiscard]] bool LoadPreferences();

// What the preferences sheet holds, as its controls show it.
struct SheetValues {
    bool usb = false;
    bool serial = false;
    QString serialPort;            // the port chosen for a serial connection
    QString gpsrType;              // "Garmin", "GPX", "Magellan"; empty leaves it
    QString homeLat, homeLon;      // as typed
    QString owner;
    bool updateCheck = false;
    bool betaUpdateCheck = false;
};

// Takes the sheet's values into the settings and has the list shown again
// (distances follow the home coordinates). False when the home coordinates
// were refused (the user has been told; the previous ones stay, every other
// setting is applied).
bool ApplyPrefs(const SheetValues &values);

// ---- column settings text

// The 19 default column names joined by Tab.
QString GenerateColumnSelect();
// The comma-separated width list fitted to the number of Tab-separated names,
// over-long entries and entries with "*" repaired.
QString ValidateColWidths(const QString &widths, const QString &names);

// ---- system version

// The minor version digit that selects the main window's search field: below 4
// the plain edit field, from 4 on the search field. Constant on this platform.
int systemVersion();
// The digit rule: the third hexadecimal digit of a packed version number
// (0x1049 for 10.4.9 gives 4); 0 when it has fewer than three digits.
int systemVersionDigit(quint32 packedVersion);

} // namespace Preferences

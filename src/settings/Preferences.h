#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <optional>

#include "core/database/LibrarySettings.h"

// The application's settings: one object of typed entries (Settings), owned
// by the program's main and reached through settings(); writes happen on the
// GUI event loop only.
namespace Preferences {

// Start values of the home coordinates (decimal degrees).
constexpr double kStartHomeLat = 34.0;
constexpr double kStartHomeLong = -104.0;
// The home coordinates a first run writes.
constexpr double kFirstRunHomeLat = 45.4642;
constexpr double kFirstRunHomeLong = 9.19;

// The default column widths and the code that shows the Debug menu item.
inline const char *const kDefaultColWidths = "94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100";
inline const char *const kDebugCode = "qaplomirskut";

// Every setting of the program. Each is an entry of one table (in
// Preferences.cpp) giving its key in the preferences file, its start value and
// how it is read and written; making, resetting, loading and saving walk that
// table. Not copyable: there is one, the object in use (settings()).
class Settings {
public:
    // Every setting at its start value.
    Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    // Puts every setting back to its start value (as at program start) and
    // forgets the preferences document.
    void resetToStartValues();

    // GPS receiver and transfer
    bool prefUSB;
    bool prefSerial;
    QString prefUseSerial;
    QString prefGPSrType;
    bool prefLimit200;
    bool prefStripGC;
    int prefGPXExportName;
    bool prefiPodNotes;
    // A send to a Garmin drive writes a GGZ file rather than a GPX file ("Garmin
    // GGZ" of the send dialog). Saved under "DriveGGZ" once chosen; a file
    // without it (an older one) gives GPX.
    bool prefDriveGGZ;
    // A send to a Garmin drive writes the caches' kept photos too ("Photos" of
    // the send dialog), at most prefDrivePhotoBudget megabytes of them (0: the
    // usual budget). Saved under "DrivePhotos" and "DrivePhotoBudget" once chosen.
    bool prefDrivePhotos;
    int prefDrivePhotoBudget;

    // Home and owner
    double prefHomeLat;
    double prefHomeLong;
    QString prefOwner;
    // The user's number as the site writes it for a log's finder ("id" of the
    // finder element); empty until the user gives it. Saved under "FinderId"
    // once set. With the owner name it tells the user's own logs apart.
    QString prefFinderId;
    // The language the windows speak: "en", "de", or empty for the desktop's
    // language (German when the desktop speaks German, else English). Saved
    // under "Language" once chosen; taken at the program's start.
    QString prefLanguage;
    // The exchange of the user's own layer with the user's other machines: the
    // folder they meet in (empty: no exchange) and this machine's name there
    // (empty: the host's name). Saved under "ExchangeFolder" and "MachineName"
    // once set.
    QString prefExchangeFolder;
    QString prefMachineName;

    // Main window and cache list
    // The window's place as the file's "WinLoc" entry gave it; the entry is
    // written from prefWinLoc.
    QString WinLoc;
    QString prefWinLoc;
    QString prefColWidths;
    // The main window's place, size and state (maximised or not) as the window
    // system keeps them (Qt's saved window geometry, in base64); empty until the
    // window has been shown once. Saved under "WindowGeometry".
    QString prefWindowGeometry;
    // The height of the details pane under the cache list, as the user last
    // dragged the bar between them (pixels); 0 until then, and the list then
    // takes three fifths. Saved under "DetailsHeight" once set.
    int prefDetailsHeight;
    // The folder File > Open was last used in; empty until then. Saved under
    // "LastOpenFolder" once it is known.
    QString prefLastOpenFolder;
    // The folder a drafts file of the log composer was last saved in; empty
    // until then. Saved under "LastDraftsFolder" once it is known.
    QString prefLastDraftsFolder;
    // The cache list's column widths as its window shows them ("w1,w2,..."), put
    // here by the window as a save begins (preferencesAboutToSave); empty when no
    // list is shown, and the save then keeps prefColWidths.
    QString shownColWidths;
    // The widths of every column of the list, the twenty and those of today after
    // them ("," between, 0 for a hidden one), while a column of today shows or the
    // order is not the catalogue's; empty otherwise, and the list then takes
    // ColWidths as it always did. Saved under "AllColWidths" when not empty
    // (ColWidths is saved as always beside it); it takes precedence on loading.
    QString prefAllColWidths;
    // The list's columns in the order they show, by their place in the catalogue
    // ("20,0,4,..."); empty for the catalogue's order. Saved under "ColumnOrder" when not empty.
    QString prefColOrder;
    // The widths of the user columns the list shows (a library's own columns,
    // after the catalogue's), by name: "name=width" joined by ",", each name
    // percent-encoded; a column not named is hidden. Saved under
    // "UserColumnWidths" when not empty.
    QString prefUserColWidths;
    QString prefColNames;
    bool prefSepDesc;
    int prefLastSort;
    int prefSortDir;
    double prefDisplayUnits;
    QString prefDistFromDropdown;
    int prefCoordFormat;
    bool prefShowMap;
    QString AppString;

    // Update check, map terms and editor
    bool prefAllowUpdateCheck;
    bool prefAllowBetaUpdateCheck;
    QString prefBuildReminder;
    bool prefAgreeMapTerms;
    // The MBTiles file the map draws its background from; empty: the online map.
    QString prefOfflineMapFile;

    // Listing images: when they are fetched from the web (see ImageFetch and
    // imageFetch(); "ask" until the user answers the question once), and the
    // most megabytes the library's image store keeps (the images shown least
    // recently are dropped first; 0: kImageStoreMegabytes). Saved under
    // "ImageFetch" and "ImageStoreMegabytes" once set (empty: ask).
    QString prefImageFetch;
    int prefImageStoreMegabytes;
    bool prefShowHint;
    bool prefVCardSync;

    // Database
    QString prefDefaultDatabase;
    bool prefAskDbAtStart;
    QString prefCurrentDatabase;

    // Set by LoadPreferences when the file's "Debug" entry holds the debug code:
    // start-up then unchecks the Debug menu item and makes it visible.
    bool debugMenuWanted;

    // The preferences document last built or read
    QDomDocument xPreferences;
    QDomElement xPrefRoot;
};

// The settings in use: the object the program's main installed (the
// application's, trovella-cli's, a test's). Ends the program with a message
// when none is installed.
Settings &settings();
// Whether settings are installed (the program has not ended yet).
bool isInstalled();
// Makes `s` the settings in use; nullptr: none. The caller keeps it alive
// while it is installed.
void install(Settings *s);

// Puts every setting of the settings in use back to its start value.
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

// The "Language" entry of the preferences file, read alone (the windows'
// language is chosen before the settings are loaded); empty when the file or
// the entry is not there or cannot be read.
QString languageInFile();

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
    // The finder's id (the user's member number); nothing leaves it as it is.
    std::optional<QString> finderId;
    bool updateCheck = false;
    bool betaUpdateCheck = false;
    QString language;              // "en", "de"; empty: the desktop's language
    // The exchange folder and this machine's name; nothing leaves them as they are.
    std::optional<QString> exchangeFolder;
    std::optional<QString> machineName;
};

// Takes the sheet's values into the settings and has the list shown again
// (distances follow the home coordinates). False when the home coordinates
// or the machine's name were refused (the user has been told; the previous
// ones stay, every other setting is applied).
bool ApplyPrefs(const SheetValues &values);

// ---- listing images

// When a listing's images are fetched from the web: never, whenever a cache
// is shown, or ask (the first time a cache with images is shown; the answer
// is kept as never or when shown). Fetching a list's images is always the
// user's own command and is not held by this.
enum class ImageFetch { Never, WhenShown, Ask };
// The key of the setting in the preferences file, and its values there.
inline const char *const kImageFetchKey = "ImageFetch";
ImageFetch imageFetch(const Settings &s);
void setImageFetch(Settings &s, ImageFetch choice);
QString imageFetchText(ImageFetch choice);   // "never", "shown", "ask"
// The start value of the image store's cap, in megabytes.
constexpr int kImageStoreMegabytes = 2048;
// The image store's cap in bytes (at least 50 MB).
qint64 imageStoreCap(const Settings &s);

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

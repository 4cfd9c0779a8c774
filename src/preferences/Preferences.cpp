/*
 * Holds the application's settings as namespace-wide variables, each with its start value.
 * resetToStartValues assigns every one of them that same value again and discards the preferences
 * document. Each start value is written twice, once where the variable is defined and once in the
 * reset, so a change to one must be made to the other as well.
 */
#include "preferences/Preferences.h"

namespace Preferences {

bool prefUSB = false;
bool prefSerial = false;
QString prefUseSerial = QStringLiteral("none");
QString prefGPSrType = QStringLiteral("garmin");
bool prefLimit200 = false;
bool prefStripGC = false;
int prefGPXExportName = 0;
bool prefiPodNotes = false;

double prefHomeLat = kStartHomeLat;
double prefHomeLong = kStartHomeLong;
QString prefOwner = QStringLiteral("Not Set");

QString WinLoc;
QString prefWinLoc = QStringLiteral("0,0,792,459,351");
// One width for each of 19 columns, comma-separated.
QString prefColWidths = QStringLiteral("94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100");
QString prefColNames = QStringLiteral("Name");
bool prefSepDesc = true;
int prefLastSort = 0;
int prefSortDir = 0;
double prefDisplayUnits = 1.0;
QString prefDistFromDropdown = QStringLiteral("Home Coordinates,Home Coordinates, Clear, ----");
int prefCoordFormat = 2;
bool prefShowMap = false;
QString AppString = QStringLiteral("Trovella 0.0.0");

bool prefAllowUpdateCheck = true;
bool prefAllowBetaUpdateCheck = false;
QString prefBuildReminder = QStringLiteral("0");
bool prefAgreeMapTerms = false;
bool prefShowHint = false;
bool prefVCardSync = true;

QString prefDefaultDatabase = QStringLiteral("trovellaLibrary");
bool prefAskDbAtStart = false;
QString prefCurrentDatabase;

// Both stay null until a document is built or read.
QDomDocument xPreferences;
QDomElement xPrefRoot;

void resetToStartValues()
{
    prefUSB = false;
    prefSerial = false;
    prefUseSerial = QStringLiteral("none");
    prefGPSrType = QStringLiteral("garmin");
    prefLimit200 = false;
    prefStripGC = false;
    prefGPXExportName = 0;
    prefiPodNotes = false;

    prefHomeLat = kStartHomeLat;
    prefHomeLong = kStartHomeLong;
    prefOwner = QStringLiteral("Not Set");

    // WinLoc starts empty, unlike prefWinLoc, which has a fixed placement.
    WinLoc.clear();
    prefWinLoc = QStringLiteral("0,0,792,459,351");
    prefColWidths = QStringLiteral("94,0,0,0,286,0,0,0,0,0,0,0,63,0,70,0,0,85,100");
    prefColNames = QStringLiteral("Name");
    prefSepDesc = true;
    prefLastSort = 0;
    prefSortDir = 0;
    prefDisplayUnits = 1.0;
    prefDistFromDropdown = QStringLiteral("Home Coordinates,Home Coordinates, Clear, ----");
    prefCoordFormat = 2;
    prefShowMap = false;
    AppString = QStringLiteral("Trovella 0.0.0");

    prefAllowUpdateCheck = true;
    prefAllowBetaUpdateCheck = false;
    prefBuildReminder = QStringLiteral("0");
    prefAgreeMapTerms = false;
    prefShowHint = false;
    prefVCardSync = true;

    prefDefaultDatabase = QStringLiteral("trovellaLibrary");
    prefAskDbAtStart = false;
    prefCurrentDatabase.clear();

    // The root is replaced together with the document, so it does not go on holding a node of the
    // discarded document.
    xPreferences = QDomDocument();
    xPrefRoot = QDomElement();
}

} // namespace Preferences

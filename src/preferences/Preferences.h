#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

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

// Home and owner
extern double prefHomeLat;
extern double prefHomeLong;
extern QString prefOwner;

// Main window and cache list
extern QString WinLoc;
extern QString prefWinLoc;
extern QString prefColWidths;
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

// Puts every setting back to its start value (as at program start).
void resetToStartValues();

} // namespace Preferences

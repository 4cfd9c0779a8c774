// Process-wide options of quillet, set once by ParseCommandLine and read by
// every other module. Prefixes: b flag, n number, s text, sl list of texts.
#pragma once

#include <getopt.h>

#include <string>
#include <vector>

constexpr int kDefaultMaxDesc = 3090;  // longest notes text without -d
constexpr int kLongMaxDesc = 8192;     // with -d

extern std::string sOutputPath;
extern std::string sInputPath;
extern std::vector<std::string> slWaypoints;

extern int bListWP;
extern int bOwner;
extern int bContainer;
extern int bDate;
extern int bLocation;
extern int bShowBugs;
extern int bSymFound;
extern int bSymNotFound;
extern int bDecodeHints;
extern int bFilterBugs;
extern int bShowVer;
extern int bShowHelp;
extern int bQuietMode;
extern int nMaxLogs;
extern int nMaxDesc;
extern int bLogTemplate;
extern int bWriteHTML;
extern int bCacheStatus;
extern int bFiltActive;
extern int bFiltInactive;
extern int bUseTS;
extern int bLocWarned;
extern int bEmptyWarned;
extern int bStripQuotes;

extern std::string sStateFilt;
extern std::string sCountryFilt;
extern std::string sOwnerFilt;
extern std::string sTypeFilt;
extern std::string sSymFilt;
extern std::string sContFilt;
extern std::string sRadiusFilt;
extern std::string sExcludeFilt;

// Long options, in this order: state, country, cont, type, owner, sym, excl,
// filter, radius (the filters: the index of an entry is the index into
// filter_str), then help and version, which no filter file names.
enum LongOption {
  kOptState, kOptCountry, kOptCont, kOptType, kOptOwner, kOptSym, kOptExcl, kOptFilter, kOptRadius,
  kLongOptionCount
};
enum { kOptHelp = kLongOptionCount, kOptVersion };
extern const struct option long_options[];

// The variable each long option fills; nullptr for "filter", which reads a file.
extern std::string* const filter_str[kLongOptionCount];

// Puts every option variable back to its default.
void ResetOptions();

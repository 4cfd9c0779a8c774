/*
 * Defines the option globals declared in Options.h with their start values, the getopt_long table
 * and the map from each long option index to the filter text it fills. ResetOptions sets every
 * variable back to the same start values as the initialisers here, so both places must change
 * together when an option is added.
 */
#include "Options.h"

std::string sOutputPath;
std::string sInputPath;
std::vector<std::string> slWaypoints;

int bListWP = 0;
int bOwner = 0;
int bContainer = 0;
int bDate = 0;
int bLocation = 0;
int bShowBugs = 0;
int bSymFound = 0;
int bSymNotFound = 0;
int bDecodeHints = 0;
int bFilterBugs = 0;
int bShowVer = 0;
int bShowHelp = 0;
int bQuietMode = 0;
int nMaxLogs = 0;
int nMaxDesc = kDefaultMaxDesc;
int bLogTemplate = 0;
int bWriteHTML = 0;
int bCacheStatus = 0;
int bFiltActive = 0;
int bFiltInactive = 0;
// bUseTS is the only flag that starts at 1, and ResetOptions restores it to 1.
int bUseTS = 1;
int bLocWarned = 0;
int bEmptyWarned = 0;
int bStripQuotes = 0;

std::string sStateFilt;
std::string sCountryFilt;
std::string sOwnerFilt;
std::string sTypeFilt;
std::string sSymFilt;
std::string sContFilt;
std::string sRadiusFilt;
std::string sExcludeFilt;

// The first nine entries must stay in LongOption order, because their index selects the filter_str
// slot and the filter file looks them up by name. The all-null entry ends the table for
// getopt_long.
const struct option long_options[] = {
    {"state", required_argument, nullptr, 0},
    {"country", required_argument, nullptr, 0},
    {"cont", required_argument, nullptr, 0},
    {"type", required_argument, nullptr, 0},
    {"owner", required_argument, nullptr, 0},
    {"sym", required_argument, nullptr, 0},
    {"excl", required_argument, nullptr, 0},
    {"filter", required_argument, nullptr, 0},
    {"radius", required_argument, nullptr, 0},
    {"help", no_argument, nullptr, 0},
    {"version", no_argument, nullptr, 0},
    {nullptr, 0, nullptr, 0},
};

// The slots follow the LongOption enum, not the order of the declarations above, so kOptCont maps
// to sContFilt. The array has kLongOptionCount slots, so help and version have none.
std::string* const filter_str[kLongOptionCount] = {
    &sStateFilt, &sCountryFilt, &sContFilt, &sTypeFilt, &sOwnerFilt,
    &sSymFilt,   &sExcludeFilt, nullptr,    &sRadiusFilt,
};

void ResetOptions() {
  sOutputPath.clear();
  sInputPath.clear();
  slWaypoints.clear();
  bListWP = bOwner = bContainer = bDate = bLocation = bShowBugs = 0;
  bSymFound = bSymNotFound = bDecodeHints = bFilterBugs = bShowVer = bShowHelp = bQuietMode = 0;
  nMaxLogs = 0;
  nMaxDesc = kDefaultMaxDesc;
  bLogTemplate = bWriteHTML = bCacheStatus = bFiltActive = bFiltInactive = 0;
  bUseTS = 1;
  bLocWarned = bEmptyWarned = bStripQuotes = 0;
  for (std::string* s : {&sStateFilt, &sCountryFilt, &sOwnerFilt, &sTypeFilt, &sSymFilt,
                         &sContFilt, &sRadiusFilt, &sExcludeFilt})
    s->clear();
}

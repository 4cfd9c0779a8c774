/*
 * Builds the filter texts from the long options and a filter file, parses the radius filter, and
 * marks each waypoint as selected or not. AddFilterString appends a value to the variable that
 * filter_str maps an option index to, and joins alternatives with ':'. ReadFilterFile sends its
 * key=value lines through AddFilterString. check_filter_string matches a field against those
 * alternatives by case-insensitive substring. parse_radius_filter turns sRadiusFilt into a centre
 * and an angular radius, which check_radius_filter tests with the haversine formula, and
 * SelectWaypoints applies every filter in turn.
 */
#include "Filters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "CUtil.h"
#include "CWPList.h"
#include "Options.h"

void AddFilterString(int index, const std::string& value) {
  std::string* target = filter_str[index];
  // filter_str holds nullptr at kOptFilter, so a filter file name is never stored as a filter
  // text.
  if (!target) return;
  if (index == kOptRadius)
    target->clear();  // the last --radius wins
  else if (!target->empty())
    *target += ':';
  *target += value;
}

int ReadFilterFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::printf("Can't open filter file: %s\n", path.c_str());
    return 0;
  }
  int count = 0;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    CUtil::StripWhitespace(key);
    CUtil::StripWhitespace(value);
    CUtil::LowercaseString(key);
    // Keys are compared exactly, after trimming and lowercasing, with the first kLongOptionCount
    // option names, so help and version never match. Lines without '=' and lines with unknown keys
    // are skipped and not counted.
    for (int i = 0; i < kLongOptionCount; ++i) {
      if (i != kOptFilter && key == long_options[i].name) {  // a file names no further file
        AddFilterString(i, value);
        ++count;
        break;
      }
    }
  }
  if (!bQuietMode)
    std::printf("%d valid filter%s read from: %s\n", count, count == 1 ? "" : "s", path.c_str());
  // Returns 1 even when no line matched; only a file that cannot be opened fails.
  return 1;
}

// Example: filter "ab:cd" and value "XCDY" are lowercased; "ab" is not found, "cd" is, so the
// result is 1. An empty filter accepts anything, and an empty field rejects once a filter is set.
// An empty alternative, as in "ab::cd" or a trailing ':', returns 0 when it is reached.
int check_filter_string(std::string filter, std::string value) {
  if (filter.empty()) return 1;
  if (value.empty()) return 0;
  CUtil::LowercaseString(filter);
  CUtil::LowercaseString(value);
  size_t start = 0;
  for (;;) {
    size_t colon = filter.find(':', start);
    std::string alt =
        filter.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (alt.empty()) return 0;
    if (value.find(alt) != std::string::npos) return 1;
    if (colon == std::string::npos) return 0;
    start = colon + 1;
  }
}

int StringInList(const std::vector<std::string>& list, const std::string& code) {
  for (const std::string& s : list)
    if (s == code) return 1;
  return 0;
}

// Example: "5km,GC12" gives distance 5, unit "km" and sphere radius 6378.137, with the centre
// taken from waypoint GC12. The code is looked up in the merged list, so this must run after all
// inputs are loaded.
int parse_radius_filter(double& lat, double& lon, double& radius, const CWPList& list) {
  const std::string& text = sRadiusFilt;
  size_t comma = text.find(',');
  if (comma == std::string::npos || comma == 0) return 0;

  std::string distText = text.substr(0, comma);
  char* unitStart = nullptr;
  double distance = std::strtod(distText.c_str(), &unitStart);
  std::string unit = CUtil::Lowercased(unitStart);
  double earthRadius = 3441.6427252;  // the default unit
  if (unit == "k" || unit == "km")
    earthRadius = 6378.137;
  else if (unit == "mi")
    earthRadius = 3963.3743318;

  std::string rest = text.substr(comma + 1);
  size_t comma2 = rest.find(',');
  // With a second comma, the rest is read as latitude,longitude; without one, it is a waypoint
  // code.
  if (comma2 == std::string::npos) {
    const CWPData* wp = list.GetByWP(rest);
    if (!wp) {
      std::printf("Unknown waypoint ID - %s\n", rest.c_str());
      return 0;
    }
    if (!wp->HasCoords()) return 0;
    lat = wp->dLat;
    lon = wp->dLon;
    if (!bQuietMode)
      std::printf("Filtering by distance from %s (%.5f, %.5f)\n", rest.c_str(), lat, lon);
  } else {
    std::string latText = rest.substr(0, comma2), lonText = rest.substr(comma2 + 1);
    if (latText.empty() || lonText.empty()) return 0;
    lat = std::atof(latText.c_str());
    lon = std::atof(lonText.c_str());
  }
  // The radius is in radians, distance over sphere radius: 10 km gives 10 / 6378.137 ≈ 0.001568.
  radius = distance / earthRadius;
  // A negative distance is rejected, and so is longitude 180, because the range is half-open.
  return std::isfinite(radius) && radius >= 0 && lat >= -90 && lat <= 90 && lon >= -180 &&
         lon < 180;
}

int check_radius_filter(double lat0, double lon0, double lat, double lon, double radius) {
  if (std::isnan(lat) || std::isnan(lon)) return 0;  // no coordinates: never within
  const double k = 0.017453293;
  double phi0 = lat0 * k, phi = lat * k;
  double dPhi = phi - phi0;
  double dLambda = lon * k - lon0 * k;
  if (dPhi == 0 && dLambda == 0) return 1;
  double s1 = std::sin(dPhi / 2), s2 = std::sin(dLambda / 2);
  double a = s1 * s1 + std::cos(phi0) * std::cos(phi) * s2 * s2;
  // The angle is the central angle in radians, the same unit as radius.
  double angle = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
  return angle <= radius;
}

// Each check can only clear bSelected, so the order of the checks does not change the result.
void SelectWaypoints(CWPList& list, const RadiusFilter& radius) {
  for (const auto& p : list) {
    CWPData& wp = *p;
    // An empty operand list lets every code pass.
    wp.bSelected = slWaypoints.empty() || StringInList(slWaypoints, wp.sWP);
    if (bFilterBugs && !wp.bHasBugs) wp.bSelected = 0;
    if (bSymFound && wp.sSymbol != "Geocache Found") wp.bSelected = 0;
    if (bSymNotFound && wp.sSymbol != "Geocache") wp.bSelected = 0;
    if (bFiltActive && !wp.bActive) wp.bSelected = 0;
    if (bFiltInactive && wp.bActive) wp.bSelected = 0;
    if (!check_filter_string(sContFilt, wp.sContainer)) wp.bSelected = 0;
    if (!check_filter_string(sCountryFilt, wp.sCountry)) wp.bSelected = 0;
    if (!check_filter_string(sStateFilt, wp.sState)) wp.bSelected = 0;
    if (!check_filter_string(sTypeFilt, wp.sType)) wp.bSelected = 0;
    if (!check_filter_string(sSymFilt, wp.sSymbol)) wp.bSelected = 0;
    if (!check_filter_string(sOwnerFilt, wp.sOwner)) wp.bSelected = 0;
    // The result is inverted here: a match deselects. The empty-filter guard is needed because
    // check_filter_string returns 1 for an empty filter.
    if (!sExcludeFilt.empty() && check_filter_string(sExcludeFilt, wp.sWP)) wp.bSelected = 0;
    if (radius.active && !check_radius_filter(radius.lat, radius.lon, wp.dLat, wp.dLon, radius.radius))
      wp.bSelected = 0;
  }
}

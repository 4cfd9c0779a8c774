// Selection of the waypoints to convert: the flag filters, the text filters of
// the long options (alternatives separated by ":"), the exclusion list, the
// filter file, the radius filter and the waypoint codes given as operands.
#pragma once

#include <string>
#include <vector>

class CWPList;

void AddFilterString(int index, const std::string& value);
int ReadFilterFile(const std::string& path);
int check_filter_string(std::string filter, std::string value);
int StringInList(const std::vector<std::string>& list, const std::string& code);

// The radius filter text prepared against the merged list: centre in degrees
// and the angular radius in radians. 1 when valid.
int parse_radius_filter(double& lat, double& lon, double& radius, const CWPList& list);
int check_radius_filter(double lat0, double lon0, double lat, double lon, double radius);

struct RadiusFilter {
  bool active = false;
  double lat = 0, lon = 0, radius = 0;
};

// Sets bSelected on every waypoint of the list by the options.
void SelectWaypoints(CWPList& list, const RadiusFilter& radius);

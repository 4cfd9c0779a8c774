// quillet: converts GPX files with the geocache extension, LOC files and zip
// archives of GPX files into a Palm OS database of cache records for Stowbook,
// optionally with an HTML page of the caches' links, or prints a listing.
#include <clocale>
#include <cstdio>
#include <string>

#include "CHTMLWriter.h"
#include "CPDBWriter.h"
#include "CWPList.h"
#include "CXMLParser.h"
#include "CommandLine.h"
#include "Filters.h"
#include "Options.h"

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");  // dates in notes and logs in the user's format

  if (!ParseCommandLine(argc, argv)) return PrintUsage(argv[0]);
  if (bShowVer) return PrintVersion();
  if (sOutputPath.empty()) sOutputPath = GetDefaultOutputFile(sInputPath);

  bLocWarned = 0;
  CWPList list;
  size_t start = 0;
  for (;;) {
    size_t comma = sInputPath.find(',', start);
    std::string file =
        sInputPath.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!file.empty() && !parse_xml_file(file, list)) return 1;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }

  RadiusFilter radius;
  if (!sRadiusFilt.empty()) {
    if (!parse_radius_filter(radius.lat, radius.lon, radius.radius, list)) {
      std::printf("Invalid radius filter specification.\n");
      return 2;
    }
    radius.active = true;
  }
  SelectWaypoints(list, radius);

  if (!bQuietMode) {
    bool first = true;
    for (const auto& wp : list) {
      if (!wp->bSelected || !wp->bTruncated) continue;
      if (first) std::printf("Descriptions were truncated for the following records:\n");
      first = false;
      std::printf("  %s (%s)\n", wp->sName.c_str(), wp->sWP.c_str());
    }
  }

  if (bListWP) {
    std::printf("WP\tDiff\tTerr\tTB\tName\n");
    for (const auto& wp : list) {
      if (!wp->bSelected) continue;
      std::printf("%-8s\t%-3s\t%-3s\t%c\t%s\n", wp->sWP.c_str(), wp->sDifficulty.c_str(),
                  wp->sTerrain.c_str(), wp->bHasBugs ? '*' : ' ', wp->sName.c_str());
    }
    return 0;
  }

  CPDBWriter pdb(list);
  if (!pdb.BuildHeader(sOutputPath)) return 1;
  if (!pdb.WriteFile(sOutputPath, bQuietMode)) {
    std::printf("Error writing output file: %s\n", sOutputPath.c_str());
    return 1;
  }
  if (bWriteHTML) {
    CHTMLWriter html(list);
    html.WriteFile(sOutputPath, bQuietMode);
  }
  return 0;
}

// quillet: converts GPX files with the geocache extension, LOC files and zip
// archives of GPX files into a Palm OS database of cache records for Stowbook,
// optionally with an HTML page of the caches' links, or prints a listing.
// The records keep the handheld's single-byte character set; what is printed
// on the terminal is UTF-8. SOURCE_DATE_EPOCH, when set, is the time stamped
// into the database in place of now, for output that repeats byte for byte.
#include <clocale>
#include <cstdio>
#include <string>

#include "CHTMLWriter.h"
#include "CPDBWriter.h"
#include "CSafeFile.h"
#include "CUtil.h"
#include "CWPList.h"
#include "CXMLParser.h"
#include "CommandLine.h"
#include "Filters.h"
#include "Options.h"

namespace {

// A record text for the terminal, padded with blanks to `width` characters
// (not bytes, so columns stay aligned with accented names).
std::string Column(const std::string& handheld, size_t width) {
  std::string text = CUtil::HandheldToUTF8(handheld);
  size_t chars = 0;
  for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (chars < width) text.append(width - chars, ' ');
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");  // dates in notes and logs in the user's format
  CSafeFile::InstallSignalHandlers();

  if (!ParseCommandLine(argc, argv)) return PrintUsage(argv[0]);
  if (bShowHelp) return PrintHelp(argv[0]);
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
      std::printf("  %s (%s)\n", Column(wp->sName, 0).c_str(), Column(wp->sWP, 0).c_str());
    }
  }

  if (bListWP) {
    std::printf("WP\tDiff\tTerr\tTB\tName\n");
    for (const auto& wp : list) {
      if (!wp->bSelected) continue;
      std::printf("%s\t%s\t%s\t%c\t%s\n", Column(wp->sWP, 8).c_str(),
                  Column(wp->sDifficulty, 3).c_str(), Column(wp->sTerrain, 3).c_str(),
                  wp->bHasBugs ? '*' : ' ', Column(wp->sName, 0).c_str());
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
    if (html.WriteFile(sOutputPath, bQuietMode) < 0) return 1;  // the database stays written
  }
  return 0;
}

#include "CommandLine.h"

#include <expat.h>
#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Filters.h"
#include "Options.h"

namespace {

// -N: a decimal integer, leading blanks and a sign allowed, nothing after it.
bool ParseLogCount(const char* text, int& value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = int(v);
  return true;
}

}  // namespace

int ParseCommandLine(int argc, char** argv) {
  ResetOptions();
  if (argc < 2) return 0;

  bool error = false;
  optind = 1;
  int index = 0;
  int c;
  while ((c = getopt_long(argc, argv, "aAbBCdDfFhHlLN:o:OqsStTv", long_options, &index)) != -1) {
    switch (c) {
      case 'a': bFiltActive = 1; break;
      case 'A': bFiltInactive = 1; break;
      case 'b': bFilterBugs = 1; break;
      case 'B': bShowBugs = 1; break;
      case 'C': bContainer = 1; break;
      case 'd': nMaxDesc = kLongMaxDesc; break;
      case 'D': bDate = 1; break;
      case 'f': bSymFound = 1; break;
      case 'F': bSymNotFound = 1; break;
      case 'h': bWriteHTML = 1; break;
      case 'H': bDecodeHints = 1; break;
      case 'l': bListWP = 1; break;
      case 'L': bLocation = 1; break;
      case 'N':
        if (!ParseLogCount(optarg, nMaxLogs)) error = true;
        break;
      case 'o': sOutputPath = optarg; break;
      case 'O': bOwner = 1; break;
      case 'q': bQuietMode = 1; break;
      case 's': bStripQuotes = 1; break;
      case 'S': bCacheStatus = 1; break;
      case 't': bLogTemplate = 1; break;
      case 'T': bUseTS = 0; break;
      case 'v': bShowVer = 1; break;
      case 0:
        if (index == kOptFilter) {
          if (!ReadFilterFile(optarg)) error = true;
        } else {
          AddFilterString(index, optarg);
        }
        break;
      default:  // unknown option or missing argument; getopt_long has said so
        error = true;
        break;
    }
  }
  if (bShowVer) return 1;
  if (optind >= argc || error) return 0;
  sInputPath = argv[optind];
  for (int i = optind + 1; i < argc; ++i) slWaypoints.push_back(argv[i]);
  return 1;
}

std::string GetDefaultOutputFile(const std::string& input) {
  // The first input file: the first non-empty name in the comma-separated list.
  std::string first;
  size_t start = 0;
  while (first.empty() && start <= input.size()) {
    size_t comma = input.find(',', start);
    first = input.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  size_t slash = first.rfind('/');
  size_t dot = first.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) first.erase(dot);
  return first + ".pdb";
}

int PrintUsage(const char* program) {
  std::printf(
      "Usage: %s [-a] [-A] [-b] [-B] [-C] [-d] [-D] [-f] [-F] [-h] [-H]\n"
      "\t[-l] [-L] [-N max_log_count] [-o output_file] [-O] [-q] [-s] [-S]\n"
      "\t[-t] [-T] [-v] [--cont=container] [--country=country] [--sym=symbol]\n"
      "\t[--state=state] [--owner=cache_owner] [--type=cache_type]\n"
      "\t[--radius=distance,lat,lon] [--radius=distance,waypoint]\n"
      "\t[--excl=waypoint_list] [--filter=file] input_file1[,input_file2...]\n"
      "\t[waypoint ...]\n",
      program);
  return 2;
}

int PrintVersion() {
  std::printf("Quillet 1.8.7+zip - GPX, LOC and zip to Stowbook database converter (%s)\n",
              XML_ExpatVersion());
  return 0;
}

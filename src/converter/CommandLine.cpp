/*
 * Turns the command line into the option globals. getopt_long reads the short options and the long
 * ones of long_options, and the filter options are handed to the filter code. The first argument
 * left over becomes the input path and the rest become waypoint codes. ParseCommandLine returns 1
 * to go on and 0 when usage should be shown, and help or version requests return 1 even without an
 * input file. The file also derives the default output name and prints the synopsis, the help text
 * and the version, each returning the exit status it stands for.
 */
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
  // end == text means no digits, and *end != '\0' refuses "5x"; the range test keeps the int
  // conversion exact where long is wider than int. " -3" passes as -3, which stores no logs.
  if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = int(v);
  return true;
}

}  // namespace

int ParseCommandLine(int argc, char** argv) {
  // ResetOptions comes first so each call starts from the defaults; with no arguments nothing is
  // parsed and 0 asks for usage.
  ResetOptions();
  if (argc < 2) return 0;

  bool error = false;
  // optind is set back to 1 so getopt_long scans from argv[1] on every call.
  optind = 1;
  int index = 0;
  int c;
  // In the option string a ':' marks the two options that take an argument, N and o; getopt_long
  // fills index for a long option.
  while ((c = getopt_long(argc, argv, "aAbBCdDfFhHlLN:o:OqsStTv", long_options, &index)) != -1) {
    switch (c) {
      case 'a': bFiltActive = 1; break;
      case 'A': bFiltInactive = 1; break;
      case 'b': bFilterBugs = 1; break;
      case 'B': bShowBugs = 1; break;
      case 'C': bContainer = 1; break;
      // -d raises the notes limit nMaxDesc to kLongMaxDesc.
      case 'd': nMaxDesc = kLongMaxDesc; break;
      case 'D': bDate = 1; break;
      case 'f': bSymFound = 1; break;
      case 'F': bSymNotFound = 1; break;
      case 'h': bWriteHTML = 1; break;
      case 'H': bDecodeHints = 1; break;
      case 'l': bListWP = 1; break;
      case 'L': bLocation = 1; break;
      case 'N':
        // A count that is not a whole decimal int marks an error, but parsing goes on so every
        // faulty option is reported before returning.
        if (!ParseLogCount(optarg, nMaxLogs)) error = true;
        break;
      case 'o': sOutputPath = optarg; break;
      case 'O': bOwner = 1; break;
      case 'q': bQuietMode = 1; break;
      case 's': bStripQuotes = 1; break;
      case 'S': bCacheStatus = 1; break;
      case 't': bLogTemplate = 1; break;
      // -T clears bUseTS, where the other letters set their flag.
      case 'T': bUseTS = 0; break;
      case 'v': bShowVer = 1; break;
      // getopt_long returns 0 for long options given without a short letter; index tells them
      // apart, and every long option other than help, version and filter is added as a filter
      // string under its index.
      case 0:
        if (index == kOptHelp) {
          bShowHelp = 1;
        } else if (index == kOptVersion) {
          bShowVer = 1;
        } else if (index == kOptFilter) {
          // A --filter file that cannot be read counts as a command-line error.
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
  // Help and version are checked before errors and the input file, so --help works alone.
  if (bShowHelp || bShowVer) return 1;
  // Without an input file, or after any error, the caller shows usage.
  if (optind >= argc || error) return 0;
  // The first leftover argument is the comma-separated input list, and each one after it is a
  // waypoint code to keep.
  sInputPath = argv[optind];
  for (int i = optind + 1; i < argc; ++i) slWaypoints.push_back(argv[i]);
  return 1;
}

std::string GetDefaultOutputFile(const std::string& input) {
  // The first input file: the first non-empty name in the comma-separated list.
  std::string first;
  size_t start = 0;
  // Empty names from leading or doubled commas are skipped: ",a/b.x.gpx,c" gives a/b.x.gpx. start
  // may equal the size, so a trailing comma yields an empty last name, and if every name is empty
  // the result is ".pdb".
  while (first.empty() && start <= input.size()) {
    size_t comma = input.find(',', start);
    first = input.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  size_t slash = first.rfind('/');
  size_t dot = first.rfind('.');
  // Only a dot after the last slash starts an extension: a/b.x.gpx becomes a/b.x.pdb, while
  // dir.v/file becomes dir.v/file.pdb.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) first.erase(dot);
  return first + ".pdb";
}

namespace {

// A printf format whose %s takes the program name.
const char kSynopsis[] =
    "Usage: %s [-a] [-A] [-b] [-B] [-C] [-d] [-D] [-f] [-F] [-h] [-H]\n"
    "\t[-l] [-L] [-N max_log_count] [-o output_file] [-O] [-q] [-s] [-S]\n"
    "\t[-t] [-T] [-v] [--cont=container] [--country=country] [--sym=symbol]\n"
    "\t[--state=state] [--owner=cache_owner] [--type=cache_type]\n"
    "\t[--radius=distance,lat,lon] [--radius=distance,waypoint]\n"
    "\t[--excl=waypoint_list] [--filter=file] input_file1[,input_file2...]\n"
    "\t[waypoint ...]\n";

const char kOptionsText[] =
    "\n"
    "Converts GPX files with the geocache extension, LOC files and zip archives of\n"
    "GPX files into a Stowbook cache database (PDB), or lists their caches.\n"
    "Several input files, separated by commas, are merged into one database.\n"
    "\n"
    "What is written:\n"
    "  -o output_file     the database to write (default: the first input file's\n"
    "                     name with .pdb in place of its extension)\n"
    "  -h                 also write a page of the caches' links (HTML) beside it\n"
    "  -l                 print a listing of the caches instead of writing files\n"
    "  -N max_log_count   store up to this many logs per cache (default 0: none)\n"
    "  -d                 keep longer notes: up to 8192 characters, not 3090\n"
    "  -H                 store hints and logs marked encoded as plain text\n"
    "                     (without -H they are stored ROT13-encoded)\n"
    "  -s                 strip the quotes around cache names\n"
    "  -t                 store an empty log form (Took:, Left:, TB:) with each cache\n"
    "  -T                 merge the input files by their records' contents, not by\n"
    "                     the files' time stamps\n"
    "\n"
    "Lines added to each cache's notes:\n"
    "  -O                 \"Owner:\", the cache's owner\n"
    "  -D                 \"Date:\", the date the cache was placed\n"
    "  -L                 \"Location:\", its state and country\n"
    "  -C                 \"Container:\", its container size\n"
    "  -B                 \"Bugs:\", the travel bugs it holds\n"
    "  -S                 \"Status:\", its status\n"
    "\n"
    "Which caches are kept:\n"
    "  -a                 only active caches\n"
    "  -A                 only caches that are not active\n"
    "  -b                 only caches that hold travel bugs\n"
    "  -f                 only waypoints marked found (symbol \"Geocache Found\")\n"
    "  -F                 only waypoints not marked found (symbol \"Geocache\")\n"
    "  --cont=container   only caches whose container matches\n"
    "  --country=country  only caches whose country matches\n"
    "  --state=state      only caches whose state matches\n"
    "  --type=cache_type  only caches whose type matches\n"
    "  --sym=symbol       only waypoints whose symbol matches\n"
    "  --owner=cache_owner  only caches whose owner matches\n"
    "  --excl=waypoint_list  no waypoint whose code matches\n"
    "                     A value matches when it occurs anywhere in the field,\n"
    "                     ignoring case; alternatives are separated by \":\", and\n"
    "                     the same option given again adds alternatives.\n"
    "  --radius=distance,lat,lon\n"
    "                     only caches within the distance of a place (latitude\n"
    "                     and longitude in decimal degrees)\n"
    "  --radius=distance,waypoint\n"
    "                     ... or of a waypoint of the input files. The distance is\n"
    "                     in nautical miles, or in kilometres or miles with \"km\"\n"
    "                     or \"mi\" after it (5km); the last --radius counts.\n"
    "  --filter=file      the filters of a file of lines name=value, each name an\n"
    "                     option above without \"--\" (state=Texas)\n"
    "  waypoint ...       only the waypoints with these codes (exact case)\n"
    "\n"
    "Other options:\n"
    "  -q                 quiet: no progress or information messages\n"
    "  -v, --version      print the version and stop\n"
    "  --help             print this help and stop\n"
    "\n"
    "Exit status: 0 done; 1 an input file could not be read, no waypoint was left\n"
    "or the database could not be written; 2 a faulty command line or radius.\n";

}  // namespace

int PrintUsage(const char* program) {
  std::printf(kSynopsis, program);
  // 2 is the exit status the help text gives for a faulty command line.
  return 2;
}

int PrintHelp(const char* program) {
  std::printf(kSynopsis, program);
  std::fputs(kOptionsText, stdout);
  return 0;
}

int PrintVersion() {
  // The version line ends with Expat's own version string.
  std::printf("Quillet 1.8.7+zip - GPX, LOC and zip to Stowbook database converter (%s)\n",
              XML_ExpatVersion());
  return 0;
}

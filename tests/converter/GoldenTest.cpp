// Golden files: the real quillet converts each input of the table below, and
// what it writes is compared byte for byte with the expected files stored in
// tests/data/converter/golden/, named after the input:
//   <input>.pdb         the database (converted with -h and the case's options)
//   <input>-Links.html  the links page, where some cache has links
//   <input>.listing     standard output of the -l run: the tab-separated
//                       listing and the notices printed before it
//
// To write the expected files anew after an intended change of the output,
// run in the build folder
//   QUILLET_UPDATE_GOLDEN=1 ctest -R GoldenTest
// (or QUILLET_UPDATE_GOLDEN=1 tests/converter/quillet_tests --gtest_filter='*GoldenTest*')
// and read every changed file (git diff, a hex dump of a database) before
// committing it. A page no longer written is removed.
//
// The runs repeat byte for byte: SOURCE_DATE_EPOCH fixes the database's
// dates, LC_ALL=C and TZ=UTC the dates in notes and logs, and each input is
// copied into the scratch folder under its own name (the messages name it)
// with a fixed modification time (a file's stamp when it has no time element).
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "QuilletTestSupport.h"

namespace {

constexpr time_t kEpoch = 1700000000;  // 2023-11-14T22:13:20Z

const std::vector<std::string> kDefaults;
// What the application passes, less -q, so that the listing keeps its notices.
const std::vector<std::string> kAppOptions = {"-d", "-O", "-L", "-s", "-S", "-N", "5"};
// Every option that adds to a record.
const std::vector<std::string> kRecordOptions = {"-B", "-C", "-D", "-H", "-L", "-O", "-S", "-t",
                                                 "-N", "1"};

struct GoldenCase {
  std::string input;  // a file name in tests/data/converter or in the real data
  bool realData;
  std::vector<std::string> options;
};

const GoldenCase kCases[] = {
    {"plain.gpx", false, kDefaults},
    {"pq_extension_1_0.gpx", false, kRecordOptions},
    // pq_extension_1_0.gpx as 1234567.gpx, then plain.gpx as 1234567-wpts.gpx, which is not read
    {"pocket_query.zip", false, kDefaults},
    {"sample.loc", false, kDefaults},
    {"GC7FA4.gpx", true, kAppOptions},
    {"GCGCA8.gpx", true, kAppOptions},
    {"GCGCA8_nasty.gpx", true, kAppOptions},
    {"gc1bkp3_gpx100.gpx", true, kAppOptions},
    {"gc1bkp3_loc.loc", true, kAppOptions},
    {"geocaching.loc", true, kAppOptions},
    {"tc2012.gpx", true, kAppOptions},
};

void PrintTo(const GoldenCase& k, std::ostream* os) {
  *os << k.input;
  for (const std::string& option : k.options) *os << ' ' << option;
}

bool Updating() {
  const char* v = std::getenv("QUILLET_UPDATE_GOLDEN");
  return v && *v && std::strcmp(v, "0") != 0;
}

// The header after the name: two 16-bit fields, ten 32-bit ones, the 16-bit record count.
const char* const kHeaderFields[] = {"attributes",        "version",          "creation date",
                                     "modification date", "backup date",      "modification number",
                                     "app info offset",   "sort info offset", "type",
                                     "creator",           "unique id seed",   "next record list",
                                     "record count"};
const char* const kFieldNames[] = {"name", "code",         "coordinates", "notes",      "hints",
                                   "type", "log template", "terrain",     "difficulty", "logs"};

// Where byte `at` of a database lies, read from the expected file's layout.
std::string Describe(const std::string& bytes, size_t at) {
  if (at >= bytes.size()) return "past the end of the expected file";
  if (at < 32) return "in the name";
  if (at < 78) {
    size_t field = at < 36 ? (at - 32) / 2 : 2 + (at - 36) / 4;
    return std::string("in the ") + kHeaderFields[field];
  }
  Pdb p = Pdb::Parse(bytes);
  size_t list = 78 + 8 * size_t(p.count);
  if (at < list) return "in entry " + std::to_string((at - 78) / 8) + " of the record list";
  if (at < list + 2) return "in the two bytes after the record list";
  for (size_t i = p.offsets.size(); i-- > 0;) {
    if (p.offsets[i] > at) continue;
    std::string before = bytes.substr(p.offsets[i], at - p.offsets[i]);
    size_t field = size_t(std::count(before.begin(), before.end(), '\x01'));
    size_t start = before.rfind('\x01');
    size_t within = start == std::string::npos ? before.size() : before.size() - start - 1;
    std::string code;  // the record's second field
    if (i < p.records.size()) {
      const std::string& r = p.records[i];
      size_t first = r.find('\x01');
      if (first != std::string::npos)
        code = r.substr(first + 1, r.find('\x01', first + 1) - first - 1);
    }
    std::string where = "in record " + std::to_string(i) + " (" + code + "), ";
    if (field >= 10) return where + "after its ten fields";
    return where + "byte " + std::to_string(within) + " of the " + kFieldNames[field] + " field";
  }
  return "";
}

std::string Hex(const std::string& bytes, size_t from, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = from; i < bytes.size() && i < from + n; ++i) {
    std::snprintf(b, sizeof b, "%02x ", unsigned(uint8_t(bytes[i])));
    out += b;
  }
  return out.empty() ? "(nothing)" : out;
}

std::string ShowLine(const std::string& line) {
  std::string out = "\"";
  char b[8];
  for (char c : line) {
    uint8_t u = uint8_t(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7f) {
      std::snprintf(b, sizeof b, "\\x%02x", unsigned(u));
      out += b;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start) + " (no line end)");
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// The first differing byte of two databases, where it lies and the bytes from there.
std::string PdbDifference(const std::string& expected, const std::string& actual) {
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  size_t from = at & ~size_t(15);
  std::ostringstream s;
  s << "first difference at byte " << at << " (0x" << std::hex << at << std::dec << "), "
    << Describe(expected, at) << "\n  expected (" << expected.size() << " bytes) from " << from
    << ": " << Hex(expected, from, 32) << "\n  actual   (" << actual.size() << " bytes) from "
    << from << ": " << Hex(actual, from, 32);
  return s.str();
}

// The block of lines between the common beginning and the common end.
std::string TextDifference(const std::string& expected, const std::string& actual) {
  std::vector<std::string> e = Lines(expected), a = Lines(actual);
  size_t head = 0;
  while (head < e.size() && head < a.size() && e[head] == a[head]) ++head;
  size_t tail = 0;
  while (tail < e.size() - head && tail < a.size() - head &&
         e[e.size() - 1 - tail] == a[a.size() - 1 - tail])
    ++tail;
  std::ostringstream s;
  s << "first difference at line " << head + 1 << " (expected " << e.size() << " lines, got "
    << a.size() << ")";
  auto show = [&](const char* which, const std::vector<std::string>& lines) {
    size_t end = lines.size() - tail;
    for (size_t i = head; i < end && i < head + 12; ++i)
      s << "\n  " << which << " line " << i + 1 << ": " << ShowLine(lines[i]);
    if (end > head + 12) s << "\n  " << which << ": " << end - head - 12 << " more lines";
  };
  show("expected", e);
  show("actual  ", a);
  return s.str();
}

enum class Kind { kDatabase, kText };

class GoldenTest : public QuilletTest, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  // Compares `actual` (nothing: quillet wrote no such file) with the golden
  // file `name`, or writes it there when updating.
  void Check(const std::string& name, const std::optional<std::string>& actual, Kind kind) {
    std::string path = Fixture("golden/" + name);
    if (Updating()) {
      std::error_code ec;
      if (!actual) {
        std::filesystem::remove(path, ec);
        return;
      }
      std::filesystem::create_directories(Fixture("golden"), ec);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << *actual;
      out.close();
      ASSERT_TRUE(out) << "cannot write " << path;
      std::printf("wrote %s\n", path.c_str());
      return;
    }
    std::optional<std::string> expected;
    if (FileExists(path)) expected = ReadFile(path);
    const std::string shown = "golden/" + name;
    if (!expected && !actual) return;
    if (!actual) {
      ADD_FAILURE() << shown << " is expected, but quillet wrote no such file";
    } else if (!expected) {
      ADD_FAILURE() << "there is no " << shown
                    << " for what quillet wrote; QUILLET_UPDATE_GOLDEN=1 writes it";
    } else if (*expected != *actual) {
      ADD_FAILURE() << shown << " differs from quillet's output: "
                    << (kind == Kind::kDatabase ? PdbDifference(*expected, *actual)
                                                : TextDifference(*expected, *actual))
                    << "\n(QUILLET_UPDATE_GOLDEN=1 writes the expected files anew)";
    }
  }
};

TEST_P(GoldenTest, OutputsAreTheStoredOnes) {
  const GoldenCase& k = GetParam();
  const std::string source = k.realData ? RealData(k.input) : Fixture(k.input);
  if (k.realData) {
    SKIP_WITHOUT_REAL_DATA(k.input);
  }
  ASSERT_TRUE(FileExists(source)) << source;
  const std::string input = Write(k.input, ReadFile(source));
  const timespec stamp[2] = {{kEpoch, 0}, {kEpoch, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), stamp, 0), 0) << std::strerror(errno);

  const std::string stem = k.input.substr(0, k.input.rfind('.'));
  const std::vector<std::string> env = {"SOURCE_DATE_EPOCH=" + std::to_string(kEpoch)};
  std::vector<std::string> args = k.options;
  args.insert(args.end(), {"-h", "-o", stem + ".pdb", k.input});
  RunResult conversion = Run(args, env);
  ASSERT_EXIT_CODE(conversion, 0);
  const std::string pdb = ReadFile(Path(stem + ".pdb"));
  ASSERT_EQ(Pdb::Parse(pdb).error, "") << "the database's layout is wrong";
  std::optional<std::string> page;
  if (FileExists(Path(stem + "-Links.html"))) page = ReadFile(Path(stem + "-Links.html"));

  args = k.options;
  args.insert(args.end(), {"-l", k.input});
  RunResult listing = Run(args, env);
  ASSERT_EXIT_CODE(listing, 0);

  Check(k.input + ".pdb", pdb, Kind::kDatabase);
  Check(k.input + "-Links.html", page, Kind::kText);
  Check(k.input + ".listing", listing.out, Kind::kText);
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           std::string name = info.param.input;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace

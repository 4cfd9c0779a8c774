// Helpers for quillet's tests: running the real program in a scratch folder,
// reading the database it writes, and building small GPX documents and zips.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A Palm database as quillet writes it, read strictly: Parse() records the
// first way in which the bytes differ from the layout.
struct Pdb {
  std::string name;  // bytes before the first NUL of the 32-byte name field
  std::string nameField;
  uint16_t attributes = 0, version = 0, count = 0;
  uint32_t created = 0, modified = 0, backup = 0, modNumber = 0, appInfo = 0, sortInfo = 0;
  std::string type, creator;
  uint32_t seed = 0, nextList = 0;
  std::vector<uint32_t> offsets;
  std::vector<std::string> records;  // without their NUL bytes
  std::string error;                 // empty when the layout is right

  static Pdb Parse(const std::string& bytes);
  // The ten fields of a record (each written with a 0x01 after it).
  std::vector<std::string> Fields(size_t record) const;
  std::string Field(size_t record, int field) const { return Fields(record).at(size_t(field)); }
  // The waypoint code (field 2) of every record, in order.
  std::vector<std::string> Codes() const;
};

// Record fields by position.
enum RecordField {
  kName, kCode, kCoords, kNotes, kHints, kType, kLogTemplate, kTerrain, kDifficulty, kLogs
};

struct RunResult {
  int exitCode = -1;
  std::string out, err;
  long peakMemoryKb = 0;  // the run's largest resident set
};

// One geocache as a GPX waypoint. Texts are plain; CacheXml escapes them.
struct Cache {
  std::string code = "GC1001";
  std::string lat = "47.5", lon = "-122.25";
  std::string time = "2003-06-29T00:00:00";
  std::string desc = "Test Cache by Owner";
  std::string url;
  std::string sym = "Geocache";
  std::string wptType = "Geocache|Traditional Cache";
  bool extension = true;  // the groundspeak:cache element
  std::string available = "True", archived = "False";
  std::string name = "Test Cache";
  std::string owner = "Owner", type = "Traditional Cache", container = "Small";
  std::string difficulty = "2", terrain = "3";
  std::string country = "United States", state = "Washington";
  std::string shortDesc, longDesc;
  std::string html = "True";  // the descriptions' html attribute
  std::string hints;
  std::string logs;   // raw XML: groundspeak:log elements (see Log)
  std::string bugs;   // travel bug names
  std::string extra;  // raw XML put inside the wpt element
};

std::string XmlEscape(const std::string& text);
std::string CacheXml(const Cache& c);
std::string Log(const std::string& date, const std::string& type, const std::string& finder,
                const std::string& text, const std::string& encoded = "False",
                const std::string& inner = "");
// A GPX 1.0 document around the given waypoint elements; `time` adds a /gpx/time.
std::string GpxDoc(const std::string& waypoints, const std::string& time = "",
                   const std::string& declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>");

struct ZipMember {
  std::string name;
  std::string data;
  bool deflate = true;
};
std::string MakeZip(const std::vector<ZipMember>& members);

// True in a build with AddressSanitizer, whose memory use says nothing about quillet's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
std::string Fixture(const std::string& name);   // path of a file in tests/data/converter
std::string RealData(const std::string& name);  // path of a file in the shared real data
// What keeps a test from the shared real data: its folder, or the first of
// `names` that is not in it, said with its path; empty when all are there.
std::string RealDataMissing(const std::vector<std::string>& names);
// Ends the test as skipped, saying what is missing, when the real files it reads are not all there.
#define SKIP_WITHOUT_REAL_DATA(...) \
  if (const std::string realDataGap = RealDataMissing({__VA_ARGS__}); !realDataGap.empty()) GTEST_SKIP() << realDataGap

// The usage text for the given program path.
std::string UsageText(const std::string& program);

class QuilletTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  std::string Write(const std::string& name, const std::string& content);
  // Runs quillet with `args` in the scratch folder, LC_ALL=C and TZ=UTC.
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  // Runs quillet with a file size limit of `bytes` (RLIMIT_FSIZE). With
  // `ignoreSignal` quillet starts with SIGXFSZ ignored; otherwise with the
  // default action, which ends a process that does not ignore it itself.
  RunResult RunWithFileSizeLimit(const std::vector<std::string>& args, unsigned long bytes,
                                 bool ignoreSignal);
  // The names in the scratch folder, sorted (hidden ones included).
  std::vector<std::string> Listing() const;

  // Writes `gpx` as in.gpx, converts it with `options` into out.pdb and reads that.
  struct Conversion {
    RunResult run;
    Pdb pdb;
  };
  Conversion Convert(const std::string& gpx, std::vector<std::string> options = {});
  Pdb ReadPdb(const std::string& name);

  std::string m_dir;

 private:
  struct Limit {
    unsigned long bytes;
    bool ignoreSignal;
  };
  RunResult Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const Limit* limit);
};

// Fails the test when the run's exit code is not `code`, showing its output.
#define EXPECT_EXIT_CODE(run, code) \
  EXPECT_EQ((run).exitCode, (code)) << "stdout:\n" << (run).out << "\nstderr:\n" << (run).err
#define ASSERT_EXIT_CODE(run, code) \
  ASSERT_EQ((run).exitCode, (code)) << "stdout:\n" << (run).out << "\nstderr:\n" << (run).err

/*
 * Supports the converter tests with builders that produce GPX documents, waypoints, logs and zip
 * archives as strings, a parser that checks a Palm database's layout and splits its records into
 * fields, and the QuilletTest fixture. SetUp makes a fresh folder per test and TearDown removes
 * it, so Write, Path, Listing and every run act only inside it. Run and RunWithFileSizeLimit both
 * go through Spawn, which starts the quillet binary in that folder with a fixed environment and
 * collects its output, exit code and peak memory. Convert and ReadPdb chain these steps: write
 * in.gpx, run, then parse out.pdb, failing the test on any layout error.
 */
#include "QuilletTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Reads four bytes at `at` as a big-endian number; the uint8_t casts stop chars above 0x7f from
// sign-extending into the higher bytes.
uint32_t Be32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

uint16_t Be16(const std::string& b, size_t at) {
  return uint16_t(uint16_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]));
}

// Appends little-endian values, the byte order of zip headers.
void Le16(std::string& out, uint16_t v) {
  out += char(v & 0xff);
  out += char(v >> 8);
}

void Le32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// Produces raw deflate data: window bits of -15 leave out the zlib header and checksum, which a
// zip member must not carry. deflateBound sizes the buffer so one Z_FINISH call completes, and
// total_out trims it afterwards.
std::string Deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

Pdb Pdb::Parse(const std::string& b) {
  Pdb p;
  // The 78 header bytes plus the 2 gap bytes are the least a database with no records has.
  if (b.size() < 80) {
    p.error = "shorter than a header";
    return p;
  }
  p.nameField = b.substr(0, 32);
  // The name runs to the first NUL; the checks below need both it and the raw 32-byte field.
  p.name = std::string(p.nameField.c_str());
  p.attributes = Be16(b, 32);
  p.version = Be16(b, 34);
  p.created = Be32(b, 36);
  p.modified = Be32(b, 40);
  p.backup = Be32(b, 44);
  p.modNumber = Be32(b, 48);
  p.appInfo = Be32(b, 52);
  p.sortInfo = Be32(b, 56);
  p.type = b.substr(60, 4);
  p.creator = b.substr(64, 4);
  p.seed = Be32(b, 68);
  p.nextList = Be32(b, 72);
  // Header layout: name 0-31, attributes 32, version 34, six 4-byte fields from 36, type 60,
  // creator 64, seed 68, next list 72, count 76, then 8-byte list entries from 78.
  p.count = Be16(b, 76);
  // The list starts at 78 and two gap bytes follow it, so one record puts data at 88.
  size_t dataStart = 80 + 8 * size_t(p.count);
  if (b.size() < dataStart) {
    p.error = "record list cut off";
    return p;
  }
  // error keeps the last problem found by checks that let the parse go on; the record checks below
  // return at their first problem.
  if (p.nameField.find('\0') == std::string::npos) p.error = "name without NUL";
  if (p.nameField.find_first_not_of('\0', p.name.size()) != std::string::npos)
    p.error = "name field not zero-filled";
  for (size_t i = 0; i < p.count; ++i) {
    size_t e = 78 + 8 * i;
    p.offsets.push_back(Be32(b, e));
    // Bytes 4 to 7 of each entry, attributes and id, must be zero; only the 4-byte offset is kept.
    if (b[e + 4] || b[e + 5] || b[e + 6] || b[e + 7]) p.error = "record attributes or id not 0";
  }
  // The gap bytes sit right after the list, at 78 + 8 * count; the size check above guarantees
  // they exist.
  if (b[78 + 8 * p.count] || b[79 + 8 * p.count]) p.error = "gap not zero";
  size_t expect = dataStart;
  for (size_t i = 0; i < p.count; ++i) {
    // Records must follow one another with no space between: each offset must equal the byte after
    // the previous record's NUL, starting at dataStart.
    if (p.offsets[i] != expect) {
      p.error = "record " + std::to_string(i) + " not where the one before ends";
      return p;
    }
    // A record ends at its first NUL, so a record never holds a NUL itself.
    size_t nul = b.find('\0', expect);
    if (nul == std::string::npos) {
      p.error = "record without NUL";
      return p;
    }
    p.records.push_back(b.substr(expect, nul - expect));
    expect = nul + 1;
  }
  // The file must end right after the last record's NUL.
  if (expect != b.size()) p.error = "bytes after the last record";
  return p;
}

std::vector<std::string> Pdb::Fields(size_t record) const {
  std::vector<std::string> fields;
  const std::string& r = records.at(record);
  size_t start = 0, end;
  // Every field ends with 0x01, the last one included, so "a\x01b\x01" gives a and b and leaves
  // start at the record's end.
  while ((end = r.find('\x01', start)) != std::string::npos) {
    fields.push_back(r.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, r.size()) << "record does not end with 0x01";
  EXPECT_EQ(fields.size(), 10u) << "record has not ten fields";
  // Padding or cutting to ten lets callers index any of the ten fields even after the expectations
  // above have failed.
  fields.resize(10);
  return fields;
}

std::vector<std::string> Pdb::Codes() const {
  std::vector<std::string> codes;
  for (size_t i = 0; i < records.size(); ++i) codes.push_back(Field(i, kCode));
  return codes;
}

// Escapes the four characters that matter in element text and in double-quoted attributes;
// apostrophes pass through unchanged.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Writes one GPX waypoint element by element; an empty string leaves its element or attribute out.
// lat, lon, time, extra, logs and the attribute values go in without escaping, so a test can place
// markup or odd values as they stand.
std::string CacheXml(const Cache& c) {
  std::ostringstream x;
  x << "  <wpt";
  if (!c.lat.empty()) x << " lat=\"" << c.lat << "\"";
  if (!c.lon.empty()) x << " lon=\"" << c.lon << "\"";
  x << ">\n";
  if (!c.time.empty()) x << "    <time>" << c.time << "</time>\n";
  x << "    <name>" << XmlEscape(c.code) << "</name>\n";
  if (!c.desc.empty()) x << "    <desc>" << XmlEscape(c.desc) << "</desc>\n";
  if (!c.url.empty()) x << "    <url>" << XmlEscape(c.url) << "</url>\n";
  if (!c.sym.empty()) x << "    <sym>" << XmlEscape(c.sym) << "</sym>\n";
  if (!c.wptType.empty()) x << "    <type>" << XmlEscape(c.wptType) << "</type>\n";
  x << c.extra;
  if (c.extension) {
    x << "    <groundspeak:cache id=\"1\" available=\"" << c.available << "\" archived=\""
      << c.archived << "\" xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n"
      << "      <groundspeak:name>" << XmlEscape(c.name) << "</groundspeak:name>\n"
      << "      <groundspeak:placed_by>" << XmlEscape(c.owner) << "</groundspeak:placed_by>\n"
      << "      <groundspeak:owner id=\"7\">" << XmlEscape(c.owner) << "</groundspeak:owner>\n"
      << "      <groundspeak:type>" << XmlEscape(c.type) << "</groundspeak:type>\n"
      << "      <groundspeak:container>" << XmlEscape(c.container)
      << "</groundspeak:container>\n"
      << "      <groundspeak:difficulty>" << c.difficulty << "</groundspeak:difficulty>\n"
      << "      <groundspeak:terrain>" << c.terrain << "</groundspeak:terrain>\n"
      << "      <groundspeak:country>" << XmlEscape(c.country) << "</groundspeak:country>\n"
      << "      <groundspeak:state>" << XmlEscape(c.state) << "</groundspeak:state>\n"
      << "      <groundspeak:short_description html=\"" << c.html << "\">"
      << XmlEscape(c.shortDesc) << "</groundspeak:short_description>\n"
      << "      <groundspeak:long_description html=\"" << c.html << "\">" << XmlEscape(c.longDesc)
      << "</groundspeak:long_description>\n"
      << "      <groundspeak:encoded_hints>" << XmlEscape(c.hints)
      << "</groundspeak:encoded_hints>\n"
      << "      <groundspeak:logs>\n"
      << c.logs << "      </groundspeak:logs>\n"
      << "      <groundspeak:travelbugs>\n";
    std::string bugs = c.bugs;
    size_t start = 0;
    // bugs is a comma-separated list of travel bug names: "A,B" gives A then B. An empty list
    // gives none, while an empty item, as in "A,,B" or a trailing comma, gives a bug with an empty
    // name.
    while (!bugs.empty() && start <= bugs.size()) {
      size_t comma = bugs.find(',', start);
      std::string bug =
          bugs.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      x << "        <groundspeak:travelbug id=\"1\" ref=\"TB1\"><groundspeak:name>"
        << XmlEscape(bug) << "</groundspeak:name></groundspeak:travelbug>\n";
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    x << "      </groundspeak:travelbugs>\n"
      << "    </groundspeak:cache>\n";
  }
  x << "  </wpt>\n";
  return x.str();
}

// One log entry for a Cache's logs. date and encoded go in as given, and inner is placed between
// the finder and the text.
std::string Log(const std::string& date, const std::string& type, const std::string& finder,
                const std::string& text, const std::string& encoded, const std::string& inner) {
  return "        <groundspeak:log id=\"1\">\n          <groundspeak:date>" + date +
         "</groundspeak:date>\n          <groundspeak:type>" + XmlEscape(type) +
         "</groundspeak:type>\n          <groundspeak:finder id=\"2\">" + XmlEscape(finder) +
         "</groundspeak:finder>\n" + inner + "          <groundspeak:text encoded=\"" + encoded +
         "\">" + XmlEscape(text) + "</groundspeak:text>\n        </groundspeak:log>\n";
}

// time becomes the document's own time element, ahead of all waypoints, only when it is not empty.
std::string GpxDoc(const std::string& waypoints, const std::string& time,
                   const std::string& declaration) {
  std::string doc = declaration + "\n" +
                    "<gpx xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.0\" "
                    "creator=\"quillet tests\" xmlns=\"http://www.topografix.com/GPX/1/0\">\n"
                    "  <name>Test</name>\n";
  if (!time.empty()) doc += "  <time>" + time + "</time>\n";
  return doc + waypoints + "</gpx>\n";
}

// Builds a zip archive in memory. Each member gets a local header followed by its data, plus one
// central-directory entry pointing back at that header. The end record gives the member count, the
// directory's size and its offset.
std::string MakeZip(const std::vector<ZipMember>& members) {
  std::string out, central;
  for (const ZipMember& m : members) {
    // The CRC covers the uncompressed bytes, while the headers record both the compressed and the
    // uncompressed length.
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()),
                                  uInt(m.data.size())));
    std::string body = m.deflate ? Deflate(m.data) : m.data;
    // Taken before the local header is written, so the central entry points at that header's first
    // byte.
    uint32_t offset = uint32_t(out.size());
    auto header = [&](std::string& h, bool isCentral) {
      Le32(h, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Le16(h, 20);  // made by
      Le16(h, 20);                 // needed
      Le16(h, 0);                  // flags
      Le16(h, m.deflate ? 8 : 0);
      Le16(h, 0);  // time
      Le16(h, 0x21);  // date
      Le32(h, crc);
      Le32(h, uint32_t(body.size()));
      Le32(h, uint32_t(m.data.size()));
      Le16(h, uint16_t(m.name.size()));
      Le16(h, 0);  // extra
      if (isCentral) {
        Le16(h, 0);  // comment
        Le16(h, 0);  // disk
        Le16(h, 0);  // internal attributes
        Le32(h, 0);  // external attributes
        Le32(h, offset);
      }
      h += m.name;
    };
    header(out, false);
    out += body;
    header(central, true);
  }
  uint32_t centralOffset = uint32_t(out.size());
  out += central;
  Le32(out, 0x06054b50);
  Le16(out, 0);
  Le16(out, 0);
  Le16(out, uint16_t(members.size()));
  Le16(out, uint16_t(members.size()));
  Le32(out, uint32_t(central.size()));
  Le32(out, centralOffset);
  Le16(out, 0);
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat, so a link counts as present even when what it names is not.
  return lstat(path.c_str(), &st) == 0;
}

std::string Fixture(const std::string& name) { return std::string(QUILLET_FIXTURES) + "/" + name; }
std::string RealData(const std::string& name) { return std::string(QUILLET_REALDATA) + "/" + name; }

// Returns an empty string when the folder and every named file are there; otherwise a sentence
// naming the first thing missing.
std::string RealDataMissing(const std::vector<std::string>& names) {
  struct stat st;
  if (stat(QUILLET_REALDATA, &st) != 0 || !S_ISDIR(st.st_mode))
    return std::string("the real geocache files are not there: no folder ") + QUILLET_REALDATA;
  for (const std::string& name : names) {
    if (stat(RealData(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return "the real geocache file " + RealData(name) + " is not there";
  }
  return std::string();
}

// The usage message expected from the program, with `program` as the name it shows.
std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [-a] [-A] [-b] [-B] [-C] [-d] [-D] [-f] [-F] [-h] [-H]\n"
         "\t[-l] [-L] [-N max_log_count] [-o output_file] [-O] [-q] [-s] [-S]\n"
         "\t[-t] [-T] [-v] [--cont=container] [--country=country] [--sym=symbol]\n"
         "\t[--state=state] [--owner=cache_owner] [--type=cache_type]\n"
         "\t[--radius=distance,lat,lon] [--radius=distance,waypoint]\n"
         "\t[--excl=waypoint_list] [--filter=file] input_file1[,input_file2...]\n"
         "\t[waypoint ...]\n";
}

void QuilletTest::SetUp() {
  // TMPDIR is used only when it is set and not empty.
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillet-test-XXXXXX";
  // mkdtemp fills in the XXXXXX in place. On failure the assertion ends SetUp with m_dir still
  // empty, which TearDown checks.
  ASSERT_NE(mkdtemp(templ.data()), nullptr) << std::strerror(errno);
  m_dir = templ;
}

void QuilletTest::TearDown() {
  std::error_code ec;
  // The error_code overload reports a failure through ec instead of throwing from TearDown.
  if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
}

std::string QuilletTest::Write(const std::string& name, const std::string& content) {
  std::string path = Path(name);
  // Creates any parent folders, so a name like "real/target.pdb" works.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

RunResult QuilletTest::Run(const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  return Spawn(args, env, nullptr);
}

RunResult QuilletTest::RunWithFileSizeLimit(const std::vector<std::string>& args,
                                            unsigned long bytes, bool ignoreSignal) {
  Limit limit{bytes, ignoreSignal};
  // Only this path forks; Run passes no limit, and the child is started with posix_spawn.
  return Spawn(args, {}, &limit);
}

std::vector<std::string> QuilletTest::Listing() const {
  std::vector<std::string> names;
  // Lists only top-level entries, sorted, so tests can compare the exact list, including any stray
  // file a run leaves.
  for (const auto& entry : std::filesystem::directory_iterator(m_dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunResult QuilletTest::Spawn(const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const Limit* limit) {
  std::vector<std::string> argStore{QUILLET_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  // The child's environment is built from scratch: a fixed locale and time zone, and home and XDG
  // folders inside the test folder, so the user's own settings and folders do not reach the
  // program.
  std::vector<std::string> envStore{"LC_ALL=C", "TZ=UTC", "HOME=" + m_dir,
                                    "XDG_CONFIG_HOME=" + m_dir + "/.config",
                                    "XDG_DATA_HOME=" + m_dir + "/.local/share",
                                    "XDG_CACHE_HOME=" + m_dir + "/.cache"};
  // Kept from the test's own environment when set; the caller's extra variables come last.
  for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) envStore.push_back(std::string(keep) + "=" + v);
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  for (auto& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  RunResult r;
  int outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the pipe ends out of the child except as the copies placed on 1 and 2. Closing
  // the parent's write ends below then lets reads see end of file once the child exits.
  if (pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC)) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return r;
  }
  pid_t pid = -1;
  int rc = 0;
  if (!limit) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // Runs the child inside the test folder, so relative paths in its arguments resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, m_dir.c_str());
    // posix_spawn returns an error number rather than setting errno, hence rc.
    rc = posix_spawn(&pid, QUILLET_BIN, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
  } else {
    // A limit of its own for the child only; the test process keeps its own.
    pid = fork();
    if (pid == 0) {
      struct rlimit fsize = {rlim_t(limit->bytes), rlim_t(limit->bytes)};
      // An ignored signal stays ignored across execve, which is how a caller that ignores SIGXFSZ
      // is imitated.
      signal(SIGXFSZ, limit->ignoreSignal ? SIG_IGN : SIG_DFL);
      if (dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0 || chdir(m_dir.c_str()) != 0 ||
          setrlimit(RLIMIT_FSIZE, &fsize) != 0)
        _exit(127);
      execve(QUILLET_BIN, argv.data(), envp.data());
      _exit(127);
    }
    if (pid < 0) rc = errno;
  }
  // The parent's copies of the write ends must close, or the read loop would never see end of
  // file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    ADD_FAILURE() << "spawn: " << std::strerror(rc);
    close(outPipe[0]);
    close(errPipe[0]);
    return r;
  }
  // Both pipes are read together, so a child that fills one pipe while the test waits on the other
  // cannot stall.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  char buf[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  struct rusage usage {};
  // wait4 also yields the child's resource use; ru_maxrss is its peak resident size, in kilobytes
  // on Linux.
  wait4(pid, &status, 0, &usage);
  r.peakMemoryKb = usage.ru_maxrss;
  if (WIFEXITED(status))
    r.exitCode = WEXITSTATUS(status);
  else
    ADD_FAILURE() << "quillet ended by signal " << WTERMSIG(status) << "\n" << r.out << r.err;
  // A sanitizer report means a fault even when the exit code is as expected.
  EXPECT_EQ(r.err.find("ERROR: AddressSanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ERROR: LeakSanitizer"), std::string::npos) << r.err;
  return r;
}

QuilletTest::Conversion QuilletTest::Convert(const std::string& gpx,
                                              std::vector<std::string> options) {
  Write("in.gpx", gpx);
  // Caller options come before "-o out.pdb in.gpx", and out.pdb is read only after a zero exit
  // code.
  options.insert(options.end(), {"-o", "out.pdb", "in.gpx"});
  Conversion c;
  c.run = Run(options);
  if (c.run.exitCode == 0) c.pdb = ReadPdb("out.pdb");
  return c;
}

Pdb QuilletTest::ReadPdb(const std::string& name) {
  // The Pdb is returned even when Parse found a problem, so the test records the failure and goes
  // on.
  Pdb p = Pdb::Parse(ReadFile(Path(name)));
  EXPECT_EQ(p.error, "") << "in " << name;
  return p;
}

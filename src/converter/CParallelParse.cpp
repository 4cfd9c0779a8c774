#include "CParallelParse.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "CWPList.h"
#include "CXMLParser.h"
#include "IXMLReader.h"

namespace {

constexpr size_t kSegmentSize = 1024 * 1024;
// A waypoint beyond this (no real one comes near it) is read as a stream, whose
// texts are cut at CXMLParser::kMaxTextSize, rather than held whole.
constexpr size_t kMaxSegmentSize = 16 * 1024 * 1024;
constexpr unsigned kMaxThreads = 8;

struct SegmentResult {
  int ok = 0;
  std::vector<CPreparedWP> prepared;
  int bLocFile = 0;
  int headTimes = 0;  // time elements in the head, and the last one's text
  std::string headStamp;
  int ownTimes = 0;   // time elements in the segment itself
  std::string ownStamp;
};

bool EndsStartTagName(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}

// Cleans a block of the document and parses it. The block is followed in the
// document by `<` (or it is the last one): a possible reference held back at
// its end is then no reference and goes to the parser as it is, or is dropped
// at the very end, just as the ordinary parse does.
int ParseBlock(CXMLParser& parser, std::string& block, bool last) {
  std::string held;
  size_t len = CXMLParser::CleanCharRefs(block.data(), block.size(), held);
  if (!parser.ParseChunk(block.data(), len, 0, 0)) return 0;
  if (!last && !held.empty() && !parser.ParseChunk(held.data(), held.size(), 0, 0)) return 0;
  return 1;
}

SegmentResult ParseSegment(const CXMLParser& options, const std::string& head,
                           const std::string& rootEnd, std::string segment, bool last) {
  SegmentResult r;
  CWPList unused;
  CXMLParser parser;
  parser.CopyOptions(options);
  parser.pWPList = &unused;
  parser.pPrepared = &r.prepared;
  if (!parser.BeginParse()) return r;

  std::string headCopy = head;
  if (!ParseBlock(parser, headCopy, false)) return r;
  r.headTimes = parser.nTimeCount;
  r.headStamp = parser.sTimestamp;
  parser.nTimeCount = 0;

  if (!ParseBlock(parser, segment, last)) return r;
  if (last) {
    if (!parser.ParseChunk(nullptr, 0, 1, 0)) return r;
  } else if (!parser.ParseChunk(rootEnd.data(), rootEnd.size(), 1, 0)) {
    return r;
  }
  parser.EndParse();
  r.ownTimes = parser.nTimeCount;
  r.ownStamp = parser.sTimestamp;
  r.bLocFile = parser.bLocFile;
  r.ok = 1;
  return r;
}

// The qualified name of the root element, read from the head; empty when the
// head does not hold it.
std::string RootName(const std::string& head) {
  struct State {
    XML_Parser parser;
    std::string name;
  } state{XML_ParserCreate(nullptr), {}};
  if (!state.parser) return std::string();
  XML_SetUserData(state.parser, &state);
  XML_SetStartElementHandler(state.parser, [](void* data, const XML_Char* name, const XML_Char**) {
    auto* s = static_cast<State*>(data);
    s->name = name;
    XML_StopParser(s->parser, XML_FALSE);
  });
  XML_Parse(state.parser, head.data(), int(head.size()), 0);
  XML_ParserFree(state.parser);
  return state.name;
}

// A fixed set of threads that run submitted segment parses in turn. When no
// thread can be started, a submitted parse runs on the caller's thread.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned count) {
    try {
      for (unsigned i = 0; i < count; ++i) m_threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Work with the threads there are.
    }
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_done = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
  }

  std::future<SegmentResult> Submit(std::packaged_task<SegmentResult()> task) {
    std::future<SegmentResult> result = task.get_future();
    if (m_threads.empty()) {
      task();
      return result;
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
    return result;
  }

 private:
  void Work() {
    for (;;) {
      std::packaged_task<SegmentResult()> task;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_done || !m_queue.empty(); });
        if (m_queue.empty()) return;
        task = std::move(m_queue.front());
        m_queue.pop_front();
      }
      task();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::packaged_task<SegmentResult()>> m_queue;
  bool m_done = false;
  std::vector<std::thread> m_threads;
};

}  // namespace

size_t CParallelParse::FindWaypointStart(const std::string& s, size_t from) {
  while (from < s.size()) {
    size_t p = s.find("<wpt", from);
    if (p == std::string::npos || p + 4 >= s.size()) return std::string::npos;
    if (EndsStartTagName(s[p + 4])) return p;
    from = p + 4;
  }
  return std::string::npos;
}

size_t CParallelParse::FindLastWaypointStart(const std::string& s) {
  size_t end = s.size();
  while (end > 0) {
    const void* hit = memrchr(s.data(), '<', end);
    if (!hit) break;
    size_t p = size_t(static_cast<const char*>(hit) - s.data());
    if (p > 0 && p + 4 < s.size() && s.compare(p, 4, "<wpt") == 0 && EndsStartTagName(s[p + 4]))
      return p;
    end = p;
  }
  return std::string::npos;
}

int CParallelParse::ReadFirstBlock(IXMLReader& reader, std::string& first) {
  first.resize(kSegmentSize);
  size_t got = 0;
  while (got < first.size()) {
    long n = reader.Read(&first[got], first.size() - got);
    if (n < 0) return 0;
    if (n == 0) break;
    got += size_t(n);
  }
  first.resize(got);
  return 1;
}

CParallelParse::Result CParallelParse::Run(std::string& first) {
  unsigned threads = std::min(kMaxThreads, std::thread::hardware_concurrency());
  if (threads < 2 || first.size() < kSegmentSize) return kNotSuitable;  // small, or one core
  size_t headEnd = FindWaypointStart(first, 0);
  if (headEnd == std::string::npos) return kNotSuitable;
  std::string head = first.substr(0, headEnd);
  if (head.find("<!DOCTYPE") != std::string::npos) return kNotSuitable;  // entities of its own
  std::string root = RootName(head);
  if (root.empty()) return kNotSuitable;
  const std::string rootEnd = "</" + root + ">";

  std::string buffer = first.substr(headEnd);
  first.clear();
  first.shrink_to_fit();

  std::deque<std::future<SegmentResult>> running;
  const size_t window = threads + 2;  // segments parsed or waiting to be committed
  bool failed = false, readError = false;
  int headTimes = 0;
  std::string headStamp, lastOwnStamp;
  bool anyOwnStamp = false, haveHead = false;

  auto collect = [&] {
    SegmentResult r = running.front().get();
    running.pop_front();
    if (failed || !r.ok) {
      failed = true;
      return;
    }
    if (!haveHead) {
      haveHead = true;
      headTimes = r.headTimes;
      headStamp = r.headStamp;
    }
    if (r.ownTimes) {
      anyOwnStamp = true;
      lastOwnStamp = r.ownStamp;
    }
    m_file.bLocFile |= r.bLocFile;
    for (CPreparedWP& p : r.prepared) m_file.CommitWaypointRecord(p);
  };
  WorkerPool pool(threads);
  auto dispatch = [&](std::string segment, bool last) {
    running.push_back(pool.Submit(std::packaged_task<SegmentResult()>(
        [&file = m_file, &head, &rootEnd, segment = std::move(segment), last]() mutable {
          return ParseSegment(file, head, rootEnd, std::move(segment), last);
        })));
    while (running.size() >= window || (last && !running.empty())) collect();
  };

  bool eof = false;
  while (!failed) {
    while (!eof && buffer.size() < kSegmentSize) {
      size_t base = buffer.size();
      buffer.resize(kSegmentSize + kSegmentSize / 4);
      long n = m_reader.Read(&buffer[base], buffer.size() - base);
      buffer.resize(base + size_t(n > 0 ? n : 0));
      if (n < 0) readError = true;
      if (n <= 0) eof = true;
    }
    if (readError) break;
    if (eof) {
      dispatch(std::move(buffer), true);
      break;
    }
    size_t cut = FindLastWaypointStart(buffer);
    if (cut == std::string::npos) {  // one waypoint larger than a segment: read on
      if (buffer.size() > kMaxSegmentSize) {
        failed = true;
        break;
      }
      size_t base = buffer.size();
      buffer.resize(base + kSegmentSize);
      long n = m_reader.Read(&buffer[base], kSegmentSize);
      buffer.resize(base + size_t(n > 0 ? n : 0));
      if (n < 0) readError = true;
      if (n <= 0) eof = true;
      if (readError) break;
      continue;
    }
    std::string rest = buffer.substr(cut);
    buffer.resize(cut);
    dispatch(std::move(buffer), false);
    buffer = std::move(rest);
  }
  while (!running.empty()) collect();

  if (readError) {
    std::printf("Error reading input file.\n");
    return kFailed;
  }
  if (failed) {
    m_file.pWPList->Clear();
    m_file.bLocFile = m_file.bNonCache = m_file.bNameAsNotes = 0;
    m_file.bNoDesc = 1;
    return kRetry;
  }
  if (headTimes) m_file.sTimestamp = headStamp;
  if (anyOwnStamp) m_file.sTimestamp = lastOwnStamp;
  return kDone;
}

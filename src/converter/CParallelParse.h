// Parses a large GPX file on several threads. The file is cut right before
// "<wpt" start tags into segments of about a megabyte; each segment is parsed by
// its own expat parser, behind a copy of the document's head (everything before
// the first waypoint) and followed by the root's end tag. The finished
// waypoints are then committed in document order by the file's parser, which
// keeps every rule that depends on earlier waypoints.
//
// A cut at a place that is not the start of a waypoint directly under the root
// (in a comment, a CDATA section, a deeper element) leaves its segment
// unbalanced, and that segment's parse fails. Any failure sends the file back
// to the ordinary parse, which also reports real errors with their line.
#pragma once

#include <string>

class CXMLParser;
class IXMLReader;

class CParallelParse {
 public:
  enum Result {
    kDone,         // parsed; the waypoints are in the file's list
    kFailed,       // a read error, already reported
    kRetry,        // parse the file again in the ordinary way
    kNotSuitable,  // nothing done: parse `first` and the rest of the stream in the ordinary way
  };

  CParallelParse(CXMLParser& file, IXMLReader& reader) : m_file(file), m_reader(reader) {}

  // Reads the first block of the stream (smaller only at its end). 0 on a read error.
  static int ReadFirstBlock(IXMLReader& reader, std::string& first);
  Result Run(std::string& first);

  // Where the first "<wpt" start tag begins at or after `from`, or npos.
  static size_t FindWaypointStart(const std::string& s, size_t from);
  // Where the last "<wpt" start tag after position 0 begins, or npos.
  static size_t FindLastWaypointStart(const std::string& s);

 private:
  CXMLParser& m_file;
  IXMLReader& m_reader;
};

// Whitespace, letter-case and terminal-text helpers. Whitespace is exactly
// " \t\r\n"; lower-casing touches only A to Z.
#pragma once

#include <string>

class CUtil {
 public:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

  static void StripWhitespace(std::string& s);
  static void LowercaseString(std::string& s);
  static std::string Lowercased(std::string s) {
    LowercaseString(s);
    return s;
  }
  static bool EndsWith(const std::string& s, const char* tail);

  // A text in the handheld's single-byte character set (Windows-1252, as the
  // records hold it) in UTF-8, for the terminal.
  static std::string HandheldToUTF8(const std::string& s);
  // A text of unknown encoding (a name inside a zip archive) for the
  // terminal: valid UTF-8 stays as it is, anything else is read as Windows-1252.
  static std::string TerminalText(const std::string& s);
  static bool IsValidUTF8(const std::string& s);
};

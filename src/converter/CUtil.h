// Whitespace and letter-case helpers. Whitespace is exactly " \t\r\n";
// lower-casing touches only A to Z.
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
};

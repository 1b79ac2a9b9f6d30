#ifndef VORK_TESTING_LISTING_BUILDERS_H_
#define VORK_TESTING_LISTING_BUILDERS_H_

// The lines and listings the tests build their inputs from, written once:
// an entry line, a continuation line, and a listing of numbered entries.

#include <cstddef>
#include <cstdio>
#include <string>

namespace vork::test {

/// A listing entry line: name, size ending in column 21, date, description.
inline std::string entry(const std::string& name, const std::string& size, const std::string& description,
                         const std::string& date = "01-02-95") {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-12s%9s  %s", name.c_str(), size.c_str(), date.c_str());
  std::string line = buf;
  if (!description.empty()) line += "  " + description;
  return line;
}

/// A continuation line: 31 blanks, the bar, a blank, the text.
inline std::string continuation(const std::string& text) { return std::string(31, ' ') + "| " + text; }

/// `line` with the line end of a listing.
inline std::string crlf(const std::string& line) { return line + "\r\n"; }

/// How the entries of files_of_the_week read.
struct WeekEntries {
  std::string description;  ///< every entry's description
  bool numbered = false;    ///< the entry's number appended to its description
  std::string second_line;  ///< the text of a continuation line under each entry; empty: none
};

/// "Files of the week", then entries FILE0.ZIP, FILE1.ZIP, ... of sizes
/// 1000, 1001, ... as `shape` says: `entries` of them, or as many as make
/// the listing at least `bytes` long when `entries` is negative.
inline std::string files_of_the_week(const WeekEntries& shape, int entries, std::size_t bytes = 0) {
  std::string text = "Files of the week\r\n";
  for (int i = 0; entries >= 0 ? i < entries : text.size() < bytes; ++i) {
    const std::string number = std::to_string(i);
    text += crlf(entry("FILE" + number + ".ZIP", std::to_string(1000 + i),
                       shape.numbered ? shape.description + number : shape.description));
    if (!shape.second_line.empty()) text += crlf(continuation(shape.second_line));
  }
  return text;
}

}  // namespace vork::test

#endif  // VORK_TESTING_LISTING_BUILDERS_H_

#ifndef VORK_TESTING_REFERENCE_LIST_H_
#define VORK_TESTING_REFERENCE_LIST_H_

// The STRIPDIZ list worked out the obvious way, for the fuzz targets and the
// tests to hold the loader and the lookup against: the entries are the file's
// non-blank lines less their line ends and leading blanks, and a description
// is unwanted exactly when its key (colour codes stripped, A to Z lower-cased
// unless case-sensitive) contains one of them.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "testing/reference_filters.h"

namespace vork::reference {

/// `line` without its line end: a CR LF or a lone LF at its very end.
inline std::string_view ref_without_line_end(std::string_view line) {
  if (line.ends_with("\r\n")) return line.substr(0, line.size() - 2);
  if (line.ends_with('\n')) return line.substr(0, line.size() - 1);
  return line;
}

/// A to Z lower-cased unless `case_sensitive`; every other byte as it is.
inline std::string ref_fold(std::string text, bool case_sensitive) {
  if (!case_sensitive) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

/// The entries of a STRIPDIZ file, in the file's order, worked out line by
/// line: a final fragment that is a lone 0x1A is no line.
inline std::vector<std::string> ref_list_entries(std::string_view file, bool case_sensitive) {
  std::vector<std::string> entries;
  std::size_t pos = 0;
  while (pos < file.size()) {
    const std::size_t lf = file.find('\n', pos);
    const std::size_t next = lf == std::string_view::npos ? file.size() : lf + 1;
    std::string_view line = file.substr(pos, next - pos);
    pos = next;
    if (pos == file.size() && line == "\x1a") break;
    line = ref_without_line_end(line);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty()) continue;  // a line of blanks has none left
    entries.push_back(ref_fold(std::string(line), case_sensitive));
  }
  return entries;
}

/// True when `description` contains one of `entries` (as ref_list_entries
/// gives them for the same `case_sensitive`).
inline bool ref_unwanted(const std::vector<std::string>& entries, std::string_view description, bool case_sensitive) {
  if (entries.empty()) return false;
  const std::string key = ref_fold(ref_strip_all(description), case_sensitive);
  return std::any_of(entries.begin(), entries.end(),
                     [&key](const std::string& e) { return key.find(e) != std::string::npos; });
}

}  // namespace vork::reference

#endif  // VORK_TESTING_REFERENCE_LIST_H_

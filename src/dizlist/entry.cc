#include "dizlist/entry.h"

#include "filters/strings.h"

namespace vork {

bool normalize_entry(std::string_view line, bool case_sensitive, std::string& entry) {
  if (line == "\x1a") return false;  // a final fragment holding only the end-of-file mark
  line = without_line_end(line);
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  entry.assign(line.substr(first));
  if (!case_sensitive) to_lower(entry);
  return true;
}

}  // namespace vork

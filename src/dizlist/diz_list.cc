#include "dizlist/diz_list.h"

#include <cstdint>
#include <new>

#include "filters/color_strippers.h"

namespace vork {

namespace {

/// The most text the list holds: where an entry starts is 32 bits wide.
constexpr std::size_t kMaxText = (std::size_t{1} << 31) - 2;

}  // namespace

bool add_entry(DizList& list, std::string_view entry) {
  if (entry.empty()) return true;
  if (list.starts.empty()) list.starts.push_back(0);
  if (entry.size() > kMaxText - list.text.size()) return false;
  list.starts.push_back(static_cast<std::uint32_t>(list.text.size() + entry.size()));
  try {
    list.text.append(entry);
  } catch (const std::bad_alloc&) {
    list.starts.pop_back();  // leave the list as it was
    throw;
  }
  return true;
}

void build_matcher(DizList& list) { list.matcher.build(list.entries()); }

bool find_stripped_description(const DizList& list, bool case_sensitive, std::string_view description,
                               std::string& key) {
  key.assign(description);
  strip_all_colors(key);
  return list.matcher.contains_any(list.entries(), key, case_sensitive);
}

void free_list(DizList& list) {
  list.text = {};
  list.starts = {};
  list.matcher.clear();
  list.file_entries = 0;
}

}  // namespace vork

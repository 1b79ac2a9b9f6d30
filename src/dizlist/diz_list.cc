#include "dizlist/diz_list.h"

#include <cstdint>
#include <new>

#include "filters/color_families.h"
#include "filters/color_strippers.h"

namespace vork {

namespace {

/// The most text the list holds: where an entry starts is 32 bits wide.
constexpr std::size_t kMaxText = (std::size_t{1} << 31) - 2;

/// True when a code of some family opens at one of the lead bytes of
/// `text` as it stands. When none does, every family's pass of
/// strip_all_colors gives the text on unchanged, so the next pass sees it
/// unchanged too, and the stripped key is the text itself: an '@' of an
/// address or a '|' between words costs no copy.
bool opens_color_code(std::string_view text) {
  for (std::size_t at = find_color_lead_in(text, 0); at < text.size(); at = find_color_lead_in(text, at + 1)) {
    for (const ColorFamily& family : kColorFamilies) {
      if (static_cast<unsigned char>(text[at]) == family.lead && family.shape(text.data(), at, text.size()) != 0) {
        return true;
      }
    }
  }
  return false;
}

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
  if (!opens_color_code(description)) return list.matcher.contains_any(list.entries(), description, case_sensitive);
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

#ifndef VORK_DIZLIST_DIZ_LIST_H_
#define VORK_DIZLIST_DIZ_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dizlist/entry.h"
#include "dizlist/matcher.h"
#include "filters/color_strippers.h"
#include "platform/file_system.h"

namespace vork {

/// The unwanted-description list of a run: entries in the order of the
/// STRIPDIZ file, duplicates kept, stored back to back in one buffer, and the
/// matcher built over them. Lookups only read it, so threads may share one list.
struct DizList {
  std::string text;                   ///< the entries' bytes, back to back
  std::vector<std::uint32_t> starts;  ///< where each entry starts in `text`, then text.size()
  Matcher matcher;                    ///< built over the entries once they are all in
  std::size_t file_entries = 0;       ///< the entries of the STRIPDIZ file: more than size() when memory cut the list

  /// The number of entries.
  std::size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
  /// True when the list holds no entries.
  bool empty() const { return size() == 0; }
  /// Entry `i`, 0-based.
  std::string_view entry(std::size_t i) const {
    return std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]);
  }
  /// The entries as the matcher reads them.
  EntryTexts entries() const { return EntryTexts{text, starts}; }
};

/// Appends one entry, in load order; an empty entry is not stored. False,
/// the list left as it was, when the list would outgrow what the matcher can
/// address; throws std::bad_alloc, the list left as it was, when storage
/// cannot grow.
[[nodiscard]] bool add_entry(DizList& list, std::string_view entry);

/// Builds the matcher over the entries, which stay in their order. Throws
/// std::bad_alloc, the list left as it was, when the memory this takes is not
/// there.
void build_matcher(DizList& list);

/// How loading ended.
enum class LoadResult {
  kLoaded,            ///< every entry of the file is in the list
  kDroppedForMemory,  ///< memory ran out: the list keeps the earlier entries that fit
  kNoMemory,          ///< not even the first entry fits: the list is empty
  kReadError,         ///< a read failed that was not the end: the list is empty
};

/// Reads the STRIPDIZ file on `fd` (which stays the caller's) through
/// `files`, normalises every line into an entry and builds the matcher. Counts the file's entries into `file_entries`,
/// those memory left out included. Draws nothing: the caller tells the user what happened, with the errno of the failed
/// read in `read_error` after kReadError.
LoadResult load_stripdiz(int fd, bool case_sensitive, FileSystem& files, DizList& list, int& read_error);

/// find_description for a description that may hold colour codes: the key
/// copied into `key` and stripped, then looked up.
bool find_stripped_description(const DizList& list, bool case_sensitive, std::string_view description,
                               std::string& key);

/// True when the description's key contains some loaded entry; false
/// otherwise, and always when the list holds no entries. The key is a copy of
/// the description stripped of the codes of every colour family
/// (strip_all_colors) whatever the switches, lower-cased (A to Z) unless `case_sensitive`, and
/// not trimmed. Builds the key in `key`, the caller's buffer, so it
/// allocates nothing once that buffer is large enough. A caller that knows
/// the description holds no lead byte of any colour family passes false for
/// `may_hold_codes`, and the lookup does not look for one. Inline, so that
/// the usual description, which holds no code, costs the matcher's call alone.
inline bool find_description(const DizList& list, bool case_sensitive, std::string_view description, std::string& key,
                             bool may_hold_codes = true) {
  // A description shorter than every entry holds none, and its key, never
  // longer, holds none either: it is neither scanned nor stripped. This
  // turns every description away when the list holds no entry.
  if (description.size() < list.matcher.shortest_entry()) return false;
  if (may_hold_codes && may_hold_color_codes(description)) {
    return find_stripped_description(list, case_sensitive, description, key);
  }
  // A description without a colour lead-in byte is its own key once folded:
  // the matcher folds as it reads, so no copy is needed.
  return list.matcher.contains_any(list.entries(), description, case_sensitive);
}

/// Releases the list's memory.
void free_list(DizList& list);

}  // namespace vork

#endif  // VORK_DIZLIST_DIZ_LIST_H_

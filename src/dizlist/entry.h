#ifndef VORK_DIZLIST_ENTRY_H_
#define VORK_DIZLIST_ENTRY_H_

#include <string>
#include <string_view>

namespace vork {

/// Turns one line of a STRIPDIZ file into the entry it stands for: the line
/// less its own line end (CR LF, a lone LF, or none) and less its leading
/// blanks, with A to Z lower-cased unless `case_sensitive`. Blanks before the
/// line end stay, so an entry can end a whole word. Returns false, leaving
/// `entry` undefined, when the line gives nothing to load: an empty or
/// all-blank line, or a final fragment that is the DOS end-of-file byte 0x1A.
bool normalize_entry(std::string_view line, bool case_sensitive, std::string& entry);

}  // namespace vork

#endif  // VORK_DIZLIST_ENTRY_H_

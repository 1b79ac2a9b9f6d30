#ifndef VORK_DIZLIST_ENTRY_H_
#define VORK_DIZLIST_ENTRY_H_

#include <cstddef>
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

/// Counts the entries of a STRIPDIZ file from the pieces its reader hands
/// out: the lines for which normalize_entry gives an entry, a line that came
/// in several pieces counted once. It stores no text, so it goes on counting
/// when memory for the entries themselves has run out.
class EntryCounter {
 public:
  /// Takes the next piece of the file; `ends_line` when the line ends with it.
  void take(std::string_view piece, bool ends_line);
  /// The end of the file: a line still open ends there.
  void finish();
  /// The entries counted so far.
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
  bool open_ = false;     ///< pieces of a line that has not ended were taken
  bool text_ = false;     ///< the open line holds a byte that is not a blank (`held_cr_` aside)
  bool held_cr_ = false;  ///< the last piece ended in a CR, part of the line end if a lone LF follows
};

}  // namespace vork

#endif  // VORK_DIZLIST_ENTRY_H_

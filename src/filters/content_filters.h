#ifndef VORK_FILTERS_CONTENT_FILTERS_H_
#define VORK_FILTERS_CONTENT_FILTERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filters/char_class.h"
#include "filters/trigger_scan.h"

namespace vork {

/// The content test's weighing of the counts of a text of `size` bytes:
/// blanks count for nothing, and every other byte that is not a letter or
/// digit (tab, punctuation, control and high bytes alike) weighs against the
/// text. With a ratio from 1 up the other count divided by the ratio,
/// truncated, must stay below the letters and digits; that holds exactly
/// when the other count is below the letters and digits times the ratio, so
/// no division is made. Ratio 0 needs one letter or digit; without a ratio
/// switch (-1) the quotient is minus the other count, and the text passes
/// when one byte is not a blank.
constexpr bool weighs_enough(AlnumCounts counts, std::size_t size, int ratio) {
  const auto alnum = static_cast<std::int64_t>(counts.alnum);
  const auto other = static_cast<std::int64_t>(size - counts.alnum - counts.blanks);
  if (ratio > 0) return other < alnum * ratio;
  if (ratio == 0) return alnum > 0;
  return other / ratio < alnum;
}

/// True when the description carries enough letters and digits to stay:
/// `ratio` -1 (no ratio switch) keeps any non-blank text, 0 needs one letter
/// or digit, 1 to 9 weighs letters and digits against the other bytes.
/// Without a ratio switch a text that starts with a byte other than a blank
/// (as every cut description does) passes at once, with no count; so does a
/// text that starts with a letter or digit, as most do, with ratio 0.
inline bool content_test(std::string_view text, int ratio) {
  if (ratio == -1 && !text.empty() && text.front() != ' ') return true;
  if (ratio == 0 && !text.empty() && is_alnum(static_cast<unsigned char>(text.front()))) return true;
  return weighs_enough(count_alnum_blanks(text), text.size(), ratio);
}

/// is_zipzap_line past its first look: compares the labels.
bool starts_with_zipzap_label(std::string_view text);

/// True when the text begins with one of the ZIPZAP upload-information
/// labels. Most texts begin with none of the labels' first letters, and the
/// test of that takes no call.
inline bool is_zipzap_line(std::string_view text) {
  return !text.empty() && (text.front() == 'F' || text.front() == 'C' || text.front() == 'U') &&
         starts_with_zipzap_label(text);
}

/// Empties a text that begins with one of the ZIPZAP upload-information labels.
std::string& strip_zipzap(std::string& text);

/// False when squeeze_graphics is sure to leave the text as it is: no CR,
/// no three bytes other than letters and digits together, and neither end
/// made of two such bytes.
bool squeeze_may_change(std::string_view text);

/// Cuts runs of ASCII-art bytes down in one pass.
std::string& squeeze_graphics(std::string& text);

/// squeeze_graphics without its first test whether anything changes, for a
/// caller that has made it (squeeze_may_change, scan_triggers).
std::string& squeeze_graphics_unchecked(std::string& text);

/// Writes the letters of code page 437 as plain ASCII letters (0x81 as u,
/// 0x91 as ae, 0xE1 as ss, ...), the no-break space 0xFF as a blank, and
/// removes every other byte from 0x80 to 0xFF. The text may grow.
std::string& strip_high_ascii(std::string& text);

}  // namespace vork

#endif  // VORK_FILTERS_CONTENT_FILTERS_H_

#ifndef VORK_FILTERS_CONTENT_FILTERS_H_
#define VORK_FILTERS_CONTENT_FILTERS_H_

#include <string>
#include <string_view>

namespace vork {

/// content_test past its first look: counts the bytes as the ratio asks.
bool content_test_counted(std::string_view text, int ratio);

/// True when the description carries enough letters and digits to stay:
/// `ratio` -1 (no ratio switch) keeps any non-blank text, 0 needs one letter
/// or digit, 1 to 9 weighs letters and digits against the other bytes.
/// Without a ratio switch a text that starts with a byte other than a blank
/// (as every cut description does) passes at once, with no call.
inline bool content_test(std::string_view text, int ratio) {
  if (ratio == -1 && !text.empty() && text.front() != ' ') return true;
  return content_test_counted(text, ratio);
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

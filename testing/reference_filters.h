#ifndef VORK_TESTING_REFERENCE_FILTERS_H_
#define VORK_TESTING_REFERENCE_FILTERS_H_

// Deliberately plain versions of the text filters, written straight from
// their rules, one byte at a time into a fresh string, so that the fuzz
// targets can hold the fast in-place versions against them. The end of the
// string is the only terminator: a NUL byte is a byte like any other.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vork::reference {

/// 0 to 9 and capital A to F: the bytes a colour code is made of.
inline bool ref_code_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

/// The 62 ASCII letters and digits.
inline bool ref_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// Removes every complete four-byte code «@X»cc, one pass.
inline std::string ref_strip_pcboard(std::string_view s) {
  if (s.find('@') == std::string_view::npos) return std::string(s);  // no code can start
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 4 <= s.size() && s[i] == '@' && s[i + 1] == 'X' && ref_code_char(s[i + 2]) && ref_code_char(s[i + 3])) {
      i += 4;
    } else {
      out += s[i++];
    }
  }
  return out;
}

/// Removes every complete four-byte code @cc@, one pass.
inline std::string ref_strip_wildcat(std::string_view s) {
  if (s.find('@') == std::string_view::npos) return std::string(s);  // no code can start
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 4 <= s.size() && s[i] == '@' && ref_code_char(s[i + 1]) && ref_code_char(s[i + 2]) && s[i + 3] == '@') {
      i += 4;
    } else {
      out += s[i++];
    }
  }
  return out;
}

/// Removes every complete three-byte code |cc, one pass.
inline std::string ref_strip_pipe(std::string_view s) {
  if (s.find('|') == std::string_view::npos) return std::string(s);  // no code can start
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 3 <= s.size() && s[i] == '|' && ref_code_char(s[i + 1]) && ref_code_char(s[i + 2])) {
      i += 3;
    } else {
      out += s[i++];
    }
  }
  return out;
}

/// Removes ESC [ and what follows it: bytes 0x20 to 0x3F, then one final
/// byte 0x40 to 0x7E, removed with them. Any other byte ends the sequence and
/// stays, looked at afresh; a sequence the end cuts short is removed.
inline std::string ref_strip_ansi(std::string_view s) {
  if (s.find('\x1b') == std::string_view::npos) return std::string(s);  // no code can start
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\x1b' || i + 1 >= s.size() || s[i + 1] != '[') {
      out += s[i++];
      continue;
    }
    i += 2;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x3F) ++i;
    if (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x40 && static_cast<unsigned char>(s[i]) <= 0x7E) ++i;
  }
  return out;
}

/// All four families in the lookup's and the measure's order.
inline std::string ref_strip_all(std::string_view s) {
  return ref_strip_pcboard(ref_strip_wildcat(ref_strip_pipe(ref_strip_ansi(s))));
}

/// The graphics squeeze, step by step as its rules give it.
inline std::string ref_squeeze_graphics(std::string_view s) {
  std::string out;
  bool pending = false;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const bool has_next = i + 1 < s.size();
    const bool next_alnum = has_next && ref_alnum(s[i + 1]);
    if (ref_alnum(c)) {
      out += c;
      if (has_next && !next_alnum && s[i + 1] != '\r') {
        out += s[i + 1];
        i += 2;
      } else {
        i += 1;
      }
    } else if (next_alnum) {
      out += c;
      out += s[i + 1];
      pending = true;
      i += 2;
    } else {
      if (pending) {
        pending = false;
        if (c != '\r') out += (i > 0 && ref_alnum(s[i - 1])) ? c : ' ';
      }
      i += 1;
    }
  }
  return out;
}

/// Empties a text that begins with one of the four ZIPZAP labels, blank included.
inline std::string ref_strip_zipzap(std::string_view s) {
  for (const std::string_view label : {"Files: ", "Compression Ratio: ", "Uncompressed Size: ", "Uploaded by: "}) {
    if (s.starts_with(label)) return {};
  }
  return std::string(s);
}

/// Writes the letters of code page 437 as ASCII letters, the no-break space
/// 0xFF as a blank, and leaves out every other byte from 0x80 up.
inline std::string ref_strip_high_ascii(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (b == 0x80) {
      out += 'C';
    } else if (b == 0x81 || b == 0x96 || b == 0x97 || b == 0xA3) {
      out += 'u';
    } else if (b == 0x82 || (b >= 0x88 && b <= 0x8A)) {
      out += 'e';
    } else if ((b >= 0x83 && b <= 0x86) || b == 0xA0) {
      out += 'a';
    } else if (b == 0x87) {
      out += 'c';
    } else if ((b >= 0x8B && b <= 0x8D) || b == 0xA1) {
      out += 'i';
    } else if (b == 0x8E || b == 0x8F) {
      out += 'A';
    } else if (b == 0x90) {
      out += 'E';
    } else if (b == 0x91) {
      out += "ae";
    } else if (b == 0x92) {
      out += "AE";
    } else if ((b >= 0x93 && b <= 0x95) || b == 0xA2) {
      out += 'o';
    } else if (b == 0x98) {
      out += 'y';
    } else if (b == 0x99) {
      out += 'O';
    } else if (b == 0x9A) {
      out += 'U';
    } else if (b == 0xA4) {
      out += 'n';
    } else if (b == 0xA5) {
      out += 'N';
    } else if (b == 0xE1) {
      out += "ss";
    } else if (b == 0xFF) {
      out += ' ';
    }
  }
  return out;
}

/// The content test counted directly: letters and digits against the bytes
/// that are neither those nor the blank.
inline bool ref_content_test(std::string_view s, int ratio) {
  long alnum = 0;
  long other = 0;
  for (const char c : s) {
    if (ref_alnum(c)) {
      ++alnum;
    } else if (c != ' ') {
      ++other;
    }
  }
  if (ratio == 0) return alnum > 0;
  return other / ratio < alnum;
}

}  // namespace vork::reference

#endif  // VORK_TESTING_REFERENCE_FILTERS_H_

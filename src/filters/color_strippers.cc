#include "filters/color_strippers.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "filters/byte_scan.h"
#include "filters/byte_vector.h"

namespace vork {

namespace {

/// True for the sixteen bytes a colour code is made of: 0 to 9 and capital A to F.
constexpr bool is_code_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

/// The parts of an ANSI escape sequence after its ESC [: any number of bytes
/// 0x20 to 0x3F, then one final byte 0x40 to 0x7E.
constexpr bool is_ansi_parameter(char c) {
  return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x3F;
}

/// True for a byte that ends an ANSI escape sequence, and is removed with it.
constexpr bool is_ansi_final(char c) {
  return static_cast<unsigned char>(c) >= 0x40 && static_cast<unsigned char>(c) <= 0x7E;
}

/// Offset of the first `lead` byte at or after `from`, or `size` when there is none.
std::size_t find_lead(const char* s, std::size_t from, std::size_t size, char lead) {
  const void* hit = std::memchr(s + from, lead, size - from);
  return hit == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(hit) - s);
}

/// The one pass shared by every family: bytes between lead-ins are moved down
/// in blocks, and at each lead-in `skip_at(s, read, size)` tells how many bytes
/// to drop there (0 keeps the lead-in, which is then copied like any byte and
/// the bytes after it are looked at afresh). Text without a lead-in is not touched.
template <typename SkipAt>
std::string& strip_codes(std::string& text, char lead, SkipAt skip_at) {
  char* const s = text.data();
  const std::size_t size = text.size();
  std::size_t read = find_lead(s, 0, size, lead);
  if (read == size) return text;
  std::size_t write = read;
  while (read < size) {
    const std::size_t skip = skip_at(s, read, size);
    if (skip == 0) {
      s[write++] = s[read++];
    } else {
      read += skip;
    }
    const std::size_t stop = find_lead(s, read, size, lead);
    if (write != read) std::memmove(s + write, s + read, stop - read);
    write += stop - read;
    read = stop;
  }
  text.resize(write);
  return text;
}

}  // namespace

std::string& strip_pcboard_colors(std::string& text) {
  return strip_codes(text, '@', [](const char* s, std::size_t at, std::size_t size) -> std::size_t {
    return size - at >= 4 && s[at + 1] == 'X' && is_code_char(s[at + 2]) && is_code_char(s[at + 3]) ? 4 : 0;
  });
}

std::string& strip_wildcat_colors(std::string& text) {
  return strip_codes(text, '@', [](const char* s, std::size_t at, std::size_t size) -> std::size_t {
    return size - at >= 4 && is_code_char(s[at + 1]) && is_code_char(s[at + 2]) && s[at + 3] == '@' ? 4 : 0;
  });
}

std::string& strip_pipe_colors(std::string& text) {
  return strip_codes(text, '|', [](const char* s, std::size_t at, std::size_t size) -> std::size_t {
    return size - at >= 3 && is_code_char(s[at + 1]) && is_code_char(s[at + 2]) ? 3 : 0;
  });
}

std::string& strip_ansi(std::string& text) {
  // An escape byte followed by "[" opens a sequence of parameter bytes ended
  // by a final byte, removed with them. Any other byte (a control byte, 0x7F,
  // a byte from 0x80 up) ends the sequence and stays, looked at afresh: an
  // escape byte there may open the next sequence. The end of the text ends
  // one too.
  return strip_codes(text, '\x1b', [](const char* s, std::size_t at, std::size_t size) -> std::size_t {
    if (size - at < 2 || s[at + 1] != '[') return 0;
    std::size_t end = at + 2;
    while (end < size && is_ansi_parameter(s[end])) ++end;
    if (end < size && is_ansi_final(s[end])) ++end;
    return end - at;
  });
}

unsigned color_lead_ins(std::string_view text) {
  unsigned found = 0;
  std::size_t i = 0;
  if (text.size() >= 16) {
    ByteVector at{}, bar{}, esc{};
    const auto take = [&](const char* p) {
      const ByteVector v = load_vector(p);
      at |= lanes_equal(v, splat('@'));
      bar |= lanes_equal(v, splat('|'));
      esc |= lanes_equal(v, splat(0x1b));
    };
    for (; i + 16 <= text.size(); i += 16) take(text.data() + i);
    // The last bytes in one more vector that overlaps the one before: a byte
    // seen twice changes nothing.
    if (i < text.size()) take(text.data() + text.size() - 16);
    return (any_lane(at) ? kLeadInAt : 0u) | (any_lane(bar) ? kLeadInBar : 0u) | (any_lane(esc) ? kLeadInEsc : 0u);
  }
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = load_word(text.data() + i);
    const std::uint64_t at = has_zero_byte(word ^ broadcast('@'));
    const std::uint64_t bar = has_zero_byte(word ^ broadcast('|'));
    const std::uint64_t esc = has_zero_byte(word ^ broadcast(0x1b));
    if ((at | bar | esc) == 0) continue;  // the usual case: eight plain bytes
    found |= (at ? kLeadInAt : 0u) | (bar ? kLeadInBar : 0u) | (esc ? kLeadInEsc : 0u);
  }
  static constexpr auto kLeadIn = [] {
    std::array<unsigned char, 256> table{};
    table['@'] = kLeadInAt;
    table['|'] = kLeadInBar;
    table[0x1b] = kLeadInEsc;
    return table;
  }();
  for (; i < text.size(); ++i) found |= kLeadIn[static_cast<unsigned char>(text[i])];
  return found;
}

std::size_t find_color_lead_in(std::string_view text, std::size_t from) {
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = load_word(text.data() + i);
    const std::uint64_t lanes = zero_lanes(word ^ broadcast('@')) | zero_lanes(word ^ broadcast('|')) |
                                zero_lanes(word ^ broadcast(0x1b));
    if (lanes != 0) return i + static_cast<std::size_t>(std::countr_zero(lanes)) / 8;
  }
  for (; i < text.size(); ++i) {
    if (text[i] == '@' || text[i] == '|' || text[i] == 0x1b) return i;
  }
  return text.size();
}

std::string& strip_all_colors(std::string& text) {
  const unsigned found = color_lead_ins(text);
  if (found & kLeadInEsc) strip_ansi(text);
  if (found & kLeadInBar) strip_pipe_colors(text);
  if (found & kLeadInAt) strip_pcboard_colors(strip_wildcat_colors(text));
  return text;
}

}  // namespace vork

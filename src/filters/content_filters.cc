#include "filters/content_filters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "filters/byte_scan.h"
#include "filters/char_class.h"
#include "filters/trigger_scan.h"

namespace vork {

bool starts_with_zipzap_label(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kLabels = {
      "Files: ", "Compression Ratio: ", "Uncompressed Size: ", "Uploaded by: "};
  return std::any_of(kLabels.begin(), kLabels.end(),
                     [text](std::string_view label) { return text.starts_with(label); });
}

std::string& strip_zipzap(std::string& text) {
  if (is_zipzap_line(text)) text.clear();
  return text;
}

namespace {

#if defined(__x86_64__)
/// The lanes of the sixteen bytes `v` that hold a letter or digit, as 0xFF.
inline __m128i alnum_lanes16(__m128i v) {
  const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  return _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit),
                      _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter));
}
#endif

/// The index of the first letter or digit of `s` from `from` on, or `size`
/// when there is none: sixteen bytes at a time, the last block ending with
/// the text. The squeeze drops whole graphics runs with it.
std::size_t find_alnum(const char* s, std::size_t from, std::size_t size) {
#if defined(__x86_64__)
  for (; from + 16 <= size; from += 16) {
    const auto alnum = static_cast<unsigned>(
        _mm_movemask_epi8(alnum_lanes16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from)))));
    if (alnum != 0) return from + static_cast<std::size_t>(std::countr_zero(alnum));
  }
  if (from < size && size >= 16) {
    const std::size_t last = size - 16;
    const auto alnum = static_cast<unsigned>(_mm_movemask_epi8(
                           alnum_lanes16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + last))))) >>
                       (from - last);
    return alnum != 0 ? from + static_cast<std::size_t>(std::countr_zero(alnum)) : size;
  }
#endif
  while (from < size && !is_alnum(static_cast<unsigned char>(s[from]))) ++from;
  return from;
}

/// Moves the bytes the squeeze copies as they stand from `read` on down to
/// `write` (never past it), and returns how many: a letter or digit stands
/// at `read`, and every byte is copied up to the first CR or the first
/// other byte followed by another or by the end. The byte before that stop
/// is then a letter or digit. Sixteen bytes at a time; the 200 MB benchmark
/// listing's graphics runs sit between long runs of words.
std::size_t copy_verbatim(char* s, std::size_t read, std::size_t write, std::size_t size) {
  const std::size_t from = read;
  const auto other_at = [s](std::size_t i) { return !is_alnum(static_cast<unsigned char>(s[i])); };
#if defined(__x86_64__)
  for (; read + 16 <= size; read += 16, write += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + read));
    const auto other = ~static_cast<unsigned>(_mm_movemask_epi8(alnum_lanes16(v))) & 0xFFFFu;
    const unsigned next_other = read + 16 == size || other_at(read + 16) ? 1u : 0u;
    const unsigned stops = (other & ((other >> 1) | (next_other << 15))) |
                           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    if (stops != 0) {
      const auto k = static_cast<std::size_t>(std::countr_zero(stops));
      if (write != read) std::memmove(s + write, s + read, k);
      return read + k - from;
    }
    if (write != read) _mm_storeu_si128(reinterpret_cast<__m128i*>(s + write), v);
  }
#endif
  for (; read < size; ++read) {
    if (s[read] == '\r' || (other_at(read) && (read + 1 == size || other_at(read + 1)))) break;
    s[write++] = s[read];
  }
  return read - from;
}

}  // namespace

bool squeeze_may_change(std::string_view text) { return scan_triggers(text).squeeze; }

std::string& squeeze_graphics(std::string& text) {
  if (!squeeze_may_change(text)) return text;
  return squeeze_graphics_unchecked(text);
}

std::string& squeeze_graphics_unchecked(std::string& text) {
  char* const s = text.data();
  const std::size_t size = text.size();
  const auto alnum_at = [s](std::size_t i) { return is_alnum(static_cast<unsigned char>(s[i])); };
  std::size_t read = 0;
  std::size_t write = 0;
  // Set when a graphic byte was kept in front of a word; the next run of
  // graphic bytes may then keep a blank in its second position.
  bool pending = false;
  // Whether the byte before `read` in the original text was a letter or digit
  // (that byte may already have been overwritten by a blank).
  bool prev_alnum = false;
  while (read < size) {
    const char c = s[read];
    if (alnum_at(read)) {
      // A run of letters and digits stays whole, and so does a lone other
      // byte between two of them, the step at a run's last byte keeping it;
      // at the end of such a stretch that step keeps the byte after it
      // unless that is a CR.
      const std::size_t kept = copy_verbatim(s, read, write, size);
      read += kept;
      write += kept;
      if (read < size && s[read] != '\r') {
        s[write++] = s[read++];
        prev_alnum = false;
      } else {
        prev_alnum = true;
      }
      continue;
    }
    const bool next_alnum = read + 1 < size && alnum_at(read + 1);
    if (next_alnum) {
      s[write++] = c;
      s[write++] = s[read + 1];
      pending = true;
      read += 2;
      prev_alnum = true;
    } else {
      if (pending) {
        pending = false;
        if (c != '\r') s[write++] = prev_alnum ? c : ' ';
      }
      read += 1;
      prev_alnum = false;
      // With nothing pending, every other byte up to the one before the
      // next letter or digit goes as this one did: skip them.
      if (read < size) {
        const std::size_t next = find_alnum(s, read, size);
        if (next > read + 1) read = next - 1;
      }
    }
  }
  text.resize(write);
  return text;
}

namespace {

/// What the high-ASCII filter writes for one byte from 0x80 up.
struct HighByte {
  char letters[2];
  unsigned char length;  ///< 0: the byte is removed
};

/// The letters of code page 437 as plain ASCII letters, and the no-break
/// space as a blank, by byte value less 0x80; every other byte is removed.
constexpr std::array<HighByte, 128> kHighBytes = [] {
  std::array<HighByte, 128> table{};
  const auto set = [&table](unsigned first, unsigned last, const char* letters) {
    const auto length = static_cast<unsigned char>(letters[1] == '\0' ? 1 : 2);
    for (unsigned b = first; b <= last; ++b) table[b - 0x80] = HighByte{{letters[0], letters[1]}, length};
  };
  set(0x80, 0x80, "C");
  set(0x81, 0x81, "u");
  set(0x82, 0x82, "e");
  set(0x83, 0x86, "a");
  set(0x87, 0x87, "c");
  set(0x88, 0x8A, "e");
  set(0x8B, 0x8D, "i");
  set(0x8E, 0x8F, "A");
  set(0x90, 0x90, "E");
  set(0x91, 0x91, "ae");
  set(0x92, 0x92, "AE");
  set(0x93, 0x95, "o");
  set(0x96, 0x97, "u");
  set(0x98, 0x98, "y");
  set(0x99, 0x99, "O");
  set(0x9A, 0x9A, "U");
  set(0xA0, 0xA0, "a");
  set(0xA1, 0xA1, "i");
  set(0xA2, 0xA2, "o");
  set(0xA3, 0xA3, "u");
  set(0xA4, 0xA4, "n");
  set(0xA5, 0xA5, "N");
  set(0xE1, 0xE1, "ss");
  set(0xFF, 0xFF, " ");
  return table;
}();

}  // namespace

std::string& strip_high_ascii(std::string& text) {
  const std::size_t first = find_high_byte(text);
  if (first == text.size()) return text;
  // First pass, in place: bytes below 0x80 stay, a letter of one ASCII
  // letter replaces its byte, the rest go; a letter of two keeps its byte
  // for now, as a mark, since the text cannot grow in this pass.
  char* s = text.data();
  std::size_t write = first;
  std::size_t grow = 0;
  for (std::size_t read = first; read < text.size(); ++read) {
    const auto b = static_cast<unsigned char>(s[read]);
    if (b < 0x80) {
      s[write++] = s[read];
      continue;
    }
    const HighByte& high = kHighBytes[b - 0x80];
    if (high.length == 1) s[write++] = high.letters[0];
    if (high.length == 2) {
      s[write++] = s[read];
      ++grow;
    }
  }
  text.resize(write + grow);
  if (grow == 0) return text;
  // Second pass, from the end: each mark becomes its two letters. Only the
  // marks are bytes from 0x80 up now, and the text only grows here.
  s = text.data();
  std::size_t to = write + grow;
  for (std::size_t from = write; from > 0 && to > from;) {
    const char c = s[--from];
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      s[--to] = c;
    } else {
      s[--to] = kHighBytes[b - 0x80].letters[1];
      s[--to] = kHighBytes[b - 0x80].letters[0];
    }
  }
  return text;
}

}  // namespace vork

#include "output/record_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filters/byte_vector.h"
#include "platform/cp437.h"

namespace vork {

namespace {

/// What one byte of the text becomes in the output: itself, its UTF-8
/// character, or an escape; eight bytes, so that one copy of fixed size
/// moves any of them.
struct Replacement {
  char bytes[7];
  unsigned char size;
};
static_assert(sizeof(Replacement::bytes) <= 8, "the eight bytes more of text_room take the last copy");

/// Sets `r` to `text`, at most seven bytes.
constexpr void set(Replacement& r, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) r.bytes[i] = text[i];
  r.size = static_cast<unsigned char>(text.size());
}

/// Every byte as its UTF-8 character: ASCII as itself, the bytes from 0x80
/// up as the characters of code page 437.
constexpr std::array<Replacement, 256> utf8_table() {
  std::array<Replacement, 256> table{};
  for (std::size_t b = 0; b < 0x100; ++b) set(table[b], kCp437Utf8[b].view());
  return table;
}

/// The bytes inside a JSON string.
constexpr std::array<Replacement, 256> kJson = [] {
  std::array<Replacement, 256> table = utf8_table();
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t b = 0; b < 0x20; ++b) {
    const char escaped[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
    set(table[b], std::string_view(escaped, 6));
  }
  set(table['\b'], "\\b");
  set(table['\f'], "\\f");
  set(table['\n'], "\\n");
  set(table['\r'], "\\r");
  set(table['\t'], "\\t");
  set(table['"'], "\\\"");
  set(table['\\'], "\\\\");
  return table;
}();

/// The bytes inside a quoted CSV field.
constexpr std::array<Replacement, 256> kCsv = [] {
  std::array<Replacement, 256> table = utf8_table();
  set(table['"'], "\"\"");
  return table;
}();

/// How many bytes the table pass takes at a time once a byte needs it.
constexpr std::size_t kBurst = 16;

/// 0xFF in every lane of `v` whose byte is not written as itself: from 0x80
/// up, the quote, and for JSON the control bytes and the backslash.
template <bool kJsonText>
ByteVector changed_lanes(ByteVector v) {
  ByteVector hit = reinterpret_cast<ByteVector>(v >= splat(0x80)) | lanes_equal(v, splat('"'));
  if constexpr (kJsonText) hit |= reinterpret_cast<ByteVector>(v < splat(0x20)) | lanes_equal(v, splat('\\'));
  return hit;
}

/// The index of the first byte from `i` on that is not written as itself,
/// or text.size() when there is none; sixteen bytes at a time, the last of
/// them in one more look: the text's final sixteen bytes, or all of a
/// shorter text padded with letters.
template <bool kJsonText>
std::size_t next_changed(std::string_view text, std::size_t i) {
  for (; i + 16 <= text.size(); i += 16) {
    const ByteVector hit = changed_lanes<kJsonText>(load_vector(text.data() + i));
    if (any_lane(hit)) {
      std::uint64_t low = 0;
      std::uint64_t high = 0;
      mask_words(hit, low, high);
      return i + static_cast<std::size_t>(low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high)) / 8;
    }
  }
  if (i == text.size()) return i;
  char last[16];
  std::size_t base = 0;
  if (text.size() >= 16) {
    base = text.size() - 16;
    std::memcpy(last, text.data() + base, 16);
  } else {
    std::memset(last, 'a', sizeof last);
    std::memcpy(last, text.data(), text.size());
  }
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  mask_words(changed_lanes<kJsonText>(load_vector(last)), low, high);
  // Lanes before `i` were looked at already.
  const std::size_t seen = i - base;
  if (seen >= 8) {
    low = 0;
    high &= ~std::uint64_t{0} << (8 * (seen - 8));
  } else {
    low &= ~std::uint64_t{0} << (8 * seen);
  }
  if (low != 0) return base + static_cast<std::size_t>(std::countr_zero(low)) / 8;
  if (high != 0) return base + 8 + static_cast<std::size_t>(std::countr_zero(high)) / 8;
  return text.size();
}

/// Puts `text` through the table at `to`: one copy of fixed size a byte.
template <bool kJsonText>
char* put_through(std::string_view text, char* to) {
  const std::array<Replacement, 256>& table = kJsonText ? kJson : kCsv;
  for (const char c : text) {
    const Replacement& r = table[static_cast<unsigned char>(c)];
    std::memcpy(to, r.bytes, sizeof r.bytes);
    to += r.size;
  }
  return to;
}

/// Writes `text` through the table: runs of bytes written as themselves in
/// one write each; from each byte that is not, the next sixteen bytes
/// through the table, in one write.
template <bool kJsonText>
void write_through(std::string_view text, OutputBuffer& out) {
  char burst[text_room(kBurst)];
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t changed = next_changed<kJsonText>(text, i);
    out.write(text.substr(i, changed - i));
    i = changed;
    const std::size_t end = std::min(text.size(), i + kBurst);
    const char* p = put_through<kJsonText>(text.substr(i, end - i), burst);
    i = end;
    out.write(std::string_view(burst, static_cast<std::size_t>(p - burst)));
  }
}

}  // namespace

void write_json_text(std::string_view text, OutputBuffer& out) { write_through<true>(text, out); }

void write_csv_text(std::string_view text, OutputBuffer& out) { write_through<false>(text, out); }

char* json_text(std::string_view text, char* to) { return put_through<true>(text, to); }

char* csv_text(std::string_view text, char* to) { return put_through<false>(text, to); }

bool csv_needs_quotes(std::string_view text) {
  // Fields are a few bytes long: a plain loop beats a search of four bytes.
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace vork

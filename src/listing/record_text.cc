#include "listing/record_text.h"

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

/// True for a byte that is not written as itself: from 0x80 up, the quote,
/// and for JSON the control bytes and the backslash.
template <bool kJsonText>
constexpr bool is_changed(unsigned char b) {
  if constexpr (kJsonText) return b >= 0x80 || b < 0x20 || b == '"' || b == '\\';
  return b >= 0x80 || b == '"';
}

/// The index of the first byte from `i` on that is_changed, or text.size()
/// when there is none; sixteen bytes at a time, then one.
template <bool kJsonText>
std::size_t next_changed(std::string_view text, std::size_t i) {
  for (; i + 16 <= text.size(); i += 16) {
    const ByteVector v = load_vector(text.data() + i);
    ByteVector hit = reinterpret_cast<ByteVector>(v >= splat(0x80)) | lanes_equal(v, splat('"'));
    if constexpr (kJsonText) hit |= reinterpret_cast<ByteVector>(v < splat(0x20)) | lanes_equal(v, splat('\\'));
    if (any_lane(hit)) {
      std::uint64_t low = 0;
      std::uint64_t high = 0;
      mask_words(hit, low, high);
      return i + static_cast<std::size_t>(low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high)) / 8;
    }
  }
  while (i < text.size() && !is_changed<kJsonText>(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

/// Writes `text` through the table: runs of bytes written as themselves in
/// one write each; from each byte that is not, the next sixteen bytes
/// through the table, in one write.
template <bool kJsonText>
void write_through(std::string_view text, OutputBuffer& out) {
  const std::array<Replacement, 256>& table = kJsonText ? kJson : kCsv;
  char burst[kBurst * sizeof(Replacement)];
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t changed = next_changed<kJsonText>(text, i);
    out.write(text.substr(i, changed - i));
    i = changed;
    const std::size_t end = std::min(text.size(), i + kBurst);
    char* p = burst;
    for (; i < end; ++i) {
      const Replacement& r = table[static_cast<unsigned char>(text[i])];
      std::memcpy(p, r.bytes, sizeof r.bytes);
      p += r.size;
    }
    out.write(std::string_view(burst, static_cast<std::size_t>(p - burst)));
  }
}

}  // namespace

void write_json_text(std::string_view text, OutputBuffer& out) { write_through<true>(text, out); }

void write_csv_text(std::string_view text, OutputBuffer& out) { write_through<false>(text, out); }

bool csv_needs_quotes(std::string_view text) {
  // Fields are a few bytes long: a plain loop beats a search of four bytes.
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace vork

#include "listing/record_text.h"

#include <array>
#include <cstddef>

#include "platform/cp437.h"

namespace vork {

namespace {

/// What one byte of the text becomes: nothing when it stays as it is (most
/// of ASCII), else the bytes written in its place.
struct Replacement {
  char bytes[6];
  unsigned char size;
};

/// Sets `r` to `text`, at most six bytes.
constexpr void set(Replacement& r, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) r.bytes[i] = text[i];
  r.size = static_cast<unsigned char>(text.size());
}

/// Every byte from 0x80 up as its UTF-8 character.
constexpr void set_high_bytes(std::array<Replacement, 256>& table) {
  for (std::size_t b = 0x80; b < 0x100; ++b) set(table[b], kCp437Utf8[b].view());
}

/// The replacements inside a JSON string.
constexpr std::array<Replacement, 256> kJson = [] {
  std::array<Replacement, 256> table{};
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
  set_high_bytes(table);
  return table;
}();

/// The replacements inside a quoted CSV field.
constexpr std::array<Replacement, 256> kCsv = [] {
  std::array<Replacement, 256> table{};
  set(table['"'], "\"\"");
  set_high_bytes(table);
  return table;
}();

/// Writes `text` through `table`: the runs of bytes that stay as they are
/// in one write each, the others by their replacements.
void write_through(std::string_view text, const std::array<Replacement, 256>& table, OutputBuffer& out) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Replacement& r = table[static_cast<unsigned char>(text[i])];
    if (r.size == 0) continue;
    out.write(text.substr(run, i - run));
    out.write(std::string_view(r.bytes, r.size));
    run = i + 1;
  }
  out.write(text.substr(run));
}

}  // namespace

void write_json_text(std::string_view text, OutputBuffer& out) { write_through(text, kJson, out); }

void write_csv_text(std::string_view text, OutputBuffer& out) { write_through(text, kCsv, out); }

bool csv_needs_quotes(std::string_view text) { return text.find_first_of(",\"\r\n") != std::string_view::npos; }

}  // namespace vork

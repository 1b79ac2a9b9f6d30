#include "filters/color_strippers.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "filters/byte_scan.h"
#include "filters/byte_vector.h"

namespace vork {

namespace {

constexpr std::size_t kFamilies = kColorFamilies.size();

/// The distinct lead bytes of the families, each with the families it opens.
struct LeadBytes {
  std::array<unsigned char, kFamilies> bytes{};
  std::array<ColorSet, kFamilies> families{};
  std::size_t count = 0;
};

constexpr LeadBytes kLeads = [] {
  LeadBytes leads;
  for (const ColorFamily& family : kColorFamilies) {
    std::size_t i = 0;
    while (i < leads.count && leads.bytes[i] != family.lead) ++i;
    if (i == leads.count) leads.bytes[leads.count++] = family.lead;
  }
  for (std::size_t i = 0; i < leads.count; ++i) leads.families[i] = families_led_by(leads.bytes[i]);
  return leads;
}();

/// For every byte, the families it opens (none for most).
constexpr std::array<ColorSet, 256> kFamiliesAt = [] {
  std::array<ColorSet, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte)
    table[byte] = families_led_by(static_cast<unsigned char>(byte));
  return table;
}();

/// Calls `each(std::integral_constant<std::size_t, L>{})` for every distinct
/// lead byte L, unrolled: the scans test all lead bytes in one go.
template <typename Each>
inline void for_each_lead(Each each) {
  [&]<std::size_t... L>(std::index_sequence<L...>) { (each(std::integral_constant<std::size_t, L>{}), ...); }
  (std::make_index_sequence<kLeads.count>{});
}

/// Offset of the first `lead` byte at or after `from`, or `size` when there
/// is none. Sixteen bytes at a time, inline: a description is short, and a
/// library search costs a call and its setup at every code. The last bytes
/// in one vector that ends with the text, its lanes before `from` ignored.
std::size_t find_lead(const char* s, std::size_t from, std::size_t size, char lead) {
  const ByteVector wanted = splat(static_cast<unsigned char>(lead));
  for (; from + 16 <= size; from += 16) {
    if (const unsigned hits = lane_bits(lanes_equal(load_vector(s + from), wanted))) {
      return from + static_cast<std::size_t>(std::countr_zero(hits));
    }
  }
  if (from == size) return size;
  if (size >= 16) {
    const std::size_t last = size - 16;
    const unsigned hits = lane_bits(lanes_equal(load_vector(s + last), wanted)) >> (from - last);
    return hits != 0 ? from + static_cast<std::size_t>(std::countr_zero(hits)) : size;
  }
  while (from < size && s[from] != lead) ++from;
  return from;
}

/// The one pass shared by every family: bytes between lead bytes are moved
/// down in blocks, and at each lead byte the family's shape tells how many
/// bytes to drop there (0 keeps the lead byte, which is then copied like any
/// byte and the bytes after it are looked at afresh). Text without a lead
/// byte is not touched.
template <std::size_t F>
std::string& strip_family(std::string& text) {
  constexpr char lead = static_cast<char>(kColorFamilies[F].lead);
  constexpr CodeShape shape = kColorFamilies[F].shape;
  char* const s = text.data();
  const std::size_t size = text.size();
  std::size_t read = find_lead(s, 0, size, lead);
  if (read == size) return text;
  std::size_t write = read;
  while (read < size) {
    const std::size_t skip = shape(s, read, size);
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

/// Strips the families of `families` in the order the indices F are given.
template <std::size_t... F>
std::string& strip_in_order(std::string& text, ColorSet families, std::index_sequence<F...>) {
  ((families & family_bit(F) ? (void)strip_family<F>(text) : (void)0), ...);
  return text;
}

/// The family indices from the last to the first.
template <std::size_t... F>
constexpr auto reversed(std::index_sequence<F...>) {
  return std::index_sequence<(kFamilies - 1 - F)...>{};
}

}  // namespace

std::string& strip_pcboard_colors(std::string& text) { return strip_family<family_index('p')>(text); }

std::string& strip_wildcat_colors(std::string& text) { return strip_family<family_index('c')>(text); }

std::string& strip_pipe_colors(std::string& text) { return strip_family<family_index('i')>(text); }

std::string& strip_ansi(std::string& text) { return strip_family<family_index('a')>(text); }

std::string& strip_colors(std::string& text, ColorSet families) {
  return strip_in_order(text, families, std::make_index_sequence<kFamilies>{});
}

ColorSet color_lead_ins(std::string_view text) {
  ColorSet found = 0;
  std::size_t i = 0;
  if (text.size() >= 16) {
    std::array<ByteVector, kLeads.count> seen{};
    const auto take = [&](const char* p) {
      const ByteVector v = load_vector(p);
      for_each_lead([&](auto l) { seen[l] |= lanes_equal(v, splat(kLeads.bytes[l])); });
    };
    for (; i + 16 <= text.size(); i += 16) take(text.data() + i);
    // The last bytes in one more vector that overlaps the one before: a byte
    // seen twice changes nothing.
    if (i < text.size()) take(text.data() + text.size() - 16);
    for_each_lead([&](auto l) { found |= any_lane(seen[l]) ? kLeads.families[l] : 0u; });
    return found;
  }
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = load_word(text.data() + i);
    std::array<std::uint64_t, kLeads.count> hits{};
    std::uint64_t any = 0;
    for_each_lead([&](auto l) {
      hits[l] = has_zero_byte(word ^ broadcast(kLeads.bytes[l]));
      any |= hits[l];
    });
    if (any == 0) continue;  // the usual case: eight plain bytes
    for_each_lead([&](auto l) { found |= hits[l] ? kLeads.families[l] : 0u; });
  }
  for (; i < text.size(); ++i) found |= kFamiliesAt[static_cast<unsigned char>(text[i])];
  return found;
}

std::size_t find_color_lead_in(std::string_view text, std::size_t from) {
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = load_word(text.data() + i);
    std::uint64_t lanes = 0;
    for_each_lead([&](auto l) { lanes |= zero_lanes(word ^ broadcast(kLeads.bytes[l])); });
    if (lanes != 0) return i + static_cast<std::size_t>(std::countr_zero(lanes)) / 8;
  }
  for (; i < text.size(); ++i) {
    if (kFamiliesAt[static_cast<unsigned char>(text[i])] != 0) return i;
  }
  return text.size();
}

std::string& strip_all_colors(std::string& text) {
  return strip_in_order(text, color_lead_ins(text), reversed(std::make_index_sequence<kFamilies>{}));
}

}  // namespace vork

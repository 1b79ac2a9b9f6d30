#include "filters/content_filters.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "filters/byte_scan.h"
#include "filters/char_class.h"

namespace vork {

bool content_test(std::string_view text, int ratio) {
  if (ratio == 0) {
    return std::any_of(text.begin(), text.end(), [](char c) { return is_alnum(static_cast<unsigned char>(c)); });
  }
  // Without a ratio switch (-1) the quotient is minus the other count, so the
  // text passes as soon as one byte is not a blank: no need to count.
  if (ratio == -1) return text.find_first_not_of(' ') != std::string_view::npos;
  // Blanks count for nothing; every other byte that is not a letter or digit
  // (tab, punctuation, control and high bytes alike) weighs against the text.
  // One table load and one add a byte: letters and digits count in the low
  // half of the sum, the other bytes in the high half.
  static constexpr auto kWeight = [] {
    std::array<std::uint64_t, 256> weight{};
    for (std::size_t b = 0; b < 256; ++b) {
      if (is_alnum(static_cast<unsigned char>(b))) {
        weight[b] = 1;
      } else if (b != ' ') {
        weight[b] = std::uint64_t{1} << 32;
      }
    }
    return weight;
  }();
  // Count in chunks, and stop as soon as the bytes still to come can no
  // longer change the outcome. A chunk's sum cannot carry from one half
  // into the other.
  constexpr std::size_t kChunk = 16;
  std::int64_t alnum = 0;
  std::int64_t other = 0;
  for (std::size_t at = 0; at < text.size(); at += kChunk) {
    std::uint64_t sum = 0;
    for (const char c : text.substr(at, kChunk)) sum += kWeight[static_cast<unsigned char>(c)];
    alnum += static_cast<std::int64_t>(sum & 0xFFFF'FFFFu);
    other += static_cast<std::int64_t>(sum >> 32);
    const auto rest = static_cast<std::int64_t>(text.size() - std::min(text.size(), at + kChunk));
    if ((other + rest) / ratio < alnum) return true;
    if (other / ratio >= alnum + rest) return false;
  }
  return other / ratio < alnum;
}

std::string& strip_zipzap(std::string& text) {
  static constexpr std::array<std::string_view, 4> kLabels = {
      "Files: ", "Compression Ratio: ", "Uncompressed Size: ", "Uploaded by: "};
  const std::string_view view = text;
  if (std::any_of(kLabels.begin(), kLabels.end(), [view](std::string_view label) { return view.starts_with(label); })) {
    text.clear();
  }
  return text;
}

std::string& squeeze_graphics(std::string& text) {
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
      // A run of letters and digits stays whole; the step at its last byte
      // also keeps the byte after it, unless that is a CR.
      do {
        s[write++] = s[read++];
      } while (read < size && alnum_at(read));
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
    }
  }
  text.resize(write);
  return text;
}

std::string& strip_high_ascii(std::string& text) {
  const std::size_t first = find_high_byte(text);
  if (first == text.size()) return text;
  const auto is_high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  text.erase(std::remove_if(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), is_high), text.end());
  return text;
}

}  // namespace vork

#include "filters/content_filters.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filters/byte_scan.h"
#include "filters/byte_vector.h"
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
  // Eight bytes are classed at once, and the count stops as soon as the
  // bytes still to come can no longer change the outcome.
  constexpr std::uint64_t kHigh = 0x8080'8080'8080'8080ull;
  std::int64_t alnum = 0;
  std::int64_t other = 0;
  const auto count = [&](std::uint64_t word, std::uint64_t lanes) {
    const std::uint64_t letters = alnum_lanes(word) & lanes;
    const std::uint64_t blanks = zero_lanes(word ^ broadcast(' ')) & lanes;
    alnum += count_lanes(letters);
    other += count_lanes(lanes & ~letters & ~blanks);
  };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    count(load_word(text.data() + i), kHigh);
    const auto rest = static_cast<std::int64_t>(text.size() - i - 8);
    if ((other + rest) / ratio < alnum) return true;
    if (other / ratio >= alnum + rest) return false;
  }
  if (i < text.size()) {
    char tail[8] = {};
    std::memcpy(tail, text.data() + i, text.size() - i);
    count(load_word(tail), kHigh >> (8 * (8 - (text.size() - i))));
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

namespace {

/// True when the squeeze cannot change `text`: it has no CR, it neither
/// starts nor ends with two other bytes (so it holds a letter or digit), and
/// no three other bytes stand together. Every step of the squeeze then
/// copies what it reads. Most descriptions are like this, and the test takes
/// eight bytes at a time without a branch, where the squeeze has one at every
/// word's end.
bool squeeze_keeps(std::string_view text) {
  const std::size_t n = text.size();
  const auto alnum = [text](std::size_t i) { return is_alnum(static_cast<unsigned char>(text[i])); };
  if (n < 2) return n == 1 && alnum(0);
  if ((!alnum(0) && !alnum(1)) || (!alnum(n - 2) && !alnum(n - 1))) return false;
  constexpr std::uint64_t kHigh = 0x8080'8080'8080'8080ull;
  std::uint64_t before = 0;  // the other lanes of the previous eight bytes
  std::uint64_t bad = 0;
  const auto check = [&](std::uint64_t word) {
    const std::uint64_t other = ~alnum_lanes(word) & kHigh;
    bad |= has_zero_byte(word ^ broadcast('\r'));
    bad |= other & ((other << 8) | (before >> 56)) & ((other << 16) | (before >> 48));
    before = other;
  };
  std::size_t i = 0;
  if (n >= 16) {
    // Sixteen bytes at a time: the classes in a vector, the runs over its two
    // halves as words, `before` standing for the sixteen bytes in front.
    ByteVector cr{};
    const auto take = [&](const char* p) {
      const ByteVector v = load_vector(p);
      cr |= lanes_equal(v, splat('\r'));
      std::uint64_t low, high;
      mask_words(~alnum_vector(v), low, high);
      low &= kHigh;
      high &= kHigh;
      bad |= low & ((low << 8) | (before >> 56)) & ((low << 16) | (before >> 48));
      bad |= high & ((high << 8) | (low >> 56)) & ((high << 16) | (low >> 48));
      before = high;
    };
    for (; i + 16 <= n; i += 16) take(text.data() + i);
    if (i < n) {
      // The last bytes in one vector that ends with the text and overlaps
      // the one before; the two bytes in front of it stand in `before`.
      const auto other_at = [&](std::size_t k, int lane) {
        return k < n && !alnum(k) ? std::uint64_t{0x80} << (8 * lane) : 0;
      };
      before = n >= 18 ? other_at(n - 18, 6) | other_at(n - 17, 7) : n == 17 ? other_at(0, 7) : 0;
      take(text.data() + n - 16);
    }
    return bad == 0 && !any_lane(cr);
  }
  for (; i + 8 <= n; i += 8) check(load_word(text.data() + i));
  if (i < n) {
    // The last bytes, padded with letters, which can neither be a CR nor
    // join a run of other bytes.
    char tail[8];
    std::memset(tail, 'a', sizeof tail);
    std::memcpy(tail, text.data() + i, n - i);
    check(load_word(tail));
  }
  return bad == 0;
}

}  // namespace

std::string& squeeze_graphics(std::string& text) {
  if (squeeze_keeps(text)) return text;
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

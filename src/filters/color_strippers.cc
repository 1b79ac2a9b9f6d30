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

/// Moves `count` bytes (sizeof(Word) to twice that) at s[read] down to
/// s[write] as two words that may overlap, both read before either is
/// written.
template <typename Word>
inline void move_two_words(char* s, std::size_t write, std::size_t read, std::size_t count) {
  Word head;
  Word tail;
  std::memcpy(&head, s + read, sizeof head);
  std::memcpy(&tail, s + read + count - sizeof tail, sizeof tail);
  std::memcpy(s + write, &head, sizeof head);
  std::memcpy(s + write + count - sizeof tail, &tail, sizeof tail);
}

/// Moves the `count` bytes at s[read] down to s[write] (write < read): a
/// description's words between codes are short, and a library call for
/// each costs more than the move. Every byte is read before the bytes it
/// may overlap are written.
inline void move_down(char* s, std::size_t write, std::size_t read, std::size_t count) {
  for (; count >= 16; count -= 16, read += 16, write += 16) {
    const ByteVector v = load_vector(s + read);
    std::memcpy(s + write, &v, sizeof v);
  }
  if (count >= 8) {
    move_two_words<std::uint64_t>(s, write, read, count);
  } else if (count >= 4) {
    move_two_words<std::uint32_t>(s, write, read, count);
  } else {
    for (std::size_t i = 0; i < count; ++i) s[write + i] = s[read + i];
  }
}

/// One family's pass over s[read, size), its result written from s[write]
/// on (write <= read; the two are the same for a pass in place): bytes
/// between lead bytes are moved down in blocks, and at each lead byte the
/// family's shape tells how many bytes to drop there (0 keeps the lead
/// byte, which is then copied like any byte and the bytes after it are
/// looked at afresh). The pass reads only bytes it has not written, so it
/// never looks at its own output. Returns where its result ends.
template <std::size_t F>
std::size_t strip_family(char* s, std::size_t read, std::size_t write, std::size_t size) {
  constexpr char lead = static_cast<char>(kColorFamilies[F].lead);
  constexpr CodeShape shape = kColorFamilies[F].shape;
  for (;;) {
    const std::size_t stop = find_lead(s, read, size, lead);
    if (write != read) move_down(s, write, read, stop - read);
    write += stop - read;
    read = stop;
    if (read == size) return write;
    const std::size_t skip = shape(s, read, size);
    if (skip == 0) {
      s[write++] = s[read++];
    } else {
      read += skip;
    }
  }
}

/// strip_family over the whole of `text`, in place.
template <std::size_t F>
std::string& strip_family(std::string& text) {
  text.resize(strip_family<F>(text.data(), 0, 0, text.size()));
  return text;
}

/// For every family, the families that come before it in the pass order
/// `Order` (an index_sequence of family indices).
template <std::size_t... F>
constexpr std::array<ColorSet, kFamilies> families_before(std::index_sequence<F...>) {
  std::array<ColorSet, kFamilies> before{};
  ColorSet seen = 0;
  ((before[F] = seen, seen |= family_bit(F)), ...);
  return before;
}

/// The lead bytes of a set of families, for the scan between codes.
struct LeadScan {
  ByteVector first, second, third;  ///< each lead byte in every lane; repeated when fewer
  ColorSet families;                ///< the set
};

static_assert(kLeads.count <= 3, "LeadScan holds three lead bytes");

/// For every set of families, its lead bytes, the first repeated when fewer.
constexpr auto kScanBytes = [] {
  std::array<std::array<unsigned char, 3>, family_bit(kFamilies)> table{};
  for (ColorSet families = 0; families < table.size(); ++families) {
    std::size_t count = 0;
    for (std::size_t l = 0; l < kLeads.count; ++l) {
      if (kLeads.families[l] & families) table[families][count++] = kLeads.bytes[l];
    }
    for (std::size_t i = count; i < 3; ++i) table[families][i] = table[families][0];
  }
  return table;
}();

/// The scan for the lead bytes of `families` (not empty).
inline LeadScan lead_scan(ColorSet families) {
  const std::array<unsigned char, 3>& bytes = kScanBytes[families];
  return {splat(bytes[0]), splat(bytes[1]), splat(bytes[2]), families};
}

/// Lane bits of the lanes of `v` that hold a lead byte of the scan.
inline unsigned lead_lanes(ByteVector v, const LeadScan& scan) {
  return lane_bits(lanes_equal(v, scan.first) | lanes_equal(v, scan.second) | lanes_equal(v, scan.third));
}

/// Bit k set where s[from + k] leads a family of the scan, for the 64
/// bytes from s[from] or those up to the end: four vectors, the last one
/// ending with the text when fewer than sixteen bytes remain.
inline std::uint64_t lead_bits(const char* s, std::size_t from, std::size_t size, const LeadScan& scan) {
  const std::size_t count = size - from < 64 ? size - from : 64;
  std::uint64_t bits = 0;
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) bits |= std::uint64_t{lead_lanes(load_vector(s + from + i), scan)} << i;
  if (i == count) return bits;
  if (size >= 16) {
    // Here from + count is the end of the text.
    const unsigned last = lead_lanes(load_vector(s + from + count - 16), scan) >> (16 - (count - i));
    return bits | std::uint64_t{last} << i;
  }
  for (; i < count; ++i) {
    if (kFamiliesAt[static_cast<unsigned char>(s[from + i])] & scan.families) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

/// Finds lead bytes of a scan's families one after another, at offsets
/// that never go back: 64 bytes are classed at a time and kept as bits, so
/// that the next lead byte of a description dense with codes costs a shift
/// and a bit search.
class LeadCursor {
 public:
  /// A cursor over s[0, size) for the lead bytes of `scan`.
  LeadCursor(const char* s, std::size_t size, const LeadScan& scan)
      : s_(s), size_(size), scan_(scan), bits_(lead_bits(s, 0, size, scan)) {}

  /// The offset of the first lead byte at or after `from` (not before any
  /// offset asked for earlier), or the size when there is none.
  std::size_t next(std::size_t from) {
    for (;;) {
      if (const std::size_t k = from - base_; k < 64) {
        if (const std::uint64_t rest = bits_ >> k) return from + static_cast<std::size_t>(std::countr_zero(rest));
        from = base_ + 64;
      }
      if (from >= size_) return size_;
      base_ = from;
      bits_ = lead_bits(s_, from, size_, scan_);
    }
  }

 private:
  const char* s_;
  std::size_t size_;
  LeadScan scan_;
  std::size_t base_ = 0;  ///< the offset of the bytes bits_ classes
  std::uint64_t bits_;    ///< bit k set where s[base_ + k] is a lead byte
};

template <std::size_t Depth, std::size_t... F>
bool passes_on_nested(const char* s, std::size_t from, std::size_t to, std::size_t size, ColorSet earlier,
                      std::index_sequence<F...> order);

/// True when the passes of `earlier`, none holding a byte back at `from`,
/// give s[from, to) on to the passes after them as it stands: no code of
/// theirs opens there. A pass's answer at its lead byte, read from the text
/// itself, holds only while the passes before it (in the order `Order`)
/// give on all its shape read, which is checked the same way, at most
/// `Depth` passes deep (each step leaves out at least one pass).
template <std::size_t Depth, std::size_t... F>
[[gnu::always_inline]] inline bool passes_on(const char* s, std::size_t from, std::size_t to, std::size_t size,
                                             ColorSet earlier, std::index_sequence<F...> order) {
  static constexpr std::array<ColorSet, kFamilies> kBefore = families_before(order);
  for (std::size_t q = from; q < to; ++q) {
    const ColorSet led = kFamiliesAt[static_cast<unsigned char>(s[q])] & earlier;
    if (led == 0) continue;
    const auto takes = [&](auto family) {
      constexpr std::size_t i = decltype(family)::value;
      if ((led & family_bit(i)) == 0) return false;
      const std::size_t length = kColorFamilies[i].shape(s, q, size);
      if (length != 0) return true;
      const ColorSet before = earlier & kBefore[i];
      if (before == 0) return false;
      if constexpr (Depth > 1) {
        return !passes_on_nested<Depth - 1>(s, q + 1, q + kColorFamilies[i].reach(s, q, size, length), size, before,
                                            order);
      } else {
        return true;  // deeper than the passes go: not reached
      }
    };
    if ((takes(std::integral_constant<std::size_t, F>{}) || ...)) return false;
  }
  return true;
}

/// passes_on for the passes a pass's shape hangs on, out of line: needed
/// only where codes of three families stand in each other's way.
template <std::size_t Depth, std::size_t... F>
[[gnu::noinline]] bool passes_on_nested(const char* s, std::size_t from, std::size_t to, std::size_t size,
                                        ColorSet earlier, std::index_sequence<F...> order) {
  return passes_on<Depth>(s, from, to, size, earlier, order);
}

/// What the chain of passes does with a lead byte that every pass meets
/// with nothing held back.
struct LeadOutcome {
  std::size_t drop = 0;  ///< bytes one pass takes away as its code, or 0
  bool tangled = false;  ///< a pass's answer hangs on what an earlier pass does after it
};

/// The passes of `families` in the order `Order`, at the lead byte s[at];
/// `next` is the first lead byte of any of them after it. Each pass whose
/// lead byte it is reads its code from the text as it stands, which is what
/// the pass would see when the passes before it give on every byte its
/// shape read: sure when no lead byte stands among those bytes, and checked
/// when one does. When one of them might not, the outcome is tangled and
/// the caller takes the slow way.
template <std::size_t... F>
inline LeadOutcome lead_outcome(const char* s, std::size_t at, std::size_t next, std::size_t size, ColorSet families,
                                std::index_sequence<F...> order) {
  static constexpr std::array<ColorSet, kFamilies> kBefore = families_before(order);
  const ColorSet led = kFamiliesAt[static_cast<unsigned char>(s[at])] & families;
  LeadOutcome outcome;
  const auto pass = [&](auto family) {
    constexpr std::size_t i = decltype(family)::value;
    if ((led & family_bit(i)) == 0) return false;
    const std::size_t length = kColorFamilies[i].shape(s, at, size);
    if (const ColorSet earlier = families & kBefore[i]; earlier != 0) {
      const std::size_t reach = at + kColorFamilies[i].reach(s, at, size, length);
      if (next < reach && !passes_on<kFamilies>(s, next, reach, size, earlier, order)) {
        outcome.tangled = true;
        return true;
      }
    }
    outcome.drop = length;
    return length != 0;
  };
  (pass(std::integral_constant<std::size_t, F>{}) || ...);
  return outcome;
}

/// The passes of `families`, one after the other in the order given, over
/// the text from s[read] on, their result written from s[write]: the slow
/// way, for a stretch where one pass's codes are tangled with another's.
template <std::size_t First, std::size_t... Rest>
std::size_t strip_one_by_one(char* s, std::size_t read, std::size_t write, std::size_t size, ColorSet families,
                             std::index_sequence<First, Rest...>) {
  std::size_t end = families & family_bit(First) ? strip_family<First>(s, read, write, size) : [&] {
    std::memmove(s + write, s + read, size - read);
    return write + (size - read);
  }();
  ((end = families & family_bit(Rest) ? strip_family<Rest>(s, write, write, end) : end), ...);
  return end;
}

/// Strips the families of `families` as their passes would, one after the
/// other in the order `order`, but in one pass. Every pass meets a byte
/// that leads none of its codes by giving it on, so a stretch without lead
/// bytes goes through all of them as it stands and is moved down in one
/// block. At a lead byte each pass in turn reads its code from the text:
/// as long as the passes before it give on what it reads unchanged, that is
/// what it would have seen, and after a code or a lead byte that no pass
/// takes every pass again holds nothing back. Where a pass's code is
/// tangled with an earlier pass's (taking one code out makes or breaks
/// another), the rest of the text goes through the passes one by one.
template <std::size_t... F>
std::string& strip_in_order(std::string& text, ColorSet families, std::index_sequence<F...> order) {
  if (families == 0) return text;
  char* const s = text.data();
  const std::size_t size = text.size();
  LeadCursor leads(s, size, lead_scan(families));
  std::size_t read = leads.next(0);
  std::size_t write = read;
  while (read < size) {
    std::size_t next = leads.next(read + 1);
    const LeadOutcome outcome = lead_outcome(s, read, next, size, families, order);
    if (outcome.tangled) {
      text.resize(strip_one_by_one(s, read, write, size, families, order));
      return text;
    }
    if (outcome.drop != 0) {
      read += outcome.drop;
      if (next < read) next = leads.next(read);
    } else {
      s[write++] = s[read++];
    }
    if (write != read) move_down(s, write, read, next - read);
    write += next - read;
    read = next;
  }
  text.resize(write);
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
  // One family alone needs no care for the others: its own pass is tighter.
  return [&]<std::size_t... F>(std::index_sequence<F...> order)->std::string& {
    if (((families == family_bit(F) ? (strip_family<F>(text), true) : false) || ...)) return text;
    return strip_in_order(text, families, order);
  }
  (std::make_index_sequence<kFamilies>{});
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
  return strip_in_order(text, family_bit(kFamilies) - 1, reversed(std::make_index_sequence<kFamilies>{}));
}

}  // namespace vork

#include "filters/trigger_scan.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "filters/byte_scan.h"
#include "filters/char_class.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vork {

namespace {

/// True when the byte is neither a letter nor a digit: what the squeeze
/// calls other.
bool other_at(std::string_view text, std::size_t i) { return !is_alnum(static_cast<unsigned char>(text[i])); }

/// The squeeze's tests at the two ends of the text: a text of fewer than two
/// bytes changes unless it is one letter or digit; a longer one changes when
/// it starts or ends with two other bytes.
bool squeeze_ends_change(std::string_view text) {
  const std::size_t n = text.size();
  if (n < 2) return !(n == 1 && !other_at(text, 0));
  return (other_at(text, 0) && other_at(text, 1)) || (other_at(text, n - 2) && other_at(text, n - 1));
}

/// The lead bytes of the colour families.
constexpr unsigned char kAt = '@';
constexpr unsigned char kBar = '|';
constexpr unsigned char kEsc = 0x1B;

/// The lead bytes seen, as the families they open.
constexpr ColorSet families_of(bool at, bool bar, bool esc) {
  return (at ? families_led_by(kAt) : 0u) | (bar ? families_led_by(kBar) : 0u) | (esc ? families_led_by(kEsc) : 0u);
}

static_assert((families_led_by(kAt) | families_led_by(kBar) | families_led_by(kEsc)) ==
                  (family_bit(kColorFamilies.size()) - 1),
              "the scans test the lead bytes of every family");

#if defined(__x86_64__)

/// The trigger bits the kernels gather over a text: which lead bytes, CRs
/// and high bytes occur.
constexpr unsigned kAtBit = 0x01;
constexpr unsigned kBarBit = 0x02;
constexpr unsigned kEscBit = 0x04;
constexpr unsigned kCrBit = 0x08;
constexpr unsigned kHighBit = 0x10;
constexpr char kTriggerBits = 0x1F;

/// The families each combination of the three lead-byte bits opens.
constexpr std::array<ColorSet, 8> kFamiliesOfLeads = [] {
  std::array<ColorSet, 8> table{};
  for (unsigned bits = 0; bits < 8; ++bits) {
    table[bits] = families_of((bits & kAtBit) != 0, (bits & kBarBit) != 0, (bits & kEscBit) != 0);
  }
  return table;
}();

/// The triggers read off the bits a kernel gathered and whether the squeeze
/// found its cue in the other bytes.
Triggers triggers_of(unsigned bits, bool squeeze_cue) {
  Triggers t;
  t.colors = kFamiliesOfLeads[bits & 7];
  t.high = (bits & kHighBit) != 0;
  t.squeeze = squeeze_cue || (bits & kCrBit) != 0;
  return t;
}

/// True when the other bits of a whole text, `n` of them (1 to 64), bit k
/// for byte k, hold a run of three or two at either end.
bool squeeze_cue_of(std::uint64_t other, std::size_t n) {
  const std::uint64_t pairs = other & (other >> 1);  // bit k: bytes k and k + 1 are other
  if (n < 2) return (other & 1) != 0;
  return ((pairs & (other >> 2)) != 0) | (((pairs | (pairs >> (n - 2))) & 1) != 0);
}

/// The runs of other bytes over a text longer than 64 bytes, taken in
/// words of 64 bits one after the other: a run of three anywhere, crossing
/// the words' edges too, and two other bytes at either end.
struct RunTracker {
  std::uint64_t runs = 0;
  unsigned carry = 0;  ///< bit 0: the byte two before the next word is other; bit 1: the byte just before
  bool ends = false;

  /// The first word, of 64 bytes.
  void first(std::uint64_t other) {
    runs = other & (other >> 1) & (other >> 2);
    ends = (other & 3) == 3;
    carry = static_cast<unsigned>(other >> 62);
  }

  /// A word of `length` bytes (1 to 64) after those taken; `last` when it
  /// ends the text.
  void next(std::uint64_t other, std::size_t length, bool last) {
    runs |= other & (other >> 1) & (other >> 2);
    runs |= ((carry == 3 && (other & 1) != 0) || ((carry & 2) != 0 && (other & 3) == 3)) ? 1 : 0;
    const unsigned last2 = length >= 2 ? static_cast<unsigned>(other >> (length - 2)) & 3
                                       : (carry >> 1) | static_cast<unsigned>((other & 1) << 1);
    if (last) ends = ends || last2 == 3;
    carry = last2;
  }
};

/// Sixteen bytes at `p`, whatever their alignment.
inline __m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

/// The bytes of a text of 1 to 15 bytes laid in the low lanes of a vector
/// with no read past the text: two loads of eight, of four or three of one
/// byte, overlapping in the middle; the lanes above them are zero, which is
/// no trigger. The `spread` of the lanes' bits back to the bytes they hold
/// goes with it.
struct ShortText {
  __m128i v;
  std::size_t n;

  ShortText(const char* s, std::size_t length) : n(length) {
    if (n >= 8) {
      std::uint64_t a, b;
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + n - 8, 8);
      v = _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
    } else if (n >= 4) {
      std::uint32_t a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + n - 4, 4);
      v = _mm_cvtsi64_si128(static_cast<long long>(a | (std::uint64_t{b} << 32)));
    } else {
      const auto byte = [s](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(s[i])}; };
      v = _mm_cvtsi32_si128(static_cast<int>(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16));
    }
  }

  /// The other bits of the text from those of the vector's lanes.
  std::uint64_t spread(std::uint32_t lanes) const {
    if (n >= 8) return (lanes & 0xFFu) | std::uint64_t{(lanes >> 8) & 0xFFu} << (n - 8);
    if (n >= 4) return (lanes & 0xFu) | std::uint64_t{(lanes >> 4) & 0xFu} << (n - 4);
    return (lanes & 1u) | std::uint64_t{(lanes >> 1) & 1u} << (n / 2) | std::uint64_t{(lanes >> 2) & 1u} << (n - 1);
  }
};

/// The other bits of 16 to 64 bytes at `p` through a kernel that takes
/// sixteen at a time: blocks of sixteen, the last one ending with the bytes
/// and overlapping the one before.
template <typename Kernel>
[[gnu::always_inline]] inline std::uint64_t other_by16(Kernel& kernel, const char* p, std::size_t n) {
  std::uint64_t other = 0;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) other |= std::uint64_t{kernel.other16(load16(p + i))} << i;
  if (i < n) other |= std::uint64_t{kernel.other16(load16(p + n - 16))} << (n - 16);
  return other;
}

/// The lanes of the sixteen bytes `v` that hold a letter or digit, as 0xFF,
/// from two range compares (A-Z folded onto a-z).
inline __m128i alnum_lanes_sse2(__m128i v) {
  const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  return _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit),
                      _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter));
}

/// One compare per class, SSE2 only: the lead bytes, CRs and high bytes as
/// lanes ORed together over all blocks (told apart once, at the end).
struct Sse2Kernel {
  __m128i at, bar, esc, cr, high;

  void init() { at = bar = esc = cr = high = _mm_setzero_si128(); }

  /// Takes sixteen bytes; returns their other bits, bit k for byte k.
  std::uint32_t other16(__m128i v) {
    const __m128i alnum = alnum_lanes_sse2(v);
    at = _mm_or_si128(at, _mm_cmpeq_epi8(v, _mm_set1_epi8(kAt)));
    bar = _mm_or_si128(bar, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kBar))));
    esc = _mm_or_si128(esc, _mm_cmpeq_epi8(v, _mm_set1_epi8(kEsc)));
    high = _mm_or_si128(high, v);
    cr = _mm_or_si128(cr, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(alnum)) & 0xFFFFu;
  }

  std::uint64_t other_upto64(const char* p, std::size_t n) { return other_by16(*this, p, n); }

  std::uint64_t other64(const char* p) { return other_by16(*this, p, 64); }

  unsigned bits() const {
    const auto any = [](__m128i v) { return _mm_movemask_epi8(v) != 0; };
    return (any(at) ? kAtBit : 0) | (any(bar) ? kBarBit : 0) | (any(esc) ? kEscBit : 0) | (any(cr) ? kCrBit : 0) |
           (any(high) ? kHighBit : 0);
  }
};

/// The class bits of the nibble lookups: the trigger bits, and the letters
/// and digits in three sets each of which is a set of high nibbles times a
/// set of low ones (0-9; A-O and a-o; P-Z and p-z), the top three bits, so
/// that a byte is a letter or digit exactly when its class is 0x20 or more.
constexpr unsigned kDigitClass = 0x20;
constexpr unsigned kLetterLowClass = 0x40;   // 0x41-0x4F, 0x61-0x6F
constexpr unsigned kLetterHighClass = 0x80;  // 0x50-0x5A, 0x70-0x7A

/// Each byte's class is the AND of the entry of its low nibble and that of
/// its high nibble: every class is one set of low nibbles times one set of
/// high ones. The sixteen entries stand twice, one copy for each half of an
/// AVX2 register.
struct NibbleTables {
  alignas(32) std::array<unsigned char, 32> low;
  alignas(32) std::array<unsigned char, 32> high;
};

constexpr NibbleTables kNibbles = [] {
  NibbleTables t{};
  for (unsigned n = 0; n < 16; ++n) {
    unsigned low = kHighBit;
    if (n == (kAt & 0xF)) low |= kAtBit;
    if (n == (kBar & 0xF)) low |= kBarBit;
    if (n == (kEsc & 0xF)) low |= kEscBit;
    if (n == ('\r' & 0xF)) low |= kCrBit;
    if (n <= 9) low |= kDigitClass;
    if (n >= 1) low |= kLetterLowClass;
    if (n <= 0xA) low |= kLetterHighClass;
    unsigned high = 0;
    if (n == (kAt >> 4)) high |= kAtBit;
    if (n == (kBar >> 4)) high |= kBarBit;
    if (n == (kEsc >> 4)) high |= kEscBit;
    if (n == ('\r' >> 4)) high |= kCrBit;
    if (n >= 8) high |= kHighBit;
    if (n == 3) high |= kDigitClass;
    if (n == 4 || n == 6) high |= kLetterLowClass;
    if (n == 5 || n == 7) high |= kLetterHighClass;
    t.low[n] = t.low[n + 16] = static_cast<unsigned char>(low);
    t.high[n] = t.high[n + 16] = static_cast<unsigned char>(high);
  }
  return t;
}();

static_assert(
    [] {
      for (unsigned c = 0; c < 256; ++c) {
        const unsigned cls = kNibbles.low[c & 0xF] & kNibbles.high[c >> 4];
        const bool want_alnum = is_alnum(static_cast<unsigned char>(c));
        if ((cls >= kDigitClass) != want_alnum) return false;
        if (((cls & kAtBit) != 0) != (c == kAt) || ((cls & kBarBit) != 0) != (c == kBar) ||
            ((cls & kEscBit) != 0) != (c == kEsc) || ((cls & kCrBit) != 0) != (c == '\r') ||
            ((cls & kHighBit) != 0) != (c >= 0x80)) {
          return false;
        }
      }
      return true;
    }(),
    "the nibble tables class every byte as the byte-at-a-time scan does");

/// The nibble tables of the content count: the letters and digits in the
/// three sets of kNibbles, as the bits 0x01 to 0x04, and the blank as 0x80.
/// A class read as a signed byte is then above zero exactly for a letter or
/// digit, and its top bit is the blank bit.
constexpr unsigned kBlankClass = 0x80;

constexpr NibbleTables kContentNibbles = [] {
  NibbleTables t{};
  for (unsigned n = 0; n < 16; ++n) {
    const unsigned alnum_low = (kNibbles.low[n] & (kDigitClass | kLetterLowClass | kLetterHighClass)) >> 5;
    const unsigned alnum_high = (kNibbles.high[n] & (kDigitClass | kLetterLowClass | kLetterHighClass)) >> 5;
    const unsigned low = alnum_low | (n == (' ' & 0xF) ? kBlankClass : 0u);
    const unsigned high = alnum_high | (n == (' ' >> 4) ? kBlankClass : 0u);
    t.low[n] = t.low[n + 16] = static_cast<unsigned char>(low);
    t.high[n] = t.high[n + 16] = static_cast<unsigned char>(high);
  }
  return t;
}();

static_assert(
    [] {
      for (unsigned c = 0; c < 256; ++c) {
        const auto cls = static_cast<signed char>(kContentNibbles.low[c & 0xF] & kContentNibbles.high[c >> 4]);
        if ((cls > 0) != is_alnum(static_cast<unsigned char>(c)) || (cls < 0) != (c == ' ')) return false;
      }
      return true;
    }(),
    "the content tables class every byte as letter or digit, blank or other");

/// A byte OR-folded over a vector's sixteen lanes.
inline unsigned fold_lanes(__m128i v) {
  std::uint64_t word = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(v, _mm_unpackhi_epi64(v, v))));
  word |= word >> 32;
  word |= word >> 16;
  word |= word >> 8;
  return static_cast<unsigned>(word & 0xFF);
}

/// The class bits of the sixteen bytes `v`, from the nibble tables.
[[gnu::target("ssse3")]] inline __m128i classes_ssse3(__m128i v) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i low =
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kNibbles.low.data())), _mm_and_si128(v, nibble));
  const __m128i high = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kNibbles.high.data())),
                                        _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
  return _mm_and_si128(low, high);
}

/// Bit 7 set in the lanes of `cls` whose class is a letter or digit: adding
/// 0x60 with saturation sets it exactly in the classes from 0x20 up.
inline __m128i alnum_of_classes(__m128i cls) { return _mm_adds_epu8(cls, _mm_set1_epi8(0x60)); }

/// Every class from two table lookups (pshufb), SSSE3: one vector of class
/// bits ORed over all blocks.
struct Ssse3Kernel {
  __m128i classes;

  [[gnu::target("ssse3")]] void init() { classes = _mm_setzero_si128(); }

  /// Takes sixteen bytes; returns their other bits, bit k for byte k.
  [[gnu::target("ssse3")]] std::uint32_t other16(__m128i v) {
    const __m128i cls = classes_ssse3(v);
    classes = _mm_or_si128(classes, cls);
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(alnum_of_classes(cls))) & 0xFFFFu;
  }

  [[gnu::target("ssse3")]] std::uint64_t other_upto64(const char* p, std::size_t n) { return other_by16(*this, p, n); }

  [[gnu::target("ssse3")]] std::uint64_t other64(const char* p) { return other_by16(*this, p, 64); }

  [[gnu::target("ssse3")]] unsigned bits() const {
    // Most descriptions hold no trigger at all: one test then says so.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(classes, _mm_set1_epi8(kTriggerBits)), _mm_setzero_si128())) ==
        0xFFFF) {
      return 0;
    }
    return fold_lanes(classes);
  }
};

/// The class bits of the thirty-two bytes `v`, from the nibble tables.
[[gnu::target("avx2")]] inline __m256i classes_avx2(__m256i v) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(kNibbles.low.data())),
                                          _mm256_and_si256(v, nibble));
  const __m256i high = _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(kNibbles.high.data())),
                                           _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
  return _mm256_and_si256(low, high);
}

/// alnum_of_classes for thirty-two lanes.
[[gnu::target("avx2")]] inline __m256i alnum_of_classes(__m256i cls) {
  return _mm256_adds_epu8(cls, _mm256_set1_epi8(0x60));
}

/// The nibble lookups thirty-two bytes at a time, AVX2; sixteen to
/// thirty-one bytes in one register from two overlapping loads.
struct Avx2Kernel {
  __m256i classes;

  [[gnu::target("avx2")]] void init() { classes = _mm256_setzero_si256(); }

  /// Takes thirty-two bytes; returns their other bits, bit k for byte k.
  [[gnu::target("avx2")]] std::uint32_t other32(__m256i v) {
    const __m256i cls = classes_avx2(v);
    classes = _mm256_or_si256(classes, cls);
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(alnum_of_classes(cls)));
  }

  /// Sixteen bytes in the low lanes; the high ones hold zeros, no trigger.
  [[gnu::target("avx2")]] std::uint32_t other16(__m128i v) {
    return other32(_mm256_inserti128_si256(_mm256_setzero_si256(), v, 0)) & 0xFFFFu;
  }

  [[gnu::target("avx2")]] std::uint64_t other_upto64(const char* p, std::size_t n) {
    if (n < 32) {
      const std::uint32_t lanes = other32(
          _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + n - 16), reinterpret_cast<const __m128i*>(p)));
      return (lanes & 0xFFFFu) | std::uint64_t{lanes >> 16} << (n - 16);
    }
    const std::uint32_t front = other32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    const std::uint32_t back = other32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 32)));
    return front | std::uint64_t{back} << (n - 32);
  }

  [[gnu::target("avx2")]] std::uint64_t other64(const char* p) { return other_upto64(p, 64); }

  [[gnu::target("avx2")]] unsigned bits() const {
    // Most descriptions hold no trigger at all: one test then says so.
    if (_mm256_testz_si256(classes, _mm256_set1_epi8(kTriggerBits))) return 0;
    return fold_lanes(_mm_or_si128(_mm256_castsi256_si128(classes), _mm256_extracti128_si256(classes, 1)));
  }
};

/// The scan with one kernel: a text of up to 64 bytes in one word of other
/// bits, gathered from loads that overlap rather than read past it; a
/// longer one in words of 64, the last one ending with the text.
template <typename Kernel>
[[gnu::always_inline]] inline Triggers scan_with(const char* s, std::size_t n) {
  Kernel kernel;
  kernel.init();
  if (n < 16) {
    if (n == 0) return Triggers{0, false, true};
    const ShortText text(s, n);
    const std::uint64_t other = text.spread(kernel.other16(text.v));
    return triggers_of(kernel.bits(), squeeze_cue_of(other, n));
  }
  if (n <= 64) {
    const std::uint64_t other = kernel.other_upto64(s, n);
    return triggers_of(kernel.bits(), squeeze_cue_of(other, n));
  }
  RunTracker runs;
  runs.first(kernel.other64(s));
  std::size_t at = 64;
  for (; at + 64 <= n; at += 64) runs.next(kernel.other64(s + at), 64, at + 64 == n);
  if (at < n) {
    // The last 64 bytes, less those already taken.
    const std::size_t rest = n - at;
    runs.next(kernel.other64(s + n - 64) >> (64 - rest), rest, true);
  }
  return triggers_of(kernel.bits(), runs.runs != 0 || runs.ends);
}

Triggers scan_sse2(std::string_view text) { return scan_with<Sse2Kernel>(text.data(), text.size()); }

[[gnu::target("ssse3")]] Triggers scan_ssse3(std::string_view text) {
  return scan_with<Ssse3Kernel>(text.data(), text.size());
}

[[gnu::target("avx2")]] Triggers scan_avx2(std::string_view text) {
  return scan_with<Avx2Kernel>(text.data(), text.size());
}

/// The letter-and-digit bits and the blank bits of up to 64 bytes, bit k
/// for byte k.
struct ContentBits {
  std::uint64_t alnum = 0;
  std::uint64_t blank = 0;

  /// The bits of `lanes` (a vector's sixteen or thirty-two lanes) added at
  /// byte `at`; lanes that stand for bytes already taken give them the same
  /// bits again.
  void add(const ContentBits& lanes, std::size_t at) {
    alnum |= lanes.alnum << at;
    blank |= lanes.blank << at;
  }
};

/// The content bits of 16 to 64 bytes at `p` through classes that take
/// sixteen bytes at a time: blocks of sixteen, the last one ending with the
/// bytes and overlapping the one before.
template <typename Classes>
[[gnu::always_inline]] inline ContentBits content_by16(const char* p, std::size_t n) {
  ContentBits bits;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) bits.add(Classes::bits16(load16(p + i)), i);
  if (i < n) bits.add(Classes::bits16(load16(p + n - 16)), n - 16);
  return bits;
}

/// The set bits of `word` in halves, quarters and bytes summed, for the
/// kernels that may run where the population count instruction does not
/// (std::popcount would be a library call there).
constexpr std::size_t count_bits(std::uint64_t word) {
  word -= (word >> 1) & 0x5555'5555'5555'5555ull;
  word = (word & 0x3333'3333'3333'3333ull) + ((word >> 2) & 0x3333'3333'3333'3333ull);
  word = (word + (word >> 4)) & 0x0F0F'0F0F'0F0F'0F0Full;
  return static_cast<std::size_t>((word * 0x0101'0101'0101'0101ull) >> 56);
}

static_assert(count_bits(0) == 0 && count_bits(~0ull) == 64 && count_bits(0x8000'0000'0000'0001ull) == 2 &&
                  count_bits(0x0123'4567'89AB'CDEFull) == 32,
              "count_bits counts every bit of the word");

/// The content classes by range compares, SSE2 only.
struct Sse2Content {
  static std::size_t count(std::uint64_t bits) { return count_bits(bits); }
  static ContentBits bits16(__m128i v) {
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(alnum_lanes_sse2(v))),
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))))};
  }
  static ContentBits upto64(const char* p, std::size_t n) { return content_by16<Sse2Content>(p, n); }
};

/// The content classes from the nibble lookups, SSSE3.
struct Ssse3Content {
  static std::size_t count(std::uint64_t bits) { return count_bits(bits); }
  [[gnu::target("ssse3")]] static ContentBits bits16(__m128i v) {
    // A byte from 0x80 up looks up zero in the low table, which is the
    // class of an other byte: its low nibble needs no mask.
    const __m128i low =
        _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kContentNibbles.low.data())), v);
    const __m128i high = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kContentNibbles.high.data())),
                                          _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F)));
    const __m128i cls = _mm_and_si128(low, high);
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(cls, _mm_setzero_si128()))),
            static_cast<std::uint32_t>(_mm_movemask_epi8(cls))};
  }
  [[gnu::target("ssse3")]] static ContentBits upto64(const char* p, std::size_t n) {
    return content_by16<Ssse3Content>(p, n);
  }
};

/// The nibble lookups thirty-two bytes at a time, AVX2; sixteen to
/// thirty-one bytes in one register from two overlapping loads.
struct Avx2Content {
  // Inlined into count_avx2, which the population count instruction
  // comes with.
  [[gnu::always_inline]] static std::size_t count(std::uint64_t bits) {
    return static_cast<std::size_t>(std::popcount(bits));
  }
  [[gnu::target("avx2")]] static ContentBits bits32(__m256i v) {
    // As in Ssse3Content, the low nibble needs no mask.
    const __m256i low =
        _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(kContentNibbles.low.data())), v);
    const __m256i high =
        _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(kContentNibbles.high.data())),
                            _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F)));
    const __m256i cls = _mm256_and_si256(low, high);
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(cls, _mm256_setzero_si256()))),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(cls))};
  }
  [[gnu::target("avx2")]] static ContentBits bits16(__m128i v) {
    return bits32(_mm256_inserti128_si256(_mm256_setzero_si256(), v, 0));
  }
  [[gnu::target("avx2")]] static ContentBits upto64(const char* p, std::size_t n) {
    ContentBits bits;
    if (n < 32) {
      const ContentBits both = bits32(
          _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + n - 16), reinterpret_cast<const __m128i*>(p)));
      bits.add({both.alnum & 0xFFFFu, both.blank & 0xFFFFu}, 0);
      bits.add({both.alnum >> 16, both.blank >> 16}, n - 16);
      return bits;
    }
    bits.add(bits32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))), 0);
    bits.add(bits32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 32))), n - 32);
    return bits;
  }
};

/// The counts with one set of classes: a text of up to 64 bytes in one
/// word of bits for each count, gathered from loads that overlap rather
/// than read past it; a longer one in words of 64, the last one ending
/// with the text and shifted down past the bytes already taken.
template <typename Classes>
[[gnu::always_inline]] inline AlnumCounts count_with(const char* s, std::size_t n) {
  const auto counts_of = [](const ContentBits& bits) {
    return AlnumCounts{Classes::count(bits.alnum), Classes::count(bits.blank)};
  };
  // Most descriptions are 16 to 64 bytes long: one test (n - 16 wraps
  // round below 16) takes them first.
  if (n - 16 <= 64 - 16) return counts_of(Classes::upto64(s, n));
  if (n < 16) {
    if (n == 0) return {};
    const ShortText text(s, n);
    const ContentBits lanes = Classes::bits16(text.v);
    return counts_of(
        {text.spread(static_cast<std::uint32_t>(lanes.alnum)), text.spread(static_cast<std::uint32_t>(lanes.blank))});
  }
  AlnumCounts counts;
  const auto add = [&counts, &counts_of](const ContentBits& bits) {
    const AlnumCounts more = counts_of(bits);
    counts.alnum += more.alnum;
    counts.blanks += more.blanks;
  };
  std::size_t at = 0;
  for (; at + 64 <= n; at += 64) add(Classes::upto64(s + at, 64));
  if (at < n) {
    const std::size_t taken = 64 - (n - at);
    const ContentBits last = Classes::upto64(s + n - 64, 64);
    add({last.alnum >> taken, last.blank >> taken});
  }
  return counts;
}

AlnumCounts count_sse2(std::string_view text) { return count_with<Sse2Content>(text.data(), text.size()); }

[[gnu::target("ssse3")]] AlnumCounts count_ssse3(std::string_view text) {
  return count_with<Ssse3Content>(text.data(), text.size());
}

// Every processor that runs AVX2 has the population count instruction, and
// the AVX2 kernel is chosen only where both are there.
[[gnu::target("avx2,popcnt")]] AlnumCounts count_avx2(std::string_view text) {
  return count_with<Avx2Content>(text.data(), text.size());
}

using ScanFunction = Triggers (*)(std::string_view);
using CountFunction = AlnumCounts (*)(std::string_view);

/// The scan and the count of one kernel.
struct KernelFunctions {
  ScanFunction scan;
  CountFunction count;
};

/// The functions of `kernel`.
KernelFunctions functions_of(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::kAvx2:
      return {scan_avx2, count_avx2};
    case ScanKernel::kSsse3:
      return {scan_ssse3, count_ssse3};
    case ScanKernel::kSse2:
      break;
  }
  return {scan_sse2, count_sse2};
}

/// The widest kernel the processor runs.
ScanKernel widest_kernel() {
  if (scan_kernel_runs(ScanKernel::kAvx2)) return ScanKernel::kAvx2;
  if (scan_kernel_runs(ScanKernel::kSsse3)) return ScanKernel::kSsse3;
  return ScanKernel::kSse2;
}

/// One function of the widest kernel, chosen at the first call. The threads
/// that may race to it all store the same pointer, and an atomic with no
/// guard leaves the call one load and one jump: it is made for every
/// description.
template <typename Function, Function KernelFunctions::*kFunction>
Function widest() {
  static std::atomic<Function> chosen{nullptr};
  Function function = chosen.load(std::memory_order_relaxed);
  if (function == nullptr) {
    function = functions_of(widest_kernel()).*kFunction;
    chosen.store(function, std::memory_order_relaxed);
  }
  return function;
}

#endif  // __x86_64__

}  // namespace

Triggers scan_triggers_bytewise(std::string_view text) {
  bool at = false, bar = false, esc = false;
  Triggers t;
  int others = 0;  // other bytes in a row so far
  bool run3 = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    at |= c == kAt;
    bar |= c == kBar;
    esc |= c == kEsc;
    t.high |= c >= 0x80;
    t.squeeze |= c == '\r';
    others = is_alnum(c) ? 0 : others + 1;
    run3 |= others >= 3;
  }
  t.colors = families_of(at, bar, esc);
  t.squeeze = t.squeeze || run3 || squeeze_ends_change(text);
  return t;
}

AlnumCounts count_alnum_blanks_by_words(std::string_view text) {
  AlnumCounts counts;
  const auto count = [&counts](std::uint64_t word) {
    counts.alnum += static_cast<std::size_t>(count_lanes(alnum_lanes(word)));
    counts.blanks += static_cast<std::size_t>(count_lanes(zero_lanes(word ^ broadcast(' '))));
  };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) count(load_word(text.data() + i));
  if (i < text.size()) {
    // The tail in a zeroed word: a zero byte is neither a letter nor a blank.
    char tail[8] = {};
    std::memcpy(tail, text.data() + i, text.size() - i);
    count(load_word(tail));
  }
  return counts;
}

#if defined(__x86_64__)

bool scan_kernel_runs(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case ScanKernel::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case ScanKernel::kSse2:
      break;
  }
  return true;
}

Triggers scan_triggers_with(ScanKernel kernel, std::string_view text) { return functions_of(kernel).scan(text); }

Triggers scan_triggers(std::string_view text) { return widest<ScanFunction, &KernelFunctions::scan>()(text); }

AlnumCounts count_alnum_blanks_with(ScanKernel kernel, std::string_view text) {
  return functions_of(kernel).count(text);
}

AlnumCounts count_alnum_blanks(std::string_view text) { return widest<CountFunction, &KernelFunctions::count>()(text); }

#else

bool scan_kernel_runs(ScanKernel) { return false; }

Triggers scan_triggers_with(ScanKernel, std::string_view text) { return scan_triggers_bytewise(text); }

Triggers scan_triggers(std::string_view text) { return scan_triggers_bytewise(text); }

AlnumCounts count_alnum_blanks_with(ScanKernel, std::string_view text) { return count_alnum_blanks_by_words(text); }

AlnumCounts count_alnum_blanks(std::string_view text) { return count_alnum_blanks_by_words(text); }

#endif

}  // namespace vork

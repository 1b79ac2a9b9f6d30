#include "filters/trigger_scan.h"

#include <cstdint>
#include <cstring>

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
ColorSet families_of(bool at, bool bar, bool esc) {
  return (at ? families_led_by(kAt) : 0u) | (bar ? families_led_by(kBar) : 0u) | (esc ? families_led_by(kEsc) : 0u);
}

static_assert((families_led_by(kAt) | families_led_by(kBar) | families_led_by(kEsc)) ==
                  (family_bit(kColorFamilies.size()) - 1),
              "the scans test the lead bytes of every family");

#if defined(__x86_64__)

/// One block's classes as bit masks, bit k for byte k of the block.
struct BlockMasks {
  std::uint32_t other;        ///< neither a letter nor a digit
  std::uint32_t at, bar, esc;  ///< the lead bytes
  std::uint32_t high;  ///< from 0x80 up
  std::uint32_t cr;
};

/// What the blocks seen so far hold. A run of three other bytes is found
/// across block boundaries through the other bits of the two bytes in front
/// of each block.
struct Accumulator {
  std::uint32_t at = 0, bar = 0, esc = 0, high = 0, cr = 0, run3 = 0;

  /// Takes a block of `width` bytes (16 or 32) whose two bytes in front are
  /// other where bits 0 and 1 of `before` say.
  void take(const BlockMasks& m, std::uint64_t before, unsigned width) {
    at |= m.at;
    bar |= m.bar;
    esc |= m.esc;
    high |= m.high;
    cr |= m.cr;
    const std::uint64_t ext = (std::uint64_t{m.other} << 2) | before;
    run3 |= static_cast<std::uint32_t>(ext & (ext >> 1) & (ext >> 2) & ((std::uint64_t{1} << width) - 1));
  }

  Triggers result(std::string_view text) const {
    Triggers t;
    t.colors = families_of(at != 0, bar != 0, esc != 0);
    t.high = high != 0;
    t.squeeze = cr != 0 || run3 != 0 || squeeze_ends_change(text);
    return t;
  }
};

/// The other bits of the two bytes in front of index `at` (bit 0 for at - 2,
/// bit 1 for at - 1), the bytes before the text counting as not other.
std::uint64_t before_bits(std::string_view text, std::size_t at) {
  std::uint64_t bits = 0;
  if (at >= 2 && other_at(text, at - 2)) bits |= 1;
  if (at >= 1 && other_at(text, at - 1)) bits |= 2;
  return bits;
}

/// Sixteen bytes' classes.
inline BlockMasks masks16(__m128i v) {
  const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
  const auto bits = [](__m128i m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); };
  BlockMasks m;
  m.other = ~bits(_mm_or_si128(is_digit, is_letter)) & 0xFFFFu;
  m.at = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(kAt)));
  m.bar = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kBar))));
  m.esc = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(kEsc)));
  m.high = bits(v);
  m.cr = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  return m;
}

/// The scan of a text of fewer than sixteen bytes: copied into a block
/// padded with letters, which are no trigger and join no run.
void take_short(std::string_view text, std::size_t from, Accumulator& acc) {
  const std::size_t n = text.size() - from;
  alignas(16) char block[16];
  std::memset(block, 'a', sizeof block);
  std::memcpy(block, text.data() + from, n);
  acc.take(masks16(_mm_load_si128(reinterpret_cast<const __m128i*>(block))), before_bits(text, from), 16);
}

/// Sixteen bytes at a time from `from` to the end; the last bytes in one
/// block that ends with the text and overlaps the one before.
void take_sse2(std::string_view text, std::size_t from, Accumulator& acc) {
  const std::size_t n = text.size();
  std::size_t i = from;
  std::uint64_t before = before_bits(text, from);
  for (; i + 16 <= n; i += 16) {
    const BlockMasks m = masks16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)));
    acc.take(m, before, 16);
    before = m.other >> 14;
  }
  if (i == n) return;
  if (n < 16) return take_short(text, i, acc);
  const std::size_t last = n - 16;
  acc.take(masks16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + last))), before_bits(text, last), 16);
}

/// Thirty-two bytes' classes.
[[gnu::target("avx2")]] inline BlockMasks masks32(__m256i v) {
  const __m256i digit = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
  const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit);
  const __m256i is_letter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(25)), letter);
  BlockMasks m;
  m.other = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(is_digit, is_letter)));
  m.at = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kAt))));
  m.bar = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kBar)))));
  m.esc = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kEsc))));
  m.high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
  m.cr = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))));
  return m;
}

/// Thirty-two bytes at a time; a rest of fewer than thirty-two goes to the
/// sixteen-byte scan, which overlaps back into the blocks already taken.
[[gnu::target("avx2")]] Triggers scan_avx2(std::string_view text) {
  Accumulator acc;
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::uint64_t before = 0;
  for (; i + 32 <= n; i += 32) {
    const BlockMasks m = masks32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i)));
    acc.take(m, before, 32);
    before = m.other >> 30;
  }
  if (i < n) take_sse2(text, i, acc);
  return acc.result(text);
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

#if defined(__x86_64__)

Triggers scan_triggers_sse2(std::string_view text) {
  Accumulator acc;
  take_sse2(text, 0, acc);
  return acc.result(text);
}

bool triggers_use_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// Measured with the micro-benchmarks BM_ScanTriggers* in
// filters_perftest.cc over description lines of the benchmark listing's
// kinds (g++ 12, Release, one core): see bench/README.md for the figures
// of the byte-at-a-time scan, the SSE2 scan and the AVX2 scan.
Triggers scan_triggers(std::string_view text) {
  if (triggers_use_avx2() && text.size() >= 32) return scan_avx2(text);
  return scan_triggers_sse2(text);
}

#else

Triggers scan_triggers_sse2(std::string_view text) { return scan_triggers_bytewise(text); }

bool triggers_use_avx2() { return false; }

Triggers scan_triggers(std::string_view text) { return scan_triggers_bytewise(text); }

#endif

}  // namespace vork

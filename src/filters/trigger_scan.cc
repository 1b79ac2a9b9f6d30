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

/// What the blocks seen so far hold: the lead bytes, high bytes and CRs as
/// lanes ORed together over all blocks (told apart once, at the end), and a
/// run of three other bytes, found per block from its other bits and those
/// of the two bytes in front of it.
struct Accumulator {
  __m128i at = _mm_setzero_si128(), bar = _mm_setzero_si128(), esc = _mm_setzero_si128();
  __m128i high = _mm_setzero_si128();  ///< bit 7 set in a lane where a high byte was
  __m128i cr = _mm_setzero_si128();
  std::uint32_t run3 = 0;

  /// Takes the other bits of a block of `width` bytes (16 or 32) whose two
  /// bytes in front are other where bits 0 and 1 of `before` say.
  void take_other(std::uint32_t other, std::uint64_t before, unsigned width) {
    const std::uint64_t ext = (std::uint64_t{other} << 2) | before;
    run3 |= static_cast<std::uint32_t>(ext & (ext >> 1) & (ext >> 2) & ((std::uint64_t{1} << width) - 1));
  }

  Triggers result(std::string_view text) const {
    Triggers t = result_without_ends();
    t.squeeze = t.squeeze || squeeze_ends_change(text);
    return t;
  }

  /// The same, the squeeze's tests at the text's two ends left out.
  Triggers result_without_ends() const {
    const auto any = [](__m128i v) { return _mm_movemask_epi8(v) != 0; };
    Triggers t;
    t.colors = families_of(any(at), any(bar), any(esc));
    t.high = any(high);
    t.squeeze = run3 != 0 || any(cr);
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

/// The lanes of sixteen bytes at `p` ORed into `acc`'s (the lead bytes, high
/// bytes and CRs); returns their other bits: bit k set where byte k is
/// neither a letter nor a digit.
inline std::uint32_t classify16(const char* p, Accumulator& acc) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i alnum = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit),
                                     _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter));
  acc.at = _mm_or_si128(acc.at, _mm_cmpeq_epi8(v, _mm_set1_epi8(kAt)));
  acc.bar = _mm_or_si128(acc.bar, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kBar))));
  acc.esc = _mm_or_si128(acc.esc, _mm_cmpeq_epi8(v, _mm_set1_epi8(kEsc)));
  acc.high = _mm_or_si128(acc.high, v);
  acc.cr = _mm_or_si128(acc.cr, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  return ~static_cast<std::uint32_t>(_mm_movemask_epi8(alnum)) & 0xFFFFu;
}

/// Takes sixteen bytes: their triggers into the lanes, their other bits
/// into the run check. Returns the other bits.
inline std::uint32_t take16(const char* p, std::uint64_t before, Accumulator& acc) {
  const std::uint32_t other = classify16(p, acc);
  acc.take_other(other, before, 16);
  return other;
}

/// Sixteen bytes at a time from `from` to the end; the last bytes in one
/// block that ends with the text and overlaps the one before, or, for a
/// text of fewer than sixteen bytes, in a block padded with letters, which
/// are no trigger and join no run.
void take_sse2(std::string_view text, std::size_t from, Accumulator& acc) {
  const std::size_t n = text.size();
  std::size_t i = from;
  std::uint64_t before = before_bits(text, from);
  for (; i + 16 <= n; i += 16) {
    before = take16(text.data() + i, before, acc) >> 14;
  }
  if (i == n) return;
  if (n >= 16) {
    const std::size_t last = n - 16;
    take16(text.data() + last, before_bits(text, last), acc);
    return;
  }
  alignas(16) char block[16];
  std::memset(block, 'a', sizeof block);
  std::memcpy(block, text.data() + i, n - i);
  take16(block, before, acc);
}

/// Sixteen bytes at a time, their other bits gathered into one word per
/// sixty-four bytes, so that runs and ends are read off the word with no
/// look at the bytes around a block. The last bytes come in one block that
/// ends with the text and overlaps the one before; a text of fewer than
/// sixteen bytes in a block padded with letters, which are no trigger and
/// join no run.
Triggers scan_words_sse2(std::string_view text) {
  Accumulator acc;
  const std::size_t n = text.size();
  const char* s = text.data();
  if (n < 16) {
    alignas(16) char block[16];
    std::memset(block, 'a', sizeof block);
    if (n > 0) std::memcpy(block, s, n);
    const std::uint32_t other = classify16(block, acc);
    acc.run3 = other & (other >> 1) & (other >> 2);
    // Fewer than two bytes change unless they are one letter or digit.
    const bool ends = n < 2 ? !(n == 1 && (other & 1) == 0) : (other & 3) == 3 || ((other >> (n - 2)) & 3) == 3;
    Triggers t = acc.result_without_ends();
    t.squeeze = t.squeeze || ends;
    return t;
  }
  std::uint64_t run3 = 0;
  std::uint64_t carry = 0;  // bit 0: the byte two before the group is other; bit 1: the byte just before
  bool ends = false;
  for (std::size_t group = 0; group < n; group += 64) {
    const std::size_t end = n - group < 64 ? n : group + 64;
    std::uint64_t other = 0;
    std::size_t at = group;
    for (; at + 16 <= end; at += 16) other |= std::uint64_t{classify16(s + at, acc)} << (at - group);
    if (at < end) {
      const std::size_t last = n - 16;
      const std::uint64_t bits = classify16(s + last, acc);
      other |= last >= group ? bits << (last - group) : bits >> (group - last);
    }
    run3 |= other & (other >> 1) & (other >> 2);
    const std::size_t length = end - group;
    if (group == 0) {
      ends = (other & 3) == 3;
    } else {
      // Runs across the group's start.
      run3 |= ((carry == 3 && (other & 1) != 0) || ((carry & 2) != 0 && (other & 3) == 3)) ? 1 : 0;
    }
    if (end == n) {
      const std::uint64_t last2 = length >= 2 ? (other >> (length - 2)) & 3 : (carry >> 1) | ((other & 1) << 1);
      ends = ends || last2 == 3;
    } else {
      carry = other >> 62;
    }
  }
  acc.run3 = run3 != 0 ? 1 : 0;
  Triggers t = acc.result_without_ends();
  t.squeeze = t.squeeze || ends;
  return t;
}

/// Thirty-two bytes at a time; a rest of fewer than thirty-two goes to the
/// sixteen-byte scan, which overlaps back into the blocks already taken.
[[gnu::target("avx2")]] Triggers scan_avx2(std::string_view text) {
  Accumulator acc;
  __m256i at = _mm256_setzero_si256(), bar = at, esc = at, high = at, cr = at;
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::uint64_t before = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i));
    const __m256i digit = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    const __m256i alnum = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit),
                                          _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(25)), letter));
    at = _mm256_or_si256(at, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kAt)));
    bar = _mm256_or_si256(bar, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kBar))));
    esc = _mm256_or_si256(esc, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kEsc)));
    high = _mm256_or_si256(high, v);
    cr = _mm256_or_si256(cr, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
    const auto other = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(alnum));
    acc.take_other(other, before, 32);
    before = other >> 30;
  }
  // The two halves of the wide lanes fold into the accumulator's.
  acc.at = _mm_or_si128(_mm256_castsi256_si128(at), _mm256_extracti128_si256(at, 1));
  acc.bar = _mm_or_si128(_mm256_castsi256_si128(bar), _mm256_extracti128_si256(bar, 1));
  acc.esc = _mm_or_si128(_mm256_castsi256_si128(esc), _mm256_extracti128_si256(esc, 1));
  acc.high = _mm_or_si128(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
  acc.cr = _mm_or_si128(_mm256_castsi256_si128(cr), _mm256_extracti128_si256(cr, 1));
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

/// The length from which the AVX2 scan is taken, where the processor has it.
constexpr std::size_t kAvx2From = 64;

Triggers scan_triggers_sse2(std::string_view text) { return scan_words_sse2(text); }

bool triggers_use_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// The AVX2 scan pays only on long texts: on the benchmark listing, whose
// descriptions run to some forty bytes, taking every text of 32 bytes or
// more through it cost 17.1 million instructions against 12.3 million with
// SSE2 alone (callgrind, 5 MB, all switches, one thread), the rest of a
// text shorter than 64 bytes going through the sixteen-byte blocks anyway.
// On long texts it does pay: the micro-benchmarks BM_ScanTriggers*
// (filters_perftest.cc, g++ 12, Release) scan texts of about 1,000 bytes at
// 12.9 GB/s this way against 5.5 GB/s with SSE2 alone and 0.56 GB/s a byte
// at a time; the description lines at 2.29, 2.19 and 0.55 GB/s.
Triggers scan_triggers(std::string_view text) {
  if (text.size() >= kAvx2From && triggers_use_avx2()) return scan_avx2(text);
  return scan_triggers_sse2(text);
}

#else

Triggers scan_triggers_sse2(std::string_view text) { return scan_triggers_bytewise(text); }

bool triggers_use_avx2() { return false; }

Triggers scan_triggers(std::string_view text) { return scan_triggers_bytewise(text); }

#endif

}  // namespace vork

#ifndef VORK_FILTERS_BYTE_VECTOR_H_
#define VORK_FILTERS_BYTE_VECTOR_H_

#include <cstdint>
#include <cstring>

#include "filters/byte_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vork {

/// Sixteen bytes in one vector register, through the compilers' portable
/// vector extension (SSE2 on x86-64, NEON on ARM): the scans that classify
/// every byte of a description take sixteen at a time with it. Measured
/// with callgrind on 5 MB of the benchmark listing, all switches, one
/// thread: the lead-in, squeeze and high-byte functions fell from 35.0 to
/// 22.8 million instructions, the whole run from 83.2 to 70.2 million,
/// against the eight-bytes-in-a-word scans alone (see bench/README.md).
using ByteVector = unsigned char __attribute__((vector_size(16)));

/// Sixteen bytes at `p`, whatever their alignment.
inline ByteVector load_vector(const char* p) {
  ByteVector v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

/// A vector with `byte` in every lane.
inline ByteVector splat(unsigned char byte) { return ByteVector{} + byte; }

/// 0xFF in every lane where `a` and `b` hold the same byte, else 0.
inline ByteVector lanes_equal(ByteVector a, ByteVector b) { return reinterpret_cast<ByteVector>(a == b); }

/// True when some lane of `mask` is not zero.
inline bool any_lane(ByteVector mask) {
  std::uint64_t half[2];
  std::memcpy(half, &mask, sizeof half);
  return (half[0] | half[1]) != 0;
}

/// Bit k set where lane k of `mask` (0xFF or 0 in every lane) is 0xFF.
inline unsigned lane_bits(ByteVector mask) {
#if defined(__SSE2__)
  __m128i lanes;
  std::memcpy(&lanes, &mask, sizeof lanes);
  return static_cast<unsigned>(_mm_movemask_epi8(lanes));
#else
  unsigned bits = 0;
  for (int k = 0; k < 16; ++k) bits |= (mask[k] >> 7) << k;
  return bits;
#endif
}

/// The low and the high eight lanes of `mask` as words, lane k of each in
/// its byte k, as load_word() lays bytes out: the word form the run checks
/// work on.
inline void mask_words(ByteVector mask, std::uint64_t& low, std::uint64_t& high) {
  char bytes[16];
  std::memcpy(bytes, &mask, sizeof bytes);
  low = load_word(bytes);
  high = load_word(bytes + 8);
}

}  // namespace vork

#endif  // VORK_FILTERS_BYTE_VECTOR_H_

#ifndef VORK_LISTING_PARALLELISM_H_
#define VORK_LISTING_PARALLELISM_H_

#include <cstddef>

namespace vork {

/// How the body pass is spread over threads.
struct Parallelism {
  /// Threads that clean chunks; 1: the single-threaded pass, line by line.
  unsigned threads = 1;
  /// A chunk is cut before the first entry line at or past this many bytes.
  std::size_t chunk_bytes = std::size_t{128} << 10;
};

}  // namespace vork

#endif  // VORK_LISTING_PARALLELISM_H_

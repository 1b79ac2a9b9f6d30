#include "driver/pass_spread.h"

#include <cstdlib>
#include <optional>

#include "platform/cpus.h"

namespace vork {

namespace {

/// Listings smaller than this are cleaned on one thread: below it, starting
/// the workers costs more than they save (see bench/README.md).
constexpr std::int64_t kParallelFrom = std::int64_t{2} << 20;

/// The largest chunk size VORK_CHUNK_BYTES may ask for.
constexpr long long kMaxChunkBytes = 16ll << 20;

/// The number the variable `name` holds, when it is set to nothing but a
/// decimal number from `low` to `high`.
std::optional<long long> number_in(const char* name, long long low, long long high) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  char* end = nullptr;
  const long long n = std::strtoll(value, &end, 10);
  if (end == value || *end != '\0' || n < low || n > high) return std::nullopt;
  return n;
}

}  // namespace

Parallelism parallelism_for(std::int64_t input_size) {
  Parallelism parallelism;
  if (const std::optional<long long> threads = number_in("VORK_THREADS", 1, 1024)) {
    parallelism.threads = static_cast<unsigned>(*threads);
  } else {
    parallelism.threads = input_size < kParallelFrom ? 1 : usable_cpus();
  }
  if (const std::optional<long long> bytes = number_in("VORK_CHUNK_BYTES", 1, kMaxChunkBytes)) {
    parallelism.chunk_bytes = static_cast<std::size_t>(*bytes);
  }
  return parallelism;
}

}  // namespace vork

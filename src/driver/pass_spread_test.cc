/*
 * Runs parallelism_for against a table of environment settings and listing sizes. The settings
 * live in the process environment, so each row sets or clears both variables, makes the call and
 * clears them again for the next row.
 */
#include "driver/pass_spread.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/cpus.h"

namespace vork {
namespace {

/// The spread for `input_size` with the two variables set to `threads` and
/// `chunk` (null: unset).
Parallelism spread(const char* threads, const char* chunk, std::int64_t input_size) {
  const auto set = [](const char* name, const char* value) {
    // Null removes the variable, while an empty text sets it to a value that holds no number.
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  };
  set("VORK_THREADS", threads);
  set("VORK_CHUNK_BYTES", chunk);
  const Parallelism p = parallelism_for(input_size);
  ::unsetenv("VORK_THREADS");
  ::unsetenv("VORK_CHUNK_BYTES");
  return p;
}

TEST(ParallelismFor, NumbersInRangeOnlyElseTheDefaults) {
  const std::size_t own_chunk = Parallelism{}.chunk_bytes;
  const unsigned cpus = usable_cpus();
  struct Row {
    const char* threads;
    const char* chunk;
    std::int64_t input_size;
    unsigned want_threads;
    std::size_t want_chunk;
  };
  // Limits are tested from both sides: 1024 threads and 16777216 bytes are taken, 1025 and
  // 16777217 fall back. At 1000 bytes the fallback is one thread, so reading 3x as 3 would show.
  const Row rows[] = {
      {nullptr, nullptr, 1000, 1, own_chunk},        // too small to gain from threads
      {nullptr, nullptr, 2 << 20, cpus, own_chunk},  // from 2 MiB: one per CPU
      {"4", "1", 1000, 4, 1},
      {"1024", "16777216", 1000, 1024, 16777216},
      {"0", "0", 1000, 1, own_chunk},
      {"1025", "16777217", 1000, 1, own_chunk},
      {"3x", "40k", 1000, 1, own_chunk},
      {"", "", 1000, 1, own_chunk},
      {"-2", "-40", 1000, 1, own_chunk},
  };
  for (const Row& row : rows) {
    const Parallelism p = spread(row.threads, row.chunk, row.input_size);
    EXPECT_EQ(p.threads, row.want_threads) << (row.threads ? row.threads : "unset");
    EXPECT_EQ(p.chunk_bytes, row.want_chunk) << (row.chunk ? row.chunk : "unset");
  }
}

}  // namespace
}  // namespace vork

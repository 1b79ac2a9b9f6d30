#ifndef VORK_DRIVER_PASS_SPREAD_H_
#define VORK_DRIVER_PASS_SPREAD_H_

#include <cstdint>

#include "listing/parallelism.h"

namespace vork {

/// How the pass over a listing of `input_size` bytes is spread over threads:
/// VORK_THREADS when it holds a number from 1 to 1024, else one thread for a
/// listing too small to gain, else one for each CPU the process may use; and
/// the chunk size VORK_CHUNK_BYTES holds when it is a number from 1 to
/// 16 MiB, else the pass's own. The one place the environment is read for it.
Parallelism parallelism_for(std::int64_t input_size);

}  // namespace vork

#endif  // VORK_DRIVER_PASS_SPREAD_H_

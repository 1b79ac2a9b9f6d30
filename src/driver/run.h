#ifndef VORK_DRIVER_RUN_H_
#define VORK_DRIVER_RUN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/edges.h"

namespace vork {

/// One whole run of the program over `args` (argument 0 being the program):
/// validation, set-up, the pass over the listing and the report, reaching the
/// system through `edges`; or the usage text or the version when asked for.
/// `out` and `err` are the consoles on standard output and standard error.
/// `chunk_bytes` sets the size the parallel pass cuts its chunks at (0: its
/// own). Returns the exit status.
int run(const std::vector<std::string>& args, Console& out, Console& err, Edges& edges, std::size_t chunk_bytes = 0);

}  // namespace vork

#endif  // VORK_DRIVER_RUN_H_

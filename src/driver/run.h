#ifndef VORK_DRIVER_RUN_H_
#define VORK_DRIVER_RUN_H_

#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace vork {

/// One whole run of the program over `args` (argument 0 being the program):
/// validation, set-up, the pass over the listing and the report, reaching the
/// system through `files`; or the usage text or the version when asked for.
/// `out` and `err` are the consoles on standard output and standard error.
/// Returns how the run ended, the process's exit status.
ExitStatus run(const std::vector<std::string>& args, Console& out, Console& err, FileSystem& files);

}  // namespace vork

#endif  // VORK_DRIVER_RUN_H_

#include <unistd.h>

#include <string>
#include <vector>

#include "driver/out_of_memory.h"
#include "driver/run.h"
#include "platform/broken_pipe.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/standard_streams.h"

/// The vork command: cleans a BBS file-directory listing.
int main(int argc, char** argv) {
  // Before anything is opened: a closed standard stream must not lend its
  // number to the listing or the output.
  vork::open_closed_standard_streams();
  // A console that went away (a closed pipe) must not kill a run halfway;
  // an output that went away ends it by SIGPIPE once the run has seen it.
  vork::ignore_broken_pipe();
  vork::end_runs_out_of_memory_cleanly();
  std::vector<std::string> args(argv, argv + argc);
  vork::Console out = vork::Console::for_fd(STDOUT_FILENO);
  vork::Console err = vork::Console::for_fd(STDERR_FILENO);
  vork::SystemFileSystem system;
  return static_cast<int>(vork::run(args, out, err, system));
}

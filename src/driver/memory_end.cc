#include "driver/memory_end.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string_view>

#include "driver/exit_status.h"
#include "platform/break_key.h"

namespace vork {

namespace {

/// The runtime's handler, for every termination that is not ours to report.
std::terminate_handler g_previous = nullptr;

/// Called by std::terminate. Without an active exception, the usual cause is
/// a throw whose exception object could not be allocated: memory is gone.
[[noreturn]] void on_terminate() {
  // A temporary output the run cannot finish goes with it.
  remove_unfinished_output();
  if (!std::current_exception()) {
    constexpr std::string_view kMessage = "Low on memory!\n";
    ssize_t ignored = ::write(STDOUT_FILENO, kMessage.data(), kMessage.size());
    (void)ignored;
    ::_exit(kExitWrapBufferMemory);
  }
  if (g_previous != nullptr) g_previous();
  std::abort();
}

}  // namespace

void end_runs_out_of_memory_cleanly() { g_previous = std::set_terminate(on_terminate); }

}  // namespace vork

#include "driver/out_of_memory.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "driver/exit_status.h"
#include "platform/break_key.h"

namespace vork {

namespace {

/// The runtime's handler, for every termination that is not ours to report.
std::terminate_handler g_previous = nullptr;

/// The console's descriptor, read by the handler.
std::atomic<int> g_console_fd{STDOUT_FILENO};

/// Called by std::terminate. Without an active exception, the usual cause is
/// a throw whose exception object could not be allocated: memory is gone.
[[noreturn]] void on_terminate() {
  // A temporary output the run cannot finish goes with it.
  remove_unfinished_output();
  if (!std::current_exception()) {
    constexpr std::string_view kMessage = "Low on memory!\n";
    constexpr std::string_view kReason = "vork: cannot go on: Cannot allocate memory\n";
    ssize_t ignored = ::write(g_console_fd.load(), kMessage.data(), kMessage.size());
    ignored = ::write(STDERR_FILENO, kReason.data(), kReason.size());
    (void)ignored;
    ::_exit(kExitMemoryGone);
  }
  if (g_previous != nullptr) g_previous();
  std::abort();
}

}  // namespace

void end_runs_out_of_memory_cleanly() { g_previous = std::set_terminate(on_terminate); }

void set_out_of_memory_console(int console_fd) { g_console_fd.store(console_fd); }

}  // namespace vork

#include "platform/broken_pipe.h"

#include <signal.h>

#include "platform/break_key.h"

namespace vork {

namespace {

/// Whether SIGPIPE had its default action at start; written once, before
/// any thread is started.
bool g_pipe_ends_process = false;

}  // namespace

void ignore_broken_pipe() {
  struct sigaction ignore = {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous = {};
  if (::sigaction(SIGPIPE, &ignore, &previous) == 0) g_pipe_ends_process = previous.sa_handler != SIG_IGN;
}

void end_by_broken_pipe() {
  if (g_pipe_ends_process) end_by_signal(SIGPIPE);
}

}  // namespace vork

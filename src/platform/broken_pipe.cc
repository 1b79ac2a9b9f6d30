#include "platform/broken_pipe.h"

#include <pthread.h>
#include <signal.h>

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
  if (!g_pipe_ends_process) return;
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGPIPE);
}

}  // namespace vork

#include "platform/break_key.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace vork {

namespace {

// The only process-wide state: what the signal handler reads and writes.
// Atomics rather than volatile: the pass's worker threads read the flag too.
std::atomic<int> g_mode{static_cast<int>(BreakMode::kRestoreAndDie)};
std::atomic<bool> g_requested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
const char* g_restore = nullptr;
size_t g_restore_length = 0;

/// Async-signal-safe: only flags, write(2), signal(2) and raise(3).
extern "C" void on_break_signal(int sig) {
  switch (static_cast<BreakMode>(g_mode.load(std::memory_order_relaxed))) {
    case BreakMode::kAbort:
      g_requested.store(true, std::memory_order_relaxed);
      return;
    case BreakMode::kHoldOff:
      return;
    case BreakMode::kRestoreAndDie:
      if (g_restore_length > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, g_restore, g_restore_length);
        (void)ignored;
      }
      ::signal(sig, SIG_DFL);
      ::raise(sig);
      return;
  }
}

}  // namespace

void install_break_handler(BreakMode mode, std::string_view restore) {
  g_restore = restore.data();
  g_restore_length = restore.size();
  g_mode.store(static_cast<int>(mode), std::memory_order_relaxed);
  struct sigaction action = {};
  action.sa_handler = on_break_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns EINTR
  ::sigaction(SIGINT, &action, nullptr);
}

void set_break_mode(BreakMode mode) { g_mode.store(static_cast<int>(mode), std::memory_order_relaxed); }

bool break_requested() { return g_requested.load(std::memory_order_relaxed); }

}  // namespace vork

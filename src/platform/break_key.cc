#include "platform/break_key.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace vork {

namespace {

// The only process-wide state: what the signal handler reads and writes.
// Atomics rather than volatile: the pass's other threads read the flags too.
std::atomic<int> g_mode{static_cast<int>(BreakMode::kRestoreAndDie)};
std::atomic<bool> g_requested{false};
std::atomic<bool> g_stop{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
int g_restore_fd = STDOUT_FILENO;
const char* g_restore = nullptr;
size_t g_restore_length = 0;

/// The threads that may be blocked reading or writing a file, by slot; a
/// slot is in use while its flag is set.
pthread_t g_io_threads[kIoThreadSlots];
std::atomic<bool> g_io_watched[kIoThreadSlots];

/// Async-signal-safe: only atomics, write(2), pthread_kill(3), signal(2)
/// and raise(3).
extern "C" void on_break_signal(int sig, siginfo_t* info, void*) {
  switch (static_cast<BreakMode>(g_mode.load(std::memory_order_relaxed))) {
    case BreakMode::kAbort:
      // A signal this program sent one of its own threads only wakes it from
      // a blocked call; the user's break is remembered and passed on to
      // every thread that may be blocked on a file, so that it returns too.
      if (info != nullptr && info->si_code == SI_TKILL) return;
      if (g_requested.exchange(true, std::memory_order_relaxed)) return;
      for (int slot = 0; slot < kIoThreadSlots; ++slot) {
        if (g_io_watched[slot].load(std::memory_order_acquire) &&
            !pthread_equal(g_io_threads[slot], pthread_self())) {
          pthread_kill(g_io_threads[slot], sig);
        }
      }
      return;
    case BreakMode::kHoldOff:
      return;
    case BreakMode::kRestoreAndDie:
      if (g_restore_length > 0) {
        ssize_t ignored = ::write(g_restore_fd, g_restore, g_restore_length);
        (void)ignored;
      }
      ::signal(sig, SIG_DFL);
      ::raise(sig);
      return;
  }
}

}  // namespace

void install_break_handler(BreakMode mode, int console_fd, std::string_view restore) {
  g_restore_fd = console_fd;
  g_restore = restore.data();
  g_restore_length = restore.size();
  g_mode.store(static_cast<int>(mode), std::memory_order_relaxed);
  struct sigaction action = {};
  action.sa_sigaction = on_break_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocked read or write returns EINTR
  ::sigaction(SIGINT, &action, nullptr);
}

void set_break_mode(BreakMode mode) { g_mode.store(static_cast<int>(mode), std::memory_order_relaxed); }

bool break_requested() { return g_requested.load(std::memory_order_relaxed); }

void watch_io_thread(int slot) {
  g_io_threads[slot] = pthread_self();
  g_io_watched[slot].store(true, std::memory_order_release);
}

void unwatch_io_thread(int slot) { g_io_watched[slot].store(false, std::memory_order_release); }

void request_stop(int slot) {
  g_stop.store(true, std::memory_order_relaxed);
  if (g_io_watched[slot].load(std::memory_order_acquire)) pthread_kill(g_io_threads[slot], SIGINT);
}

bool stop_requested() { return g_stop.load(std::memory_order_relaxed); }

bool break_or_stop() { return break_requested() || stop_requested(); }

BreakKeyBlocked::BreakKeyBlocked() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

BreakKeyBlocked::~BreakKeyBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace vork

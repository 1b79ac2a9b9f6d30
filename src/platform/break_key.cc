#include "platform/break_key.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/job_control.h"

namespace vork {

// The signal caught, part of the handler's state (below), outside the unnamed
// namespace so that break_requested() reads it inline.
namespace break_key_state {
std::atomic<int> g_signal{0};
}  // namespace break_key_state

using break_key_state::g_signal;

namespace {

/// The signals that end a run: the break key first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

/// The signal this program sends its own threads to wake one from a blocked
/// read or write. Not one a user sends to end a run, so that it works
/// whichever of those were ignored at start; its handler does nothing.
constexpr int kWakeSignal = SIGURG;

// The only process-wide state: what the signal handler reads and writes.
// Atomics rather than volatile: the pass's other threads read the flags too.
std::atomic<int> g_mode{static_cast<int>(BreakMode::kRestoreAndDie)};
std::atomic<const char*> g_unfinished{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<const char*>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

/// The threads that may be blocked reading or writing a file, by index; an
/// index is in use while its flag is set.
pthread_t g_io_threads[kWatchedThreads];
std::atomic<bool> g_io_watched[kWatchedThreads];

/// Wakes every watched thread but the calling one from a blocked call.
void wake_io_threads() {
  for (int index = 0; index < kWatchedThreads; ++index) {
    if (g_io_watched[index].load(std::memory_order_acquire) && !pthread_equal(g_io_threads[index], pthread_self())) {
      pthread_kill(g_io_threads[index], kWakeSignal);
    }
  }
}

/// Async-signal-safe: only atomics, write(2), unlink(2), pthread_kill(3),
/// signal(2) and raise(3).
extern "C" void on_break_signal(int sig) {
  const int saved_errno = errno;
  int none = 0;
  switch (static_cast<BreakMode>(g_mode.load(std::memory_order_relaxed))) {
    case BreakMode::kAbort:
      // The first signal is remembered and passed on to every thread that
      // may be blocked on a file, so that it returns too.
      if (g_signal.compare_exchange_strong(none, sig, std::memory_order_relaxed)) wake_io_threads();
      break;
    case BreakMode::kFinish:
      break;  // it only cut short a blocked call, which is taken up again
    case BreakMode::kRestoreAndDie:
      show_cursor_for_signal();
      remove_unfinished_output();
      ::signal(sig, SIG_DFL);
      ::raise(sig);  // delivered, with its default action, once the handler returns
      break;
  }
  errno = saved_errno;
}

/// Only interrupts the call the thread is blocked in.
extern "C" void on_wake_signal(int) {}

}  // namespace

void install_break_handler() {
  g_mode.store(static_cast<int>(BreakMode::kRestoreAndDie), std::memory_order_relaxed);
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns EINTR
  action.sa_handler = on_break_signal;
  for (int sig : kEndingSignals) {
    struct sigaction current = {};
    if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
  action.sa_handler = on_wake_signal;
  ::sigaction(kWakeSignal, &action, nullptr);
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, kWakeSignal);
  pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
  ::signal(SIGXFSZ, SIG_IGN);
}

void set_break_mode(BreakMode mode) { g_mode.store(static_cast<int>(mode), std::memory_order_relaxed); }

int caught_signal() { return g_signal.load(std::memory_order_relaxed); }

void end_by_caught_signal() {
  const int sig = caught_signal();
  if (sig == 0 || sig == SIGINT) return;
  end_by_signal(sig);
}

void end_by_signal(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

void set_unfinished_output(const char* path) { g_unfinished.store(path, std::memory_order_release); }

void remove_unfinished_output() {
  if (const char* path = g_unfinished.exchange(nullptr, std::memory_order_acq_rel)) ::unlink(path);
}

void watch_io_thread(int index) {
  g_io_threads[index] = pthread_self();
  g_io_watched[index].store(true, std::memory_order_release);
}

void unwatch_io_thread(int index) { g_io_watched[index].store(false, std::memory_order_release); }

void interrupt_io_thread(int index) {
  if (g_io_watched[index].load(std::memory_order_acquire)) pthread_kill(g_io_threads[index], kWakeSignal);
}

BreakKeyBlocked::BreakKeyBlocked() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

BreakKeyBlocked::~BreakKeyBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace vork

#ifndef VORK_PLATFORM_BREAK_KEY_H_
#define VORK_PLATFORM_BREAK_KEY_H_

#include <signal.h>

#include <atomic>

namespace vork {

/// What the break key (Ctrl-C, SIGINT) and the signals that ask a process to
/// end (SIGTERM, SIGHUP, SIGQUIT) do at each stage of a run.
enum class BreakMode {
  /// Before the listing is processed: show the cursor again, remove the
  /// unfinished output, then end by the signal as the platform would.
  kRestoreAndDie,
  /// While the listing is processed: remember the signal; the run aborts at
  /// the next line.
  kAbort,
  /// Once the output is in place: the signal changes nothing; the run ends
  /// with its whole report and the status it would have had.
  kFinish,
};

/// Installs the handler of the break key and of SIGTERM, SIGHUP and SIGQUIT,
/// in kRestoreAndDie. A signal that is ignored at start (a background job,
/// `nohup`, `trap '' INT`) stays ignored. SIGXFSZ is ignored, so that a
/// write past a file-size limit fails like any other failed write.
void install_break_handler();

/// Changes what the installed handler does.
void set_break_mode(BreakMode mode);

namespace break_key_state {
/// The first signal caught while the mode was kAbort; 0: none. The handler's
/// own state, declared here only so that break_requested(), which the pass
/// asks between every two lines, reads it without a call.
extern std::atomic<int> g_signal;
}  // namespace break_key_state

/// True once one of the signals was caught while the mode was kAbort.
inline bool break_requested() { return break_key_state::g_signal.load(std::memory_order_relaxed) != 0; }

/// The first signal caught while the mode was kAbort; 0: none.
int caught_signal();

/// When the signal caught was SIGTERM, SIGHUP or SIGQUIT, ends the process
/// by it, with its default action; else returns. For the end of a run
/// that such a signal stopped, once its output is dealt with.
void end_by_caught_signal();

/// Ends the process by `sig` with its default action, unblocked in the
/// calling thread; returns only when that action does not end a process.
void end_by_signal(int sig);

/// Names the file the run created and has not put in place yet (`path`
/// must stay valid while named; nullptr: none). A signal in kRestoreAndDie
/// removes it, and so does remove_unfinished_output().
void set_unfinished_output(const char* path);

/// Removes the file named by set_unfinished_output(), if any, and forgets
/// it: for an end the process cannot otherwise clean up after.
/// Async-signal-safe.
void remove_unfinished_output();

/// How many threads may be watched at once: threads that may block reading
/// or writing a file while a run is interrupted, each known by an index
/// from 0 to kWatchedThreads - 1 that its caller picks.
inline constexpr int kWatchedThreads = 2;

/// Makes the calling thread watched thread `index`: a signal caught while
/// it is blocked on a file interrupts it, whichever thread the signal reached.
void watch_io_thread(int index);

/// Forgets watched thread `index`.
void unwatch_io_thread(int index);

/// Interrupts watched thread `index` if it is blocked on a file: after a
/// stop was asked of it through its StopToken, so that it sees the stop.
void interrupt_io_thread(int index);

/// Blocks the break key, SIGTERM, SIGHUP and SIGQUIT in the calling thread
/// while it lives, and in the threads started meanwhile: so that the signal
/// reaches a thread that reads or writes the files, where it interrupts a
/// blocked read or write, or waits until a file has been made and named.
class BreakKeyBlocked {
 public:
  BreakKeyBlocked();
  ~BreakKeyBlocked();
  BreakKeyBlocked(const BreakKeyBlocked&) = delete;
  BreakKeyBlocked& operator=(const BreakKeyBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace vork

#endif  // VORK_PLATFORM_BREAK_KEY_H_

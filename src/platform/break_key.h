#ifndef VORK_PLATFORM_BREAK_KEY_H_
#define VORK_PLATFORM_BREAK_KEY_H_

#include <signal.h>

#include <string_view>

namespace vork {

/// What the break key (Ctrl-C, SIGINT) does at each stage of a run.
enum class BreakMode {
  /// While the list loads: show the cursor again, then end as the platform would.
  kRestoreAndDie,
  /// While the listing is processed: remember the key; the run aborts at the
  /// next line.
  kAbort,
  /// Once the output is complete: ignore the key until the report is done.
  kHoldOff,
};

/// Installs the break handler in `mode`. `restore` is written to the
/// console on `console_fd` before the process dies in kRestoreAndDie; the
/// text must outlive the process's use of the handler.
void install_break_handler(BreakMode mode, int console_fd, std::string_view restore);

/// Changes what the installed handler does.
void set_break_mode(BreakMode mode);

/// True once the break key was pressed while the mode was kAbort.
bool break_requested();

/// Slots for the threads that may block reading or writing a file while the
/// listing is processed: the reading thread and the writing thread.
inline constexpr int kIoThreadSlots = 2;
inline constexpr int kReaderSlot = 0;
inline constexpr int kWriterSlot = 1;

/// Makes the calling thread the one in `slot`: a break pressed while it is
/// blocked on a file interrupts it, whichever thread the signal reached.
void watch_io_thread(int slot);

/// Forgets the thread in `slot`.
void unwatch_io_thread(int slot);

/// Asks the threads of the pass to stop, without a break (another thread
/// failed), and interrupts the thread in `slot` if it is blocked on a file.
void request_stop(int slot);

/// True once a stop was requested.
bool stop_requested();

/// True once a break or a stop was requested: where a blocked read or write
/// gives up.
bool break_or_stop();

/// Blocks the break key in the threads started while it lives, so that the
/// signal always reaches a thread that reads or writes the files, where it
/// interrupts a blocked read or write.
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

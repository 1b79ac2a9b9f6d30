#ifndef VORK_PLATFORM_BREAK_KEY_H_
#define VORK_PLATFORM_BREAK_KEY_H_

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

/// Installs the break handler in `mode`. `restore` is written to standard
/// output before the process dies in kRestoreAndDie; the text must outlive
/// the process's use of the handler.
void install_break_handler(BreakMode mode, std::string_view restore);

/// Changes what the installed handler does.
void set_break_mode(BreakMode mode);

/// True once the break key was pressed while the mode was kAbort.
bool break_requested();

}  // namespace vork

#endif  // VORK_PLATFORM_BREAK_KEY_H_

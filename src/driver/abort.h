#ifndef VORK_DRIVER_ABORT_H_
#define VORK_DRIVER_ABORT_H_

#include <string>
#include <string_view>

#include "driver/diagnostics.h"
#include "driver/exit_status.h"
#include "platform/console.h"
#include "platform/output_file.h"
#include "platform/output_target.h"

namespace vork {

/// "Ctrl-break detected." on the line after the status line.
inline constexpr std::string_view kBreakMessage = "\n         Ctrl-break detected.  Aborting!  ";

/// SIGTERM, SIGHUP or SIGQUIT asked the run to end, in place of the break's text.
inline constexpr std::string_view kTerminatedMessage = "\n         Terminated.  Aborting!  ";

/// The word-wrap buffers could not be allocated.
inline constexpr std::string_view kNoMemoryMessage = "\n\nNot enough memory to allocate buffer.  Aborting!  ";

/// The output as the abort sequence needs it, saved once when processing
/// begins. What may be deleted (the temporary file alone) was decided when
/// the output was opened, so a failed close does not change it.
struct SavedOutput {
  std::string saved_output_name;              ///< the output name exactly as typed
  OutputFile* saved_output_stream = nullptr;  ///< the output being written
  OutputTarget* saved_output_target =
      nullptr;  ///< the file behind it: the temporary file, or a device written directly
};

/// Ends a run that cannot finish: the message, the partial output closed and
/// deleted (the temporary file: never a device, a FIFO or
/// standard output), the outcome, `reason` on standard error, the cursor
/// shown again. A previous output stays as it was. Returns `status` for
/// the process to exit with.
ExitStatus abort_run(Consoles& consoles, const SavedOutput& saved, std::string_view message, std::string_view reason,
                     ExitStatus status);

/// The message of a failed write or read: "\n\nUnable to write "NAME"!  Aborting!  ".
std::string io_failure_message(std::string_view verb, std::string_view name);

}  // namespace vork

#endif  // VORK_DRIVER_ABORT_H_

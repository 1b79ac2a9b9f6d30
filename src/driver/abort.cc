#include "driver/abort.h"

#include "driver/options.h"

namespace vork {

ExitStatus abort_run(Consoles& consoles, const SavedOutput& saved, std::string_view message, std::string_view reason,
                     ExitStatus status) {
  Console& console = consoles.report;
  console.write(message);
  console.flush();
  if (OutputFile* out = saved.saved_output_stream) out->discard();
  OutputTarget* target = saved.saved_output_target;
  if (target == nullptr || target->partial_path().empty()) {
    // A device, a FIFO or standard output is not ours to delete: unlinking
    // it by name would remove the node itself, or a file that is not it.
    console.write("\n");
  } else if (target->delete_partial()) {
    console.write("(partial output file deleted)\n");
  } else {
    console.write("(error deleting partial file)\n");
  }
  print_diagnostic(consoles, reason);
  console.cursor_show();
  return status;
}

std::string io_failure_message(std::string_view verb, std::string_view name) {
  std::string message = "\n\nUnable to ";
  message.append(verb);
  message.append(" \"");
  message.append(upper_case_copy(name));
  message.append("\"!  Aborting!  ");
  return message;
}

}  // namespace vork

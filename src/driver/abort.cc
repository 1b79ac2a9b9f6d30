#include "driver/abort.h"

#include "driver/options.h"

namespace vork {

int abort_run(Consoles& consoles, const SavedOutput& saved, std::string_view message, std::string_view reason,
              int status, Edges& edges) {
  Console& console = consoles.report;
  console.write(message);
  console.flush();
  bool regular = false;
  if (OutputFile* out = saved.saved_output_stream) {
    // Noted when the output was created: the descriptor may be gone by now,
    // after a close whose last flush failed.
    regular = out->is_regular();
    out->discard();
  }
  if (!regular) {
    // A device, a FIFO or standard output is not ours to delete: unlinking
    // it by name would remove the node itself, or a file that is not it.
    console.write("\n");
  } else if (edges.delete_file(saved.saved_output_name)) {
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

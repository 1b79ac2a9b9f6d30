#include "driver/abort.h"

#include <unistd.h>

#include "driver/options.h"
#include "platform/file.h"

namespace vork {

int abort_run(Console& console, const SavedOutput& saved, std::string_view message, int status, const Seams& seams) {
  console.write(message);
  console.flush();
  bool regular = false;
  if (OutputFile* out = saved.saved_output_stream) {
    regular = out->fd() >= 0 && is_regular_file(out->fd());
    out->discard();
  }
  if (!regular) {
    // A device or a FIFO is not ours to delete: unlinking it by name would
    // remove the node itself.
    console.write("\n");
  } else if (!seams.fail_delete && ::unlink(saved.saved_output_name.c_str()) == 0) {
    console.write("(partial output file deleted)\n");
  } else {
    console.write("(error deleting partial file)\n");
  }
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

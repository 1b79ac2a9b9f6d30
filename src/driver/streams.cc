/*
 * Compares files by identity rather than by name alone, to tell whether the output is already
 * standard output and whether writing it would clobber the input.
 */
#include "driver/streams.h"

#include <unistd.h>

#include <optional>

#include "driver/options.h"
#include "platform/file.h"

namespace vork {

bool output_is_standard(const std::string& output) {
  if (output == "-") return true;
  const std::optional<FileId> named = file_id(output);
  const std::optional<FileId> standard = file_id(STDOUT_FILENO);
  return named && standard && named->same_file(*standard) && !standard->character;
}

bool input_is_output(const std::string& input, const std::string& output, bool output_is_stdout) {
  const bool input_is_stdin = input == "-";
  if (!input_is_stdin && output != "-" &&
      (upper_case_copy(input) == upper_case_copy(output) || same_existing_file(input, output))) {
    return true;
  }
  // With no standard stream on either side, the comparison by name above has settled it.
  if (!input_is_stdin && !output_is_stdout) return false;
  const std::optional<FileId> in = input_is_stdin ? file_id(STDIN_FILENO) : file_id(input);
  const std::optional<FileId> out = output_is_stdout ? file_id(STDOUT_FILENO) : file_id(output);
  // Requiring a regular file lets one terminal serve as both input and output.
  return in && out && in->regular && in->same_file(*out);
}

}  // namespace vork

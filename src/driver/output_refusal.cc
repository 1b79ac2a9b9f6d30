/*
 * Turns the way an output was refused into one line for the user. Three of the refusals share a
 * helper that ends by saying the file is left as it was; the others use the general cannot()
 * wording with the target's error number.
 */
#include "driver/output_refusal.h"

#include <cstring>

#include "driver/diagnostics.h"

namespace vork {

namespace {

/// 'TEXT': a folder or a link, named as the output's name leads to it.
std::string quoted(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text);
  quoted.append("'");
  return quoted;
}

/// "cannot VERB 'NAME' safely: WHY; it is left as it was".
std::string unsafe(std::string_view verb, std::string_view name, const std::string& why) {
  return "cannot " + std::string(verb) + " " + quoted_name(name, FileRole::kOutput) + " safely: " + why +
         "; it is left as it was";
}

}  // namespace

std::string output_refusal_reason(const OutputTarget& target, std::string_view name) {
  const std::string folder = quoted(target.folder());
  switch (target.refusal()) {
    // Both leave the switch for the final return, which words them as a failure to create the
    // output.
    case OutputRefusal::kNone:
    case OutputRefusal::kCannotCreate:
      break;
    case OutputRefusal::kCannotWrite:
      return cannot("write", name, FileRole::kOutput, target.error());
    case OutputRefusal::kNoTemporary:
      return unsafe("replace", name,
                    "no temporary file can be made in " + folder + " (" + std::strerror(target.error()) + ")");
    case OutputRefusal::kStickyFolder:
      return unsafe("replace", name,
                    "it is another user's file, and the sticky folder " + folder + " refuses a rename over it");
    case OutputRefusal::kForeignLink: {
      // With name a and link a the text reads "it is a symbolic link"; with link b it reads "it
      // leads through 'b', a symbolic link", hence the comma in this half.
      const std::string link = target.link() == name ? "it is" : "it leads through " + quoted(target.link()) + ",";
      return unsafe("write", name,
                    link + " a symbolic link that another user owns in the sticky folder " + folder +
                        ", which anyone may write to");
    }
  }
  return cannot("create", name, FileRole::kOutput, target.error());
}

}  // namespace vork

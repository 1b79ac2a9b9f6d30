/*
 * Builds the wording of the run's one-line diagnostics and writes them to the error console. The
 * text builders only return strings, so they can be combined: cannot() names the file through
 * quoted_name() and ends through with_reason(). Only the two print functions touch the consoles.
 * The prefix and the line end are added there, so the returned texts leave them out.
 */
#include "driver/diagnostics.h"

#include <cstring>

namespace vork {

void print_diagnostic(Consoles& consoles, std::string_view text) {
  consoles.report.flush();
  consoles.errors.write("vork: ");
  consoles.errors.write(text);
  consoles.errors.write("\n");
  consoles.errors.flush();
}

void print_hints(Consoles& consoles, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) print_diagnostic(consoles, text);
}

std::string list_cut_warning(std::size_t kept, std::size_t entries) {
  return "low on memory: the STRIPDIZ list was cut to " + std::to_string(kept) + " of " + std::to_string(entries) +
         " entries";
}

std::string quoted_name(std::string_view name, FileRole role) {
  if (name == "-" && role == FileRole::kInput) return "standard input";
  if (name == "-" && role == FileRole::kOutput) return "standard output";
  // A list named "-" matches neither case above and is quoted like any other name.
  std::string quoted = "'";
  quoted.append(name);
  quoted.append("'");
  return quoted;
}

std::string with_reason(std::string text, int error) {
  if (error != 0) {
    text.append(": ");
    // strerror() may reuse its buffer on a later call, so its text is copied at once.
    text.append(std::strerror(error));
  }
  return text;
}

std::string cannot(std::string_view verb, std::string_view name, FileRole role, int error) {
  std::string text = "cannot ";
  text.append(verb);
  text.append(" ");
  text.append(quoted_name(name, role));
  return with_reason(std::move(text), error);
}

std::string stray_warning(Stray why, const std::string& argument) {
  const std::string quoted = "'" + argument + "'";
  switch (why) {
    case Stray::kUnknownSwitch:
      return "ignoring " + quoted + ": no such switch";
    case Stray::kUnknownLongOption:
      return "ignoring " + quoted + ": no such option";
    case Stray::kListNotLast:
      return "ignoring " + quoted + ": a STRIPDIZ file must be the last argument";
    case Stray::kListOfThree:
      return "ignoring " + quoted + ": a STRIPDIZ file is taken only as the last of four or more arguments";
    case Stray::kNameSetsRatio:
      // argument[1] needs at least two characters, which is_ratio() requires too: "a5.lst" is
      // reported as the ratio 5.
      return quoted + " is read as the ratio " + std::string(1, argument[1]) + ", not as a STRIPDIZ file";
    case Stray::kJoinedSwitches:
      // For "-PA" the text is: only -p of '-PA' is read: write each switch on its own, as -p -a.
      return "only " + lower_case_copy(argument.substr(0, 2)) + " of " + quoted +
             " is read: write each switch on its own, as " + separate_switches(argument);
  }
  return {};
}

std::string separate_switches(std::string_view joined) {
  std::string separate;
  // Starting at 1 skips the dash that is already there, so "-p3" becomes "-p -3".
  for (std::size_t i = 1; i < joined.size(); ++i) {
    if (!separate.empty()) separate.push_back(' ');
    separate.push_back('-');
    separate.append(lower_case_copy(joined.substr(i, 1)));
  }
  return separate;
}

}  // namespace vork

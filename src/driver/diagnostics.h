#ifndef VORK_DRIVER_DIAGNOSTICS_H_
#define VORK_DRIVER_DIAGNOSTICS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "platform/console.h"

namespace vork {

/// The two consoles of a run: the report, on standard output or, when the
/// listing goes to standard output, on standard error; and standard error,
/// which takes the one-line diagnostics. Both may be the same console.
struct Consoles {
  Console& report;
  Console& errors;
};

/// Writes "vork: TEXT" and a line end on standard error, after everything
/// the report holds so far, so that on a terminal the line follows the
/// message it explains.
void print_diagnostic(Consoles& consoles, std::string_view text);

/// print_diagnostic() for each of `texts`, in order.
void print_hints(Consoles& consoles, const std::vector<std::string>& texts);

/// The three files of a run, which diagnostics name differently.
enum class FileRole { kInput, kOutput, kList };

/// How a file of the run is named in a diagnostic: 'NAME' as typed, or
/// "standard input" or "standard output" for an input or output "-".
std::string quoted_name(std::string_view name, FileRole role);

/// `text`, then ": " and the system's text for `error` (an errno value);
/// `text` alone when `error` is 0.
std::string with_reason(std::string text, int error);

/// "cannot VERB NAME: REASON".
std::string cannot(std::string_view verb, std::string_view name, FileRole role, int error);

/// The warning for a STRIPDIZ list that memory cut to `kept` of the file's
/// `entries` entries.
std::string list_cut_warning(std::size_t kept, std::size_t entries);

/// The warning for `argument`, from the third on, which does not do what it
/// looks like for the reason `why`.
std::string stray_warning(Stray why, const std::string& argument);

/// "-pa" written as the switches it runs together: "-p -a".
std::string separate_switches(std::string_view joined);

}  // namespace vork

#endif  // VORK_DRIVER_DIAGNOSTICS_H_

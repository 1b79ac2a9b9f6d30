#ifndef VORK_DRIVER_REPORT_H_
#define VORK_DRIVER_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "listing/run_options.h"
#include "platform/console.h"

namespace vork {

/// The title line and the credit line that open every run and the usage text.
void print_banner(Console& console);

/// The banner and the command line's usage text.
void print_usage(Console& console);

/// What --help shows: the usage text, then the options added to the
/// command line since.
void print_help(Console& console);

/// The settings echo, up to and including the "STRIPDIZ File" label.
void print_settings(Console& console, const RunOptions& options, std::string_view input, std::string_view output);

/// "Unable to open "NAME"!" with the name upper-cased.
void print_open_failure(Console& console, std::string_view name);

/// The two progress lines drawn while the STRIPDIZ list loads; the second
/// is left open for what follows it.
void print_list_progress(Console& console);

/// The list could not hold every entry: the warning, a pause of one second
/// so that the user sees it, and the second progress line again.
void print_list_warning(Console& console);

/// The status line up to where the percentage starts (column 39), or with
/// "Working..." in quiet mode: text in static storage.
std::string_view status_label(bool quiet);

/// The status line, without a line end: the percentage starts at column 39.
void print_status_line(Console& console, bool quiet);

/// Closes the status line once both files are closed.
void print_completion(Console& console, bool quiet);

/// The elapsed time in whole seconds since `start_ticks`.
void print_elapsed(Console& console, std::int64_t start_ticks, std::int64_t now_ticks);

/// The three lines of statistics.
void print_statistics(Console& console, const RunStats& stats);

}  // namespace vork

#endif  // VORK_DRIVER_REPORT_H_

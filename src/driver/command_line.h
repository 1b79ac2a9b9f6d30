#ifndef VORK_DRIVER_COMMAND_LINE_H_
#define VORK_DRIVER_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "listing/run_options.h"

namespace vork {

/// Where the run takes the listing's columns from.
enum class LayoutChoice {
  kAuto,     ///< learned from the listing's first lines
  kPcboard,  ///< the PCBoard DIR columns, taken as they are
};

/// The command line, read once: every role its arguments have, which the
/// run reads and never the arguments themselves.
struct CommandLine {
  Request request = Request::kRun;            ///< the first --help or --version (-h, -V), or a run
  bool has_names = false;                     ///< the listing and the output are both named
  std::string input;                          ///< argument 1, as typed
  std::string output;                         ///< argument 2, as typed
  RunOptions options;                         ///< the switches, the ratio and the output format
  LayoutChoice layout = LayoutChoice::kAuto;  ///< the last --layout
  std::optional<std::string> list;            ///< the STRIPDIZ file name, as typed
  bool no_report = false;                     ///< --no-report
  /// The diagnostics of a command line that cannot run (status 1), its
  /// hints after them; empty when it can.
  std::vector<std::string> refusal;
  /// The warnings for the arguments a run ignores or takes otherwise than
  /// they look, in argument order.
  std::vector<std::string> warnings;
  /// The hint for a first argument that is an option, said after the
  /// failure it causes.
  std::optional<std::string> order_hint;
};

/// Reads `args` (argument 0 being the program). Arguments 1 and 2 are the
/// names. From the third on, --format and --layout are set aside first, in
/// any letter case and wherever they stand, the last one winning; of the
/// others, the last names the STRIPDIZ file when at least four arguments
/// remain and it is no switch nor long option, and the rest are switches,
/// ratio switches, long options or strays.
CommandLine read_command_line(const std::vector<std::string>& args);

}  // namespace vork

#endif  // VORK_DRIVER_COMMAND_LINE_H_

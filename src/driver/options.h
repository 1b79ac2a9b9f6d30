#ifndef VORK_DRIVER_OPTIONS_H_
#define VORK_DRIVER_OPTIONS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/run_options.h"

namespace vork {

/// An argument with A to Z lower-cased: how switches are compared and how
/// names are shown.
std::string lower_case_copy(std::string_view text);

/// An argument with a to z upper-cased: how names are compared and shown in
/// messages.
std::string upper_case_copy(std::string_view text);

/// True when the argument, lower-cased, begins with one of the letter
/// switches (kSwitches).
bool is_switch(std::string_view argument);

/// What a command line asks for: a run, or one of the two texts that are
/// printed instead of one.
enum class Request { kRun, kHelp, kVersion };

/// True for one of the long options ("--help", "--format=csv"), which are
/// options wherever they stand.
bool is_long_option(std::string_view argument);

/// The index in `args` (argument 0 being the program) of the STRIPDIZ file
/// name: the last argument, when there are at least four after the program
/// and it is neither a switch nor a long option.
std::optional<std::size_t> stripdiz_argument(const std::vector<std::string>& args);

/// kHelp or kVersion for the first "--help" or "--version" anywhere, or "-h"
/// or "-V" anywhere but as the STRIPDIZ file name; else kRun.
Request requested(const std::vector<std::string>& args);

/// True when an output name would be an option mistyped into its place: a
/// switch, a ratio switch such as "-5", or a long option ("--" and more).
bool looks_like_option(std::string_view argument);

/// Why an argument from the third on does not do what it looks like.
enum class Stray {
  kUnknownSwitch,      ///< "-x": begins with a dash but is no switch
  kUnknownLongOption,  ///< "--frobnicate"
  kListNotLast,        ///< a name before the last argument: no STRIPDIZ file
  kListOfThree,        ///< a name in third and last place: no STRIPDIZ file
  kNameSetsRatio,      ///< a name such as "a5.lst" that is no STRIPDIZ file but sets the ratio
  kJoinedSwitches,     ///< "-pa": switch letters run together, of which only the first is read
};

/// One argument that a run ignores, or takes otherwise than it looks.
struct StrayArgument {
  std::size_t index;  ///< its place in `args`
  Stray why;
};

/// The arguments from the third on that set nothing, or that set the ratio
/// though they look like a file name, in order.
std::vector<StrayArgument> stray_arguments(const std::vector<std::string>& args);

/// True when an argument from the third on is "--no-report": the run writes
/// no report, only its diagnostics.
bool asks_no_report(const std::vector<std::string>& args);

/// The switches and the ratio set by arguments 3 to the last. The STRIPDIZ
/// file name is a name only: its characters set no ratio.
RunOptions parse_options(const std::vector<std::string>& args);

}  // namespace vork

#endif  // VORK_DRIVER_OPTIONS_H_

#ifndef VORK_DRIVER_OPTIONS_H_
#define VORK_DRIVER_OPTIONS_H_

#include <optional>
#include <string>
#include <string_view>

#include "driver/switches.h"

namespace vork {

/// An argument with A to Z lower-cased: how switches are compared and how
/// names are shown.
std::string lower_case_copy(std::string_view text);

/// An argument with a to z upper-cased: how names are compared and shown in
/// messages.
std::string upper_case_copy(std::string_view text);

/// The letter switch the lower-cased argument begins with ("-p", "-pcboard"),
/// or null.
const Switch* find_switch(std::string_view lowered);

/// True when the argument, lower-cased, begins with one of the letter
/// switches (kSwitches).
bool is_switch(std::string_view argument);

/// True when the lower-cased argument's second character is a digit: a
/// ratio switch, whatever its first character.
bool is_ratio(std::string_view lowered);

/// True when the lower-cased switch argument goes on past its letter with
/// nothing but switch letters and digits ("-pa", "-pcias", "-p3"): switches
/// run together, of which only the first counts. A longer word such as
/// "-pcboard" or "-quick.lst" is one switch written out.
bool joins_switches(std::string_view lowered);

/// What a command line asks for: a run, or one of the two texts that are
/// printed instead of one.
enum class Request { kRun, kHelp, kVersion };

/// "--no-report": the run writes no report, only its diagnostics.
inline constexpr std::string_view kNoReport = "--no-report";

/// True for a long option matched whole ("--help", "--version",
/// "--no-report"): an option wherever it stands, and never the list.
bool is_long_option(std::string_view argument);

/// kHelp for "--help", kVersion for "--version", kRun for any other
/// argument.
Request long_option_request(std::string_view argument);

/// The value of a long option that takes one, when `argument` is it:
/// `name` ("--format") in any letter case, then "=" and the value, or
/// nothing (an empty value). None when the argument is another.
std::optional<std::string_view> option_value(std::string_view argument, std::string_view name);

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

}  // namespace vork

#endif  // VORK_DRIVER_OPTIONS_H_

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

/// True when the argument, lower-cased, begins with one of the eleven
/// switches -p -c -i -a -s -g -n -z -u -w -q.
bool is_switch(std::string_view argument);

/// The index in `args` (argument 0 being the program) of the STRIPDIZ file
/// name: the last argument, when there are at least four after the program
/// and it is not a switch.
std::optional<std::size_t> stripdiz_argument(const std::vector<std::string>& args);

/// The switches and the ratio set by arguments 3 to the last. The STRIPDIZ
/// file name is a name only: its characters set no ratio.
RunOptions parse_options(const std::vector<std::string>& args);

}  // namespace vork

#endif  // VORK_DRIVER_OPTIONS_H_

#ifndef VORK_DRIVER_FORMAT_OPTION_H_
#define VORK_DRIVER_FORMAT_OPTION_H_

#include <string>
#include <string_view>
#include <vector>

#include "listing/run_options.h"

namespace vork {

/// True for an argument that chooses the output format: "--format" with or
/// without "=" and a value, in any letter case.
bool is_format_argument(std::string_view argument);

/// The output format the arguments after the two file names choose.
struct FormatChoice {
  OutputFormat format = OutputFormat::kDir;  ///< the last format named, or the listing
  bool known = true;                         ///< false when a format argument names none of them
  std::string unknown;                       ///< that argument's value, as typed
};

/// Reads every format argument from the third argument on (argument 0 being
/// the program): dir, jsonl or csv, the last one winning.
FormatChoice choose_format(const std::vector<std::string>& args);

/// True for an argument that chooses the listing's layout: "--layout" with
/// or without "=" and a value, in any letter case.
bool is_layout_argument(std::string_view argument);

/// The layout the arguments after the two file names choose.
struct LayoutChoice {
  bool learn = true;     ///< auto: the columns learned from the first lines; else the PCBoard ones
  bool known = true;     ///< false when a layout argument names neither
  std::string unknown;   ///< that argument's value, as typed
};

/// Reads every layout argument from the third argument on: auto or
/// pcboard, the last one winning.
LayoutChoice choose_layout(const std::vector<std::string>& args);

/// `args` less the format and layout arguments from the third on: the
/// command line that the switches, the ratio and the STRIPDIZ file name are
/// read from, so that neither is ever taken for one of them.
std::vector<std::string> without_format_arguments(const std::vector<std::string>& args);

}  // namespace vork

#endif  // VORK_DRIVER_FORMAT_OPTION_H_

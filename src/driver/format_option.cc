#include "driver/format_option.h"

#include <algorithm>

#include "driver/options.h"
#include "listing/output_formats.h"

namespace vork {

namespace {

constexpr std::string_view kFormat = "--format";
constexpr std::string_view kLayout = "--layout";

/// The first argument that may be a format argument: the two file names
/// before it are names only.
constexpr std::size_t kFirstOption = 3;

/// True when `argument` is `option`, alone or followed by "=" and a
/// value, in any letter case.
bool is_option_argument(std::string_view argument, std::string_view option) {
  const std::string lowered = lower_case_copy(argument.substr(0, option.size() + 1));
  return lowered == option || lowered == std::string(option) + "=";
}

/// The value of an option argument, after its "=", lowered and as typed.
struct OptionValue {
  std::string lowered;
  std::string_view typed;
};

OptionValue option_value(std::string_view argument, std::string_view option) {
  const std::string_view typed = argument.substr(std::min(argument.size(), option.size() + 1));
  return {lower_case_copy(typed), typed};
}

}  // namespace

bool is_format_argument(std::string_view argument) { return is_option_argument(argument, kFormat); }

bool is_layout_argument(std::string_view argument) { return is_option_argument(argument, kLayout); }

LayoutChoice choose_layout(const std::vector<std::string>& args) {
  LayoutChoice choice;
  for (std::size_t i = kFirstOption; i < args.size(); ++i) {
    if (!is_layout_argument(args[i])) continue;
    const OptionValue value = option_value(args[i], kLayout);
    if (value.lowered == "auto" || value.lowered == "pcboard") {
      choice.learn = value.lowered == "auto";
    } else if (choice.known) {
      choice.known = false;
      choice.unknown = std::string(value.typed);
    }
  }
  return choice;
}

FormatChoice choose_format(const std::vector<std::string>& args) {
  FormatChoice choice;
  for (std::size_t i = kFirstOption; i < args.size(); ++i) {
    if (!is_format_argument(args[i])) continue;
    const OptionValue value = option_value(args[i], kFormat);
    if (const OutputFormatEntry* named = find_output_format(value.lowered)) {
      choice.format = named->format;
    } else if (choice.known) {
      choice.known = false;
      choice.unknown = std::string(value.typed);
    }
  }
  return choice;
}

std::vector<std::string> without_format_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i < kFirstOption || !(is_format_argument(args[i]) || is_layout_argument(args[i]))) kept.push_back(args[i]);
  }
  return kept;
}

}  // namespace vork

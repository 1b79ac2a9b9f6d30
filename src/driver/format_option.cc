#include "driver/format_option.h"

#include <algorithm>
#include <array>

#include "driver/options.h"

namespace vork {

namespace {

constexpr std::string_view kFormat = "--format";

/// The formats by name.
struct NamedFormat {
  std::string_view name;
  OutputFormat format;
};

constexpr std::array<NamedFormat, 3> kFormats = {{
    {"dir", OutputFormat::kDir},
    {"jsonl", OutputFormat::kJsonl},
    {"csv", OutputFormat::kCsv},
}};

/// The first argument that may be a format argument: the two file names
/// before it are names only.
constexpr std::size_t kFirstOption = 3;

}  // namespace

bool is_format_argument(std::string_view argument) {
  const std::string lowered = lower_case_copy(argument.substr(0, kFormat.size() + 1));
  return lowered == kFormat || lowered == std::string(kFormat) + "=";
}

FormatChoice choose_format(const std::vector<std::string>& args) {
  FormatChoice choice;
  for (std::size_t i = kFirstOption; i < args.size(); ++i) {
    if (!is_format_argument(args[i])) continue;
    const std::string_view value = std::string_view(args[i]).substr(std::min(args[i].size(), kFormat.size() + 1));
    const std::string lowered = lower_case_copy(value);
    bool found = false;
    for (const NamedFormat& f : kFormats) {
      if (lowered == f.name) {
        choice.format = f.format;
        found = true;
      }
    }
    if (!found && choice.known) {
      choice.known = false;
      choice.unknown = std::string(value);
    }
  }
  return choice;
}

std::vector<std::string> without_format_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i < kFirstOption || !is_format_argument(args[i])) kept.push_back(args[i]);
  }
  return kept;
}

}  // namespace vork

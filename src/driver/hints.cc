#include "driver/hints.h"

#include <array>
#include <cerrno>

#include "driver/options.h"

namespace vork {

namespace {

/// The long options that take a value after "=", by name without it.
constexpr std::array<std::string_view, 2> kValuedOptions = {"--format", "--layout"};

/// The valued option `argument` names with no value ("--format" or
/// "--format=", in any letter case), or empty.
std::string_view valued_option_without_value(std::string_view argument) {
  std::string lowered = lower_case_copy(argument);
  if (lowered.ends_with('=')) lowered.pop_back();
  for (std::string_view name : kValuedOptions) {
    if (lowered == name) return name;
  }
  return {};
}

}  // namespace

std::optional<std::string> order_hint(const std::vector<std::string>& args) {
  if (args.size() < 2 || !looks_like_option(args[1])) return std::nullopt;
  return "the listing and the output file come first: vork IN OUT [switches] [list]";
}

std::optional<std::string> list_hint(std::string_view name, int error) {
  if (error != ENOENT || name.size() < 2 || name[0] != '-') return std::nullopt;
  return "with four or more arguments the last one names the STRIPDIZ list; '" + std::string(name) + "' is no file";
}

std::vector<std::string> separate_value_hints(const std::vector<std::string>& args) {
  std::vector<std::string> hints;
  for (std::size_t i = 3; i + 1 < args.size(); ++i) {
    const std::string_view name = valued_option_without_value(args[i]);
    const std::string& value = args[i + 1];
    if (name.empty() || value.empty() || value[0] == '-') continue;
    hints.push_back("write " + std::string(name) + "=" + value);
  }
  return hints;
}

}  // namespace vork

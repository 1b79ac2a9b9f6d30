#include "driver/options.h"

#include <array>

#include "filters/char_class.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// The switches, each with the field it sets.
struct Switch {
  std::string_view text;
  bool RunOptions::*field;
};

constexpr std::array<Switch, 11> kSwitches = {{
    {"-p", &RunOptions::pcboard},
    {"-c", &RunOptions::wildcat},
    {"-i", &RunOptions::pipe},
    {"-a", &RunOptions::ansi},
    {"-s", &RunOptions::high_ascii},
    {"-g", &RunOptions::graphics},
    {"-n", &RunOptions::nuked},
    {"-z", &RunOptions::zipzap},
    {"-u", &RunOptions::case_sensitive},
    {"-w", &RunOptions::wordwrap},
    {"-q", &RunOptions::quiet},
}};

/// The switch the lower-cased argument begins with, or null.
const Switch* find_switch(const std::string& lowered) {
  std::string_view head = substring(lowered, 1, 2);
  for (const Switch& s : kSwitches) {
    if (head == s.text) return &s;
  }
  return nullptr;
}

}  // namespace

std::string lower_case_copy(std::string_view text) {
  std::string copy(text);
  return to_lower(copy);
}

std::string upper_case_copy(std::string_view text) {
  std::string copy(text);
  return to_upper(copy);
}

bool is_switch(std::string_view argument) { return find_switch(lower_case_copy(argument)) != nullptr; }

std::optional<std::size_t> stripdiz_argument(const std::vector<std::string>& args) {
  if (args.size() < 5 || is_switch(args.back())) return std::nullopt;
  return args.size() - 1;
}

RunOptions parse_options(const std::vector<std::string>& args) {
  RunOptions options;
  std::optional<std::size_t> diz = stripdiz_argument(args);
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (diz && i == *diz) continue;
    std::string lowered = lower_case_copy(args[i]);
    if (const Switch* s = find_switch(lowered)) options.*(s->field) = true;
    if (lowered.size() >= 2 && is_digit(static_cast<unsigned char>(lowered[1]))) options.ratio = lowered[1] - '0';
  }
  return options;
}

}  // namespace vork

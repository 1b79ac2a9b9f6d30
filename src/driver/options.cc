#include "driver/options.h"

#include <array>

#include "driver/switches.h"
#include "filters/char_class.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// A long option, matched whole, or by its beginning when it ends in "=".
struct LongOption {
  std::string_view name;
  Request request;  ///< kRun for an option of the run itself
};

constexpr std::string_view kNoReport = "--no-report";

constexpr std::array<LongOption, 4> kLongOptions = {{
    {"--help", Request::kHelp},
    {"--version", Request::kVersion},
    {"--format=", Request::kRun},
    {kNoReport, Request::kRun},
}};

/// The long option `argument` is, or null.
const LongOption* find_long_option(std::string_view argument) {
  for (const LongOption& o : kLongOptions) {
    if (o.name.ends_with('=') ? argument.starts_with(o.name) : argument == o.name) return &o;
  }
  return nullptr;
}

/// True when the lower-cased argument's second character is a digit.
bool is_ratio(const std::string& lowered) {
  return lowered.size() >= 2 && is_digit(static_cast<unsigned char>(lowered[1]));
}

/// The switch the lower-cased argument begins with, or null.
const Switch* find_switch(const std::string& lowered) {
  std::string_view head = substring(lowered, 1, 2);
  if (head.size() != 2 || head[0] != '-') return nullptr;
  for (const Switch& s : kSwitches) {
    if (head[1] == s.letter) return &s;
  }
  return nullptr;
}

/// True when the lower-cased switch argument goes on past its letter with
/// nothing but switch letters and digits ("-pa", "-pcias", "-p3"): switches
/// run together, of which only the first counts. A longer word such as
/// "-pcboard" or "-quick.lst" is one switch written out.
bool joins_switches(const std::string& lowered) {
  if (lowered.size() <= 2) return false;
  for (std::size_t i = 2; i < lowered.size(); ++i) {
    const auto c = static_cast<unsigned char>(lowered[i]);
    if (!is_digit(c) && find_switch(std::string{'-', lowered[i]}) == nullptr) return false;
  }
  return true;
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

bool is_long_option(std::string_view argument) { return find_long_option(argument) != nullptr; }

std::optional<std::size_t> stripdiz_argument(const std::vector<std::string>& args) {
  if (args.size() < 5 || is_switch(args.back()) || is_long_option(args.back())) return std::nullopt;
  return args.size() - 1;
}

Request requested(const std::vector<std::string>& args) {
  const std::optional<std::size_t> diz = stripdiz_argument(args);
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (const LongOption* o = find_long_option(args[i]); o != nullptr && o->request != Request::kRun) {
      return o->request;
    }
    if (diz && i == *diz) continue;
    if (args[i] == "-h") return Request::kHelp;
    if (args[i] == "-V") return Request::kVersion;
  }
  return Request::kRun;
}

bool looks_like_option(std::string_view argument) {
  const std::string lowered = lower_case_copy(argument);
  return find_switch(lowered) != nullptr || (lowered.starts_with('-') && is_ratio(lowered)) ||
         argument.starts_with("--");
}

std::vector<StrayArgument> stray_arguments(const std::vector<std::string>& args) {
  std::vector<StrayArgument> strays;
  const std::optional<std::size_t> diz = stripdiz_argument(args);
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (diz && i == *diz) continue;
    const std::string lowered = lower_case_copy(args[i]);
    if (is_long_option(args[i])) continue;
    if (find_switch(lowered) != nullptr) {
      if (joins_switches(lowered)) strays.push_back({i, Stray::kJoinedSwitches});
      continue;
    }
    if (lowered.starts_with("--")) {
      strays.push_back({i, Stray::kUnknownLongOption});
    } else if (lowered.starts_with('-')) {
      if (!is_ratio(lowered)) strays.push_back({i, Stray::kUnknownSwitch});
    } else if (is_ratio(lowered)) {
      strays.push_back({i, Stray::kNameSetsRatio});
    } else {
      strays.push_back({i, args.size() == 4 ? Stray::kListOfThree : Stray::kListNotLast});
    }
  }
  return strays;
}

bool asks_no_report(const std::vector<std::string>& args) {
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == kNoReport) return true;
  }
  return false;
}

RunOptions parse_options(const std::vector<std::string>& args) {
  RunOptions options;
  std::optional<std::size_t> diz = stripdiz_argument(args);
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (diz && i == *diz) continue;
    std::string lowered = lower_case_copy(args[i]);
    if (const Switch* s = find_switch(lowered)) set(options, *s);
    if (is_ratio(lowered)) options.ratio = lowered[1] - '0';
  }
  return options;
}

}  // namespace vork

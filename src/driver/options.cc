/*
 * Classifies single arguments by their spelling, without regard to their place on the command
 * line. Letter switches are looked up in kSwitches through find_switch(), and long options are
 * matched whole against kLongOptions. find_switch() and joins_switches() compare letters as they
 * stand, so callers must lower-case the argument first.
 */
#include "driver/options.h"

#include <array>

#include "filters/char_class.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// A long option matched whole, and what it asks for.
struct LongOption {
  std::string_view name;
  Request request;  ///< kRun for an option of the run itself
};

constexpr std::array<LongOption, 3> kLongOptions = {{
    {"--help", Request::kHelp},
    {"--version", Request::kVersion},
    {kNoReport, Request::kRun},
}};

/// The long option `argument` is, or null.
const LongOption* find_long_option(std::string_view argument) {
  for (const LongOption& o : kLongOptions) {
    // The match is exact, letter case included, so "--HELP" is not found.
    if (argument == o.name) return &o;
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

const Switch* find_switch(std::string_view lowered) {
  std::string_view head = substring(lowered, 1, 2);
  if (head.size() != 2 || head[0] != '-') return nullptr;
  for (const Switch& s : kSwitches) {
    if (head[1] == s.letter) return &s;
  }
  return nullptr;
}

bool is_switch(std::string_view argument) { return find_switch(lower_case_copy(argument)) != nullptr; }

bool is_ratio(std::string_view lowered) {
  // The first character is not tested, so "a5.lst" passes; looks_like_option() adds the test for a
  // dash.
  return lowered.size() >= 2 && is_digit(static_cast<unsigned char>(lowered[1]));
}

bool joins_switches(std::string_view lowered) {
  if (lowered.size() <= 2) return false;
  for (std::size_t i = 2; i < lowered.size(); ++i) {
    const auto c = static_cast<unsigned char>(lowered[i]);
    // This array has no terminating null, hence the explicit length in the call below.
    const char as_switch[] = {'-', lowered[i]};
    if (!is_digit(c) && find_switch(std::string_view(as_switch, 2)) == nullptr) return false;
  }
  return true;
}

bool is_long_option(std::string_view argument) { return find_long_option(argument) != nullptr; }

Request long_option_request(std::string_view argument) {
  const LongOption* o = find_long_option(argument);
  // kRun stands both for "--no-report" and for an argument that is no long option;
  // is_long_option() tells them apart.
  return o != nullptr ? o->request : Request::kRun;
}

std::optional<std::string_view> option_value(std::string_view argument, std::string_view name) {
  // Only the argument is lowered, so `name` must be given in lower case.
  if (argument.size() < name.size() || lower_case_copy(argument.substr(0, name.size())) != name) return std::nullopt;
  const std::string_view rest = argument.substr(name.size());
  if (rest.empty()) return rest;
  // "--formats=csv" leaves "s=csv" and is another option, while "--format" and "--format=" both
  // give an empty value.
  if (rest[0] != '=') return std::nullopt;
  return rest.substr(1);
}

bool looks_like_option(std::string_view argument) {
  const std::string lowered = lower_case_copy(argument);
  // The dash is required here so that "-5" counts as an option but a file named "a5.lst" does not.
  return find_switch(lowered) != nullptr || (lowered.starts_with('-') && is_ratio(lowered)) ||
         argument.starts_with("--");
}

}  // namespace vork

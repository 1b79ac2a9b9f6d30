#include "driver/command_line.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "driver/diagnostics.h"
#include "driver/hints.h"
#include "output/output_formats.h"

namespace vork {

namespace {

/// The first argument that may be an option: the two file names before it
/// are names only.
constexpr std::size_t kFirstOption = 3;

/// One value of a long option that takes one, by its lower-case name.
template <typename T>
struct Named {
  std::string_view name;
  T value;
};

/// The output formats by name, from the listing's table of them.
constexpr std::array<Named<OutputFormat>, kOutputFormats.size()> kFormats = [] {
  std::array<Named<OutputFormat>, kOutputFormats.size()> named{};
  for (std::size_t i = 0; i < named.size(); ++i) named[i] = {kOutputFormats[i].name, kOutputFormats[i].format};
  return named;
}();

constexpr std::array<Named<LayoutChoice>, 2> kLayouts = {{
    {"auto", LayoutChoice::kAuto},
    {"pcboard", LayoutChoice::kPcboard},
}};

/// A long option that takes a value from a table: what the value chooses and
/// the first value that names none of the table, as typed.
template <typename T, std::size_t N>
struct ValuedOption {
  std::string_view name;  ///< "--format"
  std::string_view what;  ///< "output format", for the error
  const std::array<Named<T>, N>& values;
  T& chosen;
  std::optional<std::string> unknown;

  /// True when `args[i]` is this option: its value, any letter case, is
  /// taken into `chosen` or kept as unknown. Given no value but followed by
  /// a word, it adds the hint to write them as one to `hints`.
  bool read(const std::vector<std::string>& args, std::size_t i, std::vector<std::string>& hints) {
    const std::optional<std::string_view> value = option_value(args[i], name);
    if (!value) return false;
    if (value->empty() && i + 1 < args.size()) {
      if (std::optional<std::string> hint = separate_value_hint(name, args[i + 1])) hints.push_back(std::move(*hint));
    }
    const std::string lowered = lower_case_copy(*value);
    for (const Named<T>& v : values) {
      if (lowered == v.name) {
        chosen = v.value;
        return true;
      }
    }
    if (!unknown) unknown = std::string(*value);
    return true;
  }

  /// "unknown output format 'X': use --format=dir, --format=jsonl or
  /// --format=csv" for the unknown value.
  std::string error() const {
    std::string text = "unknown " + std::string(what) + " '" + *unknown + "': use ";
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) text += i + 1 == N ? " or " : ", ";
      text += std::string(name) + "=" + std::string(values[i].name);
    }
    return text;
  }
};

/// Why the argument `argument` (lower-cased `lowered`), from the third on
/// and not the list, does nothing or not what it looks like, of `count`
/// arguments after the format and layout are set aside; none when it is a
/// switch, a ratio switch or a long option as meant.
std::optional<Stray> stray_of(std::string_view argument, std::string_view lowered, std::size_t count) {
  if (is_long_option(argument)) return std::nullopt;
  if (find_switch(lowered) != nullptr) {
    return joins_switches(lowered) ? std::optional(Stray::kJoinedSwitches) : std::nullopt;
  }
  if (lowered.starts_with("--")) return Stray::kUnknownLongOption;
  if (lowered.starts_with('-')) return is_ratio(lowered) ? std::nullopt : std::optional(Stray::kUnknownSwitch);
  if (is_ratio(lowered)) return Stray::kNameSetsRatio;
  return count == kFirstOption + 1 ? Stray::kListOfThree : Stray::kListNotLast;
}

/// What `argument` asks for when it stands where it is: "-h" and "-V" ask
/// only when they are not the list's name.
Request request_of(std::string_view argument, bool is_list) {
  if (const Request r = long_option_request(argument); r != Request::kRun) return r;
  if (is_list) return Request::kRun;
  if (argument == "-h") return Request::kHelp;
  if (argument == "-V") return Request::kVersion;
  return Request::kRun;
}

/// Reads one argument from the third on that is not the list into `line`:
/// the switch it sets, the ratio, or the warning for it.
void read_option(const std::string& argument, std::size_t count, CommandLine& line) {
  const std::string lowered = lower_case_copy(argument);
  if (const Switch* s = find_switch(lowered)) set(line.options, *s);
  if (is_ratio(lowered)) line.options.ratio = lowered[1] - '0';
  if (const std::optional<Stray> why = stray_of(argument, lowered, count)) {
    line.warnings.push_back(stray_warning(*why, argument));
  }
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  line.has_names = args.size() >= kFirstOption;
  if (line.has_names) {
    line.input = args[1];
    line.output = args[2];
  }

  // The format, the layout and --no-report are set aside first, so that
  // none is ever taken for a switch, the ratio or the list, nor counts
  // towards the four arguments that make the last one the list.
  ValuedOption<OutputFormat, kFormats.size()> format{"--format", "output format", kFormats, line.options.format, {}};
  ValuedOption<LayoutChoice, kLayouts.size()> layout{"--layout", "layout", kLayouts, line.layout, {}};
  std::vector<std::string> value_hints;
  std::vector<std::size_t> kept;  // the other arguments' places, from 1
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i >= kFirstOption && (format.read(args, i, value_hints) || layout.read(args, i, value_hints))) continue;
    if (i >= kFirstOption && args[i] == kNoReport) {
      line.no_report = true;
      continue;
    }
    kept.push_back(i);
  }

  // Of the arguments that remain (with the program), the last names the
  // list when there are five or more and it is no switch nor long option.
  const std::size_t count = kept.size() + 1;
  std::optional<std::size_t> list_at;
  if (count >= kFirstOption + 2 && !is_switch(args[kept.back()]) && !is_long_option(args[kept.back()])) {
    list_at = kept.back();
    line.list = args[kept.back()];
  }
  for (std::size_t i : kept) {
    if (line.request == Request::kRun) line.request = request_of(args[i], i == list_at);
    if (i >= kFirstOption && i != list_at) read_option(args[i], count, line);
  }

  if (args.size() >= 2) line.order_hint = order_hint(args[1]);
  if (format.unknown || layout.unknown) {
    line.refusal.push_back(format.unknown ? format.error() : layout.error());
    line.refusal.insert(line.refusal.end(), value_hints.begin(), value_hints.end());
  } else if (line.has_names && looks_like_option(line.output)) {
    line.refusal.push_back("the second argument must be the output file; write ./" + line.output +
                           " for a file named " + line.output);
    if (line.order_hint) line.refusal.push_back(*line.order_hint);
  }
  return line;
}

}  // namespace vork

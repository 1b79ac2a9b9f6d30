#ifndef VORK_DRIVER_HINTS_H_
#define VORK_DRIVER_HINTS_H_

#include <optional>
#include <string>
#include <string_view>

namespace vork {

/// The hint after a failure whose cause is the order of the arguments: the
/// first argument, `first`, is an option, so the listing and the output file
/// were not put first. None when it is a name.
std::optional<std::string> order_hint(std::string_view first);

/// The hint after the STRIPDIZ file `name` failed to open with `error` (an
/// errno value): a last argument that does not exist and looks like an
/// option ("-3", "-x") was taken for the list, as the last of four or more
/// arguments always is. None for any other name or failure.
std::optional<std::string> list_hint(std::string_view name, int error);

/// The hint for the long option `name` ("--format") given no value, when
/// `next`, the argument after it, looks like the value meant for it: how to
/// write it ("write --format=jsonl"). None when `next` is empty or begins
/// with a dash.
std::optional<std::string> separate_value_hint(std::string_view name, std::string_view next);

}  // namespace vork

#endif  // VORK_DRIVER_HINTS_H_

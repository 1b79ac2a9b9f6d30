#ifndef VORK_DRIVER_HINTS_H_
#define VORK_DRIVER_HINTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vork {

/// The hint after a failure whose cause is the order of the arguments: the
/// first argument is an option, so the listing and the output file were not
/// put first. None when the first argument is a name.
std::optional<std::string> order_hint(const std::vector<std::string>& args);

/// The hint after the STRIPDIZ file `name` failed to open with `error` (an
/// errno value): a last argument that does not exist and looks like an
/// option ("-3", "-x") was taken for the list, as the last of four or more
/// arguments always is. None for any other name or failure.
std::optional<std::string> list_hint(std::string_view name, int error);

/// One hint for each long option from the third argument on that is given
/// its value as the next, separate argument ("--format jsonl"): how to
/// write it ("write --format=jsonl"). In argument order.
std::vector<std::string> separate_value_hints(const std::vector<std::string>& args);

}  // namespace vork

#endif  // VORK_DRIVER_HINTS_H_

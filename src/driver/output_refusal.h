#ifndef VORK_DRIVER_OUTPUT_REFUSAL_H_
#define VORK_DRIVER_OUTPUT_REFUSAL_H_

#include <string>
#include <string_view>

#include "platform/output_target.h"

namespace vork {

/// The line on standard error for an output `name` that `target` refused:
/// why, and, where a file of that name exists, that it is left as it was.
std::string output_refusal_reason(const OutputTarget& target, std::string_view name);

}  // namespace vork

#endif  // VORK_DRIVER_OUTPUT_REFUSAL_H_

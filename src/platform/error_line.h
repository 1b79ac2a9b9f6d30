#ifndef VORK_PLATFORM_ERROR_LINE_H_
#define VORK_PLATFORM_ERROR_LINE_H_

#include <string_view>

namespace vork {

/// Writes "vork: ", `text` and a line end to standard error in one call,
/// for whoever runs the program unattended. Never checked: a standard error
/// that fails changes no run.
void write_error_line(std::string_view text);

}  // namespace vork

#endif  // VORK_PLATFORM_ERROR_LINE_H_

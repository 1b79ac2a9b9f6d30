#ifndef VORK_DRIVER_VERSION_H_
#define VORK_DRIVER_VERSION_H_

#include <string_view>

#include "platform/console.h"

namespace vork {

/// The program's version, as the build names it: "1.0.0".
std::string_view version();

/// What --version prints: "vork X.Y.Z" and the licence line.
void print_version(Console& console);

}  // namespace vork

#endif  // VORK_DRIVER_VERSION_H_

#include "driver/version.h"

// The build defines the version from its project declaration, on this file only.
#ifndef VORK_VERSION
#error "VORK_VERSION is not defined: build through the project's CMake files"
#endif

namespace vork {

std::string_view version() { return VORK_VERSION; }

void print_version(Console& console) {
  console.write("vork ");
  console.write(version());
  console.write("\nCopyright (c) 2026 The VORK developers. MIT License: free to use, change and share; no warranty.\n");
}

}  // namespace vork

/*
 * Passes each call straight to the system, leaving errno as the call set it.
 */
#include "platform/edges.h"

#include <stdio.h>
#include <unistd.h>

namespace vork {

// A short count is passed on as is.
long SystemEdges::read(int fd, char* data, std::size_t size) { return ::read(fd, data, size); }

bool SystemEdges::delete_file(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool SystemEdges::rename_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace vork

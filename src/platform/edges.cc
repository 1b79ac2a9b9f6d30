#include "platform/edges.h"

#include <unistd.h>

namespace vork {

long Edges::read(Stream, int fd, char* data, std::size_t size) { return ::read(fd, data, size); }

bool Edges::delete_file(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool Edges::grants(Allocation) { return true; }

}  // namespace vork

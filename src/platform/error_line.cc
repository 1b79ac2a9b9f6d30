#include "platform/error_line.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace vork {

void write_error_line(std::string_view text) {
  // Three pieces in one call: no buffer to allocate when memory is short,
  // and the line arrives whole beside other programs writing there too.
  char prefix[] = "vork: ";
  char line_end[] = "\n";
  iovec pieces[] = {{prefix, sizeof prefix - 1},
                    {const_cast<char*>(text.data()), text.size()},
                    {line_end, 1}};
  while (::writev(STDERR_FILENO, pieces, 3) < 0 && errno == EINTR) {
  }
}

}  // namespace vork

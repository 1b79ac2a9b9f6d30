#ifndef VORK_TESTING_MEMORY_FILE_H_
#define VORK_TESTING_MEMORY_FILE_H_

#include <sys/mman.h>
#include <unistd.h>

#include <string_view>

#include "platform/file.h"
#include "platform/write_all.h"

namespace vork::test {

/// An in-memory file holding `bytes`, positioned at its start, for tests
/// that hand a reader a real file without touching the disk. Not open when
/// the system refuses one.
inline FileDescriptor memory_file(std::string_view bytes) {
  FileDescriptor fd(::memfd_create("vork-test", 0));
  if (!fd.is_open() || !write_all(fd.get(), bytes.data(), bytes.size()) || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
    return FileDescriptor();
  }
  return fd;
}

}  // namespace vork::test

#endif  // VORK_TESTING_MEMORY_FILE_H_

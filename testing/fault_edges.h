#ifndef VORK_TESTING_FAULT_EDGES_H_
#define VORK_TESTING_FAULT_EDGES_H_

#include <cstdint>
#include <string>

#include "platform/edges.h"

namespace vork {

/// The system with the faults a test asks for: failing reads, a deletion
/// that does not happen, a rename held back. Everything not asked for is
/// the real system.
class FaultEdges : public SystemEdges {
 public:
  /// Reads of the file of this name fail: the last part of the path the
  /// system shows for the open file ("null" for /dev/null); empty: every file.
  std::string fail_reads_of;
  /// They fail once this many bytes of it have been read; -1: never.
  std::int64_t fail_reads_after = -1;
  /// Deleting a file fails and leaves it.
  bool fail_delete = false;
  /// A FIFO: a rename waits until a byte can be read from it, so that a test
  /// can send a signal while the rename is held back; empty: no wait.
  std::string hold_renames_on;

  long read(int fd, char* data, std::size_t size) override;
  bool delete_file(const std::string& name) override;
  bool rename_file(const std::string& from, const std::string& to) override;

 private:
  /// True when the reads of `fd` are the ones asked to fail.
  bool is_failing_file(int fd) const;

  std::int64_t failing_file_read_ = 0;
};

}  // namespace vork

#endif  // VORK_TESTING_FAULT_EDGES_H_

#ifndef VORK_TESTING_FAULT_EDGES_H_
#define VORK_TESTING_FAULT_EDGES_H_

#include <cstdint>
#include <string>

#include "platform/edges.h"

namespace vork {

/// The system with the faults a test asks for: failing reads, a refused
/// buffer, a deletion that does not happen. Everything not asked for is the
/// real system.
class FaultEdges : public SystemEdges {
 public:
  /// The n-th entry of the STRIPDIZ list (1-based) is refused; 0: never.
  std::int64_t fail_list_entry = 0;
  /// Every word-wrap accumulation buffer is refused.
  bool fail_wrap_buffer = false;
  /// Every word-wrap working copy is refused.
  bool fail_wrap_copy = false;
  /// The buffers a run takes before creating its output are refused.
  bool fail_run_buffers = false;
  /// Reads of the file of this name fail: the last part of the path the
  /// system shows for the open file ("null" for /dev/null); empty: every file.
  std::string fail_reads_of;
  /// They fail once this many bytes of it have been read; -1: never.
  std::int64_t fail_reads_after = -1;
  /// Deleting a file fails and leaves it.
  bool fail_delete = false;

  long read(int fd, char* data, std::size_t size) override;
  bool delete_file(const std::string& name) override;
  bool grants(Allocation what) override;

 private:
  /// True when the reads of `fd` are the ones asked to fail.
  bool is_failing_file(int fd) const;

  std::int64_t failing_file_read_ = 0;
  std::int64_t list_entries_ = 0;
};

}  // namespace vork

#endif  // VORK_TESTING_FAULT_EDGES_H_

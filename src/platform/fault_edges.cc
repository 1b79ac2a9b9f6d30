/*
 * Fails chosen reads, deletions and allocations on demand and leaves the other calls to Edges.
 */
#include "platform/fault_edges.h"

#include <cerrno>

namespace vork {

long FaultEdges::read(Stream stream, int fd, char* data, std::size_t size) {
  const bool listing = stream == Stream::kListing;
  std::int64_t& so_far = listing ? listing_read_ : list_read_;
  const std::int64_t limit = listing ? fail_input_read_after : fail_list_read_after;
  // Checked before reading, so the read that crosses the limit still succeeds: with a limit of
  // 100, a count of 64 passes and 128 fails.
  if (limit >= 0 && so_far >= limit) {
    errno = EIO;
    return -1;
  }
  const long n = Edges::read(stream, fd, data, size);
  if (n > 0) so_far += n;
  return n;
}

bool FaultEdges::delete_file(const std::string& name) { return !fail_delete && Edges::delete_file(name); }

bool FaultEdges::grants(Allocation what) {
  switch (what) {
    case Allocation::kRunBuffers:
      return !fail_run_buffers;
    case Allocation::kListEntry:
      // Counts each request, so one entry is refused and later ones are granted.
      return ++list_entries_ != fail_list_entry;
    case Allocation::kWrapBuffer:
      return !fail_wrap_buffer;
    case Allocation::kWrapCopy:
      return !fail_wrap_copy;
  }
  return true;
}

}  // namespace vork

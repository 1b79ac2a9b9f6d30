#ifndef VORK_PLATFORM_EDGES_H_
#define VORK_PLATFORM_EDGES_H_

#include <cstddef>
#include <string>

namespace vork {

/// The buffers of a run that grow while it runs, named so that the
/// allocation hook can tell them apart.
enum class Allocation {
  kRunBuffers,  ///< the reader's, the writer's and the description's, taken before the output exists
  kListEntry,   ///< one more entry of the STRIPDIZ list
  kWrapBuffer,  ///< the word-wrap accumulation buffer of an entry
  kWrapCopy,    ///< the word-wrap writer's working copy
};

/// Where a run meets the system: reading a file, deleting one, growing a
/// buffer. The run takes it as this interface so that a test can put there
/// the faults that nothing outside the process can cause on demand;
/// SystemEdges is the real system.
class Edges {
 public:
  virtual ~Edges() = default;

  /// read(2) on `fd`: the count, 0 at the end, -1 with errno set.
  virtual long read(int fd, char* data, std::size_t size) = 0;

  /// unlink(2): true when the file is gone.
  virtual bool delete_file(const std::string& name) = 0;

  /// The allocation hook: false when the buffer is refused.
  virtual bool grants(Allocation what) = 0;
};

/// The real system: the calls themselves, and every buffer granted (its own
/// failures surface as std::bad_alloc).
class SystemEdges : public Edges {
 public:
  long read(int fd, char* data, std::size_t size) override;
  bool delete_file(const std::string& name) override;
  bool grants(Allocation what) override;
};

}  // namespace vork

#endif  // VORK_PLATFORM_EDGES_H_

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

/// The two files a run reads.
enum class Stream { kListing, kStripdiz };

/// Where a run meets the system: reading a file, deleting one, growing a
/// buffer. This base class is the real system. Tests subclass it to cause
/// the faults that nothing outside the process can cause on demand.
class Edges {
 public:
  virtual ~Edges() = default;

  /// read(2) of `stream` on `fd`: the count, 0 at the end, -1 with errno set.
  virtual long read(Stream stream, int fd, char* data, std::size_t size);

  /// unlink(2): true when the file is gone.
  virtual bool delete_file(const std::string& name);

  /// The allocation hook: false when the buffer is refused. The real system
  /// grants every one; its own failures surface as std::bad_alloc.
  virtual bool grants(Allocation what);
};

}  // namespace vork

#endif  // VORK_PLATFORM_EDGES_H_

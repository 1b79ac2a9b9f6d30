#ifndef VORK_PLATFORM_EDGES_H_
#define VORK_PLATFORM_EDGES_H_

#include <cstddef>
#include <string>

namespace vork {

/// Where a run meets the system: reading a file, deleting one and renaming
/// one over another. The run
/// takes it as this interface so that a test can put there the faults that
/// nothing outside the process can cause on demand; SystemEdges is the real
/// system.
class Edges {
 public:
  virtual ~Edges() = default;

  /// read(2) on `fd`: the count, 0 at the end, -1 with errno set.
  virtual long read(int fd, char* data, std::size_t size) = 0;

  /// unlink(2): true when the file is gone.
  virtual bool delete_file(const std::string& name) = 0;

  /// rename(2) of `from` over `to`: true when `to` now names the file that
  /// `from` named; false with errno set.
  virtual bool rename_file(const std::string& from, const std::string& to) = 0;
};

/// The real system: the calls themselves.
class SystemEdges : public Edges {
 public:
  long read(int fd, char* data, std::size_t size) override;
  bool delete_file(const std::string& name) override;
  bool rename_file(const std::string& from, const std::string& to) override;
};

}  // namespace vork

#endif  // VORK_PLATFORM_EDGES_H_

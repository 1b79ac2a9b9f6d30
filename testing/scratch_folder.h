#ifndef VORK_TESTING_SCRATCH_FOLDER_H_
#define VORK_TESTING_SCRATCH_FOLDER_H_

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

namespace vork::test {

/// A folder of its own under the system's temporary folder, removed with
/// everything in it when the test is done.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vork-unit-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  /// The folder; empty when it could not be made.
  const std::string& path() const { return path_; }
  /// `name` in the folder.
  std::string path(const std::string& name) const { return path_ + "/" + name; }

  /// Makes `name` hold `bytes`.
  void write(const std::string& name, const std::string& bytes) const { std::ofstream(path(name)) << bytes; }

  /// What `name` holds; empty when it cannot be read.
  std::string read(const std::string& name) const {
    std::ifstream in(path(name));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  /// The names in the folder.
  std::set<std::string> names() const {
    std::set<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }

 private:
  std::string path_;
};

}  // namespace vork::test

#endif  // VORK_TESTING_SCRATCH_FOLDER_H_

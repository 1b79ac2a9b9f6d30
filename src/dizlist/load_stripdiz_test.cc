#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dizlist/diz_list.h"

namespace vork {
namespace {

using namespace std::string_literals;

const std::string kTop = "                                 Sorting \xFA\xF9\xBF\n";
const std::string kBottom = "                                           \xC0\xC4\xC4\xF9\xFA\x10 ";

/// A temporary file, deleted when the test ends.
class TempFile {
 public:
  explicit TempFile(std::string_view content) {
    FileDescriptor fd(::mkstemp(path_.data()));
    EXPECT_TRUE(fd.is_open());
    EXPECT_EQ(::write(fd.get(), content.data(), content.size()), static_cast<ssize_t>(content.size()));
  }
  ~TempFile() { ::unlink(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  /// A fresh descriptor reading the file from its start.
  FileDescriptor open(int flags = O_RDONLY) const { return FileDescriptor(::open(path_.c_str(), flags)); }

  /// Everything the file holds now.
  std::string read() const {
    std::string out;
    FileDescriptor fd = open();
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  std::string path_ = "/tmp/vork_dizlist_XXXXXX";
};

/// What one load did.
struct Outcome {
  LoadResult result;
  std::string console;               ///< the exact bytes written to the console
  std::vector<std::string> entries;  ///< the list afterwards, in its order
  bool file_closed;                  ///< the STRIPDIZ descriptor was closed
};

/// Loads a STRIPDIZ file holding `content`, with the console on a file.
Outcome Load(std::string_view content, const Seams& seams = {}, bool case_sensitive = false) {
  TempFile input(content);
  TempFile screen("");
  FileDescriptor screen_fd = screen.open(O_WRONLY);
  Console console(screen_fd.get(), false, false);
  RunOptions options;
  options.case_sensitive = case_sensitive;
  options.diz_loaded = true;
  FileDescriptor file = input.open();
  const int raw = file.get();
  DizList list;
  Outcome outcome;
  outcome.result = load_stripdiz(std::move(file), options, seams, console, list);
  outcome.file_closed = ::fcntl(raw, F_GETFD) == -1 && errno == EBADF;
  console.flush();
  outcome.console = screen.read();
  for (std::size_t i = 0; i < list.size(); ++i) outcome.entries.emplace_back(list.entry(i));
  return outcome;
}

TEST(LoadStripdizTest, LoadsSortsAndReports) {
  const Outcome got = Load("shareware\r\n  Call Now\r\n\r\nFree \r\n   \r\nabout\r\n\x1a");
  EXPECT_EQ(got.result, LoadResult::kOk);
  EXPECT_EQ(got.console, kTop + kBottom + "Done!\n\n");
  EXPECT_EQ(got.entries, (std::vector<std::string>{"about", "call now", "free ", "shareware"}));
  EXPECT_TRUE(got.file_closed);

  const Outcome last = Load("Zip\r\nFree Games", {}, true);  // last line without line end
  EXPECT_EQ(last.entries, (std::vector<std::string>{"Free Games", "Zip"}));
}

TEST(LoadStripdizTest, LinesLongerThanTheReaderHandsOutStayWhole) {
  // The reader hands out 65,536 bytes at a time; an entry is its whole line.
  const std::string longest(65536 * 2 + 10, 'q');
  const Outcome got = Load("Q" + longest + "\r\nshort\r\n" + std::string(65536, 'z'));
  EXPECT_EQ(got.result, LoadResult::kOk);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"q" + longest, "short", std::string(65536, 'z')}));
}

TEST(LoadStripdizTest, EmptyFileGivesEmptyList) {
  const Outcome got = Load("");
  EXPECT_EQ(got.result, LoadResult::kOk);
  EXPECT_EQ(got.console, kTop + kBottom + "Done!\n\n");
  EXPECT_TRUE(got.entries.empty());
}

TEST(LoadStripdizTest, FirstEntryCannotBeAllocated) {
  Seams seams;
  seams.fail_list_entry = 1;
  const Outcome got = Load("free\r\ngames\r\n", seams);
  EXPECT_EQ(got.result, LoadResult::kNoMemory);
  EXPECT_EQ(got.console, kTop + kBottom + "Low on memory!\n");
  EXPECT_TRUE(got.entries.empty());
}

TEST(LoadStripdizTest, LaterEntryCannotBeAllocated) {
  Seams seams;
  seams.fail_list_entry = 3;
  // The blank line is no entry, so the third entry is "mid".
  const Outcome got = Load("zeta\r\n\r\nalpha\r\nmid\r\nmore\r\n", seams);
  EXPECT_EQ(got.result, LoadResult::kOk);
  EXPECT_EQ(got.console, kTop + kBottom + "Warning:  Low on memory!\n" + kBottom + "Done!\n\n");
  EXPECT_EQ(got.entries, (std::vector<std::string>{"alpha", "zeta"}));
  EXPECT_TRUE(got.file_closed);
}

TEST(LoadStripdizTest, ReadErrorStopsTheLoad) {
  Seams seams;
  seams.fail_list_read_after = 0;
  Outcome got = Load("free\r\n", seams);
  EXPECT_EQ(got.result, LoadResult::kReadError);
  EXPECT_EQ(got.console, kTop + kBottom);
  EXPECT_TRUE(got.file_closed);

  // Lines already read do not turn a failed read into a success.
  seams.fail_list_read_after = 4;
  got = Load("free\r\ngames\r\n", seams);
  EXPECT_EQ(got.result, LoadResult::kReadError);
  EXPECT_EQ(got.console, kTop + kBottom);
  EXPECT_TRUE(got.entries.empty());
}

}  // namespace
}  // namespace vork

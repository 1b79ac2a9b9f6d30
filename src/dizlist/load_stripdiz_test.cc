#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dizlist/diz_list.h"
#include "platform/file.h"
#include "platform/line_reader.h"
#include "testing/failing_allocation.h"
#include "testing/fault_file_system.h"

namespace vork {
namespace {

using namespace std::string_literals;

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

 private:
  std::string path_ = "/tmp/vork_dizlist_XXXXXX";
};

/// What one load did.
struct Outcome {
  LoadResult result;
  std::vector<std::string> entries;  ///< the list afterwards, in its order
  int read_error = 0;                ///< the errno of a failed read
  std::size_t file_entries;          ///< the entries the load counted in the file
};

/// Loads a STRIPDIZ file holding `content` through `files`.
Outcome Load(std::string_view content, FaultFileSystem files = {}, bool case_sensitive = false) {
  TempFile input(content);
  FileDescriptor file = input.open();
  DizList list;
  Outcome outcome;
  outcome.result = load_stripdiz(file.get(), case_sensitive, files, list, outcome.read_error);
  for (std::size_t i = 0; i < list.size(); ++i) outcome.entries.emplace_back(list.entry(i));
  outcome.file_entries = list.file_entries;
  return outcome;
}

TEST(LoadStripdizTest, LoadsInTheFilesOrder) {
  const Outcome got = Load("shareware\r\n  Call Now\r\n\r\nFree \r\n   \r\nabout\r\nfree \r\n\x1a");
  EXPECT_EQ(got.result, LoadResult::kLoaded);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"shareware", "call now", "free ", "about", "free "}));

  const Outcome last = Load("Zip\r\nFree Games", {}, true);  // last line without line end
  EXPECT_EQ(last.entries, (std::vector<std::string>{"Zip", "Free Games"}));
}

TEST(LoadStripdizTest, LinesLongerThanTheReaderHandsOutStayWhole) {
  // The reader hands out 65,536 bytes at a time; an entry is its whole line.
  const std::string longest(65536 * 2 + 10, 'q');
  const Outcome got = Load("Q" + longest + "\r\nshort\r\n" + std::string(65536, 'z'));
  EXPECT_EQ(got.result, LoadResult::kLoaded);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"q" + longest, "short", std::string(65536, 'z')}));
}

TEST(LoadStripdizTest, EmptyFileGivesEmptyList) {
  const Outcome got = Load("");
  EXPECT_EQ(got.result, LoadResult::kLoaded);
  EXPECT_TRUE(got.entries.empty());
}

/// A list line of the length whose allocations a test fails.
const std::string kTellingLine(test::kTellingLength, 'm');

/// Loads `content` with every allocation of the telling size failing.
Outcome LoadFailingTheTellingLine(std::string_view content) {
  const test::FailingAllocations failing(test::kTellingBytes, 0);
  return Load(content);
}

TEST(LoadStripdizTest, EntriesThatCannotBeAllocated) {
  Outcome got = LoadFailingTheTellingLine(kTellingLine + "\r\ngames\r\n");
  EXPECT_EQ(got.result, LoadResult::kNoMemory);
  EXPECT_TRUE(got.entries.empty());

  // The blank line is no entry, so the entry that does not fit is the
  // third: the list keeps the two before it.
  got = LoadFailingTheTellingLine("zeta\r\n\r\nalpha\r\n" + kTellingLine + "\r\nmore\r\n");
  EXPECT_EQ(got.result, LoadResult::kDroppedForMemory);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"zeta", "alpha"}));
  EXPECT_EQ(got.file_entries, 4u);
}

TEST(LoadStripdizTest, ACutListStillCountsEveryEntryOfTheFile) {
  // Once an entry does not fit, the rest of the file is counted without
  // being stored; the count must agree with what a full load keeps, also
  // where the reader hands a line out in pieces.
  const std::string blanks(LineReader::kMaxLine - 1, ' ');  // a piece less one byte
  const std::string cases[] = {
      "\r\n   \r\nthree\r\nfour",      // blank lines are no entries
      "three\r\n\x1a",                 // the end-of-file mark is none
      "\x1a\r\n",                      // on a line of its own it is one
      blanks + "\r\nthree\n",          // blanks whose CR LF is split between pieces
      blanks + "\rx\r\n",              // a CR in the text at the end of a piece
      blanks + "\r",                   // a CR at the end of the file
      blanks + " \n" + blanks + "\n",  // a long line of blanks, and a short one
      blanks + "xy" + blanks + "z\n",  // a line of three pieces
  };
  for (const std::string& rest : cases) {
    SCOPED_TRACE(rest.size() < 100 ? rest : std::to_string(rest.size()) + " bytes");
    // The second entry is the one that does not fit.
    const std::string content = "one\r\n" + kTellingLine + "\r\n" + rest;
    const Outcome full = Load(content);
    ASSERT_EQ(full.result, LoadResult::kLoaded);
    EXPECT_EQ(full.file_entries, full.entries.size());
    const Outcome cut = LoadFailingTheTellingLine(content);
    EXPECT_EQ(cut.result, LoadResult::kDroppedForMemory);
    EXPECT_EQ(cut.entries.size(), 1u);
    EXPECT_EQ(cut.file_entries, full.entries.size());
  }
}

TEST(LoadStripdizTest, ReadErrorStopsTheLoad) {
  FaultFileSystem files;
  files.fail_reads_after = 0;
  Outcome got = Load("free\r\n", files);
  EXPECT_EQ(got.result, LoadResult::kReadError);
  EXPECT_EQ(got.read_error, EIO);  // the reason of the read that failed

  // Lines already read do not turn a failed read into a success.
  files.fail_reads_after = 4;
  got = Load("free\r\ngames\r\n", files);
  EXPECT_EQ(got.result, LoadResult::kReadError);
  EXPECT_TRUE(got.entries.empty());
}

}  // namespace
}  // namespace vork

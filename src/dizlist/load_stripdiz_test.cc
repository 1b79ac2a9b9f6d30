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
#include "testing/fault_edges.h"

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

/// Loads a STRIPDIZ file holding `content` through `edges`.
Outcome Load(std::string_view content, FaultEdges edges = {}, bool case_sensitive = false) {
  TempFile input(content);
  FileDescriptor file = input.open();
  DizList list;
  Outcome outcome;
  outcome.result = load_stripdiz(file.get(), case_sensitive, edges, list, outcome.read_error);
  for (std::size_t i = 0; i < list.size(); ++i) outcome.entries.emplace_back(list.entry(i));
  outcome.file_entries = list.file_entries;
  return outcome;
}

TEST(LoadStripdizTest, LoadsAndSorts) {
  const Outcome got = Load("shareware\r\n  Call Now\r\n\r\nFree \r\n   \r\nabout\r\n\x1a");
  EXPECT_EQ(got.result, LoadResult::kLoaded);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"about", "call now", "free ", "shareware"}));

  const Outcome last = Load("Zip\r\nFree Games", {}, true);  // last line without line end
  EXPECT_EQ(last.entries, (std::vector<std::string>{"Free Games", "Zip"}));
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

TEST(LoadStripdizTest, EntriesThatCannotBeAllocated) {
  FaultEdges first;
  first.fail_list_entry = 1;
  Outcome got = Load("free\r\ngames\r\n", first);
  EXPECT_EQ(got.result, LoadResult::kNoMemory);
  EXPECT_TRUE(got.entries.empty());

  // The blank line is no entry, so the third entry is "mid": the list keeps
  // the two before it.
  FaultEdges third;
  third.fail_list_entry = 3;
  got = Load("zeta\r\n\r\nalpha\r\nmid\r\nmore\r\n", third);
  EXPECT_EQ(got.result, LoadResult::kDroppedForMemory);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"alpha", "zeta"}));
  EXPECT_EQ(got.file_entries, 4u);
}

TEST(LoadStripdizTest, ACutListStillCountsEveryEntryOfTheFile) {
  // Once an entry does not fit, the rest of the file is counted without
  // being stored; the count must agree with what a full load keeps, also
  // where the reader hands a line out in pieces.
  const std::string blanks(LineReader::kMaxLine - 1, ' ');  // a piece less one byte
  const std::string cases[] = {
      "one\r\ntwo\r\n\r\n   \r\nthree\r\nfour",       // blank lines are no entries
      "one\r\ntwo\r\nthree\r\n\x1a",                   // the end-of-file mark is none
      "one\r\ntwo\r\n\x1a\r\n",                        // on a line of its own it is one
      "one\r\ntwo\r\n" + blanks + "\r\nthree\n",        // blanks whose CR LF is split between pieces
      "one\r\ntwo\r\n" + blanks + "\rx\r\n",            // a CR in the text at the end of a piece
      "one\r\ntwo\r\n" + blanks + "\r",                  // a CR at the end of the file
      "one\r\ntwo\r\n" + blanks + " \n" + blanks + "\n",  // a long line of blanks, and a short one
      "one\r\ntwo\r\n" + blanks + "xy" + blanks + "z\n",  // a line of three pieces
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content.size() < 100 ? content : std::to_string(content.size()) + " bytes");
    const Outcome full = Load(content);
    ASSERT_EQ(full.result, LoadResult::kLoaded);
    EXPECT_EQ(full.file_entries, full.entries.size());
    FaultEdges second;
    second.fail_list_entry = 2;
    const Outcome cut = Load(content, second);
    EXPECT_EQ(cut.result, LoadResult::kDroppedForMemory);
    EXPECT_EQ(cut.entries.size(), 1u);
    EXPECT_EQ(cut.file_entries, full.entries.size());
  }
}

TEST(LoadStripdizTest, ReadErrorStopsTheLoad) {
  FaultEdges edges;
  edges.fail_reads_after = 0;
  Outcome got = Load("free\r\n", edges);
  EXPECT_EQ(got.result, LoadResult::kReadError);
  EXPECT_EQ(got.read_error, EIO);  // the reason of the read that failed

  // Lines already read do not turn a failed read into a success.
  edges.fail_reads_after = 4;
  got = Load("free\r\ngames\r\n", edges);
  EXPECT_EQ(got.result, LoadResult::kReadError);
  EXPECT_TRUE(got.entries.empty());
}

}  // namespace
}  // namespace vork

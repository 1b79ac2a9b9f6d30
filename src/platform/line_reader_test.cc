#include "platform/line_reader.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/file.h"
#include "testing/memory_file.h"

namespace vork {
namespace {

using test::memory_file;

/// Every line `reader` hands out from here to the end, each marked "+"
/// when it continues the piece before, then "|" and how the reading ended.
std::string lines_to_end(LineReader& reader) {
  std::string seen;
  for (;;) {
    const LineReader::Line line = reader.read_line();
    if (line.result != LineReader::Result::kLine) {
      return seen + (line.result == LineReader::Result::kEnd ? "|end" : "|failed");
    }
    seen += line.continues ? "+" : "";
    seen += line.text.size() > 16 ? std::to_string(line.text.size()) + " bytes" : std::string(line.text);
    seen += ";";
  }
}

TEST(LineReader, RestartedReadsTheNextFileAsANewReaderWould) {
  const std::string long_line(LineReader::kMaxLine + 10, 'w');
  struct Case {
    const char* what;
    std::string first;  ///< read in part, then left
    int lines_read;     ///< of `first`, before the restart
    std::string next;
  };
  const Case cases[] = {
      {"left amid buffered lines", "a\nb\nc\n", 1, "x\ny"},
      {"left at the end of its file", "a\n", 2, "x\n"},
      {"left in the middle of a long line", long_line + "\n", 1, "x\n\x1a"},
      {"left with nothing read", "a\n", 0, long_line},
  };
  SystemEdges edges;
  for (const Case& c : cases) {
    const FileDescriptor first = memory_file(c.first);
    const FileDescriptor next = memory_file(c.next);
    const FileDescriptor next_again = memory_file(c.next);
    ASSERT_TRUE(first.is_open() && next.is_open() && next_again.is_open());
    LineReader reader(first.get(), edges);
    for (int i = 0; i < c.lines_read; ++i) reader.read_line();
    reader.restart(next.get());
    LineReader fresh(next_again.get(), edges);
    EXPECT_EQ(lines_to_end(reader), lines_to_end(fresh)) << c.what;
    EXPECT_EQ(reader.error(), 0) << c.what;
  }
}

}  // namespace
}  // namespace vork

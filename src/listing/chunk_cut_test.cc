#include "listing/chunk_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace vork {
namespace {

TEST(ChunkCutTest, LastEntryStart) {
  const std::string piece(65536, 'x');  // a whole piece of a line with no line feed
  const std::string a = "A.ZIP               1  01-02-95  first\r\n";
  const std::string b = "B.ZIP               2   1- 2-95  next\r\n";
  const std::string more = "                               | more\r\n";
  struct Row {
    std::string bytes;
    std::size_t want;
  };
  const Row rows[] = {
      {"", 0},
      {a, 0},                // the first line is never a cut
      {a + more + more, 0},  // continuation lines only
      {a + b, a.size()},
      {a + b + more + a.substr(0, 31), a.size() + b.size() + more.size()},  // unfinished, once its date is in
      {a + b + more + a.substr(0, 30), a.size()},                           // ... not before
      {a + "\r\n" + "Area title\r\n" + "-----\r\n", 0},                     // heading lines are no cut
      {a + "\r\n" + b + "\r\n", a.size() + 2},
      {a + "\t" + b, 0},   // column 1 holds the tab, so the date stands one column on
      {a + piece + b, 0},  // after a piece of a long line, a dated entry is its next piece
      {piece + "\n" + b + piece, 65537},
      {a + piece + "\n" + b, a.size() + 65537},
  };
  for (const Row& row : rows)
    EXPECT_EQ(last_entry_start(row.bytes, kPcboardLayout), row.want) << row.bytes.substr(0, 40);
}

TEST(ChunkCutTest, WholeLinesLength) {
  const std::string piece(65536, 'x');
  struct Row {
    std::string bytes;
    std::size_t want;
  };
  const Row rows[] = {
      {"", 0},
      {"no line feed yet", 0},
      {"one\r\ntwo", 5},
      {"one\ntwo\n", 8},
      {piece + "rest", 65536},  // a piece of the longest length is whole
      {std::string(65535, 'x') + "\n", 65536},
  };
  for (const Row& row : rows) EXPECT_EQ(whole_lines_length(row.bytes), row.want) << row.bytes.substr(0, 40);
}

}  // namespace
}  // namespace vork

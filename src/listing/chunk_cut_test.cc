#include "listing/chunk_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace vork {
namespace {

TEST(ChunkCutTest, LastEntryStart) {
  const std::string piece(65536, 'x');  // a whole piece of a line with no line feed
  struct Row {
    std::string bytes;
    std::size_t want;
  };
  const Row rows[] = {
      {"", 0},
      {"ENTRY\r\n", 0},                            // the first line is never a cut
      {"ENTRY\r\n | more\r\n", 0},                 // continuation lines only
      {"ENTRY\r\nNEXT\r\n", 7},
      {"ENTRY\r\nNEXT\r\n | c\r\nLAST", 19},       // the last entry line, even unfinished
      {"ENTRY\r\nNEXT\r\n | c\r\n", 7},
      {"ENTRY\r\n\r\n", 7},                        // an empty line starts with no blank
      {"ENTRY\n\tTAB\n", 6},                       // nor does a tab
      {piece + "Y", 65536},                        // a piece of a long line that starts with no blank
      {piece + " y", 0},
      {piece + piece + "Z", 131072},
      {"E\n" + piece + "Z", 2},                    // a line feed is looked for first
      {"E\n " + piece + "Z", 65538},               // pieces count from the line's own start
  };
  for (const Row& row : rows) EXPECT_EQ(last_entry_start(row.bytes), row.want) << row.bytes.substr(0, 40);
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

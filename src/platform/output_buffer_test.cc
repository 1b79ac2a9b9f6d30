#include "platform/output_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace vork {
namespace {

/// What write_line leaves in a buffer that already holds `before` and has
/// room for `room` bytes in all.
std::string after_write_line(std::size_t room, std::string_view before, std::string_view lead, std::string_view text) {
  MemoryOutput out;
  out.reserve(room);
  out.write(before);
  out.write_line(lead, text, "\r\n");
  return std::string(out.bytes());
}

TEST(OutputBuffer, WriteLineAppendsItsThreePieces) {
  const std::string lead(33, '-');
  const std::string text(70, 'x');  // past the longest inline copy
  struct Row {
    std::size_t room;
    std::string_view lead;
    std::string_view text;
  };
  const Row rows[] = {
      {256, lead, "text"},  // fits
      {256, "", "text"},    // no lead
      {256, lead, ""},      // no text
      {256, lead, text},
      {4 + 33 + 4 + 2, lead, "text"},  // fits exactly
      {4 + 33 + 4 + 1, lead, "text"},  // one byte short: the buffer grows
      {8, lead, text},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(after_write_line(row.room, "old\n", row.lead, row.text),
              "old\n" + std::string(row.lead) + std::string(row.text) + "\r\n")
        << row.room << " " << row.lead << " " << row.text;
  }
}

}  // namespace
}  // namespace vork

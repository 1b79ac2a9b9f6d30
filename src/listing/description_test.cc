#include "listing/description.h"

#include <gtest/gtest.h>

#include <string>

namespace vork {
namespace {

/// The description text cut from `line` as an entry line's, from column 33.
std::string Cut(const std::string& line) { return std::string(cut_description(line, 32)); }

const std::string kPrefix = "FOO.ZIP             1  01-02-95 ";  // 32 bytes

TEST(CutDescription, FromColumn33ToTheLineEnd) {
  EXPECT_EQ(Cut(kPrefix + "  Great game\r\n"), "Great game");
  EXPECT_EQ(Cut(kPrefix + "  Great game\n"), "Great game");
  EXPECT_EQ(Cut(kPrefix + "  Great game"), "Great game");
  EXPECT_EQ(Cut(kPrefix + "  trailing  \r\n"), "trailing  ");
  EXPECT_EQ(Cut(kPrefix + "X tight\r\n"), "X tight");  // column 33 is not a blank
  EXPECT_EQ(Cut(kPrefix + " \tTab\r\n"), "\tTab");
  EXPECT_EQ(Cut(kPrefix + "  bare CR\r"), "bare CR\r");
  EXPECT_EQ(Cut(kPrefix + std::string("  a\0b\r\n", 7)), std::string("a\0b", 3));
  EXPECT_EQ(Cut(kPrefix + " \r\n"), "");
  EXPECT_EQ(Cut(kPrefix + "\r\n"), "");
  EXPECT_EQ(Cut("short\r\n"), "");
  EXPECT_EQ(Cut(""), "");
}

TEST(CutDescription, FromWhereTheTextBegins) {
  EXPECT_EQ(std::string(cut_description("  early text\r\n", 2)), "early text");
  EXPECT_EQ(std::string(cut_description("   a long line's next piece", 0)), "a long line's next piece");
  EXPECT_EQ(std::string(cut_description("x\r\n", 5)), "");  // past the line end
}

}  // namespace
}  // namespace vork

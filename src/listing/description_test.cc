#include "listing/description.h"

#include <gtest/gtest.h>

#include <string>

namespace vork {
namespace {

/// The description text cut from `line`.
std::string Cut(const std::string& line) { return std::string(cut_description(line)); }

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
  EXPECT_EQ(Cut(std::string(31, ' ') + "| text\r\n"), "text");
  EXPECT_EQ(Cut(std::string(30, ' ') + "| early\r\n"), "early");
  EXPECT_EQ(Cut(std::string(28, ' ') + "| early\r\n"), "rly");  // bytes before column 33 are lost
}

}  // namespace
}  // namespace vork

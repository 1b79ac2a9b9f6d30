/*
 * Pins the column rules that tell nuked, dated and entry lines apart and end an entry's prefix.
 * One builder varies the size field while date and text stay put.
 */
#include "listing/listing_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace vork {
namespace {

/// An entry line with the size ending in column 21.
std::string entry(std::string size) {
  // Twelve bytes of name, then nine of size: "12345" gets four spaces and ends at offset 20, the
  // dashes fall on 25 and 28, the text starts at 33. A longer size would wrap the subtraction.
  std::string line = "FOO.ZIP     " + std::string(9 - size.size(), ' ') + size + "  01-02-95  text\r\n";
  return line;
}

TEST(ListingLayout, NukedTest) {
  EXPECT_FALSE(is_nuked_entry(entry("12345")));
  EXPECT_FALSE(is_nuked_entry(entry("10")));
  EXPECT_FALSE(is_nuked_entry(entry("00")));
  EXPECT_TRUE(is_nuked_entry(entry("0")));
  EXPECT_TRUE(is_nuked_entry(entry("DEL")));
  EXPECT_TRUE(is_nuked_entry(entry("12\xE9")));
  EXPECT_TRUE(is_nuked_entry("FOO.ZIP\r\n"));
  EXPECT_TRUE(is_nuked_entry(std::string(20, '1')));
  EXPECT_FALSE(is_nuked_entry(std::string(21, '1')));
}

TEST(ListingLayout, DateDashesAndEntryLines) {
  EXPECT_TRUE(has_date_dashes(entry("1")));
  EXPECT_TRUE(has_date_dashes(std::string(25, ' ') + "-"));
  // Either dash is enough alone: offset 25 above, 28 here.
  EXPECT_TRUE(has_date_dashes(std::string(28, ' ') + "-"));
  EXPECT_FALSE(has_date_dashes(std::string(27, ' ') + "-"));
  EXPECT_FALSE(has_date_dashes(std::string(25, ' ')));
  EXPECT_TRUE(is_entry_line("\r\n"));
  EXPECT_TRUE(is_entry_line("\tx"));
  EXPECT_FALSE(is_entry_line(" x"));
}

TEST(ListingLayout, PrefixNeverSplitsALineEnd) {
  std::string full = entry("1");
  EXPECT_EQ(entry_prefix(full), full.substr(0, 33));
  std::string bare = "FOO.ZIP             1  01-02-95 \r\n";  // 34 bytes: the end starts in column 33
  // A cut after 33 bytes would leave the carriage return without its line feed, so all 34 come
  // back.
  EXPECT_EQ(entry_prefix(bare), bare);
  std::string lf = "FOO.ZIP             1  01-02-95  \n";  // 34 bytes: the end starts in column 34
  EXPECT_EQ(entry_prefix(lf), lf.substr(0, 33));
  EXPECT_EQ(entry_prefix("\r\n"), "\r\n");
  EXPECT_EQ(entry_prefix("SHORT"), "SHORT");
}

}  // namespace
}  // namespace vork

#include "filters/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vork {
namespace {

using namespace std::string_literals;

std::string Lower(std::string s) { return to_lower(s); }
std::string Upper(std::string s) { return to_upper(s); }

TEST(SubstringTest, PositionAndCount) {
  struct Row {
    std::string text;
    int position;
    int count;
    std::string want;
  };
  const Row rows[] = {
      {"Hello World", 7, 5, "World"},
      {"Hello World", 7, 10, "World"},
      {"FOO.ZIP", 1, 3, "FOO"},
      {"Hello", 1, 7, "Hello"},
      {"Hello", 5, 1, "o"},
      {"Hello", 6, 3, ""},  // one past the last byte
      {"Hello", 9, 3, ""},  // further out
      {"Hello", 1, 0, ""},
      {"Hello", 2, -4, ""},  // counts computed by subtraction can go negative
      {"Hello", 0, 3, ""},
      {"", 1, 1, ""},
      {"a\0bc"s, 2, 2, "\0b"s},  // a NUL is a byte like any other
  };
  for (const Row& row : rows) {
    EXPECT_EQ(substring(row.text, row.position, row.count), row.want)
        << row.text << " " << row.position << " " << row.count;
  }
}

TEST(SubstringTest, ResultsAreViewsThatStayValid) {
  const std::string line = "FOO.ZIP  1234 01-02-93  Cool";
  const std::string_view name = substring(line, 1, 7);
  const std::string_view dash = substring(line, 17, 1);
  EXPECT_EQ(name, "FOO.ZIP");  // an earlier result is not overwritten by a later call
  EXPECT_EQ(dash, "-");
  EXPECT_EQ(name.data(), line.data());
  EXPECT_EQ(dash.data(), line.data() + 16);
}

TEST(SubstringTest, ReachesPastTheFirstHundredBytes) {
  const std::string line = std::string(70000, 'x') + "tail";
  EXPECT_EQ(substring(line, 70001, 10), "tail");
  EXPECT_EQ(substring(line, 2, 32767).size(), 32767u);
}

TEST(TrimmedViewTest, BlanksAtBothEndsOnly) {
  struct Row {
    std::string text;
    std::string want;
  };
  const Row rows[] = {
      {"  a b  ", "a b"}, {"  a  \r\n", "a  \r\n"},  // blanks before a line end are not at the end
      {"   ", ""},        {"", ""},
      {"x", "x"},         {"\ta\t", "\ta\t"},  // a tab is not a blank
      {" \0 "s, "\0"s},   {" a\0 b "s, "a\0 b"s},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(trimmed_view(row.text), row.want) << row.text;
  }
}

TEST(TrimmedViewTest, TrimmedViewPointsIntoItsArgument) {
  const std::string text = "  abc ";
  EXPECT_EQ(trimmed_view(text).data(), text.data() + 2);
}

TEST(CaseTest, AsciiLettersOnly) {
  EXPECT_EQ(Lower("ABC.ZIP"), "abc.zip");
  EXPECT_EQ(Upper("abc.zip"), "ABC.ZIP");
  // Neighbours of the letter ranges and high bytes stay as they are.
  EXPECT_EQ(Lower("@[`{\x80\xC9\xE9\xFF"), "@[`{\x80\xC9\xE9\xFF");
  EXPECT_EQ(Upper("@[`{\x80\xC9\xE9\xFF"), "@[`{\x80\xC9\xE9\xFF");
  EXPECT_EQ(Lower("A\0Z"s), "a\0z"s);
  EXPECT_EQ(Upper("a\0z"s), "A\0Z"s);
}

}  // namespace
}  // namespace vork

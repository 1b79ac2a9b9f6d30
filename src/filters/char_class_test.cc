/*
 * Checks is_alnum and is_digit against a table of picked bytes, then over the whole upper half of
 * the byte range, where both must be false.
 */
#include "filters/char_class.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

TEST(CharClassTest, LettersAndDigitsOnly) {
  struct Row {
    unsigned char c;
    bool alnum;
    bool digit;
  };
  // The bytes on either side of each ASCII range catch an off-by-one bound.
  const Row rows[] = {
      {'0', true, true},    {'5', true, true},    {'9', true, true},    {'/', false, false},  {':', false, false},
      {'A', true, false},   {'Z', true, false},   {'@', false, false},  {'[', false, false},  {'a', true, false},
      {'z', true, false},   {'`', false, false},  {'{', false, false},  {' ', false, false},  {'_', false, false},
      {'\t', false, false}, {'\0', false, false}, {0x7F, false, false}, {0xE9, false, false}, {0xFF, false, false},
  };
  for (const Row& row : rows) {
    // The cast makes a failure print the byte's number, 47 for '/', instead of a raw character.
    EXPECT_EQ(is_alnum(row.c), row.alnum) << static_cast<int>(row.c);
    EXPECT_EQ(is_digit(row.c), row.digit) << static_cast<int>(row.c);
  }
}

TEST(CharClassTest, NoHighByteIsALetterOrDigit) {
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and never end the
  // loop.
  for (int c = 0x80; c <= 0xFF; ++c) {
    EXPECT_FALSE(is_alnum(static_cast<unsigned char>(c))) << c;
    EXPECT_FALSE(is_digit(static_cast<unsigned char>(c))) << c;
  }
}

}  // namespace
}  // namespace vork

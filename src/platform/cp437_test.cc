#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace vork {
namespace {

/// What glibc's iconv makes of one code page 437 byte in UTF-8; empty when
/// it cannot convert it.
std::string iconv_utf8(iconv_t cd, unsigned char byte) {
  char in_byte = static_cast<char>(byte);
  char* in = &in_byte;
  std::size_t in_left = 1;
  char out[8];
  char* p = out;
  std::size_t out_left = sizeof out;
  if (iconv(cd, &in, &in_left, &p, &out_left) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, static_cast<std::size_t>(p - out));
}

TEST(Cp437, EveryByteIsTheCharacterGlibcMakesOfIt) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "this C library's iconv knows no CP437";
  for (unsigned b = 0; b < 256; ++b) {
    EXPECT_EQ(std::string(kCp437Utf8[b].view()), iconv_utf8(cd, static_cast<unsigned char>(b))) << "byte " << b;
  }
  iconv_close(cd);
}

}  // namespace
}  // namespace vork

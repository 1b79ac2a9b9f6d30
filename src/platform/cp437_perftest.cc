// Code page 437 to UTF-8, in bytes per second: the program's table against
// glibc's iconv, which knows the code page too. Both convert the same lines,
// art of box and shade bytes and plain descriptions alike, into a reused
// buffer. The table wins by far (bench/README.md has the figures), so the
// records are written through it; glibc stays the reference the table is
// tested against (cp437_test.cc).

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace vork {
namespace {

/// Lines of a listing: header art, coloured descriptions, plain text.
const std::vector<std::string>& lines() {
  static const std::vector<std::string> all = {
      "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb",
      "\xba  \x1b[1;33mThe Dragon's Realm BBS\x1b[0m  -  File Area 1: Utilities   \xba",
      "\x1b[1;34m\xdb\xdb\xdb\xb2\xb2\xb1\xb1\xb0\x1b[0;36m\xdc\xdc\xdc\xdf\xdf\x1b[0m",
      "Tetris clone with VGA graphics and Sound Blaster support",
      "Offline mail reader for QWK packets v2.1",
      "M\x81ller's Zahlenr\x84tsel, f\x81r Kinder ab 6 Jahren",
      "PKZIP v2.04g - the standard archiver",
      "Uploaded by: The Sysop",
  };
  return all;
}

/// Total bytes of one pass over the lines.
std::int64_t corpus_bytes() {
  std::int64_t total = 0;
  for (const std::string& line : lines()) total += static_cast<std::int64_t>(line.size());
  return total;
}

void BM_Cp437Table(benchmark::State& state) {
  std::string out(256 * 3, '\0');
  for (auto _ : state) {
    for (const std::string& line : lines()) {
      char* p = out.data();
      for (const char c : line) {
        const Utf8Char& u = kCp437Utf8[static_cast<unsigned char>(c)];
        std::memcpy(p, u.bytes, sizeof u.bytes);
        p += u.size;
      }
      benchmark::DoNotOptimize(p);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * corpus_bytes());
}
BENCHMARK(BM_Cp437Table);

void BM_Cp437Iconv(benchmark::State& state) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv knows no CP437 here");
    return;
  }
  std::string out(256 * 3, '\0');
  for (auto _ : state) {
    for (const std::string& line : lines()) {
      char* in = const_cast<char*>(line.data());
      std::size_t in_left = line.size();
      char* p = out.data();
      std::size_t out_left = out.size();
      iconv(cd, &in, &in_left, &p, &out_left);
      benchmark::DoNotOptimize(p);
    }
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * corpus_bytes());
}
BENCHMARK(BM_Cp437Iconv);

}  // namespace
}  // namespace vork

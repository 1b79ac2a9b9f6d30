// Micro-benchmarks of the description filters, in bytes per second over a
// fixed set of description lines of the kinds a listing carries: plain words,
// colour codes of each family, graphics runs, high-ASCII art and ZIPZAP lines.
// Every filter works in place, so each iteration first copies the line into a
// reused buffer; BM_CopyOnly measures that copy alone.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filters/color_strippers.h"
#include "filters/content_filters.h"
#include "filters/trigger_scan.h"

namespace vork {
namespace {

/// Description lines as they stand after the first 33 columns of a listing.
const std::vector<std::string>& descriptions() {
  static const std::vector<std::string> lines = {
      "Tetris clone with VGA graphics and Sound Blaster support",
      "Offline mail reader for QWK packets v2.1",
      "@X0FGreat @X1Fgame! @X0EVGA @X07shooter with 12 levels",
      "@X4FNEW@X07 version of the popular disk cache manager",
      "@0F@Best @0E@BBS @0B@door@07@ for multi node systems",
      "@1E@Uploaded@07@ with full source code in Pascal",
      "|0FFast |0Bterminal |0Eprogram |07with ZMODEM",
      "|12Hot|07 new |14arcade|07 adventure for 386 and up",
      "\x1b[1;33mShareware\x1b[0m anti virus scanner \x1b[1;31mv4.5\x1b[0m",
      "\x1b[0;36mChess\x1b[1;37m program with \x1b[44mSVGA\x1b[0m board",
      "-=-=-=-=- FidoNet nodelist utility -=-=-=-=-",
      "***NEW*** game of cards... Solitaire!!! ***",
      "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb",
      "\xba Doom II level editor \xba \xb0\xb1\xb2\xdb",
      "\x1b[1;34m\xdb\xdb\xdb\xb2\xb2\xb1\xb1\xb0\x1b[0;36m\xdc\xdc\xdc\xdf\xdf\x1b[0m",
      "Files: 12",
      "Compression Ratio: 47%",
      "Uploaded by: The Sysop",
      "Downloaded from Dragon's Lair BBS 555-123-4567",
      "Ver 2.0 (beta) 3D flight simulator for EGA/VGA",
  };
  return lines;
}

/// Total bytes of one pass over the description lines.
std::int64_t corpus_bytes() {
  std::int64_t total = 0;
  for (const std::string& line : descriptions()) total += static_cast<std::int64_t>(line.size());
  return total;
}

/// Runs an in-place filter over every line of `lines` (the description
/// lines unless named) per iteration.
template <typename Filter>
void run_filter(benchmark::State& state, Filter filter, const std::vector<std::string>& lines = descriptions()) {
  std::int64_t bytes = 0;
  for (const std::string& line : lines) bytes += static_cast<std::int64_t>(line.size());
  std::string buffer;
  buffer.reserve(128);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      buffer.assign(line);
      filter(buffer);
      benchmark::DoNotOptimize(buffer.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

/// The cost of the copy that every in-place benchmark pays.
void BM_CopyOnly(benchmark::State& state) {
  run_filter(state, [](std::string&) {});
}
BENCHMARK(BM_CopyOnly);

/// PCBoard colour codes.
void BM_StripPcboardColors(benchmark::State& state) {
  run_filter(state, [](std::string& text) { strip_pcboard_colors(text); });
}
BENCHMARK(BM_StripPcboardColors);

/// Wild Cat colour codes.
void BM_StripWildcatColors(benchmark::State& state) {
  run_filter(state, [](std::string& text) { strip_wildcat_colors(text); });
}
BENCHMARK(BM_StripWildcatColors);

/// PIPE colour codes.
void BM_StripPipeColors(benchmark::State& state) {
  run_filter(state, [](std::string& text) { strip_pipe_colors(text); });
}
BENCHMARK(BM_StripPipeColors);

/// ANSI escape sequences.
void BM_StripAnsi(benchmark::State& state) {
  run_filter(state, [](std::string& text) { strip_ansi(text); });
}
BENCHMARK(BM_StripAnsi);

/// The four families one after the other, as the all-switch run applies them.
void BM_StripAllFourFamilies(benchmark::State& state) {
  run_filter(state, [](std::string& text) {
    strip_pcboard_colors(text);
    strip_wildcat_colors(text);
    strip_pipe_colors(text);
    strip_ansi(text);
  });
}
BENCHMARK(BM_StripAllFourFamilies);

/// The four families in one pass, as the all-switch run strips them.
void BM_StripColors(benchmark::State& state) {
  run_filter(state, [](std::string& text) { strip_colors(text, family_bit(kColorFamilies.size()) - 1); });
}
BENCHMARK(BM_StripColors);

/// Description lines that mix the families, as the benchmark listing's do.
const std::vector<std::string>& mixed_descriptions() {
  static const std::vector<std::string> lines = {
      "@0A@source @XE2node protect @45@new |80racing Plus pinball EGA",
      "drive \x1b[44mpinball |9Ftetris @X34bugs clone @XFBcleaner|70",
      "|F8Hercules @X0Dthe reader protect cards @35@ARJ |11program",
      "Pro @C7@printer |2Cmail @DD@routines @X94library @XEBnode BBS",
      "\x1b[2JLAN @XF2v1.0 |2Bsimulator Pascal \x1b[Kcleaner @BE@editor",
      "\x1b[1;33m386 support @X1FSVGA solitaire @CB@OS/2 support full",
  };
  return lines;
}

/// The four families over the mixed lines: one pass each (as the switches
/// name them) against the one pass for all.
void BM_StripColorsMixed(benchmark::State& state) {
  if (state.range(0) == 1) {
    run_filter(
        state, [](std::string& text) { strip_colors(text, family_bit(kColorFamilies.size()) - 1); },
        mixed_descriptions());
    return;
  }
  run_filter(
      state,
      [](std::string& text) {
        strip_pcboard_colors(text);
        strip_wildcat_colors(text);
        strip_pipe_colors(text);
        strip_ansi(text);
      },
      mixed_descriptions());
}
BENCHMARK(BM_StripColorsMixed)->Arg(0)->Arg(1);

/// The four families in the reverse order, as the measuring and lookup copies strip them.
void BM_StripAllColors(benchmark::State& state) {
  run_filter(state, [](std::string& text) { strip_all_colors(text); });
}
BENCHMARK(BM_StripAllColors);

/// The content test without a ratio switch, with ratio 0 and with ratio 5; it
/// only reads, so no copy is made.
void BM_ContentTest(benchmark::State& state) {
  const int ratio = static_cast<int>(state.range(0));
  const std::vector<std::string>& lines = descriptions();
  for (auto _ : state) {
    for (const std::string& line : lines) benchmark::DoNotOptimize(content_test(line, ratio));
  }
  state.SetBytesProcessed(state.iterations() * corpus_bytes());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_ContentTest)->Arg(-1)->Arg(0)->Arg(5);

/// ZIPZAP label removal.
void BM_StripZipzap(benchmark::State& state) {
  run_filter(state, [](std::string& text) { strip_zipzap(text); });
}
BENCHMARK(BM_StripZipzap);

/// The graphics squeeze.
void BM_SqueezeGraphics(benchmark::State& state) {
  run_filter(state, [](std::string& text) { squeeze_graphics(text); });
}
BENCHMARK(BM_SqueezeGraphics);

/// High-ASCII removal.
void BM_StripHighAscii(benchmark::State& state) {
  run_filter(state, [](std::string& text) { strip_high_ascii(text); });
}
BENCHMARK(BM_StripHighAscii);

/// The trigger scans over the description lines (arg 0) or over the same
/// lines joined into texts of about 1,000 bytes (arg 1): a byte at a time,
/// with each vector kernel, and as the pipeline calls it (the widest kernel
/// the processor runs).
template <auto Scan>
void run_scan(benchmark::State& state) {
  std::vector<std::string> texts = descriptions();
  if (state.range(0) == 1) {
    std::string joined;
    for (int i = 0; i < 3; ++i) {
      for (const std::string& line : descriptions()) joined += line;
    }
    texts.assign(1, joined);
  }
  std::int64_t bytes = 0;
  for (const std::string& text : texts) bytes += static_cast<std::int64_t>(text.size());
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(Scan(text));
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
/// One kernel named, skipped where the processor does not run it.
template <ScanKernel Kernel>
Triggers scan_kernel(std::string_view text) {
  return scan_triggers_with(Kernel, text);
}
/// A count summed into one word, which the benchmark keeps in a register
/// (kept whole, its two words would go through memory and stall there).
template <AlnumCounts (*Count)(std::string_view)>
std::size_t count_sum(std::string_view text) {
  const AlnumCounts counts = Count(text);
  return counts.alnum + counts.blanks;
}
template <ScanKernel Kernel>
AlnumCounts count_kernel(std::string_view text) {
  return count_alnum_blanks_with(Kernel, text);
}
template <ScanKernel Kernel, auto Scan = scan_kernel<Kernel>>
void run_kernel_scan(benchmark::State& state) {
  if (!scan_kernel_runs(Kernel)) {
    state.SkipWithError("the processor does not run this kernel");
    return;
  }
  run_scan<Scan>(state);
}
void BM_ScanTriggersBytewise(benchmark::State& state) { run_scan<scan_triggers_bytewise>(state); }
void BM_ScanTriggersSse2(benchmark::State& state) { run_kernel_scan<ScanKernel::kSse2>(state); }
void BM_ScanTriggersSsse3(benchmark::State& state) { run_kernel_scan<ScanKernel::kSsse3>(state); }
void BM_ScanTriggersAvx2(benchmark::State& state) { run_kernel_scan<ScanKernel::kAvx2>(state); }
void BM_ScanTriggers(benchmark::State& state) { run_scan<scan_triggers>(state); }
BENCHMARK(BM_ScanTriggersBytewise)->Arg(0)->Arg(1);
BENCHMARK(BM_ScanTriggersSse2)->Arg(0)->Arg(1);
BENCHMARK(BM_ScanTriggersSsse3)->Arg(0)->Arg(1);
BENCHMARK(BM_ScanTriggersAvx2)->Arg(0)->Arg(1);
BENCHMARK(BM_ScanTriggers)->Arg(0)->Arg(1);

/// The content test's count over the same texts: eight bytes at a time in
/// a word, with each vector kernel, and as the content test calls it.
void BM_CountAlnumBlanksByWords(benchmark::State& state) { run_scan<count_sum<count_alnum_blanks_by_words>>(state); }
void BM_CountAlnumBlanksSse2(benchmark::State& state) {
  run_kernel_scan<ScanKernel::kSse2, count_sum<count_kernel<ScanKernel::kSse2>>>(state);
}
void BM_CountAlnumBlanksSsse3(benchmark::State& state) {
  run_kernel_scan<ScanKernel::kSsse3, count_sum<count_kernel<ScanKernel::kSsse3>>>(state);
}
void BM_CountAlnumBlanksAvx2(benchmark::State& state) {
  run_kernel_scan<ScanKernel::kAvx2, count_sum<count_kernel<ScanKernel::kAvx2>>>(state);
}
void BM_CountAlnumBlanks(benchmark::State& state) { run_scan<count_sum<count_alnum_blanks>>(state); }
BENCHMARK(BM_CountAlnumBlanksByWords)->Arg(0)->Arg(1);
BENCHMARK(BM_CountAlnumBlanksSse2)->Arg(0)->Arg(1);
BENCHMARK(BM_CountAlnumBlanksSsse3)->Arg(0)->Arg(1);
BENCHMARK(BM_CountAlnumBlanksAvx2)->Arg(0)->Arg(1);
BENCHMARK(BM_CountAlnumBlanks)->Arg(0)->Arg(1);

}  // namespace
}  // namespace vork

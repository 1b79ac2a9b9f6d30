#include "filters/trigger_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "filters/color_strippers.h"
#include "filters/content_filters.h"

namespace vork {
namespace {

/// The triggers as a short text, for readable failures.
std::string Show(const Triggers& t) {
  return "colors " + std::to_string(t.colors) + " high " + std::to_string(t.high) + " squeeze " +
         std::to_string(t.squeeze);
}

/// Every scan of `text`, each against what the byte-at-a-time one finds and
/// against what the filters do with the text: a trigger found absent must
/// mean the filter leaves the text as it is. The vector scans read a copy
/// in a heap block of the text's own size, so that the address sanitizer
/// sees any read past its end.
void ExpectScansAgree(const std::string& text) {
  const Triggers want = scan_triggers_bytewise(text);
  const auto exact = std::make_unique<char[]>(text.size());
  std::memcpy(exact.get(), text.data(), text.size());
  const std::string_view copy(exact.get(), text.size());
  for (const ScanKernel kernel : {ScanKernel::kSse2, ScanKernel::kSsse3, ScanKernel::kAvx2}) {
    if (scan_kernel_runs(kernel)) {
      EXPECT_EQ(Show(scan_triggers_with(kernel, copy)), Show(want)) << static_cast<int>(kernel) << " " << text.size();
    }
  }
  EXPECT_EQ(Show(scan_triggers(copy)), Show(want)) << text.size();
  EXPECT_EQ(want.colors, color_lead_ins(text));
  EXPECT_EQ(want.squeeze, squeeze_may_change(text));
  if (!want.squeeze) {
    std::string squeezed = text;
    EXPECT_EQ(squeeze_graphics(squeezed), text);
  }
  if (!want.high) {
    std::string stripped = text;
    EXPECT_EQ(strip_high_ascii(stripped), text);
  }
}

TEST(TriggerScanTest, FixedTexts) {
  struct Row {
    std::string text;
    ColorSet colors;
    bool high;
    bool squeeze;
  };
  const ColorSet at = color_lead_ins("@");
  const ColorSet bar = color_lead_ins("|");
  const ColorSet esc = color_lead_ins("\x1b");
  const Row rows[] = {
      {"", 0, false, true},
      {"a", 0, false, false},
      {"-", 0, false, true},
      {"Plain words, one comma", 0, false, false},
      {"Great game!!!", 0, false, true},  // three others at the end
      {"--Hello", 0, false, true},        // two others at the start
      {"a\rb", 0, false, true},           // a CR
      {"@X0FGreat", at, false, false},
      {"|0Fpipe", bar, false, false},
      {"\x1b[0mansi", esc, false, true},  // ESC and [ start it: two others
      {"caf\x82 au lait", 0, true, false},
      {"x \xdb\xdb\xdb y", 0, true, true},
  };
  for (const Row& row : rows) {
    const Triggers t = scan_triggers(row.text);
    EXPECT_EQ(t.colors, row.colors) << row.text;
    EXPECT_EQ(t.high, row.high) << row.text;
    EXPECT_EQ(t.squeeze, row.squeeze) << row.text;
    ExpectScansAgree(row.text);
  }
}

TEST(TriggerScanTest, EveryLengthAndOffset) {
  // The vector scans take blocks of 16 and 32 bytes, the last one
  // overlapping, and carry runs across block boundaries and across the
  // words of 64 bytes they gather: a trigger must be found wherever it
  // stands, and a run of three wherever it starts.
  const std::string triggers[] = {"@", "|", "\x1b", "\xb0", "\r", "--", "---", ". ."};
  for (std::size_t n = 0; n <= 140; ++n) {
    const std::string plain(n, 'a');
    ExpectScansAgree(plain);
    for (const std::string& trigger : triggers) {
      for (std::size_t at = 0; at + trigger.size() <= n; ++at) {
        std::string text = plain;
        text.replace(at, trigger.size(), trigger);
        ExpectScansAgree(text);
      }
    }
  }
}

}  // namespace
}  // namespace vork

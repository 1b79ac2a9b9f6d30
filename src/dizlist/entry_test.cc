#include "dizlist/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vork {
namespace {

/// The entry a line gives, or "<none>" when it gives none.
std::string Normalize(std::string_view line, bool case_sensitive = false) {
  std::string entry = "stale";
  return normalize_entry(line, case_sensitive, entry) ? entry : "<none>";
}

TEST(NormalizeEntryTest, LineEndsAndBlanks) {
  struct Row {
    std::string_view line;
    std::string_view want;
  };
  const Row rows[] = {
      {"Free Games\r\n", "free games"},
      {"   Free Games\r\n", "free games"},
      {"Free Games   \r\n", "free games   "},  // blanks before the line end stay
      {"Free Games\n", "free games"},          // a lone LF is a line end too
      {"Free Games", "free games"},            // last line without line end loses nothing
      {"Free Games ", "free games "},
      {"Free Games  ", "free games  "},
      {"  Free Games  ", "free games  "},
      {"Free\rGames\r\n", "free\rgames"},  // only the CR of the line end goes
      {"Free Games\r", "free games\r"},    // a CR without LF is no line end
      {"\tFree\r\n", "\tfree"},            // a tab is not a blank
      {"\r\n", "<none>"},
      {"\n", "<none>"},
      {"", "<none>"},
      {"   \r\n", "<none>"},
      {"   ", "<none>"},
      {"\x1a", "<none>"},    // the DOS end-of-file mark as the final fragment
      {"\x1a\r\n", "\x1a"},  // on a line of its own it is an ordinary byte
      {" \x1a", "\x1a"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Normalize(row.line), row.want) << "line: " << row.line;
  }
}

TEST(NormalizeEntryTest, LowerCasesAsciiLettersOnly) {
  EXPECT_EQ(Normalize("AZaz@[`{09\r\n"), "azaz@[`{09");
  EXPECT_EQ(Normalize("CAF\x90 \x80\xC4\xFF\r\n"), "caf\x90 \x80\xC4\xFF");  // high bytes unchanged
  EXPECT_EQ(Normalize("Free GAMES\r\n", true), "Free GAMES");
  EXPECT_EQ(Normalize("  Free GAMES ", true), "Free GAMES ");
}

}  // namespace
}  // namespace vork

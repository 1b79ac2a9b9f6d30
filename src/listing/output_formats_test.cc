/*
 * Checks that the format table, the lookups by name and by enum value, and the joined texts for
 * the command line agree, and that each entry's factory picks the printer type for its format and
 * layout.
 */
#include "listing/output_formats.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

TEST(OutputFormats, TheTableNamesEachFormatForTheCommandLineAndItsTexts) {
  EXPECT_EQ(output_format_names(), "dir|jsonl|csv");
  EXPECT_EQ(output_format_choices(), "--format=dir, --format=jsonl or --format=csv");
  for (const OutputFormatEntry& f : kOutputFormats) {
    SCOPED_TRACE(f.name);
    // Fatal on null, since the next line dereferences the result.
    ASSERT_NE(find_output_format(f.name), nullptr);
    EXPECT_EQ(find_output_format(f.name)->format, f.format);
    // Addresses are compared: the lookup must return the table's own entry, not an equal copy.
    EXPECT_EQ(&output_format(f.format), &f);
  }
  // Names are matched as given: the command line lowers them first.
  EXPECT_EQ(find_output_format("JSONL"), nullptr);
  EXPECT_EQ(find_output_format(""), nullptr);
  EXPECT_EQ(find_output_format("dir "), nullptr);
  // Each factory makes its own printer.
  EXPECT_TRUE(std::holds_alternative<PcboardListingPrinter>(output_format(OutputFormat::kDir).make(kPcboardLayout)));
  // One field that differs from the PCBoard layout is enough to get the other listing printer.
  ListingLayout learned = kPcboardLayout;
  learned.bar = false;
  EXPECT_TRUE(std::holds_alternative<LearnedListingPrinter>(output_format(OutputFormat::kDir).make(learned)));
  EXPECT_TRUE(std::holds_alternative<JsonLinesWriter>(output_format(OutputFormat::kJsonl).make(kPcboardLayout)));
  EXPECT_TRUE(std::holds_alternative<CsvWriter>(output_format(OutputFormat::kCsv).make(kPcboardLayout)));
}

}  // namespace
}  // namespace vork

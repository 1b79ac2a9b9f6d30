/*
 * Checks the format table through its public functions: the joined names, the lookup of each row,
 * and the printer type each factory puts in the variant.
 */
#include "output/output_formats.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

TEST(OutputFormats, TheTableNamesEachFormatForTheCommandLineAndItsTexts) {
  EXPECT_EQ(output_format_names(), "dir|jsonl|csv");
  for (const OutputFormatEntry& f : kOutputFormats) {
    SCOPED_TRACE(f.name);
    // Compares addresses, so a lookup that returned an equal copy would fail.
    EXPECT_EQ(&output_format(f.format), &f);
  }
  // Each factory makes its own printer.
  EXPECT_TRUE(std::holds_alternative<PcboardListingPrinter>(output_format(OutputFormat::kDir).make(kPcboardLayout)));
  ListingLayout learned = kPcboardLayout;
  // One differing field must be enough to leave the kPcboardLayout branch.
  learned.bar = false;
  EXPECT_TRUE(std::holds_alternative<LearnedListingPrinter>(output_format(OutputFormat::kDir).make(learned)));
  EXPECT_TRUE(std::holds_alternative<JsonLinesWriter>(output_format(OutputFormat::kJsonl).make(kPcboardLayout)));
  EXPECT_TRUE(std::holds_alternative<CsvWriter>(output_format(OutputFormat::kCsv).make(kPcboardLayout)));
}

}  // namespace
}  // namespace vork

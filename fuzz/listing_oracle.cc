/*
 * Compares one pass's output and counters with a listing the model works out separately from the
 * same input, then has a second, rule-by-rule check read that output back. The byte comparison
 * comes first, so the later checks work on output already known to equal the model's.
 */
#include "listing_oracle.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "fuzz_support.h"

namespace vork::fuzz {

void hold_to_model(std::string_view input, std::string_view out, const RunStats& stats,
                   const reference::ModelSwitches& model, const reference::ModelColumns& columns) {
  const reference::ModelListing expected = reference::model_listing(input, model, columns);
  if (out != expected.output) {
    // The four-iterator form stops at the shorter text's end: 10 bytes that open a 12-byte model
    // output report byte 10.
    const auto differ = std::mismatch(out.begin(), out.end(), expected.output.begin(), expected.output.end());
    std::fprintf(stderr, "output %zu bytes, model %zu bytes, first difference at byte %zu\n", out.size(),
                 expected.output.size(), static_cast<std::size_t>(differ.first - out.begin()));
  }
  require(out == expected.output, "the output is the listing the model works out");
  // The read that finds the end counts too, so three lines give 4.
  require(stats.lines_read == expected.lines + 1, "every line is read once, then the end");
  require(stats.files_kept == expected.files_kept, "files_kept counts the prefixes written");
  require(stats.lines_written == expected.lines_written,
          "lines_written counts the header lines and the line ends written");

  // Since the output equals the model's by now, a failure here means the model and the layout
  // check disagree with each other.
  const reference::ListingCheck check = reference::check_listing(input, out, model.nuked, model.wordwrap, columns);
  require(check.failure.empty(), check.failure.c_str());
  require(check.files_kept == expected.files_kept && check.lines_written == expected.lines_written,
          "the layout check reads the model's figures back");
}

}  // namespace vork::fuzz

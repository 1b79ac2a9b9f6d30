// Every text filter and string primitive on arbitrary bytes: none makes its
// text longer, each colour stripper and the graphics squeeze agree with the
// plain versions in reference_filters.h, and the content test agrees with a
// direct count for every ratio.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filters/char_class.h"
#include "filters/color_strippers.h"
#include "filters/content_filters.h"
#include "filters/strings.h"
#include "filters/trigger_scan.h"
#include "fuzz_support.h"
#include "testing/reference_filters.h"

namespace {

using vork::fuzz::require;

using vork::reference::ref_alnum;

/// Runs an in-place filter on a copy and returns the copy.
template <typename Filter>
std::string apply(std::string_view text, Filter filter) {
  // The filter works on this copy, so `text` keeps its bytes and the callers can compare the
  // result with it.
  std::string copy(text);
  std::string& result = filter(copy);
  // Compares addresses, not contents: a filter that handed back a reference to some other string
  // would fail here even if the bytes were right.
  require(&result == &copy, "a filter returns its own argument");
  return copy;
}

/// True when `small` is `big` with some bytes left out.
bool is_subsequence(std::string_view small, std::string_view big) {
  // `j` counts the bytes of `small` matched so far. Taking the earliest match each time is enough,
  // since it leaves the most of `big` for the rest: for "ac" in "abc", `j` becomes 1 at 'a', stays
  // 1 at 'b' and becomes 2 at 'c'. An empty `small` gives true.
  std::size_t j = 0;
  for (const char c : big) {
    if (j < small.size() && small[j] == c) ++j;
  }
  return j == small.size();
}

/// The colour strippers, one family at a time and all four chained.
void check_color_strippers(std::string_view text) {
  // One row pairs a filter with its plain counterpart; `name` is the message printed when the two
  // differ.
  struct Case {
    const char* name;
    std::string (*reference)(std::string_view);
    std::string& (*filter)(std::string&);
  };
  static constexpr Case kCases[] = {
      {"strip_pcboard_colors equals the reference", vork::reference::ref_strip_pcboard, vork::strip_pcboard_colors},
      {"strip_wildcat_colors equals the reference", vork::reference::ref_strip_wildcat, vork::strip_wildcat_colors},
      {"strip_pipe_colors equals the reference", vork::reference::ref_strip_pipe, vork::strip_pipe_colors},
      {"strip_ansi equals the reference", vork::reference::ref_strip_ansi, vork::strip_ansi},
      {"strip_all_colors equals the reference chain", vork::reference::ref_strip_all, vork::strip_all_colors},
  };
  for (const Case& c : kCases) {
    const std::string got = apply(text, c.filter);
    require(got.size() <= text.size(), "a colour stripper never lengthens its text");
    // Holds without the reference: a stripper that swapped two different bytes or put in a new one
    // would fail here, even if the reference made the same mistake.
    require(is_subsequence(got, text), "a colour stripper only removes bytes");
    require(got == c.reference(text), c.name);
  }
}

/// The content filters and the content test.
void check_content_filters(std::string_view text) {
  const std::string high = apply(text, vork::strip_high_ascii);
  // The cast is needed because plain char may be signed; a byte such as 0x80 would then be
  // negative and the comparison could never be true.
  require(std::none_of(high.begin(), high.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
          "no byte 0x80 or above survives strip_high_ascii");
  require(high == vork::reference::ref_strip_high_ascii(text), "strip_high_ascii equals the reference");

  const std::string squeezed = apply(text, vork::squeeze_graphics);
  require(squeezed.size() <= text.size(), "squeeze_graphics never lengthens its text");
  require(squeezed == vork::reference::ref_squeeze_graphics(text), "squeeze_graphics equals the reference");
  // The letters and digits of both texts are collected in order, so one lost, doubled or moved
  // past a different one makes the two strings differ.
  std::string letters_in;
  std::string letters_out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(letters_in), ref_alnum);
  std::copy_if(squeezed.begin(), squeezed.end(), std::back_inserter(letters_out), ref_alnum);
  require(letters_in == letters_out, "squeeze_graphics keeps every letter and digit");

  const std::string zipped = apply(text, vork::strip_zipzap);
  bool labelled = false;
  for (const std::string_view label : {"Files: ", "Compression Ratio: ", "Uncompressed Size: ", "Uploaded by: "}) {
    // The label must stand at the very start, with its case and its blank: "Files: 3" counts, "
    // Files: 3" does not. A text shorter than the label is cut to its own length by substr and so
    // compares unequal.
    labelled = labelled || text.substr(0, label.size()) == label;
  }
  require(zipped == (labelled ? std::string() : std::string(text)), "strip_zipzap empties exactly the labelled lines");

  for (int ratio = -1; ratio <= 9; ++ratio) {
    require(vork::content_test(text, ratio) == vork::reference::ref_content_test(text, ratio),
            "content_test agrees with a direct count");
  }

  // The trigger scan: every vector kernel the processor runs finds what the
  // byte-at-a-time scan finds, and a trigger found absent leaves its filter
  // nothing to change.
  const vork::Triggers want = vork::scan_triggers_bytewise(text);
  const auto same = [](const vork::Triggers& a, const vork::Triggers& b) {
    return a.colors == b.colors && a.high == b.high && a.squeeze == b.squeeze;
  };
  for (const auto kernel : {vork::ScanKernel::kSse2, vork::ScanKernel::kSsse3, vork::ScanKernel::kAvx2}) {
    // A kernel the processor can't run is skipped, as calling it could end the process on an
    // illegal instruction.
    if (vork::scan_kernel_runs(kernel)) {
      require(same(vork::scan_triggers_with(kernel, text), want), "every scan kernel agrees with the bytewise scan");
    }
  }
  require(same(vork::scan_triggers(text), want), "the chosen scan agrees with the bytewise scan");
  require(want.colors == vork::color_lead_ins(text), "the scan finds the lead bytes color_lead_ins finds");
  // Holds in one direction only: a trigger may be present and the filter still change nothing, but
  // an absent trigger must mean that skipping the filter is harmless.
  require(want.squeeze || squeezed == text, "no squeeze trigger, no change by the squeeze");
  require(want.high || high == text, "no high byte, no change by strip_high_ascii");
}

/// The string primitives, with positions and counts taken from the input.
void check_primitives(std::string_view text, int position, int count) {
  // The counter is wider than a byte, because an unsigned char would wrap from 255 to 0 and the
  // loop would never end.
  for (unsigned c = 0; c < 256; ++c) {
    const auto byte = static_cast<char>(c);
    const bool alnum = ref_alnum(byte);
    require(vork::is_alnum(static_cast<unsigned char>(c)) == alnum, "is_alnum is the 62 letters and digits");
    require(vork::is_digit(static_cast<unsigned char>(c)) == (byte >= '0' && byte <= '9'), "is_digit is 0 to 9");
  }

  const std::string_view piece = vork::substring(text, position, count);
  std::string_view expected_piece;
  // Positions count from 1: for "HELLO", position 4 and count 5 give substr(3, 5), which is "LO".
  // Position 0 has to be ruled out here, since it would pass the size test and then make substr
  // throw. In the excluded cases the expected piece stays empty.
  if (count > 0 && position >= 1 && static_cast<std::size_t>(position) <= text.size()) {
    expected_piece = text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count));
  }
  require(piece == expected_piece, "substring takes at most count bytes from position on");

  const std::string_view trimmed = vork::trimmed_view(text);
  require(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '),
          "trimmed_view leaves no blank at an end");
  // An empty result is let through, as its pointer need not lie inside `text`.
  require(trimmed.empty() ||
              (trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size()),
          "trimmed_view is a piece of its text");
  require(trimmed.empty() == (text.find_first_not_of(' ') == std::string_view::npos),
          "trimmed_view is empty exactly for an all-blank text");
  if (!trimmed.empty()) {
    // The number of bytes cut from the front; the subtraction relies on the check above that the
    // view lies inside `text`. For "  ab ", `first` is 2, and the pieces checked are the two
    // blanks before and the one from offset 4.
    const std::size_t first = static_cast<std::size_t>(trimmed.data() - text.data());
    require(text.substr(0, first).find_first_not_of(' ') == std::string_view::npos &&
                text.substr(first + trimmed.size()).find_first_not_of(' ') == std::string_view::npos,
            "trimmed_view removes blanks only");
  }

  const std::string lower = apply(text, vork::to_lower);
  const std::string upper = apply(text, vork::to_upper);
  // Has to come before the loop, which indexes both results with positions of `text`.
  require(lower.size() == text.size() && upper.size() == text.size(), "case changes keep the length");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Upper and lower case lie 32 apart in ASCII: 'A' is 65 and 'a' is 97. Other bytes, high ones
    // included, must come through unchanged.
    require(lower[i] == ((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c), "to_lower changes A to Z only");
    require(upper[i] == ((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c), "to_upper changes a to z only");
  }
}

}  // namespace

// Runs all three groups of checks on one input. A broken property aborts the process inside
// `require`, so reaching the return means that every check held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first two bytes choose a position and a count for substring; all of
  // the input is the text.
  const int position = size > 0 ? static_cast<int>(data[0] % 80) - 2 : 1;
  // Gives -4 to 75, as the position gives -2 to 77, so zero, negative and past-the-end arguments
  // all occur: a byte of 83 leaves 3 and yields a count of -1. The size tests keep inputs of no or
  // one byte from being read past their end.
  const int count = size > 1 ? static_cast<int>(data[1] % 80) - 4 : 3;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_color_strippers(text);
  check_content_filters(text);
  check_primitives(text, position, count);
  return 0;
}

#ifndef VORK_FUZZ_LISTING_MODEL_H_
#define VORK_FUZZ_LISTING_MODEL_H_

// What a cleaned listing must look like, worked out from the input alone:
// the output is parsed against the input's lines, so any output that is not
// the header followed by well-formed body lines is caught, whatever the
// switches. Shared by the listing fuzz target and the hostile-input tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reference_filters.h"

namespace vork::fuzz {

/// Opens every continuation line.
inline constexpr std::string_view kModelContinuation = "                               | ";
/// The longest line the reader hands out whole, its line feed counted.
inline constexpr std::size_t kModelMaxLine = 65536;

/// The input as the reader hands it out: lines up to and including their
/// line feed, at most 65,536 bytes each, a final lone 0x1A left out.
inline std::vector<std::string_view> model_lines(std::string_view in) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < in.size()) {
    const std::size_t window = std::min(kModelMaxLine, in.size() - pos);
    const std::size_t lf = in.substr(pos, window).find('\n');
    const std::size_t len = lf == std::string_view::npos ? window : lf + 1;
    lines.push_back(in.substr(pos, len));
    pos += len;
  }
  if (!lines.empty() && lines.back() == "\x1a") lines.pop_back();
  return lines;
}

/// A dash in column 26 or 29: the first entry line.
inline bool model_dated(std::string_view line) {
  return (line.size() >= 26 && line[25] == '-') || (line.size() >= 29 && line[28] == '-');
}

/// The size column does not end in a digit, or reads a lone 0.
inline bool model_nuked(std::string_view line) {
  if (line.size() < 21) return true;
  const char last = line[20];
  if (last < '0' || last > '9') return true;
  return line[19] == ' ' && last == '0';
}

/// What an entry line writes first: 33 bytes, or the whole line when its line
/// end starts at or before column 33.
inline std::string_view model_prefix(std::string_view line) {
  std::size_t end = line.size();
  if (line.ends_with("\r\n")) {
    end -= 2;
  } else if (line.ends_with("\n")) {
    end -= 1;
  }
  return end <= 32 ? line : line.substr(0, 33);
}

/// The colour-free width of a re-flowed line as the wrapper counts it (each
/// word stripped twice, one blank between words), and its number of words.
inline std::size_t model_wrapped_width(std::string_view text, std::size_t& words) {
  words = 0;
  std::size_t width = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t blank = text.find(' ', pos);
    if (blank == std::string_view::npos) blank = text.size();
    if (blank > pos) {
      width += ref_strip_all(ref_strip_all(text.substr(pos, blank - pos))).size();
      if (words > 0) ++width;
      ++words;
    }
    pos = blank + 1;
  }
  return width;
}

/// The outcome of checking one output against its input: the first broken
/// rule (empty when none), and the figures the run must report.
struct ListingCheck {
  std::string failure;
  std::int64_t lines = 0;          ///< lines of the input, as read
  std::int64_t files_kept = 0;     ///< entry prefixes written
  std::int64_t lines_written = 0;  ///< header lines and body line ends written
};

/// Parses `output` against `input`: the header copied exactly; then every
/// body line opening with the prefix of the next kept entry (each in order,
/// none missing) or with the continuation prefix, and ending in CR LF (only
/// the last entry may be left open); written text without outer blanks; and
/// with `wordwrap` no line after the first entry wider than 45 colour-free
/// columns, unless it is a continuation line of one word.
inline ListingCheck check_listing(std::string_view input, std::string_view output, bool nuked, bool wordwrap) {
  ListingCheck check;
  const std::vector<std::string_view> lines = model_lines(input);
  check.lines = static_cast<std::int64_t>(lines.size());

  std::size_t first_body = 0;
  std::size_t pos = 0;
  while (first_body < lines.size() && !model_dated(lines[first_body])) {
    if (output.substr(pos, lines[first_body].size()) != lines[first_body]) {
      check.failure = "the header is copied exactly";
      return check;
    }
    pos += lines[first_body++].size();
  }

  std::vector<std::string_view> kept;
  for (std::size_t i = first_body; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line[0] != ' ' && !(nuked && model_nuked(line))) kept.push_back(model_prefix(line));
  }

  std::size_t next_entry = 0;
  std::int64_t line_ends = 0;
  bool entry_seen = false;
  while (pos < output.size()) {
    const std::string_view rest = output.substr(pos);
    bool continuation = false;
    if (rest.starts_with(kModelContinuation)) {
      continuation = true;
      pos += kModelContinuation.size();
    } else {
      if (next_entry >= kept.size() || !rest.starts_with(kept[next_entry])) {
        check.failure = "a body line opens with the next kept entry's prefix or the continuation prefix";
        return check;
      }
      pos += kept[next_entry++].size();
      entry_seen = true;
      if (pos == output.size()) break;  // the last entry is left open
    }
    const std::size_t end = output.find("\r\n", pos);
    if (end == std::string_view::npos) {
      check.failure = "every body line ends in CR LF";
      return check;
    }
    const std::string_view text = output.substr(pos, end - pos);
    if (text.find('\n') != std::string_view::npos) {
      check.failure = "a body line holds no line feed of its own";
      return check;
    }
    if (text != "No description used.") {
      if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) {
        check.failure = "written text carries no outer blanks";
        return check;
      }
      if (wordwrap && entry_seen) {
        std::size_t words = 0;
        if (model_wrapped_width(text, words) > 45 && !(continuation && words == 1)) {
          check.failure = "a re-flowed line holds at most 45 colour-free columns unless it is one word";
          return check;
        }
      }
    }
    ++line_ends;
    pos = end + 2;
  }
  if (next_entry != kept.size()) {
    check.failure = "every kept entry is written, in order";
    return check;
  }
  check.files_kept = static_cast<std::int64_t>(kept.size());
  check.lines_written = static_cast<std::int64_t>(first_body) + line_ends;
  return check;
}

}  // namespace vork::fuzz

#endif  // VORK_FUZZ_LISTING_MODEL_H_

#ifndef VORK_FUZZ_LISTING_MODEL_H_
#define VORK_FUZZ_LISTING_MODEL_H_

// A second opinion on the listing layout, worked out from the layout's rules
// as the README states them, with nothing taken from the program's own code:
// how the input falls into lines, where the header ends, which lines are
// entries, what an entry writes before its text, when it gets "No
// description used." and when it is dropped, how text is re-flowed and how
// the output ends. Two uses:
//  - model_listing works out the whole cleaned listing for given switches,
//    cleaning each description with the plain filters of reference_filters.h
//    and the list of reference_list.h; the listing fuzz target compares the
//    program's output with it byte for byte;
//  - check_listing reads an output made with any switches back against its
//    input and names the first layout rule it breaks; the hostile-input tests
//    use it on runs of the binary whose switches it is not told.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reference_filters.h"
#include "reference_list.h"

namespace vork::fuzz {

// The layout's figures, stated here on their own.

/// The longest line read whole, its line feed counted.
inline constexpr std::size_t kModelMaxLine = 65536;
/// The columns of an entry line written as they are: name, size, date, two blanks.
inline constexpr std::size_t kModelPrefixColumns = 33;
/// The most colour-free columns of text a re-flowed line holds.
inline constexpr std::size_t kModelWrapColumns = 45;
/// Opens every continuation line written: 31 blanks, a vertical bar, a blank.
inline constexpr std::string_view kModelContinuation = "                               | ";
static_assert(kModelContinuation.size() == kModelPrefixColumns);
/// Completes the line of an entry none of whose text survived.
inline constexpr std::string_view kModelNoDescription = "No description used.\r\n";
/// The same without its line end, as a written line's text reads.
inline constexpr std::string_view kModelNoDescriptionText = kModelNoDescription.substr(0, 20);

/// The input as it is read: every line up to and including its line feed; a
/// line longer than 65,536 bytes in pieces of 65,536 bytes, its line feed in
/// the last; a last line without a line feed as it stands, unless it is a
/// lone 0x1A, the DOS end-of-file byte, which is no line.
inline std::vector<std::string_view> model_lines(std::string_view in) {
  std::vector<std::string_view> lines;
  while (!in.empty()) {
    const std::size_t lf = in.find('\n');
    const std::size_t whole = lf == std::string_view::npos ? in.size() : lf + 1;
    const std::size_t take = std::min(whole, kModelMaxLine);
    lines.push_back(in.substr(0, take));
    in.remove_prefix(take);
  }
  if (!lines.empty() && lines.back() == "\x1a") lines.pop_back();
  return lines;
}

/// The byte in column `n` (numbered from 1) of `line`, or -1 past its end.
inline int model_column(std::string_view line, std::size_t n) {
  return n >= 1 && n <= line.size() ? static_cast<unsigned char>(line[n - 1]) : -1;
}

/// A dash where a date has its dashes, column 26 or 29: the first such line
/// ends the header.
inline bool model_dated(std::string_view line) { return model_column(line, 26) == '-' || model_column(line, 29) == '-'; }

/// Column 1 holds anything but a blank: an entry line; else a continuation line.
inline bool model_entry(std::string_view line) { return model_column(line, 1) != ' '; }

/// An entry the BBS has nuked: column 21, where the size ends, holds no
/// digit (or is past the line's end), or the size is a lone 0 (a blank in
/// column 20, 0 in column 21).
inline bool model_nuked(std::string_view line) {
  const int last = model_column(line, 21);
  if (last < '0' || last > '9') return true;
  return last == '0' && model_column(line, 20) == ' ';
}

/// What an entry line writes before its text: its first 33 columns, or the
/// whole line, line end included, when its line end starts at or before
/// column 33.
inline std::string_view model_prefix(std::string_view line) {
  const std::size_t line_end_column = ref_without_line_end(line).size() + 1;
  return line_end_column <= kModelPrefixColumns ? line : line.substr(0, kModelPrefixColumns);
}

/// The description text of a body line: column 33 up to the line end, its
/// leading blanks removed.
inline std::string_view model_cut(std::string_view line) {
  std::string_view text = ref_without_line_end(line);
  text.remove_prefix(std::min(text.size(), kModelPrefixColumns - 1));
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

/// `text` without blanks at either end.
inline std::string_view model_trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

/// The words of `text`: its runs of bytes other than the blank.
inline std::vector<std::string_view> model_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

/// The room a word needs on a re-flowed line: its length with the colour
/// codes of all four families removed, whether or not they are stripped.
inline std::size_t model_width(std::string_view word) { return ref_strip_all(word).size(); }

/// How far a word placed on a line moves the column: its colour-free copy
/// stripped once more, and one for the blank after it.
inline std::size_t model_advance(std::string_view word) { return ref_strip_all(ref_strip_all(word)).size() + 1; }

/// The switches of a run, as far as the model needs them.
struct ModelSwitches {
  bool pcboard = false;     ///< -p
  bool wildcat = false;     ///< -c
  bool pipe = false;        ///< -i
  bool ansi = false;        ///< -a
  bool high_ascii = false;  ///< -s
  bool graphics = false;    ///< -g
  bool nuked = false;       ///< -n
  bool zipzap = false;      ///< -z
  bool case_sensitive = false;  ///< -u
  bool wordwrap = false;    ///< -w
  int ratio = -1;           ///< -0 to -9; -1 without a ratio switch
  /// The STRIPDIZ entries in use, as ref_list_entries gives them; none without a list.
  std::vector<std::string> unwanted;
};

/// Cleans one description line's cut text in the README's order, leaving
/// the result in `text`; false when the line is dropped.
inline bool model_clean(std::string_view cut, const ModelSwitches& sw, std::string& text) {
  text.assign(cut);
  if (sw.pcboard) text = ref_strip_pcboard(text);
  if (sw.wildcat) text = ref_strip_wildcat(text);
  if (sw.pipe) text = ref_strip_pipe(text);
  if (sw.ansi) text = ref_strip_ansi(text);
  const bool content =
      sw.ratio < 0 ? text.find_first_not_of(' ') != std::string::npos : ref_content_test(text, sw.ratio);
  if (!content || ref_unwanted(sw.unwanted, text, sw.case_sensitive)) return false;
  if (sw.zipzap) text = ref_strip_zipzap(text);
  if (sw.graphics) text = ref_squeeze_graphics(text);
  if (sw.high_ascii) text = ref_strip_high_ascii(text);
  return !text.empty();
}

/// Appends `text` re-flowed, starting right after an entry's prefix: a word
/// joins the current line while the line's colour-free text stays within 45
/// columns, else it opens a continuation line whatever its width. Ends the
/// last line; returns the number of line ends written.
inline std::int64_t model_reflow(std::string_view text, std::string& out) {
  std::int64_t line_ends = 0;
  std::size_t column = 0;
  bool first = true;
  for (const std::string_view word : model_words(text)) {
    if (column + model_width(word) <= kModelWrapColumns) {
      if (!first) out += ' ';
      column += model_advance(word);
    } else {
      out += "\r\n";
      ++line_ends;
      out += kModelContinuation;
      column = model_advance(word);
    }
    out += word;
    first = false;
  }
  out += "\r\n";
  return line_ends + 1;
}

/// A cleaned listing as the model works it out, with the run's figures.
struct ModelListing {
  std::string output;
  std::int64_t lines = 0;          ///< lines of the input, as read
  std::int64_t files_kept = 0;     ///< entry prefixes written
  std::int64_t lines_written = 0;  ///< header lines and body line ends written
};

/// The whole output of a run over `input` with switches `sw`.
inline ModelListing model_listing(std::string_view input, const ModelSwitches& sw) {
  ModelListing m;
  const std::vector<std::string_view> lines = model_lines(input);
  m.lines = static_cast<std::int64_t>(lines.size());
  std::size_t i = 0;
  for (; i < lines.size() && !model_dated(lines[i]); ++i) {
    m.output += lines[i];
    ++m.lines_written;
  }

  bool open = false;      // an entry's prefix is the last thing written: its line waits for text
  bool dropped = false;   // the current entry is nuked and dropped, with -n
  bool in_entry = false;  // an entry line has come
  bool gathered = false;  // -w: `joined` holds the current entry's surviving texts
  std::string joined;
  const auto reflow_joined = [&] {
    if (gathered) m.lines_written += model_reflow(joined, m.output);
    gathered = false;
  };
  std::string text;
  for (; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (model_entry(line)) {
      if (open) {
        m.output += kModelNoDescription;
        ++m.lines_written;
      }
      reflow_joined();
      dropped = sw.nuked && model_nuked(line);
      if (!dropped) {
        m.output += model_prefix(line);
        ++m.files_kept;
      }
      open = !dropped;
      in_entry = true;
    }
    if (dropped || !model_clean(model_cut(line), sw, text)) continue;
    if (sw.wordwrap && in_entry) {
      // Collected: the entry is re-flowed whole when the next one begins.
      joined = gathered ? joined + ' ' + text : text;
      gathered = true;
    } else {
      // Text before the first entry has no entry line to wrap onto: it goes
      // out as plain output writes it, on a continuation line.
      if (!open) m.output += kModelContinuation;
      m.output += model_trim(text);
      m.output += "\r\n";
      ++m.lines_written;
    }
    open = false;
  }
  reflow_joined();
  return m;
}

/// True when the bytes of `part` other than blanks stand, in order, among
/// those of `whole`: every cleaning step only removes bytes or turns them
/// into blanks.
inline bool model_drawn_from(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    if (c == ' ') continue;
    while (at < whole.size() && whole[at] != c) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

/// The outcome of checking one output against its input: the first broken
/// rule (empty when none), and the figures the run must report.
struct ListingCheck {
  std::string failure;
  std::int64_t lines = 0;          ///< lines of the input, as read
  std::int64_t files_kept = 0;     ///< entry prefixes written
  std::int64_t lines_written = 0;  ///< header lines and body line ends written
};

/// The body of an input in groups: the lines before the first entry, then
/// each entry line with the continuation lines after it.
struct ModelGroup {
  std::string_view prefix;             ///< the entry's prefix; empty for the lines before the first entry
  bool entry = false;                  ///< an entry, not the lines before the first one
  bool kept = true;                    ///< not dropped as nuked
  bool followed = false;               ///< another entry line comes after it in the input
  std::vector<std::string_view> cuts;  ///< the non-empty cut texts of its lines, in order
};

/// Reads `output` back against `input`, made with any switches but `nuked`
/// and `wordwrap` as given: the header copied exactly; every kept entry's
/// prefix, in order, none missing, no dropped one present; after each
/// prefix either the entry's text lines, "No description used." (only when
/// another entry line follows in the input) or, for the last entry, the end
/// of the output; every text line ending in CR LF, without outer blanks, its
/// bytes drawn from its own entry's lines; in plain mode at most one written
/// line per input line, in input order; under -w lines filled as the
/// re-flow fills them, each within 45 colour-free columns unless it is a
/// continuation line opened by one wider word; nothing after the last entry.
inline ListingCheck check_listing(std::string_view input, std::string_view output, bool nuked, bool wordwrap) {
  ListingCheck check;
  const std::vector<std::string_view> lines = model_lines(input);
  check.lines = static_cast<std::int64_t>(lines.size());
  std::size_t pos = 0;
  const auto fail = [&](const char* rule) {
    check.failure = std::string(rule) + " (output byte " + std::to_string(pos) + ")";
    return check;
  };

  std::size_t i = 0;
  for (; i < lines.size() && !model_dated(lines[i]); ++i) {
    if (output.substr(pos, lines[i].size()) != lines[i]) return fail("the header is copied exactly");
    pos += lines[i].size();
  }
  const std::int64_t header_lines = static_cast<std::int64_t>(i);

  std::vector<ModelGroup> groups(1);
  for (; i < lines.size(); ++i) {
    if (model_entry(lines[i])) {
      groups.back().followed = true;
      ModelGroup group;
      group.prefix = model_prefix(lines[i]);
      group.entry = true;
      group.kept = !(nuked && model_nuked(lines[i]));
      groups.push_back(group);
    }
    const std::string_view cut = model_cut(lines[i]);
    if (!cut.empty()) groups.back().cuts.push_back(cut);
  }

  std::int64_t line_ends = 0;
  // One written line from `pos` on: its text up to the CR LF, which is passed.
  std::string_view text;
  const auto take_line = [&]() -> const char* {
    const std::size_t end = output.find("\r\n", pos);
    if (end == std::string_view::npos) return "every body line ends in CR LF";
    text = output.substr(pos, end - pos);
    pos = end + 2;
    ++line_ends;
    if (text.find('\n') != std::string_view::npos) return "a body line holds no line feed of its own";
    if (model_trim(text).size() != text.size()) return "written text carries no outer blanks";
    return nullptr;
  };
  const auto continuation_next = [&] { return output.substr(pos).starts_with(kModelContinuation); };

  for (const ModelGroup& group : groups) {
    if (!group.kept) continue;
    if (!output.substr(pos).starts_with(group.prefix)) {
      return fail("every kept entry is written, in order, each opening with its prefix");
    }
    pos += group.prefix.size();
    if (group.entry) ++check.files_kept;
    if (group.entry && pos == output.size()) {
      if (group.followed) return fail("an entry without text gets \"No description used.\" when an entry follows");
      break;  // the last entry is left open
    }
    // Texts before the first entry, and every text under plain output, each
    // come from a line of their own, in order: the earliest line that can
    // give a text is the one that does.
    const bool plain = !wordwrap || !group.entry;
    std::size_t source = 0;
    const auto from_next_source = [&] {
      while (source < group.cuts.size() && !model_drawn_from(text, group.cuts[source])) ++source;
      if (source == group.cuts.size()) return false;
      ++source;
      return true;
    };
    std::vector<std::string_view> written;
    bool on_entry_line = group.entry;
    while (on_entry_line || continuation_next()) {
      if (!on_entry_line) pos += kModelContinuation.size();
      const std::size_t line_start = pos;
      if (const char* broken = take_line()) return fail(broken);
      if (on_entry_line && text == kModelNoDescriptionText && group.followed && !continuation_next()) {
        break;  // the filler, or a text that reads the same: either way the entry ends here
      }
      if (plain && !from_next_source()) {
        pos = line_start;
        return fail("each written text comes from a line of its own entry, in input order");
      }
      written.push_back(text);
      on_entry_line = false;
    }
    if (plain) continue;

    std::string all_words;
    for (const std::string_view line : written) {
      if (line.find("  ") != std::string_view::npos) return fail("a re-flowed line has one blank between words");
      all_words += line;
    }
    std::string all_cuts;
    for (const std::string_view cut : group.cuts) all_cuts += cut;
    if (!model_drawn_from(all_words, all_cuts)) return fail("a re-flowed text comes from its own entry's lines");
    std::size_t column = 0;  // of the line before
    for (std::size_t n = 0; n < written.size(); ++n) {
      const std::vector<std::string_view> words = model_words(written[n]);
      const bool continuation = n > 0;
      if (continuation && words.empty()) return fail("a re-flowed continuation line holds a word");
      // An entry line left empty (column 0) had room for any word up to 45 columns.
      if (continuation && column + model_width(words.front()) <= kModelWrapColumns) {
        return fail("a re-flowed line opens only with a word the line before had no room for");
      }
      column = 0;
      for (std::size_t w = 0; w < words.size(); ++w) {
        const bool placed_anyway = continuation && w == 0;
        if (!placed_anyway && column + model_width(words[w]) > kModelWrapColumns) {
          return fail("a re-flowed line holds at most 45 colour-free columns unless it is one wider word");
        }
        column += model_advance(words[w]);
      }
    }
  }
  if (pos != output.size()) return fail("nothing follows the lines of the last entry");
  check.lines_written = header_lines + line_ends;
  return check;
}

}  // namespace vork::fuzz

#endif  // VORK_FUZZ_LISTING_MODEL_H_

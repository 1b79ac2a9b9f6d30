#ifndef VORK_TESTING_LISTING_MODEL_H_
#define VORK_TESTING_LISTING_MODEL_H_

// A second opinion on the listing layout, worked out from the layout's rules
// as the README states them, with nothing taken from the program's own code:
// how the input falls into lines and pieces of lines, in which columns (the
// PCBoard ones, or any others a listing's columns were learned as), where
// the header ends,
// which body lines are entry, continuation and heading lines, which lines are
// copied as they stand, what an entry writes before its text, where a line's
// text begins, when an entry gets "No description used." and when it is
// dropped, how text is re-flowed and how the output ends. Two uses:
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

#include "testing/reference_filters.h"
#include "testing/reference_list.h"

namespace vork::reference {

// The layout's figures, stated here on their own.

/// The longest line read whole, its line feed counted.
inline constexpr std::size_t kModelMaxLine = 65536;

/// The ways a date is written.
enum class ModelDate { kMmDdYy, kMmSlashDdYy, kDdMonYy, kDdSpaceMonYy };

/// What an entry line opens with: a date in its columns, or a file name
/// (padded to the text column, or followed by its text wherever it begins).
enum class ModelLead { kDate, kName, kUnpaddedName };

/// Where a listing's columns stand, each counted from 1.
struct ModelColumns {
  ModelDate date = ModelDate::kMmDdYy;
  std::size_t date_column = 24;  ///< the date's first column
  std::size_t size_column = 21;  ///< the size's last digit; 0 for none
  std::size_t text_column = 34;  ///< where an entry's text begins
  bool bar = true;               ///< continuation lines written with "| "
  ModelLead lead = ModelLead::kDate;

  /// The PCBoard DIR columns.
  bool pcboard() const {
    return lead == ModelLead::kDate && date == ModelDate::kMmDdYy && date_column == 24 && size_column == 21 &&
           text_column == 34 && bar;
  }
  /// The columns of an entry line written as they are: name, size, date, two blanks.
  std::size_t prefix() const { return text_column - 1; }
  /// The most colour-free columns of text a re-flowed line holds: 45 for the PCBoard columns.
  std::size_t wrap() const { return text_column < 79 ? 79 - text_column : 0; }
  /// Opens every continuation line written: blanks up to the column before
  /// the text, the last two of them a bar and a blank when there are bars.
  std::string continuation() const {
    return bar ? std::string(text_column - 3, ' ') + "| " : std::string(text_column - 1, ' ');
  }
};

/// The PCBoard columns: size ending in 21, date MM-DD-YY in 24 to 31, text from 34, bars.
inline const ModelColumns kModelPcboard{};
/// Completes the line of an entry none of whose text survived.
inline constexpr std::string_view kModelNoDescription = "No description used.\r\n";
/// The same without its line end, as a written line's text reads.
inline constexpr std::string_view kModelNoDescriptionText = kModelNoDescription.substr(0, 20);

/// One line of the input as it is read.
struct ModelLine {
  std::string_view text;
  /// A later piece of a line longer than 65,536 bytes: it goes with the line
  /// it continues and is never a line of its own kind.
  bool continues = false;
};

/// The input as it is read: every line up to and including its line feed; a
/// line longer than 65,536 bytes in pieces of 65,536 bytes, its line feed in
/// the last; a last line without a line feed as it stands, unless it is a
/// lone 0x1A, the DOS end-of-file byte, which is no line.
inline std::vector<ModelLine> model_lines(std::string_view in) {
  std::vector<ModelLine> lines;
  bool continues = false;
  while (!in.empty()) {
    const std::size_t lf = in.find('\n');
    const std::size_t whole = lf == std::string_view::npos ? in.size() : lf + 1;
    const std::size_t take = std::min(whole, kModelMaxLine);
    lines.push_back({in.substr(0, take), continues});
    continues = take < whole;
    in.remove_prefix(take);
  }
  if (!lines.empty() && lines.back().text == "\x1a") lines.pop_back();
  return lines;
}

/// The byte in column `n` (numbered from 1) of `line`, or -1 past its end.
inline int model_column(std::string_view line, std::size_t n) {
  return n >= 1 && n <= line.size() ? static_cast<unsigned char>(line[n - 1]) : -1;
}

/// A dash where a date has its dashes, column 26 or 29: the first such line
/// that is no later piece of a long line ends a PCBoard listing's header.
inline bool model_dated(std::string_view line) {
  return model_column(line, 26) == '-' || model_column(line, 29) == '-';
}

/// Column `n` holds a digit 0 to 9.
inline bool model_digit(std::string_view line, std::size_t n) {
  const int c = model_column(line, n);
  return c >= '0' && c <= '9';
}

/// Columns n and n+1 hold a number of two digits, the first of which may be a blank.
inline bool model_two_digits(std::string_view line, std::size_t n) {
  return (model_digit(line, n) || model_column(line, n) == ' ') && model_digit(line, n + 1);
}

/// Columns n to n+2 spell an English month's abbreviation, in any letter case.
inline bool model_month(std::string_view line, std::size_t n) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string word;
  for (std::size_t k = n; k < n + 3; ++k) {
    const int c = model_column(line, k);
    if (c == -1) return false;
    word += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return std::any_of(std::begin(kMonths), std::end(kMonths), [&](const char* m) { return word == m; });
}

/// A file name that opens a line: how many columns it takes (0 for none),
/// and whether it has an extension. One to eight of the letters, digits and
/// marks !#$%&'()-@^_`{}~, perhaps a dot and one to three more, and a blank
/// after them.
struct ModelName {
  std::size_t length = 0;
  bool extension = false;
};

inline ModelName model_name(std::string_view line) {
  const auto name_byte = [&](std::size_t n) {
    const int c = model_column(line, n);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c > 0 && std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos);
  };
  std::size_t n = 1;
  while (name_byte(n)) ++n;
  const std::size_t base = n - 1;
  if (base < 1 || base > 8) return {};
  bool extension = false;
  if (model_column(line, n) == '.') {
    std::size_t e = n + 1;
    while (name_byte(e)) ++e;
    if (e - n - 1 < 1 || e - n - 1 > 3) return {};
    n = e;
    extension = true;
  }
  if (model_column(line, n) != ' ') return {};
  return {n - 1, extension};
}

/// The first column after `n` holding anything but a blank, before the line
/// end; past the line end's column when there is none.
inline std::size_t model_next_text(std::string_view line, std::size_t n) {
  const std::size_t end = ref_without_line_end(line).size();
  while (n <= end && model_column(line, n) == ' ') ++n;
  return n;
}

/// A line of a listing led by file names: a name, then up to the column
/// before the text blanks and at most one size (digits and commas begun by a
/// digit, perhaps closed by K, k, M or m) that ends before that column, which
/// is a blank, and text at or after the text column. In an unpadded listing a
/// name with an extension and text anywhere after it.
inline bool model_name_entry(std::string_view line, const ModelColumns& columns) {
  const ModelName name = model_name(line);
  const std::size_t end = ref_without_line_end(line).size();
  if (name.length == 0) return false;
  if (columns.lead == ModelLead::kUnpaddedName) return name.extension && model_next_text(line, name.length + 1) <= end;
  const std::size_t before = columns.text_column - 1;
  if (name.length + 1 > before) return false;
  std::size_t n = model_next_text(line, name.length + 1);
  if (n < before) {
    if (!model_digit(line, n)) return false;
    while (model_digit(line, n) || model_column(line, n) == ',') ++n;
    const int unit = model_column(line, n);
    if (unit == 'K' || unit == 'k' || unit == 'M' || unit == 'm') ++n;
    if (n > before || model_column(line, n) != ' ') return false;
    n = model_next_text(line, n);
  }
  return n > before && n <= end;
}

/// An entry line: column 1 holds anything but a blank, and from the date
/// column a date of the columns' shape (MM-DD-YY: month and day each may
/// begin with a blank instead of a digit; DD-Mon-YY: the day may); in a
/// listing led by names, the line opens with its name as above.
inline bool model_entry(std::string_view line, const ModelColumns& columns = kModelPcboard) {
  const int first = model_column(line, 1);
  if (first == -1 || first == ' ') return false;
  if (columns.lead != ModelLead::kDate) return model_name_entry(line, columns);
  const std::size_t c = columns.date_column;
  switch (columns.date) {
    case ModelDate::kMmDdYy:
    case ModelDate::kMmSlashDdYy: {
      const char separator = columns.date == ModelDate::kMmDdYy ? '-' : '/';
      return model_two_digits(line, c) && model_column(line, c + 2) == separator && model_two_digits(line, c + 3) &&
             model_column(line, c + 5) == separator && model_digit(line, c + 6) && model_digit(line, c + 7);
    }
    case ModelDate::kDdMonYy:
    case ModelDate::kDdSpaceMonYy: {
      const char separator = columns.date == ModelDate::kDdMonYy ? '-' : ' ';
      return model_two_digits(line, c) && model_column(line, c + 2) == separator && model_month(line, c + 3) &&
             model_column(line, c + 6) == separator && model_digit(line, c + 7) && model_digit(line, c + 8);
    }
  }
  return false;
}

/// The first line of the body: in the PCBoard columns one with a date's
/// dash in column 26 or 29, in others the first entry line.
inline bool model_ends_header(std::string_view line, const ModelColumns& columns) {
  return columns.pcboard() ? model_dated(line) : model_entry(line, columns);
}

/// A continuation line: column 1 is a blank, and some byte other than a blank
/// stands before the line end.
inline bool model_continuation(std::string_view line) {
  if (model_column(line, 1) != ' ') return false;
  const std::string_view text = ref_without_line_end(line);
  return text.find_first_not_of(' ') != std::string_view::npos;
}

/// An entry the BBS has nuked: the size's last column (21) holds no digit
/// (or is past the line's end), or the size is a lone 0 (a blank before a 0).
inline bool model_nuked(std::string_view line, const ModelColumns& columns = kModelPcboard) {
  if (columns.size_column == 0) return false;
  const int last = model_column(line, columns.size_column);
  if (last < '0' || last > '9') return true;
  return last == '0' && model_column(line, columns.size_column - 1) == ' ';
}

/// What an entry line writes before its text: the whole line, line end
/// included, when its line end starts at or before the column before the
/// text (33); else the columns up to that one when it is a blank, and one
/// fewer when it holds the first byte of the description. In an unpadded
/// listing, the name and its blanks.
inline std::string_view model_prefix(std::string_view line, const ModelColumns& columns = kModelPcboard) {
  // An unpadded listing's entry: its name and the blanks after it.
  if (columns.lead == ModelLead::kUnpaddedName)
    return line.substr(0, model_next_text(line, model_name(line).length + 1) - 1);
  const std::size_t width = columns.prefix();
  const std::size_t line_end_column = ref_without_line_end(line).size() + 1;
  if (line_end_column <= width) return line;
  const bool text_before = model_column(line, width) != ' ';
  return line.substr(0, text_before ? width - 1 : width);
}

/// The text of a line from column `from` up to its line end, its leading
/// blanks removed.
inline std::string_view model_text_from(std::string_view line, std::size_t from) {
  std::string_view text = ref_without_line_end(line);
  text.remove_prefix(std::min(text.size(), from - 1));
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

/// The column a continuation line's text starts in: the one before the text
/// (33) when the columns from 2 up to the bar's (32) are blanks and the bar's
/// is a blank or the bar; else the first column after column 1 that holds no
/// blank. Then, when the bar's column holds no bar, a bar that opens the
/// text (after its blanks) is the line's own bar and is passed over with
/// the blanks after it, unless a PIPE code (the bar and two of 0-9, A-F)
/// begins there.
inline std::size_t model_continuation_column(std::string_view line, const ModelColumns& columns = kModelPcboard) {
  const std::size_t bar_column = columns.text_column - 2;
  bool blanks = true;
  for (std::size_t n = 2; n < bar_column; ++n) blanks = blanks && model_column(line, n) == ' ';
  const int bar = model_column(line, bar_column);
  std::size_t n = 2;
  if (blanks && (bar == ' ' || bar == '|')) {
    n = bar_column + 1;
    if (bar == '|') return n;
  }
  while (model_column(line, n) == ' ') ++n;
  if (model_column(line, n) != '|') return n;
  const auto code = [&](std::size_t k) {
    const int c = model_column(line, k);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  };
  if (code(n + 1) && code(n + 2)) return n;
  return n + 1;
}

/// What a body line is, as far as the layout is concerned.
enum class ModelKind { kEntry, kContinuation, kHeading, kPiece };

/// The kind of `line` in the body.
inline ModelKind model_kind(const ModelLine& line, const ModelColumns& columns = kModelPcboard) {
  if (line.continues) return ModelKind::kPiece;
  if (model_entry(line.text, columns)) return ModelKind::kEntry;
  if (model_continuation(line.text)) return ModelKind::kContinuation;
  return ModelKind::kHeading;
}

/// The description text of an entry, continuation or piece line: from the
/// column before the text (33) of an entry line, from where a continuation
/// line's text starts, and all of a piece; up to the line end, leading
/// blanks removed.
inline std::string_view model_cut(const ModelLine& line, const ModelColumns& columns = kModelPcboard) {
  switch (model_kind(line, columns)) {
    case ModelKind::kEntry:
      if (columns.lead == ModelLead::kUnpaddedName) {
        return model_text_from(line.text, model_prefix(line.text, columns).size() + 1);
      }
      return model_text_from(line.text, columns.prefix());
    case ModelKind::kContinuation:
      return model_text_from(line.text, model_continuation_column(line.text, columns));
    case ModelKind::kPiece:
      return model_text_from(line.text, 1);
    case ModelKind::kHeading:
      break;
  }
  return {};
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
  bool pcboard = false;         ///< -p
  bool wildcat = false;         ///< -c
  bool pipe = false;            ///< -i
  bool ansi = false;            ///< -a
  bool high_ascii = false;      ///< -s
  bool graphics = false;        ///< -g
  bool nuked = false;           ///< -n
  bool zipzap = false;          ///< -z
  bool case_sensitive = false;  ///< -u
  bool wordwrap = false;        ///< -w
  int ratio = -1;               ///< -0 to -9; -1 without a ratio switch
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
/// joins the current line while the line's colour-free text stays within the
/// columns' width (45), else it opens a continuation line whatever its
/// width. Ends the last line; returns the number of line ends written.
inline std::int64_t model_reflow(std::string_view text, std::string& out, const ModelColumns& columns = kModelPcboard) {
  std::int64_t line_ends = 0;
  std::size_t column = 0;
  bool first = true;
  for (const std::string_view word : model_words(text)) {
    if (column + model_width(word) <= columns.wrap()) {
      if (!first) out += ' ';
      column += model_advance(word);
    } else {
      out += "\r\n";
      ++line_ends;
      out += columns.continuation();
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

/// The whole output of a run over `input` with switches `sw`, in `columns`.
inline ModelListing model_listing(std::string_view input, const ModelSwitches& sw,
                                  const ModelColumns& columns = kModelPcboard) {
  ModelListing m;
  const std::vector<ModelLine> lines = model_lines(input);
  m.lines = static_cast<std::int64_t>(lines.size());
  std::size_t i = 0;
  for (; i < lines.size() && (lines[i].continues || !model_ends_header(lines[i].text, columns)); ++i) {
    m.output += lines[i].text;
    ++m.lines_written;
  }

  bool copying = true;    // in a heading block, as the body begins: lines are copied as they stand
  bool open = false;      // an entry's prefix is the last thing written: its line waits for text
  bool dropped = false;   // the current entry is nuked and dropped, with -n
  bool gathered = false;  // -w: `joined` holds the current entry's surviving texts
  std::string joined;
  // The current entry is complete: the filler when it kept no text, else
  // with -w its texts re-flowed.
  const auto complete = [&] {
    if (open) {
      m.output += kModelNoDescription;
      ++m.lines_written;
    }
    if (gathered) m.lines_written += model_reflow(joined, m.output, columns);
    open = false;
    gathered = false;
  };
  std::string text;
  for (; i < lines.size(); ++i) {
    const ModelLine& line = lines[i];
    const ModelKind kind = model_kind(line, columns);
    if (kind == ModelKind::kHeading) {
      complete();
      copying = true;
    } else if (kind == ModelKind::kEntry) {
      complete();
      copying = false;
      dropped = sw.nuked && model_nuked(line.text, columns);
      if (!dropped) {
        m.output += model_prefix(line.text, columns);
        ++m.files_kept;
      }
      open = !dropped;
    }
    if (copying) {
      m.output += line.text;
      ++m.lines_written;
      continue;
    }
    if (dropped || !model_clean(model_cut(line, columns), sw, text)) continue;
    if (sw.wordwrap) {
      // Collected: the entry is re-flowed whole once it is complete.
      joined = gathered ? joined + ' ' + text : text;
      gathered = true;
    } else {
      if (!open) m.output += columns.continuation();
      m.output += model_trim(text);
      m.output += "\r\n";
      ++m.lines_written;
    }
    open = false;
  }
  // The last entry's texts are written; an entry without any stays open.
  if (gathered) m.lines_written += model_reflow(joined, m.output, columns);
  return m;
}

/// True when the bytes of `part` other than blanks stand, in order, among
/// those of `whole`, where a byte from 0x80 up may also stand for the ASCII
/// letters -s writes for it: every other cleaning step only removes bytes or
/// turns them into blanks.
inline bool model_drawn_from(std::string_view part, std::string_view whole) {
  // Each byte from 0x80 up is followed by what -s writes for it; a `whole`
  // without such bytes is its own list of sources.
  std::string widened;
  const bool high =
      std::any_of(whole.begin(), whole.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (high) {
    for (const char c : whole) {
      widened += c;
      if (static_cast<unsigned char>(c) >= 0x80) widened += ref_strip_high_ascii(std::string_view(&c, 1));
    }
  }
  const std::string_view sources = high ? std::string_view(widened) : whole;
  std::size_t at = 0;
  for (const char c : part) {
    if (c == ' ') continue;
    at = sources.find(c, at);
    if (at == std::string_view::npos) return false;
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

/// The body of an input in groups: blocks of lines copied as they stand
/// (the lines before the first entry, and each heading line with the lines
/// after it up to the next entry line), and entries (an entry line with its
/// continuation lines and pieces).
struct ModelGroup {
  bool entry = false;                    ///< an entry; else a block of copied lines
  std::string_view prefix;               ///< the entry's prefix
  bool kept = true;                      ///< not dropped as nuked
  bool followed = false;                 ///< another group comes after it in the input
  std::vector<std::string_view> cuts;    ///< the non-empty cut texts of its lines, in order
  std::vector<std::string_view> copied;  ///< a block's lines
};

/// Reads `output` back against `input`, made with any switches but `nuked`
/// and `wordwrap` as given: the header copied exactly; every heading line
/// and the lines after it up to the next entry line copied exactly; every
/// kept entry's prefix, in order, none missing, no dropped one present;
/// after each prefix either the entry's text lines, "No description used."
/// (only when another line follows the entry's in the input) or, for the
/// last entry, the end of the output; every text line ending in CR LF,
/// without outer blanks, its bytes drawn from its own entry's lines; in
/// plain mode at most one written line per input line, in input order;
/// under -w lines filled as the re-flow fills them, each within the
/// columns' width (45) of colour-free columns unless it is a continuation
/// line opened by one wider word; nothing after the last group. All in
/// `columns`.
inline ListingCheck check_listing(std::string_view input, std::string_view output, bool nuked, bool wordwrap,
                                  const ModelColumns& columns = kModelPcboard) {
  const std::string opener = columns.continuation();
  ListingCheck check;
  const std::vector<ModelLine> lines = model_lines(input);
  check.lines = static_cast<std::int64_t>(lines.size());
  std::size_t pos = 0;
  const auto fail = [&](const char* rule) {
    check.failure = std::string(rule) + " (output byte " + std::to_string(pos) + ")";
    return check;
  };

  std::size_t i = 0;
  for (; i < lines.size() && (lines[i].continues || !model_ends_header(lines[i].text, columns)); ++i) {
    if (output.substr(pos, lines[i].text.size()) != lines[i].text) return fail("the header is copied exactly");
    pos += lines[i].text.size();
  }
  std::int64_t copied_lines = static_cast<std::int64_t>(i);

  std::vector<ModelGroup> groups(1);  // the body begins with a block, empty when it begins with an entry
  for (; i < lines.size(); ++i) {
    const ModelKind kind = model_kind(lines[i], columns);
    if (kind == ModelKind::kEntry || (kind == ModelKind::kHeading && groups.back().entry)) {
      groups.back().followed = true;
      ModelGroup group;
      group.entry = kind == ModelKind::kEntry;
      if (group.entry) {
        group.prefix = model_prefix(lines[i].text, columns);
        group.kept = !(nuked && model_nuked(lines[i].text, columns));
      }
      groups.push_back(group);
    }
    ModelGroup& group = groups.back();
    if (!group.entry) {
      group.copied.push_back(lines[i].text);
      continue;
    }
    const std::string_view cut = model_cut(lines[i], columns);
    if (!cut.empty()) group.cuts.push_back(cut);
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
  // The first line copied after the entry being read, if any: a line of
  // blanks copied there may open as a continuation line does (its opener is
  // blanks too, all the more when the text column is near), but what no
  // entry could write there is the copied line. No entry writes a
  // continuation line without text, so a copied line of the opener's blanks
  // alone is never taken for one.
  std::string_view copied_next;
  const auto writable = [&](std::string_view line) {
    if (!line.ends_with("\r\n") || !line.starts_with(opener)) return false;
    const std::string_view rest = line.substr(opener.size(), line.size() - opener.size() - 2);
    return !rest.empty() && rest.find('\n') == std::string_view::npos && model_trim(rest).size() == rest.size();
  };
  const auto continuation_next = [&] {
    const std::string_view rest = output.substr(pos);
    if (!rest.starts_with(opener)) return false;
    const std::size_t end = rest.find("\r\n");
    if (end != std::string_view::npos && writable(rest.substr(0, end + 2))) return true;
    return copied_next.empty() || !rest.starts_with(copied_next);
  };

  for (std::size_t g = 0; g < groups.size(); ++g) {
    const ModelGroup& group = groups[g];
    // Dropped entries write nothing: what follows in the output is the
    // first group after them.
    std::size_t next = g + 1;
    while (next < groups.size() && groups[next].entry && !groups[next].kept) ++next;
    copied_next = next < groups.size() && !groups[next].entry && !groups[next].copied.empty()
                      ? groups[next].copied.front()
                      : std::string_view();
    if (!group.entry) {
      for (const std::string_view line : group.copied) {
        if (output.substr(pos, line.size()) != line) {
          return fail("a heading line and the lines after it up to the next entry line are copied exactly");
        }
        pos += line.size();
        ++copied_lines;
      }
      continue;
    }
    if (!group.kept) continue;
    if (!output.substr(pos).starts_with(group.prefix)) {
      return fail("every kept entry is written, in order, each opening with its prefix");
    }
    pos += group.prefix.size();
    ++check.files_kept;
    if (pos == output.size()) {
      if (group.followed) return fail("an entry without text gets \"No description used.\" when a line follows");
      break;  // the last entry is left open
    }
    // Every text under plain output comes from a line of its own, in order:
    // the earliest line that can give a text is the one that does.
    const bool plain = !wordwrap;
    std::size_t source = 0;
    const auto from_next_source = [&] {
      while (source < group.cuts.size() && !model_drawn_from(text, group.cuts[source])) ++source;
      if (source == group.cuts.size()) return false;
      ++source;
      return true;
    };
    std::vector<std::string_view> written;
    bool on_entry_line = true;
    while (on_entry_line || continuation_next()) {
      if (!on_entry_line) pos += opener.size();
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
      // An entry line left empty (column 0) had room for any word up to the width.
      if (continuation && column + model_width(words.front()) <= columns.wrap()) {
        return fail("a re-flowed line opens only with a word the line before had no room for");
      }
      column = 0;
      for (std::size_t w = 0; w < words.size(); ++w) {
        const bool placed_anyway = continuation && w == 0;
        if (!placed_anyway && column + model_width(words[w]) > columns.wrap()) {
          return fail("a re-flowed line holds at most the width of colour-free columns unless it is one wider word");
        }
        column += model_advance(words[w]);
      }
    }
  }
  if (pos != output.size()) return fail("nothing follows the lines of the last entry");
  check.lines_written = copied_lines + line_ends;
  return check;
}

}  // namespace vork::reference

#endif  // VORK_TESTING_LISTING_MODEL_H_

#include "layout/layout_learner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <utility>

#include "filters/byte_scan.h"
#include "filters/char_class.h"
#include "filters/strings.h"
#include "platform/line_reader.h"

namespace vork {

namespace {

/// The fewest lines that must carry a date in the same columns for it to be
/// learned.
constexpr std::uint32_t kLeastCount = 3;

/// True when `c` is a digit 0 to 9.
bool digit(char c) { return is_digit(static_cast<unsigned char>(c)); }

/// The shapes in the learner's order of preference.
constexpr std::array<DateShape, kDateShapeCount> kShapes = {DateShape::kMmDdYy, DateShape::kMmSlashDdYy,
                                                            DateShape::kDdMonYy, DateShape::kDdSpaceMonYy};

/// True when a date of `shape` stands from index `at` of `text` with no digit
/// right after it: "12/15/2010" is no date MM/DD/YY.
bool carries(std::string_view text, std::size_t at, DateShape shape) {
  const std::size_t end = at + date_width(shape);
  if (end > text.size() || !layout::has_date_at(text, at, shape)) return false;
  return end == text.size() || !digit(text[end]);
}

using layout::Size;
using layout::size_at;

/// The most frequent value counted, ties to the smaller; `fallback` when
/// nothing was counted.
std::size_t most_frequent(const std::map<std::size_t, std::uint32_t>& counts, std::size_t fallback) {
  std::size_t best = fallback;
  std::uint32_t most = 0;
  for (const auto& [value, count] : counts) {
    if (count > most) {
      best = value;
      most = count;
    }
  }
  return best;
}

/// True when, after the date ending before index `end`, `text` holds only
/// blanks, ')' or ']'.
bool date_ends_line(std::string_view text, std::size_t end) {
  for (std::size_t i = end; i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != ')' && text[i] != ']') return false;
  }
  return true;
}

/// Whether continuation lines carry a bar: when more sample lines that begin
/// with a blank and hold more than blanks begin their text with '|' than not.
bool learn_bar(const std::vector<std::string_view>& sample) {
  std::uint32_t barred = 0;
  std::uint32_t bare = 0;
  for (const std::string_view line : sample) {
    const std::string_view text = without_line_end(line);
    if (text.empty() || text[0] != ' ') continue;
    const std::size_t first = layout::first_non_blank(text, 0);
    if (first == text.size()) continue;
    ++(text[first] == '|' ? barred : bare);
  }
  return barred > bare;
}

/// The fewest lines that must open with a file name with an extension for
/// a layout led by names to be learned.
constexpr std::uint32_t kLeastVoters = 3;

/// The text column of a FILES.BBS without padding, for continuation lines
/// and the word wrap: a whole 8.3 name and a blank before it.
constexpr std::size_t kUnpaddedTextColumn = 14;

/// The columns of a listing that carries no date, learned from the sample
/// lines that open with a file name with an extension (the voters): the
/// column most of them begin their text in, past the blanks, one size and a
/// field separator after the name, when at least half of them do and their
/// names are of two lengths or more; else, when most of them have a single
/// blank between name and text, the unpadded FILES.BBS. The size column
/// when most voters carry a size right after the name. kPcboardLayout when
/// there are fewer than three voters, when they are no more than half of the
/// lines with a non-blank column 1, or when neither holds.
ListingLayout learn_name_layout(const std::vector<std::string_view>& sample) {
  std::uint32_t lines = 0;
  std::uint32_t voters = 0;
  std::uint32_t one_blank = 0;
  std::uint32_t sized = 0;
  std::map<std::size_t, std::uint32_t> text_columns;
  std::map<std::size_t, std::uint32_t> size_columns;
  // Every voter's text column and name length, for the lengths at the winner.
  std::vector<std::pair<std::size_t, std::size_t>> votes;
  for (const std::string_view line : sample) {
    const std::string_view text = without_line_end(line);
    if (text.empty() || text[0] == ' ') continue;
    ++lines;
    const layout::FileName name = layout::file_name(text);
    if (name.length == 0 || !name.extension) continue;
    ++voters;
    std::size_t at = layout::first_non_blank(text, name.length);
    const Size size = size_at(text, at);
    if (size.found) {
      ++sized;
      ++size_columns[size.last_digit + 1];
      at = layout::first_non_blank(text, size.end);
    }
    if (at + 1 < text.size() && (text[at] == ':' || text[at] == '|') && text[at + 1] == ' ') {
      at = layout::first_non_blank(text, at + 1);
    }
    if (at >= text.size()) continue;
    ++text_columns[at + 1];
    votes.emplace_back(at + 1, name.length);
    if (at == name.length + 1) ++one_blank;
  }
  if (voters < kLeastVoters || 2 * voters <= lines) return kPcboardLayout;

  const bool bar = learn_bar(sample);
  const std::size_t text_column = most_frequent(text_columns, 0);
  const auto at_text = text_columns.find(text_column);
  const bool half = at_text != text_columns.end() && 2 * at_text->second >= voters;
  std::size_t first_length = 0;
  bool two_lengths = false;
  for (const auto& [column, length] : votes) {
    if (column != text_column) continue;
    if (first_length == 0) first_length = length;
    two_lengths = two_lengths || length != first_length;
  }
  if (half && two_lengths) {
    return name_led_layout(EntryLead::kName, 2 * sized > voters ? most_frequent(size_columns, 0) : 0, text_column, bar);
  }
  if (one_blank >= kLeastVoters && 2 * one_blank > voters) {
    return name_led_layout(EntryLead::kUnpaddedName, 0, kUnpaddedTextColumn, bar);
  }
  return kPcboardLayout;
}

}  // namespace

std::vector<std::string_view> sample_lines(std::string_view bytes, bool whole_input) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  bool continues = false;
  for (std::size_t reads = 0; reads < kSampleReads && at < bytes.size() && at < kSampleBytes; ++reads) {
    const std::string_view rest = bytes.substr(at);
    std::size_t n = LineReader::whole_line_length(rest);
    if (n == 0) {
      // A last line without a line feed, or one whose end was not read.
      if (!whole_input || LineReader::is_end_of_file_mark(rest)) break;
      n = rest.size();
    }
    const std::string_view line = rest.substr(0, n);
    if (!continues) lines.push_back(line);
    continues = LineReader::is_open_piece(line);
    at += n;
  }
  return lines;
}

ListingLayout learn_layout(const std::vector<std::string_view>& sample) {
  // How many lines carry each shape at each index.
  std::array<std::vector<std::uint32_t>, kDateShapeCount> counts;
  for (const std::string_view line : sample) {
    const std::string_view text = without_line_end(line);
    if (text.empty() || text[0] == ' ') continue;
    const auto count = [&](std::size_t s, std::size_t i) {
      if (!carries(text, i, kShapes[s])) return;
      if (counts[s].size() <= i) counts[s].resize(i + 1);
      ++counts[s][i];
    };
    // The separator in the third column tells which shapes may stand there.
    const auto count_at = [&](std::size_t i) {
      switch (text[i + 2]) {
        case '-':
          count(0, i);
          count(2, i);
          break;
        case '/':
          count(1, i);
          break;
        default:
          // A blank after a digit ends many a number; the month's letters
          // and the second blank come first.
          if (i + 9 <= text.size() && text[i + 6] == ' ' && (text[i + 3] | 0x20) >= 'a') count(3, i);
          break;
      }
    };
    // Every shape has a digit in its second column and a separator in its
    // third: eight columns are passed over at once where none has both.
    std::size_t i = 0;
    for (; i + 10 <= text.size(); i += 8) {
      const std::uint64_t next = load_word(text.data() + i + 2);
      std::uint64_t starts =
          digit_lanes(load_word(text.data() + i + 1)) &
          (zero_lanes(next ^ broadcast('-')) | zero_lanes(next ^ broadcast('/')) | zero_lanes(next ^ broadcast(' ')));
      for (; starts != 0; starts &= starts - 1) count_at(i + static_cast<std::size_t>(std::countr_zero(starts)) / 8);
    }
    for (; i + 8 <= text.size(); ++i) {
      const char separator = text[i + 2];
      if (digit(text[i + 1]) && (separator == '-' || separator == '/' || separator == ' ')) count_at(i);
    }
  }
  // The winner: the highest count, then the earlier shape, then the smaller column.
  std::uint32_t best = 0;
  std::size_t best_shape = 0;
  std::size_t best_at = 0;
  for (std::size_t s = 0; s < kDateShapeCount; ++s) {
    for (std::size_t i = 0; i < counts[s].size(); ++i) {
      if (counts[s][i] > best) {
        best = counts[s][i];
        best_shape = s;
        best_at = i;
      }
    }
  }
  const std::size_t pcboard_at = kPcboardLayout.date_column - 1;
  const std::uint32_t pcboard_count = counts[0].size() > pcboard_at ? counts[0][pcboard_at] : 0;
  // A listing with no PCBoard date whose dates teach nothing may be led by
  // its file names instead.
  const auto declined = [&] { return pcboard_count == 0 ? learn_name_layout(sample) : kPcboardLayout; };
  if (best < kLeastCount || pcboard_count >= best) return declined();

  ListingLayout layout;
  layout.shape = kShapes[best_shape];
  layout.date_column = best_at + 1;
  layout.bar = false;
  const std::size_t width = date_width(layout.shape);
  const bool numeric = width == 8;
  std::map<std::size_t, std::uint32_t> text_columns;
  std::map<std::size_t, std::uint32_t> size_columns;
  std::uint32_t carrying = 0;
  std::uint32_t ending = 0;
  bool all_year_first = true;
  bool some_not_month_first = false;
  for (const std::string_view line : sample) {
    const std::string_view text = without_line_end(line);
    if (text.empty() || text[0] == ' ' || !carries(text, best_at, layout.shape)) continue;
    ++carrying;
    const std::size_t date_end = best_at + width;
    if (date_ends_line(text, date_end)) ++ending;
    if (numeric) {
      const char* d = text.data() + best_at;
      const int a = layout::two_columns(d[0], d[1]);
      const int b = layout::two_columns(d[3], d[4]);
      const int c = layout::two_columns(d[6], d[7]);
      if (!layout::calendar_day(c, a, b)) some_not_month_first = true;
      if (!layout::calendar_day(a, b, c)) all_year_first = false;
    }
    // The text: past the column right after the date, one size, and one
    // field separator, each with the blanks after it.
    std::size_t at = layout::first_non_blank(text, date_end + 1);
    const Size after = size_at(text, at);
    if (after.found) at = layout::first_non_blank(text, after.end);
    if (at + 1 < text.size() && (text[at] == ':' || text[at] == '|') && text[at + 1] == ' ') {
      at = layout::first_non_blank(text, at + 1);
    }
    if (at < text.size()) ++text_columns[at + 1];
    // The size: the last one between blanks before the date, else the one
    // after it.
    std::size_t last = 0;
    for (std::size_t i = 1; i + 1 < best_at; ++i) {
      if (text[i - 1] != ' ' || text[i] == ' ') continue;
      const Size before = size_at(text, i);
      if (before.found && before.end < best_at) last = before.last_digit + 1;
    }
    if (last == 0 && after.found) last = after.last_digit + 1;
    if (last != 0) ++size_columns[last];
  }
  if (2 * ending > carrying) return declined();
  layout.text_column = most_frequent(text_columns, layout.date_column + width + 2);
  layout.size_column = most_frequent(size_columns, layout.date_column > 3 ? layout.date_column - 3 : 1);
  layout.year_first = numeric && some_not_month_first && all_year_first;

  layout.bar = learn_bar(sample);
  return layout;
}

ListingLayout learn_listing_layout(LineReader& input) {
  // Read on until the sample is complete: a pipe may hand out its first
  // lines long before the rest.
  constexpr std::size_t kLookAhead = kLookAheadBytes;
  bool whole = false;
  std::string_view bytes;
  for (std::size_t before = 0;; before = bytes.size()) {
    bytes = input.look_ahead(kLookAhead, whole);
    if (whole || bytes.size() >= kLookAhead || bytes.size() == before) break;
    if (static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) >= kSampleReads) break;
  }
  return learn_layout(sample_lines(bytes, whole));
}

}  // namespace vork

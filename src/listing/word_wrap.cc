#include "listing/word_wrap.h"

#include <bit>
#include <cstdint>
#include <new>

#include "filters/byte_scan.h"
#include "filters/color_strippers.h"
#include "layout/listing_layout.h"

namespace vork {

namespace {

/// The most bytes of an entry's texts the wrap buffer holds before the words
/// in it are re-flowed. Every word there is whole, since texts are joined by
/// blanks, so writing them early changes nothing in the output; it keeps
/// memory flat however long an entry's description runs.
constexpr std::size_t kWrapHeld = 65536;

/// The first word of `text` (up to the next blank or the end), and in
/// `skipped` the number of blanks before it; empty when only blanks remain.
/// Words are short: inline loops beat a library search call here, and the
/// word's end is found eight bytes at a time.
std::string_view first_word(std::string_view text, std::size_t& skipped) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  std::size_t end = begin;
  for (;;) {
    if (end + 8 > text.size()) {
      while (end < text.size() && text[end] != ' ') ++end;
      break;
    }
    const std::uint64_t blanks = zero_lanes(load_word(text.data() + end) ^ broadcast(' '));
    if (blanks != 0) {
      end += static_cast<std::size_t>(std::countr_zero(blanks)) / 8;
      break;
    }
    end += 8;
  }
  skipped = begin;
  return text.substr(begin, end - begin);
}

}  // namespace

PassResult WordWrap::add(std::string_view text, bool first, ListingWriter& writer, OutputBuffer& out,
                         PassCounts& counts) {
  try {
    if (first) {
      buffer_.assign(text);
    } else {
      buffer_.push_back(' ');
      buffer_.append(text);
    }
  } catch (const std::bad_alloc&) {
    return PassResult::kNoBufferMemory;
  }
  pending_ = true;
  if (buffer_.size() < kWrapHeld) return PassResult::kGoOn;
  const PassResult result = wrap(buffer_, writer, out, counts);
  buffer_.clear();
  return result;
}

PassResult WordWrap::flush(ListingWriter& writer, OutputBuffer& out, PassCounts& counts) {
  if (!pending_) return PassResult::kGoOn;
  const PassResult result = wrap(buffer_, writer, out, counts);
  if (result != PassResult::kGoOn) return result;
  writer.end_line(out, counts);
  pending_ = false;
  buffer_.clear();
  column_ = 0;
  word_on_line_ = false;
  line_open_ = false;
  return PassResult::kGoOn;
}

PassResult WordWrap::wrap(std::string_view text, ListingWriter& writer, OutputBuffer& out, PassCounts& counts) {
  try {
    work_.assign(text);
    measure_.reserve(text.size());
  } catch (const std::bad_alloc&) {
    return PassResult::kNoCopyMemory;
  }
  const std::string_view work = work_;
  // Words are only measured when they hold a colour lead-in byte; `next_code`
  // is where the next such byte stands, so a plain word costs a comparison.
  std::size_t next_code = find_color_lead_in(work, 0);
  // The words of the current output line go out in spans of the work copy:
  // as long as the words stand one blank apart there, a span grows without a
  // write, so a line costs a write or two instead of one a word.
  std::size_t span_begin = 0;
  std::size_t span_end = 0;
  bool in_span = false;
  const auto flush_span = [&] {
    if (in_span) writer.line_text(work.substr(span_begin, span_end - span_begin), out);
  };
  const std::size_t wrap_width = writer.layout().wrap_width();
  std::size_t column = column_;
  bool word_on_line = word_on_line_;
  std::size_t pos = 0;
  // The entry's first line goes on its entry line; a call that carries on
  // where the one before stopped carries on that call's line.
  if (!line_open_) writer.begin_line(true, out);
  line_open_ = true;
  for (;;) {
    std::size_t skipped = 0;
    const std::string_view word = first_word(work.substr(pos), skipped);
    if (word.empty()) break;
    const std::size_t word_begin = pos + skipped;
    const std::size_t word_end = word_begin + word.size();
    pos = word_end;

    // The width is measured colour-free; the column then advances by what a
    // second stripping of the measuring copy leaves, plus the blank.
    std::size_t width = word.size();
    std::size_t advance = width + 1;
    if (next_code < word_end) {
      measure_.assign(word);
      width = strip_all_colors(measure_).size();
      advance = strip_all_colors(measure_).size() + 1;
      next_code = find_color_lead_in(work, word_end);
    }
    if (column + width <= wrap_width) {
      if (!in_span || word_begin != span_end + 1) {
        // A new span: after a blank of its own when a word stands before it
        // on the line, written by this call or the one before.
        flush_span();
        if (word_on_line) writer.line_text(" ", out);
        span_begin = word_begin;
      }
      column += advance;
    } else {
      flush_span();
      writer.end_line(out, counts);
      writer.begin_line(false, out);
      span_begin = word_begin;
      column = advance;
    }
    span_end = word_end;
    in_span = true;
    word_on_line = true;
  }
  flush_span();
  column_ = column;
  word_on_line_ = word_on_line;
  return PassResult::kGoOn;
}

}  // namespace vork

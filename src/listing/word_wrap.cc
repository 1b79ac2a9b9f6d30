#include "listing/word_wrap.h"

#include <new>

#include "filters/color_strippers.h"
#include "listing/description.h"
#include "listing/listing_layout.h"

namespace vork {

WrapResult accumulate_description(std::string_view text, ProcessState& state, OutputFile& out, RunStats& stats,
                                  const Seams& seams) {
  if (!state.awaiting_description && !state.wrap_pending) {
    // No entry has begun yet: there is no entry line to wrap onto.
    write_description_line(text, state, out, stats);
    return WrapResult::kOk;
  }
  try {
    if (state.awaiting_description) {
      if (seams.fail_wrap_buffer) return WrapResult::kNoBufferMemory;
      state.wrap_buffer.assign(text);
    } else {
      state.wrap_buffer.push_back(' ');
      state.wrap_buffer.append(text);
    }
  } catch (const std::bad_alloc&) {
    return WrapResult::kNoBufferMemory;
  }
  state.wrap_pending = true;
  state.awaiting_description = false;
  return WrapResult::kOk;
}

WrapResult flush_description(ProcessState& state, OutputFile& out, RunStats& stats, const Seams& seams) {
  if (!state.wrap_pending) return WrapResult::kOk;
  WrapResult result = wrap_description(state.wrap_buffer, state, out, stats, seams);
  if (result != WrapResult::kOk) return result;
  out.write("\r\n");
  ++stats.lines_written;
  state.wrap_pending = false;
  state.wrap_buffer.clear();
  return WrapResult::kOk;
}

WrapResult wrap_description(std::string_view text, ProcessState& state, OutputFile& out, RunStats& stats,
                            const Seams& seams) {
  if (seams.fail_wrap_copy) return WrapResult::kNoCopyMemory;
  try {
    state.wrap_work.assign(text);
    state.measure.reserve(text.size());
  } catch (const std::bad_alloc&) {
    return WrapResult::kNoCopyMemory;
  }
  std::string_view rest = state.wrap_work;
  // Text without a colour lead-in byte has words whose width is their length.
  const bool colored = may_hold_color_codes(rest);
  std::size_t column = 0;
  bool word_on_line = false;
  for (;;) {
    std::size_t skipped = 0;
    std::string_view word = first_word(rest, skipped);
    if (word.empty()) return WrapResult::kOk;
    rest.remove_prefix(skipped + word.size());

    // The width is measured colour-free; the column then advances by what a
    // second stripping of the measuring copy leaves, plus the blank.
    std::size_t width = word.size();
    std::size_t advance = width + 1;
    if (colored && may_hold_color_codes(word)) {
      state.measure.assign(word);
      width = strip_all_colors(state.measure).size();
      advance = strip_all_colors(state.measure).size() + 1;
    }
    if (column + width <= kWrapWidth) {
      if (word_on_line) out.write(" ");
      out.write(word);
      column += advance;
    } else {
      out.write("\r\n");
      ++stats.lines_written;
      out.write(kContinuationPrefix);
      out.write(word);
      column = advance;
    }
    word_on_line = true;
  }
}

}  // namespace vork

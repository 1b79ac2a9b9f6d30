#ifndef VORK_LISTING_WORD_WRAP_H_
#define VORK_LISTING_WORD_WRAP_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/run_options.h"
#include "filters/byte_scan.h"
#include "listing/process_state.h"
#include "platform/output_file.h"
#include "platform/seams.h"

namespace vork {

/// The most columns of colour-free text a re-flowed line holds.
inline constexpr std::size_t kWrapWidth = 45;

/// How a word-wrap step ended.
enum class WrapResult { kOk, kNoBufferMemory, kNoCopyMemory };

/// The first word of `text` (up to the next blank or the end), and in
/// `skipped` the number of blanks before it; empty when only blanks remain.
/// Words are short: inline loops beat a library search call here, and the
/// word's end is found eight bytes at a time.
inline std::string_view first_word(std::string_view text, std::size_t& skipped) {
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

/// Word-wrap output of one surviving text: it starts or extends the current
/// entry's wrap buffer. Text that comes before any entry is written at once,
/// as plain output writes it.
WrapResult accumulate_description(std::string_view text, ProcessState& state, OutputFile& out, RunStats& stats,
                                  const Seams& seams);

/// Writes the pending wrap buffer re-flowed, then its line end.
WrapResult flush_description(ProcessState& state, OutputFile& out, RunStats& stats, const Seams& seams);

/// Writes `text` re-flowed into lines of at most 45 colour-free columns,
/// starting at the current output position and leaving the last line open.
WrapResult wrap_description(std::string_view text, ProcessState& state, OutputFile& out, RunStats& stats,
                            const Seams& seams);

}  // namespace vork

#endif  // VORK_LISTING_WORD_WRAP_H_

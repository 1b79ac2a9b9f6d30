#ifndef VORK_LISTING_DESCRIPTION_H_
#define VORK_LISTING_DESCRIPTION_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "filters/content_filters.h"
#include "filters/strings.h"
#include "listing/run_options.h"

namespace vork {

struct DizList;

/// The line's description text, as a view into the line: the bytes from
/// index `from` (where the layout says its text begins) up to the line's own
/// line end (CR LF, a lone LF, or none), less their leading blanks.
inline std::string_view cut_description(std::string_view line, std::size_t from) {
  const std::size_t end = line.size() - line_end_length(line);
  const char* p = line.data();
  std::size_t begin = from;
  while (begin < end && p[begin] == ' ') ++begin;
  if (begin >= end) return {};
  return {p + begin, end - begin};
}

/// True when a colour, graphics or high-ASCII switch is on: the switches
/// under which a description's text may change.
inline bool filters_text(const RunOptions& options) {
  return options.colors != 0 || options.graphics || options.high_ascii;
}

/// prepare_description when a colour, graphics or high-ASCII switch is on.
std::string_view prepare_filtered(std::string_view cut, const RunOptions& options, const DizList& list,
                                  std::string& text, std::string& key);

/// prepare_description when no switch filters the text: only the tests
/// that drop a description run.
std::string_view prepare_unfiltered(std::string_view cut, const RunOptions& options, const DizList& list,
                                    std::string& key);

/// prepare_unfiltered for a run without a STRIPDIZ list: the content test and
/// the ZIPZAP test, inline, so that a description with nothing to drop it
/// costs no call.
inline std::string_view prepare_unfiltered_without_list(std::string_view cut, const RunOptions& options) {
  if (cut.empty() || !content_test(cut, options.ratio)) return {};
  return options.zipzap && is_zipzap_line(cut) ? std::string_view{} : cut;
}

/// Runs a body line's description text, as cut, through the pipeline: the
/// colour strippers the switches select, the content test, the STRIPDIZ
/// lookup (its key built in `key`), the content filters, the empty test.
/// Returns the text that survives, empty when none does: `cut` itself when
/// no filter changed it, else the cleaned copy in `text`. The two ways are
/// told apart here, so that each is one call with only its own work.
inline std::string_view prepare_description(std::string_view cut, const RunOptions& options, const DizList& list,
                                            std::string& text, std::string& key) {
  if (filters_text(options)) {
    return prepare_filtered(cut, options, list, text, key);
  }
  return prepare_unfiltered(cut, options, list, key);
}

}  // namespace vork

#endif  // VORK_LISTING_DESCRIPTION_H_

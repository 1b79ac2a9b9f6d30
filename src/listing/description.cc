#include "listing/description.h"

#include "dizlist/diz_list.h"
#include "filters/color_strippers.h"
#include "filters/content_filters.h"
#include "filters/strings.h"
#include "listing/listing_layout.h"

namespace vork {

bool prepare_description(std::string_view cut, ProcessState& state, const RunOptions& options, const DizList& list) {
  // A dropped entry writes nothing, and every step before this test only
  // changes the text, so the pipeline can stop here before it starts.
  if (state.skipping) return false;
  if (cut.empty()) return false;
  std::string& text = state.description;
  text.assign(cut);
  // Scanned in the line as read rather than in the fresh copy, whose bytes
  // would have to come back from the stores that just wrote them.
  if (options.colors != 0) {
    if (const ColorSet found = options.colors & color_lead_ins(cut)) strip_colors(text, found);
  }
  if (!content_test(text, options.ratio)) return false;
  if (find_description(list, options.case_sensitive, text, state.key)) return false;
  if (options.zipzap) strip_zipzap(text);
  if (options.graphics) squeeze_graphics(text);
  if (options.high_ascii) strip_high_ascii(text);
  return !text.empty();
}

void write_description_line(std::string_view text, ProcessState& state, OutputBuffer& out, RunStats& stats) {
  state.writer.description_line(trimmed_view(text), state.awaiting_description, out);
  ++stats.lines_written;
  state.awaiting_description = false;
}

}  // namespace vork

#include "listing/description.h"

#include "dizlist/diz_list.h"
#include "filters/color_strippers.h"
#include "filters/content_filters.h"
#include "filters/strings.h"
#include "listing/listing_layout.h"

namespace vork {

bool prepare_description(std::string_view cut, const RunOptions& options, const DizList& list, std::string& text,
                         std::string& key) {
  if (cut.empty()) return false;
  text.assign(cut);
  // Scanned in the line as read rather than in the fresh copy, whose bytes
  // would have to come back from the stores that just wrote them.
  if (const unsigned found = color_lead_ins(cut)) {
    if (options.pcboard && (found & kLeadInAt)) strip_pcboard_colors(text);
    if (options.wildcat && (found & kLeadInAt)) strip_wildcat_colors(text);
    if (options.pipe && (found & kLeadInBar)) strip_pipe_colors(text);
    if (options.ansi && (found & kLeadInEsc)) strip_ansi(text);
  }
  if (!content_test(text, options.ratio)) return false;
  if (find_description(list, options.case_sensitive, text, key)) return false;
  if (options.zipzap) strip_zipzap(text);
  if (options.graphics) squeeze_graphics(text);
  if (options.high_ascii) strip_high_ascii(text);
  return !text.empty();
}

}  // namespace vork

#include "listing/description.h"

#include "dizlist/diz_list.h"
#include "filters/color_strippers.h"
#include "filters/content_filters.h"
#include "filters/strings.h"
#include "layout/listing_layout.h"

namespace vork {

bool prepare_description(std::string_view cut, const RunOptions& options, const DizList& list, std::string& text,
                         std::string& key) {
  if (cut.empty()) return false;
  text.assign(cut);
  // Scanned in the line as read rather than in the fresh copy, whose bytes
  // would have to come back from the stores that just wrote them.
  if (options.colors != 0) {
    if (const ColorSet found = options.colors & color_lead_ins(cut)) strip_colors(text, found);
  }
  if (!content_test(text, options.ratio)) return false;
  if (find_description(list, options.case_sensitive, text, key)) return false;
  if (options.zipzap) strip_zipzap(text);
  if (options.graphics) squeeze_graphics(text);
  if (options.high_ascii) strip_high_ascii(text);
  return !text.empty();
}

}  // namespace vork

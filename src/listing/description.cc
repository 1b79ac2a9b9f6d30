#include "listing/description.h"

#include "dizlist/diz_list.h"
#include "filters/color_strippers.h"
#include "filters/content_filters.h"
#include "filters/strings.h"
#include "filters/trigger_scan.h"
#include "layout/listing_layout.h"

namespace vork {

std::string_view prepare_description(std::string_view cut, const RunOptions& options, const DizList& list,
                                     std::string& text, std::string& key) {
  if (cut.empty()) return {};
  // One scan tells which filters have anything to act on; the text is copied
  // only for those, and a description with nothing to act on is written
  // from the line as read.
  const bool filters = options.colors != 0 || options.graphics || options.high_ascii;
  const Triggers found = filters ? scan_triggers(cut) : Triggers{};
  std::string_view view = cut;
  bool squeeze = options.graphics && found.squeeze;
  if (const ColorSet colors = options.colors & found.colors) {
    text.assign(cut);
    strip_colors(text, colors);
    view = text;
    // Taking codes out may bring graphics bytes together, or part them.
    squeeze = options.graphics && squeeze_may_change(view);
  }
  if (!content_test(view, options.ratio)) return {};
  // The scan, when it ran, looked for the lead bytes of every family, and
  // stripping takes codes out without bringing any in. Without a list there
  // is nothing to look up.
  if (!list.matcher.empty() &&
      find_description(list, options.case_sensitive, view, key, !filters || found.colors != 0)) {
    return {};
  }
  if (options.zipzap && is_zipzap_line(view)) return {};
  // Stripping never brings a high byte in, so the scan's answer holds.
  const bool high = options.high_ascii && found.high;
  if (squeeze || high) {
    if (view.data() != text.data()) text.assign(view);
    if (squeeze) squeeze_graphics_unchecked(text);
    if (high) strip_high_ascii(text);
    view = text;
  }
  return view;
}

}  // namespace vork

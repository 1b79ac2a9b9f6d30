#include "listing/description.h"

#include "dizlist/diz_list.h"
#include "filters/color_strippers.h"
#include "filters/content_filters.h"
#include "filters/strings.h"
#include "filters/trigger_scan.h"
#include "layout/listing_layout.h"

namespace vork {

namespace {

/// The tests after the colour strippers: the content test, the STRIPDIZ
/// lookup (which turns every description away at once when the list holds
/// no entry) and the ZIPZAP labels. True when `view` stays. `may_hold_codes`
/// is false when the text is known to hold no colour lead byte.
bool passes_tests(std::string_view view, const RunOptions& options, const DizList& list, std::string& key,
                  bool may_hold_codes) {
  if (!content_test(view, options.ratio)) return false;
  if (find_description(list, options.case_sensitive, view, key, may_hold_codes)) return false;
  return !(options.zipzap && is_zipzap_line(view));
}

/// prepare_unfiltered for a run with a list: the lookup, inline, needs more
/// registers than the tests without it, and is reached by a jump.
[[gnu::noinline]] std::string_view unfiltered_with_list(std::string_view cut, const RunOptions& options,
                                                        const DizList& list, std::string& key) {
  if (cut.empty()) return {};
  return passes_tests(cut, options, list, key, true) ? cut : std::string_view{};
}

}  // namespace

std::string_view prepare_filtered(std::string_view cut, const RunOptions& options, const DizList& list,
                                  std::string& text, std::string& key) {
  if (cut.empty()) return {};
  // One scan tells which filters have anything to act on; the text is copied
  // once, and only for those, and a description with nothing to act on is
  // written from the line as read.
  const Triggers found = scan_triggers(cut);
  std::string_view view = cut;
  bool squeeze = options.graphics && found.squeeze;
  if (const ColorSet colors = options.colors & found.colors) {
    text.assign(cut);
    strip_colors(text, colors);
    view = text;
    // Taking codes out may bring graphics bytes together, or part them.
    squeeze = options.graphics && squeeze_may_change(view);
  }
  // The scan looked for the lead bytes of every family, and stripping takes
  // codes out without bringing any in.
  if (!passes_tests(view, options, list, key, found.colors != 0)) return {};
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

std::string_view prepare_unfiltered(std::string_view cut, const RunOptions& options, const DizList& list,
                                    std::string& key) {
  return list.matcher.empty() ? prepare_unfiltered_without_list(cut, options)
                              : unfiltered_with_list(cut, options, list, key);
}

}  // namespace vork

#ifndef VORK_LISTING_RUN_OPTIONS_H_
#define VORK_LISTING_RUN_OPTIONS_H_

#include <cstdint>

#include "filters/color_families.h"
#include "layout/listing_layout.h"
#include "output/output_format.h"
#include "output/pass_counts.h"

namespace vork {

/// The switches of one run: filled by the command-line scan, read-only once
/// the listing is processed.
struct RunOptions {
  ColorSet colors = 0;                       ///< the colour-code families to strip, each by its own switch
  bool high_ascii = false;                   ///< -s: strip bytes 0x80 to 0xFF
  bool graphics = false;                     ///< -g: squeeze ASCII graphics
  bool nuked = false;                        ///< -n: drop nuked entries
  bool zipzap = false;                       ///< -z: strip ZIPZAP information lines
  bool case_sensitive = false;               ///< -u: keep letter case in the STRIPDIZ list
  bool wordwrap = false;                     ///< -w: re-flow descriptions to the layout's width
  bool quiet = false;                        ///< -q: no percentage display
  int ratio = -1;                            ///< -1: no ratio switch; 0: disabled; 1 to 9
  OutputFormat format = OutputFormat::kDir;  ///< --format=
  /// The listing's columns: the PCBoard ones, or those learned from its
  /// first lines before the pass.
  ListingLayout layout = kPcboardLayout;
};

/// What the run reports: the counts of the pass over the listing, and the
/// driver's own facts about the files and the time.
struct RunStats : PassCounts {
  std::int64_t old_size = 0;     ///< input length before processing
  std::int64_t new_size = 0;     ///< output length after closing
  std::int64_t start_ticks = 0;  ///< clock at the start, 18.2 ticks a second
};

}  // namespace vork

#endif  // VORK_LISTING_RUN_OPTIONS_H_

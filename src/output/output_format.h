#ifndef VORK_OUTPUT_OUTPUT_FORMAT_H_
#define VORK_OUTPUT_OUTPUT_FORMAT_H_

namespace vork {

/// What the run writes: the cleaned listing, or its records.
enum class OutputFormat {
  kDir,    ///< the cleaned listing, in the listing's own layout
  kJsonl,  ///< JSON Lines: one object per header line, heading line and entry
  kCsv,    ///< CSV: a header row, then one row per entry
};

}  // namespace vork

#endif  // VORK_OUTPUT_OUTPUT_FORMAT_H_

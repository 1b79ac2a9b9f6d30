#ifndef VORK_FILTERS_TRIGGER_SCAN_H_
#define VORK_FILTERS_TRIGGER_SCAN_H_

#include <cstddef>
#include <string_view>

#include "filters/color_families.h"

namespace vork {

/// What a description holds that a filter acts on, found in one pass over
/// it: a filter whose trigger is absent would leave the text as it is, so
/// the description pipeline runs, and copies the text for, only those whose
/// trigger is there.
struct Triggers {
  ColorSet colors = 0;   ///< the families whose lead byte occurs (color_lead_ins)
  bool high = false;     ///< a byte from 0x80 up occurs
  bool squeeze = false;  ///< squeeze_graphics may change the text (squeeze_may_change)
};

/// The ways the vector scan can class the bytes, from the one every x86-64
/// machine runs to the widest.
enum class ScanKernel {
  kSse2,   ///< sixteen bytes at a time, one compare per class
  kSsse3,  ///< sixteen bytes at a time, every class from two nibble lookups
  kAvx2,   ///< the nibble lookups thirty-two bytes at a time (and the population count instruction)
};

/// The triggers of `text`, in one vector pass with the widest kernel the
/// processor runs (chosen once, at the first call); a byte at a time on
/// machines other than x86-64.
Triggers scan_triggers(std::string_view text);

/// The same with the kernel named, which the processor must run
/// (scan_kernel_runs): for the tests and the benchmarks, which hold the
/// kernels against each other.
Triggers scan_triggers_with(ScanKernel kernel, std::string_view text);

/// True when the processor runs `kernel`.
bool scan_kernel_runs(ScanKernel kernel);

/// The same, a byte at a time: what the vector scans must agree with.
Triggers scan_triggers_bytewise(std::string_view text);

/// The letters and digits of a text and its blanks (0x20 only), counted:
/// every other byte of the text is neither.
struct AlnumCounts {
  std::size_t alnum = 0;
  std::size_t blanks = 0;
};

/// The counts of `text`, in one vector pass with the widest kernel the
/// processor runs (chosen once, at the first call) that reads no byte past
/// the text; eight bytes at a time on machines other than x86-64.
AlnumCounts count_alnum_blanks(std::string_view text);

/// The same with the kernel named, which the processor must run
/// (scan_kernel_runs): for the tests and the benchmarks.
AlnumCounts count_alnum_blanks_with(ScanKernel kernel, std::string_view text);

/// The same, eight bytes at a time in a 64-bit word: the count on machines
/// other than x86-64.
AlnumCounts count_alnum_blanks_by_words(std::string_view text);

}  // namespace vork

#endif  // VORK_FILTERS_TRIGGER_SCAN_H_

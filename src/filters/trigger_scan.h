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

/// The triggers of `text`, in one vector pass: sixteen bytes at a time with
/// SSE2, which every x86-64 machine has, or thirty-two with AVX2 where the
/// processor has it (chosen once, at the first call); a byte at a time on
/// other machines.
Triggers scan_triggers(std::string_view text);

/// The same, sixteen bytes at a time whatever the processor: for the tests
/// and the benchmarks, which hold the two widths against each other.
Triggers scan_triggers_sse2(std::string_view text);

/// The same, a byte at a time: what the vector scans must agree with.
Triggers scan_triggers_bytewise(std::string_view text);

/// True when the processor runs the AVX2 scan.
bool triggers_use_avx2();

}  // namespace vork

#endif  // VORK_FILTERS_TRIGGER_SCAN_H_

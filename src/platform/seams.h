#ifndef VORK_PLATFORM_SEAMS_H_
#define VORK_PLATFORM_SEAMS_H_

#include <cstdint>

namespace vork {

/// Faults that tests inject where nothing outside the process can cause them:
/// a failing allocation, read or deletion. All off in a normal run.
struct Seams {
  /// The n-th entry of the STRIPDIZ list (1-based) fails to allocate; 0: never.
  std::int64_t fail_list_entry = 0;
  /// The word-wrap accumulation buffer fails to allocate.
  bool fail_wrap_buffer = false;
  /// The word-wrap writer's work copy fails to allocate.
  bool fail_wrap_copy = false;
  /// Reads of the input listing fail once this many bytes have been read; -1: never.
  std::int64_t fail_input_read_after = -1;
  /// Reads of the STRIPDIZ file fail once this many bytes have been read; -1: never.
  std::int64_t fail_list_read_after = -1;
  /// Deleting the partial output fails.
  bool fail_delete = false;
};

}  // namespace vork

#endif  // VORK_PLATFORM_SEAMS_H_

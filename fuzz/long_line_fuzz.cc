// The listing engine on listings whose first line is stretched to around
// the longest line the reader hands out whole, so that the pieces of long
// lines meet every kind of line and switch (listing_check.h). Each input is
// some 65 KB of work for each pass and the model, so this target runs far
// fewer inputs a second than the one on the lines as given, and has its own.
#include <cstddef>
#include <cstdint>

#include "listing_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vork::fuzz::check_listing_input(data, size, vork::fuzz::Lines::kOneStretched);
  return 0;
}

// The listing engine on listings as the fuzzer makes them: short lines of
// every kind, many inputs a second (listing_check.h).
#include <cstddef>
#include <cstdint>

#include "listing_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vork::fuzz::check_listing_input(data, size, vork::fuzz::Lines::kAsGiven);
  return 0;
}

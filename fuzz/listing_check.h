#ifndef VORK_FUZZ_LISTING_CHECK_H_
#define VORK_FUZZ_LISTING_CHECK_H_

#include <cstddef>
#include <cstdint>

namespace vork::fuzz {

/// Which lines a listing input is checked with.
enum class Lines {
  kAsGiven,       ///< the input's own lines
  kOneStretched,  ///< its first line stretched to 65,530 to 65,545 bytes
};

/// Runs one fuzz input through the whole listing engine: the first three
/// bytes choose the switches, the list, the chunk size of the parallel pass
/// and the stretch, and whether a fourth byte chooses columns other than
/// the PCBoard ones (any date shape, date, size and text columns, bars or
/// none); the last byte chooses an output format; the rest is the listing.
/// The single pass must write and count what the model of the layout works
/// out; on one input in 16, picked by its bytes, the parallel pass on three
/// threads must write and count the same as the single pass. In a record
/// format the records must be well-formed, one for each entry the listing
/// keeps, counted as the listing run counts, and the same from both passes
/// where both run. Aborts, saying which property
/// broke, when one does.
void check_listing_input(const std::uint8_t* data, std::size_t size, Lines lines);

}  // namespace vork::fuzz

#endif  // VORK_FUZZ_LISTING_CHECK_H_

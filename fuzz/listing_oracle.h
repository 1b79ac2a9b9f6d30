#ifndef VORK_FUZZ_LISTING_ORACLE_H_
#define VORK_FUZZ_LISTING_ORACLE_H_

#include <string_view>

#include "listing/run_options.h"
#include "testing/listing_model.h"

namespace vork::fuzz {

/// Holds what a pass over `input` wrote and counted against the model of
/// the layout for the switches of `model` in `columns`, byte for byte and
/// figure for figure, and against the layout check; stops the run naming the first
/// property that fails. Built in a file of its own, without the fuzzer's
/// coverage: the fuzzer is led by the program's code, not by the model's.
void hold_to_model(std::string_view input, std::string_view out, const RunStats& stats,
                   const reference::ModelSwitches& model, const reference::ModelColumns& columns);

}  // namespace vork::fuzz

#endif  // VORK_FUZZ_LISTING_ORACLE_H_

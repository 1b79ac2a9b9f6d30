#ifndef VORK_DRIVER_STREAMS_H_
#define VORK_DRIVER_STREAMS_H_

#include <string>

namespace vork {

/// True when the output goes to standard output: it is named "-", or names
/// the very file standard output already is (as /dev/stdout does), which is
/// then written as for "-". A terminal or /dev/null behind both is left to
/// be opened by name.
bool output_is_standard(const std::string& output);

/// True when writing the output would destroy the input before it is read:
/// the same name (ASCII case ignored) or one existing file under two names;
/// for an input "-" or an output on standard output, the one regular file
/// behind both.
bool input_is_output(const std::string& input, const std::string& output, bool output_is_stdout);

}  // namespace vork

#endif  // VORK_DRIVER_STREAMS_H_

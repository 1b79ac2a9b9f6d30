#ifndef VORK_PLATFORM_STANDARD_STREAMS_H_
#define VORK_PLATFORM_STANDARD_STREAMS_H_

namespace vork {

/// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (input
/// read-only, the other two write-only), so that no file the run opens later
/// takes its number and receives the console text or is read as standard
/// input. Where /dev/null cannot be opened, the root directory stands in: it
/// takes the number, and every read or write on it fails. Called first
/// thing, before anything else is opened.
void open_closed_standard_streams();

}  // namespace vork

#endif  // VORK_PLATFORM_STANDARD_STREAMS_H_

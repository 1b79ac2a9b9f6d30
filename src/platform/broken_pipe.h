#ifndef VORK_PLATFORM_BROKEN_PIPE_H_
#define VORK_PLATFORM_BROKEN_PIPE_H_

namespace vork {

/// Ignores SIGPIPE, so that a write to a pipe whose reader went away fails
/// with EPIPE instead of killing the process at once: a console that went
/// away changes no run. Notes whether SIGPIPE had its default action at
/// start, for end_by_broken_pipe(). Called first thing, before any thread.
void ignore_broken_pipe();

/// Ends the process by SIGPIPE with its default action, as a filter ends
/// whose reader went away. Returns only when SIGPIPE was ignored at start
/// (the caller then ends the run as for any failed write).
void end_by_broken_pipe();

}  // namespace vork

#endif  // VORK_PLATFORM_BROKEN_PIPE_H_

#include "driver/run.h"

#include <csignal>
#include <cstdlib>
#include <new>
#include <optional>

#include "dizlist/diz_list.h"
#include "driver/abort.h"
#include "driver/exit_status.h"
#include "driver/options.h"
#include "driver/report.h"
#include "listing/process_listing.h"
#include "listing/run_options.h"
#include "platform/break_key.h"
#include "platform/clock.h"
#include "platform/cpus.h"
#include "platform/file.h"
#include "platform/job_control.h"
#include "platform/output_target.h"

namespace vork {

namespace {

/// Ends an early exit that comes after the cursor was hidden.
int end_with_cursor(Console& console, int status) {
  console.cursor_show();
  return status;
}

/// Ends a run whose output is dealt with: the cursor shown again, then a
/// SIGTERM, SIGHUP or SIGQUIT caught meanwhile ends the process by it.
int end_with_cursor_or_signal(Console& console, int status) {
  console.cursor_show();
  end_by_caught_signal();
  return status;
}

/// Ends an early exit whose message is "Unable to open "NAME"!".
int open_failure(Console& console, const std::string& name, int status) {
  print_open_failure(console, name);
  console.flush();
  return status;
}

/// The STRIPDIZ step: opens and loads the list, drawing its progress and
/// outcome, or ends the run. Returns kExitOk when the run goes on.
int load_list(Console& console, const std::string& name, const RunOptions& options, Edges& edges, DizList& list) {
  FileDescriptor file = open_for_reading(name);
  if (!file.is_open()) {
    print_open_failure(console, name);
    return end_with_cursor(console, kExitDizOpen);
  }
  console.printf("%-40s\n", lower_case_copy(name).c_str());
  console.write("       STRIPDIZ ratio          : ");
  if (options.ratio == -1) {
    console.write("invalid ratio!\n");
    return end_with_cursor(console, kExitInvalidRatio);
  }
  if (options.ratio == 0) {
    console.write("disabled!\n");
  } else {
    console.printf("1:%d\n", options.ratio);
  }
  print_list_progress(console);
  const LoadResult loaded = load_stripdiz(file.get(), options.case_sensitive, edges, list);
  file.close();
  switch (loaded) {
    case LoadResult::kDroppedForMemory:
      print_list_warning(console);
      [[fallthrough]];
    case LoadResult::kLoaded:
      console.write("Done!\n\n");
      console.flush();
      return kExitOk;
    case LoadResult::kNoMemory:
      console.write("Low on memory!\n");
      return end_with_cursor(console, kExitDizMemory);
    case LoadResult::kReadError:
      console.write("Unable to read \"");
      console.write(upper_case_copy(name));
      console.write("\"!\n");
      return end_with_cursor(console, kExitReadError);
  }
  return kExitOk;
}

/// The pass's failures, each with its abort message and status.
int abort_run_for(PassResult result, Console& console, const SavedOutput& saved, const std::string& input,
                  Edges& edges) {
  switch (result) {
    case PassResult::kBreak:
      if (const int sig = caught_signal(); sig != 0 && sig != SIGINT) {
        return abort_run(console, saved, kTerminatedMessage, kExitBreak, edges);
      }
      return abort_run(console, saved, kBreakMessage, kExitBreak, edges);
    case PassResult::kWriteError:
      return abort_run(console, saved, io_failure_message("write", saved.saved_output_name), kExitWriteError,
                       edges);
    case PassResult::kReadError:
      return abort_run(console, saved, io_failure_message("read", input), kExitReadError, edges);
    case PassResult::kNoBufferMemory:
      return abort_run(console, saved, kNoMemoryMessage, kExitWrapBufferMemory, edges);
    case PassResult::kNoCopyMemory:
      return abort_run(console, saved, kNoMemoryMessage, kExitWrapCopyMemory, edges);
    case PassResult::kGoOn:
    case PassResult::kEnd:
      break;
  }
  return kExitOk;
}

/// Aborts the run for `result`; a SIGTERM, SIGHUP or SIGQUIT that stopped it
/// then ends the process by that signal.
int abort_for(PassResult result, Console& console, const SavedOutput& saved, const std::string& input,
              Edges& edges) {
  const int status = abort_run_for(result, console, saved, input, edges);
  end_by_caught_signal();
  return status;
}

/// Listings smaller than this are cleaned on one thread: below it, starting
/// the workers costs more than they save (see bench/README.md).
constexpr std::int64_t kParallelFrom = std::int64_t{2} << 20;

/// The threads of the body pass: VORK_THREADS when it holds a number from 1
/// to 1024, else one for a listing too small to gain, else one for each CPU
/// the process may use.
unsigned body_threads(std::int64_t input_size) {
  if (const char* value = std::getenv("VORK_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && n >= 1 && n <= 1024) return static_cast<unsigned>(n);
  }
  return input_size < kParallelFrom ? 1 : usable_cpus();
}

/// The buffers the pass reads and writes through, taken before the output is
/// created so that a shortage touches no file.
struct RunBuffers {
  LineReader reader;
  OutputFile output;

  RunBuffers(int input, Edges& edges) : reader(input, edges, Stream::kListing) {}
};

/// The pass over the listing; a failed allocation the pass cannot report
/// itself is a buffer that could not be had.
PassResult process_within_memory(ListingIo& io, const RunOptions& options, RunStats& stats) {
  try {
    return process_listing(io, options, stats);
  } catch (const std::bad_alloc&) {
    return PassResult::kNoBufferMemory;
  }
}

}  // namespace

int run(const std::vector<std::string>& args, Console& console, Edges& edges, std::size_t chunk_bytes) {
  if (args.size() < 3) {
    print_usage(console);
    console.flush();
    return kExitUsage;
  }
  const RunOptions options = parse_options(args);
  const std::string& input_name = args[1];
  const std::string& output_name = args[2];

  // The same file under two names would be truncated before it is read;
  // the list, replaced by the listing before it is loaded.
  const std::optional<std::size_t> diz = stripdiz_argument(args);
  const auto same_file = [&](const std::string& name) {
    return upper_case_copy(name) == upper_case_copy(output_name) || same_existing_file(name, output_name);
  };
  if (same_file(input_name) || (diz && same_file(args[*diz]))) {
    console.write("Parameters are identical.  Unable to continue!\n");
    console.flush();
    return kExitIdenticalNames;
  }

  RunStats stats;
  {
    FileDescriptor measure = open_for_measuring(input_name);
    if (!measure.is_open()) return open_failure(console, input_name, kExitInputMeasure);
    stats.old_size = file_length(measure.get());
  }
  FileDescriptor input = open_for_reading(input_name);
  if (!input.is_open()) return open_failure(console, input_name, kExitInputOpen);

  std::optional<RunBuffers> buffers;
  try {
    if (!edges.grants(Allocation::kRunBuffers)) throw std::bad_alloc();
    buffers.emplace(input.get(), edges);
  } catch (const std::bad_alloc&) {
    console.write("Low on memory!\n");
    console.flush();
    return kExitWrapBufferMemory;
  }
  OutputFile& output = buffers->output;

  // From here a signal that ends the run removes the files it made.
  install_break_handler();
  install_job_control();
  OutputTarget target(output_name);
  if (!target.is_open()) return open_failure(console, output_name, kExitOutputCreate);

  stats.start_ticks = clock_ticks();
  console.cursor_hide();
  print_banner(console);
  print_settings(console, options, input_name, output_name);

  DizList list;
  if (diz) {
    if (int status = load_list(console, args[*diz], options, edges, list); status != kExitOk) return status;
  } else {
    console.write("none\n\n");
  }
  print_status_line(console, options.quiet);
  console.flush();
  set_status_line(status_label(options.quiet), !options.quiet);

  // Nothing before the pass can fail any more: a previous output written
  // directly is emptied only now.
  output.open(target.begin());
  SavedOutput saved{output_name, &output, &target};
  set_break_mode(BreakMode::kAbort);

  Progress progress(console, stats.old_size, !options.quiet && console.is_terminal());
  Parallelism parallelism;
  parallelism.threads = body_threads(stats.old_size);
  if (chunk_bytes > 0) parallelism.chunk_bytes = chunk_bytes;
  ListingIo io{buffers->reader, output, progress, list, edges, parallelism};
  const PassResult result = process_within_memory(io, options, stats);
  set_status_line({}, false);
  if (result != PassResult::kEnd) return abort_for(result, console, saved, input_name, edges);

  input.close();
  // A break that cut the last flush short is a break, not a failed write.
  const bool closed = output.close();
  if (break_requested()) return abort_for(PassResult::kBreak, console, saved, input_name, edges);
  if (!closed || !target.put_in_place()) return abort_for(PassResult::kWriteError, console, saved, input_name, edges);
  // The output is complete and in place: a signal from here on waits until
  // the report is done.
  set_break_mode(BreakMode::kHoldOff);

  print_completion(console, options.quiet);
  print_elapsed(console, stats.start_ticks, clock_ticks());
  {
    FileDescriptor measure = open_for_measuring(output_name);
    if (!measure.is_open()) {
      print_open_failure(console, output_name);
      return end_with_cursor_or_signal(console, kExitOutputMeasure);
    }
    stats.new_size = file_length(measure.get());
  }
  free_list(list);
  print_statistics(console, stats);
  return end_with_cursor_or_signal(console, kExitOk);
}

}  // namespace vork

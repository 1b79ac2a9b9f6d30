#include "driver/run.h"

#include "dizlist/diz_list.h"
#include "driver/abort.h"
#include "driver/exit_status.h"
#include "driver/options.h"
#include "driver/report.h"
#include "driver/run_options.h"
#include "listing/process_listing.h"
#include "platform/break_key.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace vork {

namespace {

/// Ends an early exit that comes after the cursor was hidden.
int end_with_cursor(Console& console, int status) {
  console.cursor_show();
  return status;
}

/// The STRIPDIZ step: opens and loads the list, or ends the run.
/// Returns kExitOk when the run goes on.
int load_list(Console& console, const std::string& name, RunOptions& options, const Seams& seams, DizList& list) {
  FileDescriptor file = open_for_reading(name);
  if (!file.is_open()) {
    print_open_failure(console, name);
    return end_with_cursor(console, kExitDizOpen);
  }
  options.diz_loaded = true;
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
  console.flush();
  switch (load_stripdiz(std::move(file), options, seams, console, list)) {
    case LoadResult::kOk:
      return kExitOk;
    case LoadResult::kNoMemory:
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
int abort_for(ProcessResult result, Console& console, const SavedOutput& saved, const std::string& input,
              const Seams& seams) {
  switch (result) {
    case ProcessResult::kBreak:
      return abort_run(console, saved, kBreakMessage, kExitBreak, seams);
    case ProcessResult::kWriteError:
      return abort_run(console, saved, io_failure_message("write", saved.saved_output_name), kExitWriteError,
                       seams);
    case ProcessResult::kReadError:
      return abort_run(console, saved, io_failure_message("read", input), kExitReadError, seams);
    case ProcessResult::kNoBufferMemory:
      return abort_run(console, saved, kNoMemoryMessage, kExitWrapBufferMemory, seams);
    case ProcessResult::kNoCopyMemory:
      return abort_run(console, saved, kNoMemoryMessage, kExitWrapCopyMemory, seams);
    case ProcessResult::kDone:
      break;
  }
  return kExitOk;
}

}  // namespace

int run(const std::vector<std::string>& args, Console& console, const Seams& seams) {
  if (args.size() < 3) {
    print_usage(console);
    console.flush();
    return kExitUsage;
  }
  RunOptions options = parse_options(args);
  const std::string& input_name = args[1];
  const std::string& output_name = args[2];

  // The same file under two names would be truncated before it is read.
  if (upper_case_copy(input_name) == upper_case_copy(output_name) || same_existing_file(input_name, output_name)) {
    console.write("Parameters are identical.  Unable to continue!\n");
    console.flush();
    return kExitIdenticalNames;
  }

  RunStats stats;
  {
    FileDescriptor measure = open_for_measuring(input_name);
    if (!measure.is_open()) {
      print_open_failure(console, input_name);
      console.flush();
      return kExitInputMeasure;
    }
    stats.old_size = file_length(measure.get());
  }
  FileDescriptor input = open_for_reading(input_name);
  if (!input.is_open()) {
    print_open_failure(console, input_name);
    console.flush();
    return kExitInputOpen;
  }
  FileDescriptor output_fd = create_for_writing(output_name);
  if (!output_fd.is_open()) {
    print_open_failure(console, output_name);
    console.flush();
    return kExitOutputCreate;
  }
  OutputFile output(std::move(output_fd));

  stats.start_ticks = clock_ticks();
  console.cursor_hide();
  install_break_handler(BreakMode::kRestoreAndDie, console.cursor_show_sequence());
  print_banner(console);
  print_settings(console, options, input_name, output_name);

  DizList list;
  if (std::optional<std::size_t> diz = stripdiz_argument(args)) {
    if (int status = load_list(console, args[*diz], options, seams, list); status != kExitOk) return status;
  } else {
    console.write("none\n\n");
  }
  print_status_line(console, options.quiet);
  console.flush();

  SavedOutput saved{output_name, &output};
  set_break_mode(BreakMode::kAbort);

  LineReader reader(input.get(), seams.fail_input_read_after);
  Progress progress(console, stats.old_size, !options.quiet && console.is_terminal());
  ListingIo io{reader, output, progress, list, seams};
  ProcessResult result = process_listing(io, options, stats);
  if (result != ProcessResult::kDone) return abort_for(result, console, saved, input_name, seams);

  input.close();
  // A break that cut the last flush short is a break, not a failed write.
  const bool closed = output.close();
  if (break_requested()) return abort_for(ProcessResult::kBreak, console, saved, input_name, seams);
  if (!closed) return abort_for(ProcessResult::kWriteError, console, saved, input_name, seams);
  // The output is complete: a break from here on waits until the report is done.
  set_break_mode(BreakMode::kHoldOff);

  print_completion(console, options.quiet);
  print_elapsed(console, stats.start_ticks, clock_ticks());
  {
    FileDescriptor measure = open_for_measuring(output_name);
    if (!measure.is_open()) {
      print_open_failure(console, output_name);
      return end_with_cursor(console, kExitOutputMeasure);
    }
    stats.new_size = file_length(measure.get());
  }
  free_list(list);
  print_statistics(console, stats);
  return end_with_cursor(console, kExitOk);
}

}  // namespace vork

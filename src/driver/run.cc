#include "driver/run.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <optional>

#include "dizlist/diz_list.h"
#include "driver/abort.h"
#include "driver/diagnostics.h"
#include "driver/exit_status.h"
#include "driver/format_option.h"
#include "driver/hints.h"
#include "driver/memory_end.h"
#include "driver/options.h"
#include "driver/output_refusal.h"
#include "driver/pass_spread.h"
#include "driver/report.h"
#include "driver/streams.h"
#include "driver/version.h"
#include "listing/layout_learner.h"
#include "listing/process_listing.h"
#include "listing/run_options.h"
#include "platform/break_key.h"
#include "platform/broken_pipe.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/job_control.h"
#include "platform/output_target.h"

namespace vork {

namespace {

/// Ends an early exit that comes after the cursor was hidden.
ExitStatus end_with_cursor(Console& console, ExitStatus status) {
  console.cursor_show();
  return status;
}

/// Ends an early exit whose message is "Unable to open "NAME"!", with the
/// reason the opening failed on standard error.
ExitStatus open_failure(Consoles& consoles, const std::string& name, FileRole role, std::string_view verb, int error,
                        ExitStatus status) {
  print_open_failure(consoles.report, name);
  print_diagnostic(consoles, cannot(verb, name, role, error));
  return status;
}

/// Ends a run whose output names the same file as `name` (in `role`):
/// "Parameters are identical.  Unable to continue!", and which two they are
/// on standard error.
ExitStatus identical_names(Consoles& consoles, const std::string& name, FileRole role, const std::string& output) {
  consoles.report.write("Parameters are identical.  Unable to continue!\n");
  print_diagnostic(consoles,
                   quoted_name(name, role) + " and " + quoted_name(output, FileRole::kOutput) + " are the same file");
  return kExitIdenticalNames;
}

/// The STRIPDIZ step: opens and loads the list, drawing its progress and
/// outcome, or ends the run. Returns kExitOk when the run goes on.
ExitStatus load_list(Consoles& consoles, const std::string& name, const RunOptions& options, Edges& edges, DizList& list) {
  Console& console = consoles.report;
  FileDescriptor file = open_for_reading(name);
  if (!file.is_open()) {
    open_failure(consoles, name, FileRole::kList, "open", file.error(), kExitDizOpen);
    if (const auto hint = list_hint(name, file.error())) print_diagnostic(consoles, *hint);
    return end_with_cursor(console, kExitDizOpen);
  }
  console.printf("%-40s\n", lower_case_copy(name).c_str());
  console.write("       STRIPDIZ ratio          : ");
  if (options.ratio == -1) {
    console.write("invalid ratio!\n");
    print_diagnostic(consoles, quoted_name(name, FileRole::kList) + " is given without a ratio switch (-0 to -9)");
    return end_with_cursor(console, kExitInvalidRatio);
  }
  if (options.ratio == 0) {
    console.write("disabled!\n");
  } else {
    console.printf("1:%d\n", options.ratio);
  }
  print_list_progress(console);
  int read_error = 0;
  const LoadResult loaded = load_stripdiz(file.get(), options.case_sensitive, edges, list, read_error);
  file.close();
  switch (loaded) {
    case LoadResult::kDroppedForMemory:
      print_list_warning(console);
      console.write("Done!\n\n");
      console.flush();
      if (list.size() < list.file_entries) print_diagnostic(consoles, list_cut_warning(list.size(), list.file_entries));
      return kExitOk;
    case LoadResult::kLoaded:
      console.write("Done!\n\n");
      console.flush();
      return kExitOk;
    case LoadResult::kNoMemory:
      console.write("Low on memory!\n");
      print_diagnostic(consoles, cannot("load", name, FileRole::kList, ENOMEM));
      return end_with_cursor(console, kExitDizMemory);
    case LoadResult::kReadError:
      console.write("Unable to read \"");
      console.write(upper_case_copy(name));
      console.write("\"!\n");
      print_diagnostic(consoles, cannot("read", name, FileRole::kList, read_error));
      return end_with_cursor(console, kExitReadError);
  }
  return kExitOk;
}

/// The pass's failures, each with its abort message, its reason and status;
/// `read_error` is the errno of the input's failed read.
ExitStatus abort_run_for(PassResult result, Consoles& consoles, const SavedOutput& saved, const std::string& input,
                         int read_error, Edges& edges) {
  const std::string no_memory = with_reason("cannot allocate a buffer", ENOMEM);
  switch (result) {
    case PassResult::kBreak:
      if (const int sig = caught_signal(); sig != 0 && sig != SIGINT) {
        return abort_run(consoles, saved, kTerminatedMessage, std::string("ended by a signal: ") + ::strsignal(sig),
                         kExitBreak, edges);
      }
      return abort_run(consoles, saved, kBreakMessage, "interrupted by the break key", kExitBreak, edges);
    case PassResult::kWriteError: {
      // Written whole, the listing may still fail to take the output's name.
      const OutputTarget* target = saved.saved_output_target;
      const std::string reason =
          target != nullptr && target->replace_error() != 0
              ? cannot("replace", saved.saved_output_name, FileRole::kOutput, target->replace_error())
              : cannot("write", saved.saved_output_name, FileRole::kOutput, saved.saved_output_stream->error());
      return abort_run(consoles, saved, io_failure_message("write", saved.saved_output_name), reason, kExitWriteError,
                       edges);
    }
    case PassResult::kReadError:
      return abort_run(consoles, saved, io_failure_message("read", input),
                       cannot("read", input, FileRole::kInput, read_error), kExitReadError, edges);
    case PassResult::kNoBufferMemory:
      return abort_run(consoles, saved, kNoMemoryMessage, no_memory, kExitPassMemory, edges);
    case PassResult::kNoCopyMemory:
      return abort_run(consoles, saved, kNoMemoryMessage, no_memory, kExitWrapCopyMemory, edges);
    case PassResult::kGoOn:
    case PassResult::kEnd:
      break;
  }
  return kExitOk;
}

/// True when the write failed because the reader of a pipe (standard output,
/// or a FIFO named as the output) went away: nothing is left to delete.
bool reader_went_away(PassResult result, const SavedOutput& saved) {
  const OutputTarget* target = saved.saved_output_target;
  return result == PassResult::kWriteError && saved.saved_output_stream->error() == EPIPE && target != nullptr &&
         target->partial_path().empty() && target->replace_error() == 0;
}

/// Aborts the run for `result`; a SIGTERM, SIGHUP or SIGQUIT that stopped it
/// then ends the process by that signal. An output whose reader went away
/// ends it quietly by SIGPIPE, as a filter ends, unless SIGPIPE was ignored
/// at start.
ExitStatus abort_for(PassResult result, Consoles& consoles, const SavedOutput& saved, const std::string& input,
                     int read_error, Edges& edges) {
  if (reader_went_away(result, saved)) {
    Console& console = consoles.report;
    // The report ends with its open status line closed, and no word more.
    console.write("\n");
    console.cursor_show();
    end_by_broken_pipe();
  }
  const ExitStatus status = abort_run_for(result, consoles, saved, input, read_error, edges);
  end_by_caught_signal();
  return status;
}

/// Puts the complete output in place: the end of the part of the run that a
/// signal interrupts. The ending signals wait meanwhile, so that one caught
/// before aborts the run and keeps the previous output (kBreak), and one
/// that comes later changes nothing. kWriteError when the rename failed.
PassResult put_output_in_place(OutputTarget& target, Edges& edges) {
  BreakKeyBlocked held;
  if (break_requested()) return PassResult::kBreak;
  if (!target.put_in_place(edges)) return PassResult::kWriteError;
  set_break_mode(BreakMode::kFinish);
  return PassResult::kEnd;
}

/// The buffers the pass reads and writes through, taken before the output is
/// created so that a shortage touches no file.
struct RunBuffers {
  LineReader reader;
  OutputFile output;

  RunBuffers(int input, Edges& edges) : reader(input, edges) {}
};

/// The warning for a listing in which no line is an entry line.
std::string no_entry_warning(const ListingLayout& layout) {
  return "no file entry found, so nothing was cleaned and the listing was copied as it stands: an entry line has " +
         describe_entry_line(layout);
}

/// The pass over the listing, with the columns learned from its first
/// lines first when `learn` (into `options`), in the pass's own time: a
/// break while they are read ahead ends the run as one during the pass. A
/// failed allocation the pass cannot report itself is a buffer that could
/// not be had.
PassResult process_within_memory(ListingIo& io, bool learn, RunOptions& options, RunStats& stats) {
  try {
    if (learn) options.layout = learn_listing_layout(io.input);
    return process_listing(io, options, stats);
  } catch (const std::bad_alloc&) {
    return PassResult::kNoBufferMemory;
  }
}

}  // namespace

ExitStatus run(const std::vector<std::string>& command_line, Console& out, Console& err, Edges& edges) {
  switch (requested(command_line)) {
    case Request::kHelp:
      print_help(out);
      out.flush();
      return kExitOk;
    case Request::kVersion:
      print_version(out);
      out.flush();
      return kExitOk;
    case Request::kRun:
      break;
  }
  Consoles early{out, err};
  if (command_line.size() < 3) {
    print_usage(out);
    print_diagnostic(early, "too few arguments: the listing to clean and the output file are both needed");
    return kExitUsage;
  }
  const FormatChoice format = choose_format(command_line);
  if (!format.known) {
    print_diagnostic(early, "unknown output format '" + format.unknown +
                                "': use --format=dir, --format=jsonl or --format=csv");
    print_hints(early, separate_value_hints(command_line));
    return kExitUsage;
  }
  const LayoutChoice layout = choose_layout(command_line);
  if (!layout.known) {
    print_diagnostic(early, "unknown layout '" + layout.unknown + "': use --layout=auto or --layout=pcboard");
    print_hints(early, separate_value_hints(command_line));
    return kExitUsage;
  }
  // The format argument is read apart, so that it is never a switch, a ratio or the list.
  const std::vector<std::string> args = without_format_arguments(command_line);
  const std::string& input_name = args[1];
  const std::string& output_name = args[2];
  // A forgotten output name must not turn the first switch into a file.
  if (looks_like_option(output_name)) {
    print_diagnostic(early, "the second argument must be the output file; write ./" + output_name +
                                " for a file named " + output_name);
    if (const auto hint = order_hint(args)) print_diagnostic(early, *hint);
    return kExitUsage;
  }

  // With the listing on standard output, the report goes to standard error;
  // with --no-report, nowhere.
  const bool output_is_stdout = output_is_standard(output_name);
  Console silent = Console::silent();
  Consoles consoles{asks_no_report(args) ? silent : output_is_stdout ? err : out, err};
  Console& console = consoles.report;
  show_memory_end_on(console.fd());
  for (const StrayArgument& stray : stray_arguments(args)) print_diagnostic(consoles, stray_warning(stray, args));
  print_hints(consoles, separate_value_hints(command_line));
  RunOptions options = parse_options(args);
  options.format = format.format;

  // The same file under two names would be truncated before it is read;
  // the list, replaced by the listing before it is loaded.
  const std::optional<std::size_t> diz = stripdiz_argument(args);
  const bool list_is_output =
      diz && !output_is_stdout &&
      (upper_case_copy(args[*diz]) == upper_case_copy(output_name) || same_existing_file(args[*diz], output_name));
  if (list_is_output) return identical_names(consoles, args[*diz], FileRole::kList, output_name);
  if (input_is_output(input_name, output_name, output_is_stdout)) {
    return identical_names(consoles, input_name, FileRole::kInput, output_name);
  }

  const bool input_is_stdin = input_name == "-";
  RunStats stats;
  {
    FileDescriptor measure = input_is_stdin ? open_standard_input() : open_for_measuring(input_name);
    if (!measure.is_open()) {
      open_failure(consoles, input_name, FileRole::kInput, "open", measure.error(), kExitInputMeasure);
      if (const auto hint = order_hint(args)) print_diagnostic(consoles, *hint);
      return kExitInputMeasure;
    }
    // Standard input redirected from a file is read from where it stands.
    stats.old_size = input_is_stdin ? remaining_length(measure.get()) : file_length(measure.get());
  }
  FileDescriptor input = input_is_stdin ? open_standard_input() : open_for_reading(input_name);
  if (!input.is_open()) {
    return open_failure(consoles, input_name, FileRole::kInput, "open", input.error(), kExitInputOpen);
  }

  std::optional<RunBuffers> buffers;
  try {
    buffers.emplace(input.get(), edges);
  } catch (const std::bad_alloc&) {
    console.write("Low on memory!\n");
    print_diagnostic(consoles, with_reason("cannot allocate the run's buffers", ENOMEM));
    return kExitRunBufferMemory;
  }
  OutputFile& output = buffers->output;

  // From here a signal that ends the run removes the files it made.
  install_break_handler();
  install_job_control();
  // Standard output is written where it stands and never deleted.
  OutputTarget target = output_is_stdout ? OutputTarget(open_standard_output()) : OutputTarget(output_name);
  if (!target.is_open()) {
    print_open_failure(console, output_name);
    print_diagnostic(consoles, output_refusal_reason(target, output_name));
    return kExitOutputCreate;
  }

  stats.start_ticks = clock_ticks();
  console.cursor_hide();
  print_banner(console);
  print_settings(console, options, input_name, output_name);

  DizList list;
  if (diz) {
    if (const ExitStatus status = load_list(consoles, args[*diz], options, edges, list); status != kExitOk) return status;
  } else {
    console.write("none\n\n");
  }
  print_status_line(console, options.quiet);
  console.flush();
  set_status_line(status_label(options.quiet), !options.quiet);

  output.open(target.begin());
  SavedOutput saved{output_name, &output, &target};
  set_break_mode(BreakMode::kAbort);

  Progress progress(console, stats.old_size, !options.quiet && console.is_terminal());
  const Parallelism parallelism = parallelism_for(stats.old_size);
  ListingIo io{buffers->reader, output, progress, list, parallelism};
  const PassResult result = process_within_memory(io, layout.learn, options, stats);
  set_status_line({}, false);
  const int read_error = buffers->reader.error();
  if (result != PassResult::kEnd) return abort_for(result, consoles, saved, input_name, read_error, edges);

  input.close();
  // A break that cut the last flush short is a break, not a failed write.
  const bool closed = output.close();
  if (break_requested()) return abort_for(PassResult::kBreak, consoles, saved, input_name, read_error, edges);
  if (!closed) return abort_for(PassResult::kWriteError, consoles, saved, input_name, read_error, edges);
  if (const PassResult placed = put_output_in_place(target, edges); placed != PassResult::kEnd) {
    return abort_for(placed, consoles, saved, input_name, read_error, edges);
  }

  print_completion(console, options.quiet);
  print_elapsed(console, stats.start_ticks, clock_ticks());
  if (output_is_stdout) {
    stats.new_size = output.bytes_written();
  } else {
    FileDescriptor measure = open_for_measuring(output_name);
    if (!measure.is_open()) {
      open_failure(consoles, output_name, FileRole::kOutput, "open", measure.error(), kExitOutputMeasure);
      return end_with_cursor(console, kExitOutputMeasure);
    }
    stats.new_size = file_length(measure.get());
  }
  free_list(list);
  print_statistics(console, stats);
  if (options.layout != kPcboardLayout) print_diagnostic(consoles, "layout learned: " + describe_layout(options.layout));
  if (stats.entry_lines() == 0 && stats.lines_read > 1) print_diagnostic(consoles, no_entry_warning(options.layout));
  return end_with_cursor(console, kExitOk);
}

}  // namespace vork

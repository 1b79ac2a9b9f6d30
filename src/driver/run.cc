#include "driver/run.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <optional>

#include "dizlist/diz_list.h"
#include "driver/abort.h"
#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/exit_status.h"
#include "driver/hints.h"
#include "driver/options.h"
#include "driver/out_of_memory.h"
#include "driver/output_refusal.h"
#include "driver/pass_spread.h"
#include "driver/report.h"
#include "driver/streams.h"
#include "driver/version.h"
#include "layout/layout_learner.h"
#include "listing/process_listing.h"
#include "listing/run_options.h"
#include "platform/break_key.h"
#include "platform/broken_pipe.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/job_control.h"
#include "platform/output_target.h"
#include "platform/stop_token.h"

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
ExitStatus load_list(Consoles& consoles, const std::string& name, const RunOptions& options, FileSystem& files,
                     DizList& list) {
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
  const LoadResult loaded = load_stripdiz(file.get(), options.case_sensitive, files, list, read_error);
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
                         int read_error) {
  const std::string no_memory = with_reason("cannot allocate a buffer", ENOMEM);
  switch (result) {
    case PassResult::kBreak:
      if (const int sig = caught_signal(); sig != 0 && sig != SIGINT) {
        return abort_run(consoles, saved, kTerminatedMessage, std::string("ended by a signal: ") + ::strsignal(sig),
                         kExitBreak);
      }
      return abort_run(consoles, saved, kBreakMessage, "interrupted by the break key", kExitBreak);
    case PassResult::kWriteError: {
      // Written whole, the listing may still fail to take the output's name.
      const OutputTarget* target = saved.saved_output_target;
      const std::string reason =
          target != nullptr && target->replace_error() != 0
              ? cannot("replace", saved.saved_output_name, FileRole::kOutput, target->replace_error())
              : cannot("write", saved.saved_output_name, FileRole::kOutput, saved.saved_output_stream->error());
      return abort_run(consoles, saved, io_failure_message("write", saved.saved_output_name), reason, kExitWriteError);
    }
    case PassResult::kReadError:
      return abort_run(consoles, saved, io_failure_message("read", input),
                       cannot("read", input, FileRole::kInput, read_error), kExitReadError);
    case PassResult::kNoBufferMemory:
      return abort_run(consoles, saved, kNoMemoryMessage, no_memory, kExitPassMemory);
    case PassResult::kNoCopyMemory:
      return abort_run(consoles, saved, kNoMemoryMessage, no_memory, kExitWrapCopyMemory);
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
                     int read_error) {
  if (reader_went_away(result, saved)) {
    Console& console = consoles.report;
    // The report ends with its open status line closed, and no word more.
    console.write("\n");
    console.cursor_show();
    end_by_broken_pipe();
  }
  const ExitStatus status = abort_run_for(result, consoles, saved, input, read_error);
  end_by_caught_signal();
  return status;
}

/// Puts the complete output in place: the end of the part of the run that a
/// signal interrupts. The ending signals wait meanwhile, so that one caught
/// before aborts the run and keeps the previous output (kBreak), and one
/// that comes later changes nothing. kWriteError when the rename failed.
PassResult put_output_in_place(OutputTarget& target) {
  BreakKeyBlocked held;
  if (break_requested()) return PassResult::kBreak;
  if (!target.put_in_place()) return PassResult::kWriteError;
  set_break_mode(BreakMode::kFinish);
  return PassResult::kEnd;
}

/// The buffers the pass reads and writes through, taken before the output is
/// created so that a shortage touches no file.
struct RunBuffers {
  LineReader reader;
  OutputFile output;

  RunBuffers(int input, FileSystem& files, const StopToken& stop) : reader(input, files, stop), output(files, stop) {}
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
PassResult process_within_memory(PassContext& io, bool learn, RunOptions& options, RunStats& stats) {
  try {
    if (learn) options.layout = learn_listing_layout(io.input);
    return process_listing(io, options, stats);
  } catch (const std::bad_alloc&) {
    return PassResult::kNoBufferMemory;
  }
}

/// One run from its command line to its report: what the phases below
/// share, the files and buffers held until the run ends.
struct Job {
  const CommandLine& line;
  Consoles& consoles;
  FileSystem& files;
  bool output_is_stdout;
  RunStats stats;
  FileDescriptor input;
  std::optional<RunBuffers> buffers;
  std::optional<OutputTarget> target;
  DizList list;
  SavedOutput saved;
  ListingLayout layout = kPcboardLayout;  ///< the columns the pass read
  StopToken stop;                         ///< what the threads of the pass stop each other's reads and writes with
};

/// The texts printed instead of a run (--help, --version, the usage text),
/// and the command lines refused before any file is looked at. None when
/// the run goes on.
std::optional<ExitStatus> answer_without_running(const CommandLine& line, Console& out, Console& err) {
  switch (line.request) {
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
  if (!line.has_names) {
    print_usage(out);
    print_diagnostic(early, "too few arguments: the listing to clean and the output file are both needed");
    return kExitUsage;
  }
  if (!line.refusal.empty()) {
    print_hints(early, line.refusal);
    return kExitUsage;
  }
  return std::nullopt;
}

/// Refuses to write over the input or the list: the same file under two
/// names would be truncated before it is read, the list replaced by the
/// listing before it is loaded.
std::optional<ExitStatus> refuse_same_files(const Job& job) {
  const CommandLine& line = job.line;
  const bool list_is_output =
      line.list && !job.output_is_stdout &&
      (upper_case_copy(*line.list) == upper_case_copy(line.output) || same_existing_file(*line.list, line.output));
  if (list_is_output) return identical_names(job.consoles, *line.list, FileRole::kList, line.output);
  if (input_is_output(line.input, line.output, job.output_is_stdout)) {
    return identical_names(job.consoles, line.input, FileRole::kInput, line.output);
  }
  return std::nullopt;
}

/// Measures and opens the input and takes the buffers, then creates the
/// output; from here a signal that ends the run removes the files it made.
std::optional<ExitStatus> open_files(Job& job) {
  Consoles& consoles = job.consoles;
  const std::string& input_name = job.line.input;
  const std::string& output_name = job.line.output;
  const bool input_is_stdin = input_name == "-";
  {
    FileDescriptor measure = input_is_stdin ? open_standard_input() : open_for_measuring(input_name);
    if (!measure.is_open()) {
      open_failure(consoles, input_name, FileRole::kInput, "open", measure.error(), kExitInputMeasure);
      if (job.line.order_hint) print_diagnostic(consoles, *job.line.order_hint);
      return kExitInputMeasure;
    }
    // Standard input redirected from a file is read from where it stands.
    job.stats.old_size = input_is_stdin ? remaining_length(measure.get()) : file_length(measure.get());
  }
  job.input = input_is_stdin ? open_standard_input() : open_for_reading(input_name);
  if (!job.input.is_open()) {
    return open_failure(consoles, input_name, FileRole::kInput, "open", job.input.error(), kExitInputOpen);
  }

  try {
    job.buffers.emplace(job.input.get(), job.files, job.stop);
  } catch (const std::bad_alloc&) {
    consoles.report.write("Low on memory!\n");
    print_diagnostic(consoles, with_reason("cannot allocate the run's buffers", ENOMEM));
    return kExitRunBufferMemory;
  }

  install_break_handler();
  install_job_control();
  // Standard output is written where it stands and never deleted.
  if (job.output_is_stdout) {
    job.target.emplace(open_standard_output());
  } else {
    job.target.emplace(output_name, job.files);
  }
  if (!job.target->is_open()) {
    print_open_failure(consoles.report, output_name);
    print_diagnostic(consoles, output_refusal_reason(*job.target, output_name));
    return kExitOutputCreate;
  }
  return std::nullopt;
}

/// The banner, the settings, the STRIPDIZ list loaded and the status line.
std::optional<ExitStatus> set_up(Job& job) {
  Console& console = job.consoles.report;
  const RunOptions& options = job.line.options;
  job.stats.start_ticks = clock_ticks();
  console.cursor_hide();
  print_banner(console);
  print_settings(console, options, job.line.input, job.line.output);
  if (job.line.list) {
    if (const ExitStatus status = load_list(job.consoles, *job.line.list, options, job.files, job.list);
        status != kExitOk) {
      return status;
    }
  } else {
    console.write("none\n\n");
  }
  print_status_line(console, options.quiet);
  console.flush();
  set_status_line(status_label(options.quiet), !options.quiet);
  return std::nullopt;
}

/// The pass over the listing, the files closed and the output put in place;
/// a run that cannot finish is aborted.
std::optional<ExitStatus> process(Job& job) {
  Console& console = job.consoles.report;
  // The columns learned from the listing's first lines go into this copy.
  RunOptions options = job.line.options;
  OutputFile& output = job.buffers->output;
  output.open(job.target->begin());
  job.saved = SavedOutput{job.line.output, &output, &*job.target};
  set_break_mode(BreakMode::kAbort);

  Progress progress(console, job.stats.old_size, !options.quiet && console.is_terminal());
  const Parallelism parallelism = parallelism_for(job.stats.old_size);
  PassContext io{job.buffers->reader, output, progress, job.list, parallelism, job.stop};
  const PassResult result = process_within_memory(io, job.line.layout == LayoutChoice::kAuto, options, job.stats);
  job.layout = options.layout;
  set_status_line({}, false);
  const int read_error = job.buffers->reader.error();
  const auto abort = [&](PassResult why) {
    return abort_for(why, job.consoles, job.saved, job.line.input, read_error);
  };
  if (result != PassResult::kEnd) return abort(result);

  job.input.close();
  // A break that cut the last flush short is a break, not a failed write.
  const bool closed = output.close();
  if (break_requested()) return abort(PassResult::kBreak);
  if (!closed) return abort(PassResult::kWriteError);
  if (const PassResult placed = put_output_in_place(*job.target); placed != PassResult::kEnd) {
    return abort(placed);
  }
  return std::nullopt;
}

/// The completion line, the elapsed time and the statistics of a finished
/// run.
ExitStatus report(Job& job) {
  Console& console = job.consoles.report;
  print_completion(console, job.line.options.quiet);
  print_elapsed(console, job.stats.start_ticks, clock_ticks());
  if (job.output_is_stdout) {
    job.stats.new_size = job.buffers->output.bytes_written();
  } else {
    FileDescriptor measure = open_for_measuring(job.line.output);
    if (!measure.is_open()) {
      open_failure(job.consoles, job.line.output, FileRole::kOutput, "open", measure.error(), kExitOutputMeasure);
      return end_with_cursor(console, kExitOutputMeasure);
    }
    job.stats.new_size = file_length(measure.get());
  }
  free_list(job.list);
  print_statistics(console, job.stats);
  // The learned columns are news for a reader of the report; --no-report
  // keeps only what may be wrong, such as a listing with no entry at all.
  if (job.layout != kPcboardLayout && !job.line.no_report) {
    print_diagnostic(job.consoles, "layout learned: " + describe_layout(job.layout));
  }
  if (job.stats.entry_lines() == 0 && job.stats.lines_read > 1) {
    print_diagnostic(job.consoles, no_entry_warning(job.layout));
  }
  return end_with_cursor(console, kExitOk);
}

}  // namespace

ExitStatus run(const std::vector<std::string>& args, Console& out, Console& err, FileSystem& files) {
  const CommandLine line = read_command_line(args);
  if (const std::optional<ExitStatus> answered = answer_without_running(line, out, err)) return *answered;

  // With the listing on standard output, the report goes to standard error;
  // with --no-report, nowhere.
  const bool output_is_stdout = output_is_standard(line.output);
  Console silent = Console::silent();
  Consoles consoles{line.no_report ? silent : output_is_stdout ? err : out, err};
  set_out_of_memory_console(consoles.report.fd());
  print_hints(consoles, line.warnings);

  Job job{line, consoles, files, output_is_stdout, {}, {}, {}, {}, {}, {}, kPcboardLayout, {}};
  if (const std::optional<ExitStatus> refused = refuse_same_files(job)) return *refused;
  if (const std::optional<ExitStatus> failed = open_files(job)) return *failed;
  if (const std::optional<ExitStatus> failed = set_up(job)) return *failed;
  if (const std::optional<ExitStatus> ended = process(job)) return *ended;
  return report(job);
}

}  // namespace vork

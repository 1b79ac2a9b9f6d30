// The whole listing engine on arbitrary bytes with arbitrary switches, held
// against a model of the layout written from its rules alone: the output
// must be, byte for byte, the listing the model works out with the plain
// filters and list of the reference headers, with the same counters; and it
// must pass the layout check the hostile-input tests read runs back with.
#include "listing_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dizlist/diz_list.h"
#include "fuzz_support.h"
#include "listing/process_listing.h"
#include "listing/progress.h"
#include "listing/run_options.h"
#include "listing_oracle.h"
#include "output/output_formats.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "platform/stop_token.h"
#include "record_check.h"
#include "testing/listing_model.h"

namespace {

using vork::fuzz::require;

/// Everything in the file behind `fd`, from its start.
std::string read_all(int fd) {
  std::string out;
  char block[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, block, sizeof block, at);
    require(n >= 0, "reading the output back works");
    if (n == 0) return out;
    out.append(block, static_cast<std::size_t>(n));
    at += n;
  }
}

/// Makes one line of the input 65,530 to 65,545 bytes long, so that lines
/// at and around the longest whole line are reached from short inputs.
std::string stretch(std::string_view body, std::uint8_t how) {
  std::string text(body);
  const std::size_t lf = text.find('\n');
  const std::size_t at = lf == std::string::npos ? text.size() : lf;
  const std::size_t target = vork::reference::kModelMaxLine - 6 + (how & 15u);
  const std::size_t have = lf == std::string::npos ? text.size() : lf + 1;
  if (have < target) text.insert(at, target - have, (how & 16u) != 0 ? ' ' : 'w');
  return text;
}

/// What one pass over a listing in memory gave.
struct PassOutcome {
  vork::PassResult result;
  std::string output;
  vork::RunStats stats;
};

/// The lists an input may ask for, built once: none, and the two words
/// without and with regard to case.
struct Lists {
  vork::DizList none;
  vork::DizList folded;
  vork::DizList exact;

  Lists() {
    if (!vork::add_entry(folded, "free") || !vork::add_entry(folded, "game ") || !vork::add_entry(exact, "free") ||
        !vork::add_entry(exact, "Game")) {
      std::abort();
    }
    vork::build_matcher(folded);
    vork::build_matcher(exact);
  }
};

/// What every pass runs on, made once for the fuzzing process and reused
/// by every input: the memory files, the writer and the lists. No pass is
/// ever stopped (one that fails ends the process), so one stop token serves
/// them all.
struct PassBench {
  vork::fuzz::MemoryFile input;
  vork::fuzz::MemoryFile output;
  vork::SystemFileSystem system;
  vork::StopToken stop;
  vork::OutputFile writer{system, stop};
  vork::Console console{-1, false, false};
  Lists lists;

  static constexpr unsigned kParallelThreads = 3;
};

/// The bench, made by the first input.
PassBench& bench() {
  static PassBench made;
  return made;
}

/// Runs the whole pass over `input`, spread as `parallelism` says, on the
/// bench's files and writer, with a reader of its own.
PassOutcome run_pass(const std::string& input, const vork::RunOptions& options, const vork::DizList& list,
                     const vork::Parallelism& parallelism) {
  PassBench& b = bench();
  b.input.hold(input);
  b.output.hold("");
  vork::LineReader reader(b.input.fd(), b.system, b.stop);
  b.writer.open(vork::FileDescriptor(dup(b.output.fd())));
  PassOutcome outcome;
  vork::Progress progress(b.console, static_cast<std::int64_t>(input.size()), false);
  vork::PassContext io{reader, b.writer, progress, list, parallelism, b.stop};
  outcome.result = vork::process_listing(io, options, outcome.stats);
  require(b.writer.close(), "the output closes");
  outcome.output = read_all(b.output.fd());
  return outcome;
}

/// True when `a` and `b` count the same.
bool same_counts(const vork::RunStats& a, const vork::RunStats& b) {
  return a.lines_read == b.lines_read && a.lines_written == b.lines_written && a.files_kept == b.files_kept &&
         a.bytes_read == b.bytes_read && a.entries_dropped == b.entries_dropped;
}

/// Writes `input` as records in `format`, single and spread as `parallel`: both write
/// the same bytes, well-formed, one record for each entry the listing of
/// `listing` kept, and count what the listing run counted.
void check_records(const std::string& input, vork::RunOptions options, const vork::DizList& list,
                   vork::OutputFormat format, const vork::Parallelism& parallel, const PassOutcome& listing) {
  options.format = format;
  const PassOutcome single = run_pass(input, options, list, vork::Parallelism{});
  require(single.result == vork::PassResult::kEnd, "the records pass ends with the input");
  require(same_counts(single.stats, listing.stats), "the records pass counts what the listing pass counts");
  const PassOutcome chunked = run_pass(input, options, list, parallel);
  require(
      chunked.result == single.result && chunked.output == single.output && same_counts(chunked.stats, single.stats),
      "the parallel pass writes and counts the records the single pass does");
  const vork::fuzz::RecordCheck check = format == vork::OutputFormat::kJsonl
                                            ? vork::fuzz::check_json_lines(single.output)
                                            : vork::fuzz::check_csv(single.output);
  require(check.failure == nullptr, check.failure);
  require(check.entries == listing.stats.files_kept, "one record for each entry the listing keeps");
}

/// One input in this many runs the parallel pass as well.
constexpr std::uint32_t kThreadedEvery = 16;

/// True for the inputs that run the parallel pass: a hash of all their bytes.
bool in_threaded_sample(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash % kThreadedEvery == 0;
}

/// The model's switches for the pass's `options`.
vork::reference::ModelSwitches model_switches(const vork::RunOptions& options, bool pcboard, bool wildcat, bool pipe,
                                              bool ansi, bool with_list) {
  vork::reference::ModelSwitches model;
  model.pcboard = pcboard;
  model.wildcat = wildcat;
  model.pipe = pipe;
  model.ansi = ansi;
  model.high_ascii = options.high_ascii;
  model.graphics = options.graphics;
  model.nuked = options.nuked;
  model.zipzap = options.zipzap;
  model.case_sensitive = options.case_sensitive;
  model.wordwrap = options.wordwrap;
  model.ratio = options.ratio;
  if (with_list) model.unwanted = {"free", options.case_sensitive ? "Game" : "game "};
  return model;
}

}  // namespace

namespace vork::fuzz {

void check_listing_input(const std::uint8_t* data, std::size_t size, Lines lines) {
  if (size < 3) return;
  vork::RunOptions options;
  const bool pcboard = (data[0] & 1u) != 0;
  const bool wildcat = (data[0] & 2u) != 0;
  const bool pipe = (data[0] & 4u) != 0;
  const bool ansi = (data[0] & 8u) != 0;
  options.colors = (pcboard ? vork::family_bit(vork::family_index('p')) : 0u) |
                   (wildcat ? vork::family_bit(vork::family_index('c')) : 0u) |
                   (pipe ? vork::family_bit(vork::family_index('i')) : 0u) |
                   (ansi ? vork::family_bit(vork::family_index('a')) : 0u);
  options.high_ascii = (data[0] & 16u) != 0;
  options.graphics = (data[0] & 32u) != 0;
  options.nuked = (data[0] & 64u) != 0;
  options.zipzap = (data[0] & 128u) != 0;
  options.case_sensitive = (data[1] & 1u) != 0;
  options.wordwrap = (data[1] & 2u) != 0;
  options.quiet = (data[1] & 4u) != 0;
  const bool with_list = (data[1] & 8u) != 0;
  const int ratio = data[1] >> 4;
  options.ratio = ratio < 10 ? ratio : -1;

  // With the top bit of the third byte, the fourth chooses the columns, as
  // a listing's could be learned: a date of any shape in columns 3 to 17,
  // the size ending two columns before it, the text one or two columns
  // after its end, bars on continuations or none; or, where the date would
  // stand in column 18, entry lines led by a file name: padded to a text
  // column of 12, 14, 17 or 19, with sizes ending three columns before it
  // or none, or unpadded.
  std::size_t skip = 3;
  vork::reference::ModelColumns columns;
  if ((data[2] & 128u) != 0 && size >= 4) {
    const std::uint8_t g = data[3];
    skip = 4;
    options.layout.bar = (g & 128u) != 0;
    columns.bar = options.layout.bar;
    if (((g >> 2) & 15u) == 15u) {
      const bool unpadded = (g & 3u) == 3u;
      const std::size_t text = unpadded ? 14 : 12 + 5 * ((g >> 1) & 1u) + 2 * ((g >> 6) & 1u);
      options.layout = vork::name_led_layout(unpadded ? vork::EntryLead::kUnpaddedName : vork::EntryLead::kName,
                                             !unpadded && (g & 1u) != 0 ? text - 3 : 0, text, options.layout.bar);
      columns.lead = unpadded ? vork::reference::ModelLead::kUnpaddedName : vork::reference::ModelLead::kName;
    } else {
      const auto shape = static_cast<vork::DateShape>(g & 3u);
      const std::size_t date = 3 + ((g >> 2) & 15u);
      options.layout.shape = shape;
      options.layout.date_column = date;
      options.layout.size_column = date - 2;
      options.layout.text_column = date + vork::date_width(shape) + 1 + ((g >> 6) & 1u);
      columns.date = static_cast<vork::reference::ModelDate>(g & 3u);
    }
    columns.date_column = options.layout.date_column;
    columns.size_column = options.layout.size_column;
    columns.text_column = options.layout.text_column;
  }
  // The last byte chooses the format the records are also written in: the
  // listing's own, which is all the model knows, or JSON Lines or CSV.
  if (size < skip + 1) return;
  const vork::OutputFormat records = vork::kOutputFormats[data[size - 1] % vork::kOutputFormats.size()].format;
  const std::string_view raw(reinterpret_cast<const char*>(data) + skip, size - skip - 1);
  const std::string input = lines == Lines::kOneStretched ? stretch(raw, data[2]) : std::string(raw);

  const Lists& lists = bench().lists;
  const vork::DizList& list = !with_list ? lists.none : options.case_sensitive ? lists.exact : lists.folded;

  vork::Parallelism single;
  const PassOutcome pass = run_pass(input, options, list, single);
  require(pass.result == vork::PassResult::kEnd, "the pass ends with the input");
  const std::string& out = pass.output;
  const vork::RunStats& stats = pass.stats;

  // The parallel pass, with chunks so small that their ends fall on every
  // kind of line, writes the same bytes and counts the same. Its threads
  // are started for each pass, as a run starts them, which costs more than
  // the rest of the check: it runs on a sample of the inputs, picked by
  // their bytes so that an input found failing fails again.
  if (!in_threaded_sample(data, size)) {
    if (records != vork::OutputFormat::kDir) check_records(input, options, list, records, single, pass);
    hold_to_model(input, out, stats, model_switches(options, pcboard, wildcat, pipe, ansi, with_list), columns);
    return;
  }
  vork::Parallelism parallel;
  parallel.threads = PassBench::kParallelThreads;
  parallel.chunk_bytes = 1 + (data[2] & 127u);
  const PassOutcome chunked = run_pass(input, options, list, parallel);
  require(chunked.result == pass.result, "the parallel pass ends as the single pass does");
  require(chunked.output == out, "the parallel pass writes what the single pass writes");
  require(chunked.stats.lines_read == stats.lines_read && chunked.stats.lines_written == stats.lines_written &&
              chunked.stats.files_kept == stats.files_kept && chunked.stats.bytes_read == stats.bytes_read,
          "the parallel pass counts what the single pass counts");

  if (records != vork::OutputFormat::kDir) check_records(input, options, list, records, parallel, pass);
  hold_to_model(input, out, stats, model_switches(options, pcboard, wildcat, pipe, ansi, with_list), columns);
}

}  // namespace vork::fuzz

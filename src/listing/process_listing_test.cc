/*
 * Holds the threaded pass to the single pass: the same listing goes through process_listing twice,
 * once on one thread and once on three, and results, output bytes and counters must agree. A
 * helper runs one pass over in-memory files, with read and write faults set through the file
 * system it is given, and collects what the pass left. A table of cases varies the chunk size, the
 * options and the point of failure.
 */
#include "listing/process_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dizlist/diz_list.h"
#include "platform/console.h"
#include "platform/file.h"
#include "testing/fault_file_system.h"
#include "testing/listing_builders.h"
#include "testing/memory_file.h"

namespace vork {
namespace {

using test::memory_file;

/// What one pass wrote and counted, and how it ended.
struct Pass {
  PassResult result = PassResult::kGoOn;
  std::string output;
  PassCounts counts;
};

/// The whole pass over `input` spread as `spread` says, reading and writing
/// through `files`.
Pass run(const std::string& input, const RunOptions& options, const Parallelism& spread, FaultFileSystem& files) {
  const FileDescriptor in = memory_file(input);
  const FileDescriptor out = memory_file("");
  EXPECT_TRUE(in.is_open() && out.is_open());
  const DizList no_list;
  // One token serves the reader, the output and the context, so that a stop raised by the pass
  // reaches both ends.
  StopToken stop;
  LineReader reader(in.get(), files, stop);
  // The output gets a duplicate descriptor, so that closing it below leaves `out` open for reading
  // the result back.
  OutputFile output(FileDescriptor(dup(out.get())), files, stop);
  Console console(-1, false, false);
  Progress progress(console, static_cast<std::int64_t>(input.size()), false);
  PassContext io{reader, output, progress, no_list, spread, stop};
  Pass pass;
  pass.result = process_listing(io, options, pass.counts);
  output.close();
  // Measured only after the close, so that bytes still buffered by the output are in the file.
  pass.output.resize(static_cast<std::size_t>(lseek(out.get(), 0, SEEK_END)));
  EXPECT_EQ(pread(out.get(), pass.output.data(), pass.output.size(), 0), static_cast<ssize_t>(pass.output.size()));
  return pass;
}

TEST(ProcessListing, ThreadsWriteCountAndFailAsTheSinglePass) {
  const std::string listing = test::files_of_the_week({"A good game", true, "more of it"}, 300);
  // Longer than the output's buffer, so that a write fails within the pass.
  const std::string long_listing = test::files_of_the_week({"A good game", true, "more of it"}, 4000);
  // A single entry with 70000 bytes of text: at a chunk size of 64 the reading thread finds no
  // further entry line to cut before.
  const std::string one_long_line = "Header\r\n" + test::crlf(test::entry("ONE.ZIP", "1", std::string(70000, 'x')));
  RunOptions wrapped;
  wrapped.wordwrap = true;
  RunOptions nuked;
  nuked.nuked = true;
  const RunOptions plain;
  struct Case {
    const char* what;
    const std::string& input;
    const RunOptions& options;
    std::size_t chunk_bytes;
    std::int64_t fail_reads_after;   ///< -1: never
    std::int64_t fail_writes_after;  ///< -1: never
    PassResult result;
  };
  // In the failed read with threads, the whole lines already read are handed on before the chunk
  // that carries kReadError, so an earlier failure would still decide the result.
  const Case cases[] = {
      {"tiny chunks", listing, plain, 1, -1, -1, PassResult::kEnd},
      {"a line longer than any chunk, wrapped", one_long_line, wrapped, 64, -1, -1, PassResult::kEnd},
      {"nuked entries", listing, nuked, 64, -1, -1, PassResult::kEnd},
      {"larger chunks", listing, wrapped, 4096, -1, -1, PassResult::kEnd},
      {"a read fails", listing, plain, 64, 3000, -1, PassResult::kReadError},
      {"a write fails", long_listing, plain, 64, -1, 0, PassResult::kWriteError},
  };
  // Each run has a file system of its own with the same limits, so both meet their fault
  // independently.
  for (const Case& c : cases) {
    FaultFileSystem single_files;
    FaultFileSystem threaded_files;
    for (FaultFileSystem* files : {&single_files, &threaded_files}) {
      files->fail_reads_after = c.fail_reads_after;
      files->fail_writes_after = c.fail_writes_after;
    }
    // With one thread no chunk job is started, so the chunk size matters only to the threaded run.
    const Pass single = run(c.input, c.options, Parallelism{1, c.chunk_bytes}, single_files);
    const Pass threaded = run(c.input, c.options, Parallelism{3, c.chunk_bytes}, threaded_files);
    EXPECT_EQ(single.result, c.result) << c.what;
    EXPECT_EQ(threaded.result, single.result) << c.what;
    // What a failed pass leaves is deleted: only its result counts.
    if (c.result != PassResult::kEnd) continue;
    // Compared inside EXPECT_TRUE so that a mismatch reports the two sizes instead of printing
    // both listings.
    EXPECT_TRUE(threaded.output == single.output)
        << c.what << ": " << threaded.output.size() << " bytes against " << single.output.size();
    // The read that meets the end is counted in both runs: by next_line in the single pass, on the
    // last chunk in the threaded one.
    EXPECT_EQ(threaded.counts.lines_read, single.counts.lines_read) << c.what;
    EXPECT_EQ(threaded.counts.lines_written, single.counts.lines_written) << c.what;
    EXPECT_EQ(threaded.counts.files_kept, single.counts.files_kept) << c.what;
    EXPECT_EQ(threaded.counts.bytes_read, single.counts.bytes_read) << c.what;
  }
}

}  // namespace
}  // namespace vork

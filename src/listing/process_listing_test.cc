#include "listing/process_listing.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "dizlist/diz_list.h"
#include "listing/chunk_pipeline.h"
#include "platform/console.h"
#include "platform/file.h"
#include "testing/memory_file.h"
#include "testing/listing_builders.h"

namespace vork {
namespace {

using test::memory_file;

/// What one pass wrote and counted, and how it ended.
struct Pass {
  PassResult result = PassResult::kGoOn;
  std::string output;
  PassCounts counts;
};

/// The whole pass over `input` spread as `spread` says: with the threads of
/// `kept`, or with its own when `kept` is null.
Pass run(const std::string& input, const RunOptions& options, const Parallelism& spread,
         std::unique_ptr<ChunkPipeline>* kept) {
  const FileDescriptor in = memory_file(input);
  const FileDescriptor out = memory_file("");
  EXPECT_TRUE(in.is_open() && out.is_open());
  SystemEdges edges;
  const DizList no_list;
  LineReader reader(in.get(), edges);
  OutputFile output{FileDescriptor(dup(out.get()))};
  Console console(-1, false, false);
  Progress progress(console, static_cast<std::int64_t>(input.size()), false);
  ListingIo io{reader, output, progress, no_list, spread};
  Pass pass;
  pass.result = kept != nullptr ? process_listing(io, options, pass.counts, *kept)
                                : process_listing(io, options, pass.counts);
  EXPECT_TRUE(output.close());
  pass.output.resize(static_cast<std::size_t>(lseek(out.get(), 0, SEEK_END)));
  EXPECT_EQ(pread(out.get(), pass.output.data(), pass.output.size(), 0), static_cast<ssize_t>(pass.output.size()));
  return pass;
}

TEST(ProcessListing, AKeptPipelineWritesAndCountsWhatFreshOnesDo) {
  const std::string listing = test::files_of_the_week({"A good game", true, "more of it"}, 300);
  const std::string one_long_line = "Header\r\n" + test::crlf(test::entry("ONE.ZIP", "1", std::string(70000, 'x')));
  RunOptions wrapped;
  wrapped.wordwrap = true;
  RunOptions nuked;
  nuked.nuked = true;
  struct Case {
    const char* what;
    const std::string& input;
    const RunOptions& options;
    std::size_t chunk_bytes;
    std::size_t made_for;  ///< the chunks of the pipeline kept after it
  };
  const RunOptions plain;
  const Case cases[] = {
      {"the first pass starts the pipeline", listing, plain, 64, 64},
      {"another listing, other switches", one_long_line, wrapped, 64, 64},
      {"smaller chunks: kept", listing, nuked, 1, 64},
      {"the first listing again", listing, plain, 64, 64},
      {"chunks longer than it was made for: replaced", listing, wrapped, 4096, 4096},
  };
  std::unique_ptr<ChunkPipeline> kept;
  for (const Case& c : cases) {
    const Parallelism spread{3, c.chunk_bytes};
    const Pass again = run(c.input, c.options, spread, &kept);
    const Pass fresh = run(c.input, c.options, spread, nullptr);
    ASSERT_NE(kept, nullptr) << c.what;
    EXPECT_EQ(kept->made_for().chunk_bytes, c.made_for) << c.what;
    EXPECT_EQ(again.result, PassResult::kEnd) << c.what;
    EXPECT_EQ(again.result, fresh.result) << c.what;
    EXPECT_EQ(again.output, fresh.output) << c.what;
    EXPECT_EQ(again.counts.lines_read, fresh.counts.lines_read) << c.what;
    EXPECT_EQ(again.counts.lines_written, fresh.counts.lines_written) << c.what;
    EXPECT_EQ(again.counts.files_kept, fresh.counts.files_kept) << c.what;
    EXPECT_EQ(again.counts.bytes_read, fresh.counts.bytes_read) << c.what;
  }
}

}  // namespace
}  // namespace vork

#include "listing/chunk_pipeline.h"

#include <new>

#include "platform/break_key.h"
#include "platform/line_reader.h"

namespace vork {

PassResult clean_lines(std::string_view bytes, bool first, bool continues, BodyPass& pass, OutputBuffer& out,
                       PassCounts& counts, const std::atomic<bool>& cancel) {
  while (!bytes.empty()) {
    // The end-of-file byte alone after the last line is the end, not a line.
    if (!first && LineReader::is_end_of_file_mark(bytes)) break;
    const std::size_t n = LineReader::first_line_length(bytes);
    if (!first) counts.body_line_read(n);
    first = false;
    const std::string_view line = bytes.substr(0, n);
    if (const PassResult r = pass.take_line(line, continues, out, counts); r != PassResult::kGoOn) return r;
    if (break_requested() || cancel.load(std::memory_order_relaxed)) return PassResult::kBreak;
    continues = LineReader::is_open_piece(line);
    bytes.remove_prefix(n);
  }
  return PassResult::kGoOn;
}

void clean_chunk(Chunk& chunk, BodyPass& pass, const std::atomic<bool>& cancel) {
  PassResult result;
  try {
    result = clean_lines(chunk.input.view(), chunk.first, chunk.continues, pass, chunk.output, chunk.counts, cancel);
    if (result == PassResult::kGoOn) {
      // An entry left open at the end of a chunk gets what the next entry
      // line would give it, except at the end of the input.
      result = chunk.last ? pass.finish_input(chunk.output, chunk.counts)
                          : pass.complete_entry(chunk.output, chunk.counts);
    }
  } catch (const std::bad_alloc&) {
    result = PassResult::kNoBufferMemory;
  }
  chunk.result = result;
}

}  // namespace vork

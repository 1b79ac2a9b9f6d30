#ifndef VORK_LISTING_PROCESS_STATE_H_
#define VORK_LISTING_PROCESS_STATE_H_

#include <cstddef>
#include <string>

#include "listing/listing_writer.h"
#include "listing/run_options.h"
#include "platform/edges.h"

namespace vork {

/// The listing processor's state for one run, with the buffers it reuses for
/// every line so that no line costs an allocation.
struct ProcessState {
  /// A state whose word-wrap buffers are granted by `hook`, writing `format`.
  explicit ProcessState(Edges& hook, OutputFormat format = OutputFormat::kDir)
      : memory(hook), writer(format) {}

  /// The allocation hook asked before a word-wrap buffer is filled.
  Edges& memory;
  /// Lays out everything the pass keeps; holds the state of the record open.
  ListingWriter writer;
  /// An entry has begun and no description text of it has been written or
  /// stored yet: the next surviving text goes on the entry's own line.
  bool awaiting_description = false;
  /// The current entry is nuked and dropped with all its lines.
  bool skipping = false;
  /// Lines are copied as they stand: the body has not reached its first
  /// entry line yet, or a heading line came after the last one.
  bool in_heading = true;
  /// Word wrap: the wrap buffer holds text not written yet.
  bool wrap_pending = false;
  /// Word wrap: the surviving texts of the current entry, joined by blanks,
  /// that are not re-flowed yet.
  std::string wrap_buffer;
  /// Word wrap: the colour-free columns the words on the current output line
  /// take, each with its blank, and whether a word stands there yet.
  std::size_t wrap_column = 0;
  bool wrap_word_on_line = false;
  /// Word wrap: the writer was told that the entry's wrapped text begins.
  bool wrap_line_open = false;
  /// The description of the current line as it is cut and cleaned.
  std::string description;
  /// Word wrap: the writer's work copy of the text being re-flowed.
  std::string wrap_work;
  /// Word wrap: the colour-free copy of a word being measured.
  std::string measure;
  /// The STRIPDIZ lookup's key, built from the description.
  std::string key;
};

}  // namespace vork

#endif  // VORK_LISTING_PROCESS_STATE_H_

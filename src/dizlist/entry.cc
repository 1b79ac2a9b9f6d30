/*
 * Decides which lines are entries in two ways that must agree: one function builds the text from a
 * whole line, while the counter carries only flags from piece to piece.
 */
#include "dizlist/entry.h"

#include "dizlist/fold.h"
#include "filters/strings.h"
#include "platform/line_reader.h"

namespace vork {

bool normalize_entry(std::string_view line, bool case_sensitive, std::string& entry) {
  // Tested before the line end is cut, or 0x1A CR LF would pass for the mark.
  if (LineReader::is_end_of_file_mark(line)) return false;
  line = without_line_end(line);
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  entry.assign(line.substr(first));
  if (!case_sensitive) fold_to_lower(entry.data(), entry.size());
  return true;
}

void EntryCounter::take(std::string_view piece, bool ends_line) {
  if (!open_ && ends_line && LineReader::is_end_of_file_mark(piece)) return;
  if (held_cr_) {
    // The CR that ended the last piece is text, unless it and this lone LF
    // are the line end.
    if (!(ends_line && piece == "\n")) text_ = true;
    held_cr_ = false;
  }
  std::string_view body = ends_line ? without_line_end(piece) : piece;
  // Blanks and a CR, then a lone LF, must count nothing, so the CR waits for the next piece.
  if (!ends_line && body.ends_with('\r')) {
    held_cr_ = true;
    body.remove_suffix(1);
  }
  if (body.find_first_not_of(' ') != std::string_view::npos) text_ = true;
  open_ = !ends_line;
  if (ends_line) {
    if (text_) ++count_;
    text_ = false;
  }
}

void EntryCounter::finish() {
  // No LF can follow a CR still held here, so it counts as text.
  if (open_ && (text_ || held_cr_)) ++count_;
  open_ = text_ = held_cr_ = false;
}

}  // namespace vork

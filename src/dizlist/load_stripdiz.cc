#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "dizlist/diz_list.h"
#include "dizlist/entry.h"
#include "platform/line_reader.h"

namespace vork {

namespace {

/// What the list takes before the first line is read.
constexpr std::size_t kFirstText = 4096;
constexpr std::size_t kFirstEntries = 256;
/// Memory that must still be free once the list is ready, for what the pass
/// on one thread takes as it goes (the copies of a line, 64 KiB at most
/// each), with room to spare. More threads are started only where their
/// chunks fit, so they need not be counted here.
constexpr std::size_t kHeadroom = std::size_t{1} << 20;

/// Drops the later half of the entries, in load order.
void drop_later_half(DizList& list) {
  const std::size_t keep = list.size() / 2;
  list.text.resize(list.starts[keep]);
  list.starts.resize(keep + 1);
}

/// True when the rest of the run still finds room in the address space: a
/// probe, allocated and released, never touched. The allocation function is
/// called by name: a compiler may leave out a new-expression whose memory is
/// never used, and with it the probe, but not a call.
bool headroom_left() {
  try {
    ::operator delete(::operator new(kHeadroom));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

/// Builds the list's matcher, leaving room for the rest of the run. When
/// memory runs out, the later half of the entries is dropped and the build
/// tried again, until it fits. True when entries were dropped.
bool build_within_memory(DizList& list) {
  for (bool dropped = false;; dropped = true) {
    try {
      build_matcher(list);
      if (headroom_left()) return dropped;
    } catch (const std::bad_alloc&) {
    }
    list.matcher.clear();
    if (list.size() == 0) return true;  // not even an empty matcher fits: every lookup misses
    drop_later_half(list);
  }
}

/// Stores the entry of the line that `piece` ends in the list, joining the
/// reader's pieces of a line longer than it hands out whole in `long_line`;
/// a piece that does not end its line (`ends_line` false) is only kept
/// there. False when the list can take no more entries; throws
/// std::bad_alloc when memory for the entry is not there.
bool store_piece(std::string_view piece, bool ends_line, bool at_end, bool case_sensitive, std::string& long_line,
                 std::string& entry, DizList& list) {
  if (!ends_line) {
    long_line.append(piece);
    return true;
  }
  std::string_view line = piece;
  if (!long_line.empty()) {
    if (!at_end) long_line.append(piece);
    line = long_line;
  } else if (at_end) {
    return true;
  }
  const bool keep = normalize_entry(line, case_sensitive, entry);
  long_line.clear();
  if (keep) {
    return add_entry(list, entry);
  }
  return true;
}

/// Reads every line into the list and counts the file's entries into
/// `list.file_entries`. When an entry does not fit after at least one has,
/// the rest of the file is only counted: kDroppedForMemory.
LoadResult read_entries(LineReader& reader, bool case_sensitive, DizList& list) {
  std::string entry;
  std::string long_line;  // the pieces so far of a line longer than the reader hands out whole
  EntryCounter counter;   // every entry of the file, stored or not
  bool storing = true;    // until memory runs out
  for (;;) {
    const LineReader::Line read = reader.read_line();
    // The break key is not handled before the listing is processed, so an
    // interrupted read is a failed read here.
    if (read.result == LineReader::Result::kError || read.result == LineReader::Result::kInterrupted) {
      return LoadResult::kReadError;
    }
    const bool at_end = read.result == LineReader::Result::kEnd;
    const bool ends_line = at_end || read.text.size() < LineReader::kMaxLine || read.text.back() == '\n';
    if (at_end) {
      counter.finish();
    } else {
      counter.take(read.text, ends_line);
    }
    if (storing) {
      bool stored = false;
      try {
        stored = store_piece(read.text, ends_line, at_end, case_sensitive, long_line, entry, list);
      } catch (const std::bad_alloc&) {
      }
      if (!stored) {
        if (list.empty()) return LoadResult::kNoMemory;
        storing = false;
        long_line = std::string();
      }
    }
    if (at_end) break;
  }
  list.file_entries = counter.count();
  return storing ? LoadResult::kLoaded : LoadResult::kDroppedForMemory;
}

}  // namespace

LoadResult load_stripdiz(int fd, bool case_sensitive, FileSystem& files, DizList& list, int& read_error) {
  read_error = 0;
  free_list(list);
  // No other thread reads or writes while the list loads: only the break
  // key stops its reading.
  const StopToken never_stopped;
  std::optional<LineReader> reader;
  try {
    list.text.reserve(kFirstText);
    list.starts.reserve(kFirstEntries);
    list.starts.push_back(0);
    reader.emplace(fd, files, never_stopped);
  } catch (const std::bad_alloc&) {
    free_list(list);
    return LoadResult::kNoMemory;
  }
  LoadResult result = read_entries(*reader, case_sensitive, list);
  read_error = reader->error();
  reader.reset();
  if (result == LoadResult::kReadError || result == LoadResult::kNoMemory) {
    free_list(list);
    return result;
  }
  if (build_within_memory(list)) result = LoadResult::kDroppedForMemory;
  return result;
}

}  // namespace vork

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "dizlist/diz_list.h"
#include "platform/clock.h"
#include "platform/line_reader.h"

namespace vork {

namespace {

/// The first progress line: 33 blanks, "Sorting " and the top of a bracket.
constexpr std::string_view kProgressTop = "                                 Sorting \xFA\xF9\xBF\n";
/// The second progress line, which the next message continues.
constexpr std::string_view kProgressBottom = "                                           \xC0\xC4\xC4\xF9\xFA\x10 ";

/// What the list takes before the first line is read.
constexpr std::size_t kFirstText = 4096;
constexpr std::size_t kFirstEntries = 256;
/// The longest description a lookup builds a key from without growing its buffer.
constexpr std::size_t kKeyCapacity = 65536;
/// Memory that must still be free once the list is ready, for the rest of the run.
constexpr std::size_t kHeadroom = std::size_t{16} << 20;

/// Tells the user that the list stops here, and draws the progress line again.
void warn_low_memory(Console& console) {
  console.write("Warning:  Low on memory!\n");
  console.flush();
  pause_one_second();
  console.write_cp437(kProgressBottom);
  console.flush();
}

/// Drops the later half of the entries, in load order.
void drop_later_half(DizList& list) {
  const std::size_t keep = list.size() / 2;
  list.text.resize(list.starts[keep]);
  list.starts.resize(keep + 1);
}

/// Sorts the list and builds its matcher, then checks that the rest of the
/// run still has room. When memory runs out, entries are dropped from the end
/// of the list, half at a time, until it fits; the first time, the user is
/// warned (unless `warned` says that loading already did).
void finish(DizList& list, bool warned, Console& console) {
  for (;;) {
    try {
      sort_and_build(list);
      // A probe, never touched: only whether the address space is there counts.
      std::make_unique_for_overwrite<char[]>(kHeadroom).reset();
      return;
    } catch (const std::bad_alloc&) {
      if (!warned) warn_low_memory(console);
      warned = true;
      list.matcher.clear();
      if (list.size() == 0) return;  // not even an empty matcher fits: every lookup misses
      drop_later_half(list);
    }
  }
}

}  // namespace

LoadResult load_stripdiz(FileDescriptor file, const RunOptions& options, const Seams& seams,
                         Console& console, DizList& list) {
  console.write_cp437(kProgressTop);
  console.write_cp437(kProgressBottom);
  console.flush();

  free_list(list);
  std::unique_ptr<LineReader> reader;
  try {
    if (seams.fail_list_entry == 1) throw std::bad_alloc();
    list.text.reserve(kFirstText);
    list.starts.reserve(kFirstEntries);
    list.starts.push_back(0);
    list.key.reserve(kKeyCapacity);
    reader = std::make_unique<LineReader>(file.get(), seams.fail_list_read_after);
  } catch (const std::bad_alloc&) {
    free_list(list);
    console.write("Low on memory!\n");
    console.flush();
    return LoadResult::kNoMemory;
  }

  std::string entry;
  std::string long_line;    // the pieces so far of a line longer than the reader hands out whole
  std::int64_t number = 0;  // entries stored so far
  bool warned = false;
  for (bool at_end = false; !at_end;) {
    std::string_view line;
    const LineReader::Result result = reader->read_line(line);
    if (result == LineReader::Result::kError || result == LineReader::Result::kInterrupted) {
      // The break key is not handled before the listing is processed, so an
      // interrupted read is a failed read here.
      free_list(list);
      return LoadResult::kReadError;
    }
    at_end = result == LineReader::Result::kEnd;
    try {
      // An entry is its whole line, however long: the reader's pieces of a
      // longer line are joined first.
      if (!at_end && line.size() == LineReader::kMaxLine && line.back() != '\n') {
        long_line.append(line);
        continue;
      }
      if (!long_line.empty()) {
        if (!at_end) long_line.append(line);
        line = long_line;
      } else if (at_end) {
        break;
      }
      const bool keep = normalize_entry(line, options.case_sensitive, entry);
      long_line.clear();
      if (!keep) continue;
      if (number + 1 == seams.fail_list_entry) throw std::bad_alloc();
      add_entry(list, entry);
      ++number;
    } catch (const std::bad_alloc&) {
      if (number == 0) {
        free_list(list);
        console.write("Low on memory!\n");
        console.flush();
        return LoadResult::kNoMemory;
      }
      warn_low_memory(console);
      warned = true;
      break;
    }
  }
  reader.reset();
  file.close();

  finish(list, warned, console);
  console.write("Done!\n\n");
  console.flush();
  return LoadResult::kOk;
}

}  // namespace vork

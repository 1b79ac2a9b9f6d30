#include "listing/body_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizlist/diz_list.h"
#include "layout/listing_layout.h"
#include "platform/line_reader.h"

namespace vork {
namespace {

/// The prefix of an entry line for `name` of `size` bytes: 33 columns.
std::string prefix(const std::string& name, const std::string& size = "1234") {
  return name + std::string(12 - name.size(), ' ') + std::string(9 - size.size(), ' ') + size + "  01-02-95  ";
}

/// An entry line with description `text`.
std::string entry(const std::string& name, const std::string& text, const std::string& size = "1234") {
  return prefix(name, size) + text + "\r\n";
}

/// A continuation line of the layout's own form with `text`.
std::string more(const std::string& text) { return kPcboardLayout.continuation_prefix() + text + "\r\n"; }

/// What the pass writes for a description line that continues an entry.
std::string more_out(const std::string& text) {
  return kPcboardLayout.continuation_prefix() + text + std::string(kLineEnd);
}

/// What the pass writes on the entry's own line after its prefix.
std::string text_out(const std::string& text) { return text + std::string(kLineEnd); }

/// The placeholder of an entry that kept no text, with its line end.
const std::string kPlaceholder = std::string(kNoDescription) + std::string(kLineEnd);

/// One line handed to the pass: a line as the reader hands it out, or a
/// later piece of a line longer than it hands out whole.
struct Line {
  std::string text;
  bool continues = false;
};

/// How the fed lines end: at the end of the input, or at the end of a chunk.
enum class End { kInput, kChunk };

/// What the pass wrote and counted.
struct Written {
  std::string bytes;
  PassCounts counts;
};

/// Feeds `lines` to a fresh pass with `options`, then ends them as `end` says.
Written run(const std::vector<Line>& lines, const RunOptions& options, End end) {
  const DizList no_list;
  BodyPass pass(options, no_list);
  MemoryOutput out;
  Written written;
  for (const Line& line : lines) {
    EXPECT_EQ(pass.take_line(line.text, line.continues, out, written.counts), PassResult::kGoOn) << line.text;
  }
  const PassResult r =
      end == End::kInput ? pass.finish_input(out, written.counts) : pass.complete_entry(out, written.counts);
  EXPECT_EQ(r, PassResult::kGoOn);
  written.bytes = std::string(out.bytes());
  return written;
}

/// A row of the state machine's transitions.
struct Transition {
  const char* what;
  std::vector<Line> lines;
  std::string expected;
  std::int64_t lines_written;
  std::int64_t files_kept;
  bool nuked = false;     ///< -n
  bool wordwrap = false;  ///< -w
  End end = End::kInput;
};

/// A description of exactly the longest piece's length, less its prefix.
const std::string kLongText(LineReader::kMaxLine - 33, 'x');

TEST(BodyPass, Transitions) {
  const std::string heading = "---- New uploads ----\r\n";
  const std::string indented = "   more of the heading block\r\n";
  const std::vector<Transition> rows = {
      {"lines before the first entry are copied", {{heading}, {indented}}, heading + indented, 2, 0},
      {"entry -> continuation",
       {{entry("A.ZIP", "first")}, {more("second")}},
       prefix("A.ZIP") + text_out("first") + more_out("second"),
       2,
       1},
      {"entry without text -> entry",
       {{entry("A.ZIP", "")}, {entry("B.ZIP", "b")}},
       prefix("A.ZIP") + kPlaceholder + prefix("B.ZIP") + text_out("b"),
       2,
       2},
      {"text that does not survive leaves the entry waiting",
       {{entry("A.ZIP", "   ")}, {more("late")}},
       prefix("A.ZIP") + text_out("late"),
       1,
       1},
      {"entry -> heading, whose block is copied",
       {{entry("A.ZIP", "a")}, {heading}, {indented}},
       prefix("A.ZIP") + text_out("a") + heading + indented,
       3,
       1},
      {"entry without text -> heading",
       {{entry("A.ZIP", "")}, {heading}},
       prefix("A.ZIP") + kPlaceholder + heading,
       2,
       1},
      {"heading -> entry",
       {{heading}, {entry("A.ZIP", "a")}, {more("b")}},
       heading + prefix("A.ZIP") + text_out("a") + more_out("b"),
       3,
       1},
      {"nuked entry kept without -n",
       {{entry("N.ZIP", "gone", "DEL")}, {more("too")}},
       prefix("N.ZIP", "DEL") + text_out("gone") + more_out("too"),
       2,
       1},
      {"nuked entry with -n: dropped with its lines, and no placeholder",
       {{entry("N.ZIP", "gone", "DEL")}, {more("too")}, {entry("B.ZIP", "b")}},
       prefix("B.ZIP") + text_out("b"),
       1,
       1,
       true},
      {"nuked entry without text with -n -> entry",
       {{entry("N.ZIP", "", "0")}, {entry("B.ZIP", "")}},
       prefix("B.ZIP"),
       0,
       1,
       true},
      {"end of input with an entry waiting for text: its prefix alone", {{entry("A.ZIP", "")}}, prefix("A.ZIP"), 0, 1},
      {"end of a chunk with an entry waiting for text: the placeholder",
       {{entry("A.ZIP", "")}},
       prefix("A.ZIP") + kPlaceholder,
       1,
       1,
       false,
       false,
       End::kChunk},
      {"the end of a chunk ends a heading block too",
       {{entry("A.ZIP", "a")}, {heading}},
       prefix("A.ZIP") + text_out("a") + heading,
       2,
       1,
       false,
       false,
       End::kChunk},
      {"a later piece of a long entry line is description text",
       {{prefix("A.ZIP") + kLongText}, {"  tail\r\n", true}},
       prefix("A.ZIP") + text_out(kLongText) + more_out("tail"),
       2,
       1},
      {"a later piece of a heading line is copied, though it looks like an entry",
       {{std::string(LineReader::kMaxLine, '=')}, {entry("B.ZIP", "b"), true}},
       std::string(LineReader::kMaxLine, '=') + entry("B.ZIP", "b"),
       2,
       0},  // each piece counts as a line
      {"word wrap: an entry's texts joined, written at the next entry",
       {{entry("A.ZIP", "one")}, {more("two")}, {entry("B.ZIP", "three")}},
       prefix("A.ZIP") + text_out("one two") + prefix("B.ZIP") + text_out("three"),
       2,
       2,
       false,
       true},
      {"word wrap: pending text written at a heading",
       {{entry("A.ZIP", "one")}, {heading}},
       prefix("A.ZIP") + text_out("one") + heading,
       2,
       1,
       false,
       true},
      {"word wrap: pending text written at the end of the input",
       {{entry("A.ZIP", "one")}, {more("two")}},
       prefix("A.ZIP") + text_out("one two"),
       1,
       1,
       false,
       true},
      {"word wrap: pending text written at the end of a chunk",
       {{entry("A.ZIP", "one")}},
       prefix("A.ZIP") + text_out("one"),
       1,
       1,
       false,
       true,
       End::kChunk},
      {"word wrap: texts re-flowed at 45 columns",
       {{entry("A.ZIP", std::string(30, 'a'))}, {more(std::string(30, 'b'))}},
       prefix("A.ZIP") + text_out(std::string(30, 'a')) + more_out(std::string(30, 'b')),
       2,
       1,
       false,
       true},
      {"word wrap: an entry without text -> entry gets the placeholder",
       {{entry("A.ZIP", "")}, {entry("B.ZIP", "b")}},
       prefix("A.ZIP") + kPlaceholder + prefix("B.ZIP") + text_out("b"),
       2,
       2,
       false,
       true},
      {"word wrap: a nuked entry's text is dropped with -n",
       {{entry("N.ZIP", "gone", "DEL")}, {more("too")}, {entry("B.ZIP", "b")}},
       prefix("B.ZIP") + text_out("b"),
       1,
       1,
       true,
       true},
  };
  for (const Transition& row : rows) {
    RunOptions options;
    options.nuked = row.nuked;
    options.wordwrap = row.wordwrap;
    const Written written = run(row.lines, options, row.end);
    EXPECT_EQ(written.bytes, row.expected) << row.what;
    EXPECT_EQ(written.counts.lines_written, row.lines_written) << row.what;
    EXPECT_EQ(written.counts.files_kept, row.files_kept) << row.what;
    // The body pass counts what it writes; what is read is counted by the reader's side.
    EXPECT_EQ(written.counts.lines_read, 0) << row.what;
  }
}

TEST(BodyPass, StartsAfreshAfterAChunk) {
  // A worker's pass cleans chunk after chunk: after the end of one, the next
  // begins as the body does, its lines copied up to its first entry line.
  const DizList no_list;
  RunOptions options;
  options.wordwrap = true;
  BodyPass pass(options, no_list);
  MemoryOutput first;
  MemoryOutput second;
  PassCounts counts;
  EXPECT_EQ(pass.take_line(entry("A.ZIP", "one"), false, first, counts), PassResult::kGoOn);
  EXPECT_EQ(pass.complete_entry(first, counts), PassResult::kGoOn);
  EXPECT_EQ(pass.take_line(more("stray"), false, second, counts), PassResult::kGoOn);
  EXPECT_EQ(pass.take_line(entry("B.ZIP", "two"), false, second, counts), PassResult::kGoOn);
  EXPECT_EQ(pass.finish_input(second, counts), PassResult::kGoOn);
  EXPECT_EQ(std::string(first.bytes()), prefix("A.ZIP") + text_out("one"));
  EXPECT_EQ(std::string(second.bytes()), more("stray") + prefix("B.ZIP") + text_out("two"));
  EXPECT_EQ(counts.lines_written, 3);
}

}  // namespace
}  // namespace vork

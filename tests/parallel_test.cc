// The parallel pass against the single pass, on the real binary: the same
// input run with one thread and with several threads cutting chunks so
// small that their ends fall on every kind of line must give the same
// output, console text and status.
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

/// Sets an environment variable for the runs started while it lives.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentSetting() {
    if (saved_.empty()) {
      ::unsetenv(name_);
    } else {
      ::setenv(name_, saved_.c_str(), 1);
    }
  }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  const char* name_;
  std::string saved_;
};

/// What one run left.
struct Outcome {
  RunResult run;
  std::string output;
  bool output_exists;
};

/// Runs vork_seam with `faults` on `input` (written to the scratch folder)
/// with `threads` threads and chunks of `chunk_bytes`.
Outcome run_once(const ScratchDir& dir, const std::vector<std::string>& faults, const std::vector<std::string>& args,
                 const std::string& threads, int chunk_bytes) {
  EnvironmentSetting threads_setting("VORK_THREADS", threads);
  EnvironmentSetting chunk_setting("VORK_CHUNK_BYTES", std::to_string(chunk_bytes));
  const std::vector<std::string>& seams = faults;
  std::vector<std::string> all = {dir.path("in.lst"), dir.path("out.lst")};
  all.insert(all.end(), args.begin(), args.end());
  Outcome outcome{run_vork_seam(seams, all), read_file(dir.path("out.lst")), file_exists(dir.path("out.lst"))};
  ::unlink(dir.path("out.lst").c_str());
  return outcome;
}

/// Runs `input` with one thread, then with three and with seven threads at
/// chunk sizes from one byte up, and expects the same of every run. Returns
/// the status they ended with.
int expect_same_runs(const std::string& input, const std::vector<std::string>& args,
                     const std::vector<std::string>& faults = {}) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), input);
  write_file(dir.path("stop.txt"), "free\r\nUploaded by\r\n  game over \r\n");
  std::vector<std::string> with_list = args;
  for (std::string& a : with_list) {
    if (a == "STOP") a = dir.path("stop.txt");
  }
  const Outcome single = run_once(dir, faults, with_list, "1", 1 << 20);
  struct Spread {
    const char* threads;
    int chunk_bytes;
  };
  for (const Spread spread :
       {Spread{"3", 1}, Spread{"7", 40}, Spread{"2", 333}, Spread{"7", 4096}, Spread{"3", 70000}}) {
    {
      SCOPED_TRACE(std::string(spread.threads) + " threads, chunks of " + std::to_string(spread.chunk_bytes) +
                   " bytes");
      const Outcome chunked = run_once(dir, faults, with_list, spread.threads, spread.chunk_bytes);
      EXPECT_EQ(chunked.run.status, single.run.status);
      EXPECT_EQ(chunked.run.signal, 0);
      EXPECT_EQ(chunked.output_exists, single.output_exists);
      EXPECT_TRUE(chunked.output == single.output)
          << "outputs of " << chunked.output.size() << " and " << single.output.size() << " bytes differ";
      EXPECT_EQ(console_without(chunked.run.output, {"Output File", "That took about"}),
                console_without(single.run.output, {"Output File", "That took about"}));
    }
  }
  return single.run.status;
}

/// "PREFIX" N ".ZIP", built by appending: g++ 12 at -O3 falsely flags
/// "literal" + temporary with -Wrestrict.
std::string zip_name(const char* prefix, int n) { return std::string(prefix).append(std::to_string(n)).append(".ZIP"); }

/// A listing with every kind of line a chunk can end on: the header's end,
/// text before the first entry, nuked entries, entries without description,
/// text in column 33, continuation lines that wrap or start early, heading
/// lines with the lines under them, colour codes, lines longer than the
/// reader hands out whole (one whose next piece looks like an entry line),
/// LF-only and CR LF ends; no line end at the very end.
std::string every_kind_of_line(unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const char* words[] = {"Great",     "@X0Fgame", "|0Ffree",      "\x1b[1;31mDOOM\x1b[0m",
                         "Uploaded",  "by",       "\xB0\xB1\xB2", "---",
                         "shareware", "VGA",      "*****",        "Files:",
                         "12"};
  const auto text = [&](std::size_t count) {
    std::string t;
    for (std::size_t i = 0; i < count; ++i) t += std::string(words[pick(std::size(words))]) + " ";
    return t;
  };
  std::string listing = "Files of the week\r\nHEADER ART \xC9\xCD\xCD\xBB\r\n";
  listing += continuation("text before the first entry " + text(6)) + "\r\n";
  const char* sizes[] = {"123456", "0", "NUKED", "7", "00"};
  for (int i = 0; i < 400; ++i) {
    const std::string end = pick(4) == 0 ? "\n" : "\r\n";
    switch (pick(12)) {
      case 0:  // an entry with no description at all
        listing += entry(zip_name("E", i), sizes[pick(5)], "") + end;
        break;
      case 1:  // a line longer than the reader hands out whole
        listing += continuation(std::string(65536 + pick(300), pick(2) ? 'x' : ' ') + text(2)) + end;
        break;
      case 2:  // a line with no date: a heading
        listing += "SHORT.ZIP" + end;
        break;
      case 3: {  // headings, with lines under them
        const char* headings[] = {"", "Area title", "=====[ DIR 2 ]=====", "     ", "BAD.ZIP  1  01-0X-95  x"};
        listing += std::string(headings[pick(5)]) + end;
        for (std::size_t c = pick(3); c > 0; --c) listing += continuation(text(pick(5))) + end;
        break;
      }
      case 4:  // a piece of a long line that reads like an entry line
        listing += continuation(std::string(65536 - 33, 'x') + entry("P.ZIP", "1", text(2))) + end;
        break;
      case 5:  // text in column 33, and a continuation that starts early
        listing += entry(zip_name("C", i), sizes[pick(5)], "");
        listing += " ";
        listing += text(pick(4));
        listing += end;
        listing += "   ";
        listing += text(pick(4));
        listing += end;
        break;
      default:
        listing += entry(zip_name("F", i), sizes[pick(5)], text(pick(12))) + end;
        for (std::size_t c = pick(4); c > 0; --c) listing += continuation(text(pick(14))) + end;
    }
  }
  return listing + entry("LAST.ZIP", "1", "");
}

TEST(ParallelPass, SameRunsWithEverySwitch) {
  const std::vector<std::vector<std::string>> switch_sets = {
      {"-q"},
      {"-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z", "-q"},
      {"-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z", "-w", "-q"},
      {"-n", "-w", "-u", "-q", "-3", "STOP"},
      {"-a", "-z", "-q", "-0", "STOP"},
      // The record writers' state is a chunk's own too.
      {"-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z", "-q", "--format=jsonl"},
      {"-n", "-w", "-q", "-3", "STOP", "--format=csv"},
  };
  for (unsigned seed = 1; seed <= 2; ++seed) {
    const std::string input = every_kind_of_line(seed);
    for (const auto& switches : switch_sets) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(switches.size()) + " switches");
      expect_same_runs(input, switches);
    }
  }
}

/// Columns of a listing in a layout other than the PCBoard one.
struct Geometry {
  /// "MM-DD-YY", "MM/DD/YY", "DD-Mon-YY" or "DD Mon YY"; "names" for entry
  /// lines led by a file name padded to the text column, "unpadded" for a
  /// name and one blank before the text.
  const char* shape;
  std::size_t date, size, text;  ///< date and size 0 when the lines carry none
  bool bar;
};

/// A listing in `g`'s columns with entries, nuked ones, continuations with
/// and without the bar, text that starts early, headings and long lines.
std::string listing_in(const Geometry& g, unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const char* words[] = {"Great", "@X0Fgame", "|0Ffree", "\x1b[1;31mDOOM\x1b[0m", "Uploaded", "by", "shareware", "12"};
  const auto text = [&](std::size_t count) {
    std::string t;
    for (std::size_t i = 0; i < count; ++i) t += std::string(words[pick(std::size(words))]) + " ";
    return t;
  };
  const std::string shape = g.shape;
  const auto date = [&](int i) {
    const int day = 1 + i % 28;
    const char* months[] = {"Jan", "feb", "MAR", "Apr"};
    char buf[16];
    if (shape == "DD-Mon-YY" || shape == "DD Mon YY") {
      std::snprintf(buf, sizeof buf, "%2d%c%s%c9%d", day, shape[2], months[i % 4], shape[2], i % 10);
    } else {
      std::snprintf(buf, sizeof buf, "%02d%c%2d%c9%d", 1 + i % 12, shape[2], day, shape[2], i % 10);
    }
    return std::string(buf);
  };
  const auto entry_line = [&](int i, const std::string& size, const std::string& description) {
    std::string line = "F" + std::to_string(i) + ".ZIP";
    if (shape == "unpadded") return line + " " + description;
    if (shape == "names") {
      if (g.size != 0) line.resize(g.size - size.size(), ' ');
      if (g.size != 0) line += size;
      line.resize(g.text - 1, ' ');
      return line + description;
    }
    line.resize(g.size - size.size(), ' ');
    line += size;
    line.resize(g.date - 1, ' ');
    line += date(i);
    line.resize(g.text - 1, ' ');
    return line + description;
  };
  const auto more = [&](const std::string& t) {
    return g.bar ? std::string(g.text - 3, ' ') + "| " + t : std::string(g.text - 1, ' ') + t;
  };
  std::string listing = "Files of the week\r\n=================\r\n";
  const char* sizes[] = {"123456", "0", "DEL", "7", "1,234"};
  for (int i = 0; i < 300; ++i) {
    const std::string end = pick(4) == 0 ? "\n" : "\r\n";
    switch (pick(8)) {
      case 0:
        listing += entry_line(i, sizes[pick(5)], "") + end;
        break;
      case 1:
        listing += more(std::string(65536 + pick(300), 'x') + text(2)) + end;
        break;
      case 2:
        listing += "Area title" + end + more(text(3)) + end;
        break;
      case 3:
        listing += entry_line(i, sizes[pick(5)], text(3)) + end + "   " + text(4) + end + "   | " + text(2) + end;
        break;
      default:
        listing += entry_line(i, sizes[pick(5)], text(pick(10))) + end;
        for (std::size_t c = pick(4); c > 0; --c) listing += more(text(pick(12))) + end;
    }
  }
  return listing;
}

TEST(ParallelPass, SameRunsInLearnedLayouts) {
  const Geometry geometries[] = {
      {"DD-Mon-YY", 23, 21, 34, false}, {"MM-DD-YY", 22, 20, 32, false}, {"MM/DD/YY", 14, 12, 25, true},
      {"DD Mon YY", 30, 27, 42, true},  {"names", 0, 18, 21, false},     {"names", 0, 0, 14, true},
      {"unpadded", 0, 0, 14, false},
  };
  for (const Geometry& g : geometries) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
      const std::string input = listing_in(g, seed);
      SCOPED_TRACE(std::string(g.shape) + " at " + std::to_string(g.date) + ", seed " + std::to_string(seed));
      // The run learns these very columns.
      ScratchDir dir;
      write_file(dir.path("in.lst"), input);
      const RunResult run = run_vork({dir.path("in.lst"), dir.path("out.lst"), "-q"});
      const std::string bar = g.bar ? ", continuation bar in column " + std::to_string(g.text - 2) : "";
      std::string want = "vork: layout learned: " + std::string(g.shape) + " dates in columns " +
                         std::to_string(g.date) + "-" + std::to_string(g.date + std::string(g.shape).size() - 1) +
                         ", sizes ending in column " + std::to_string(g.size) + ", text from column " +
                         std::to_string(g.text) + bar + "\n";
      if (g.shape == std::string("names")) {
        want = "vork: layout learned: file names, no dates, " +
               (g.size != 0 ? "sizes ending in column " + std::to_string(g.size) + ", " : std::string()) +
               "text from column " + std::to_string(g.text) + bar + "\n";
      } else if (g.shape == std::string("unpadded")) {
        want =
            "vork: layout learned: file names, no dates, text after each name, continued from column 14" + bar + "\n";
      }
      EXPECT_EQ(run.errors, want);
      for (const std::vector<std::string>& switches : {std::vector<std::string>{"-q"},
                                                       {"-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z", "-w", "-q"},
                                                       {"-n", "-q", "--format=jsonl"}}) {
        expect_same_runs(input, switches);
      }
    }
  }
}

TEST(ParallelPass, SameRunsOnTheExamplesAndAtTheEdgesOfTheInput) {
  const std::string sample = read_file(std::string(VORK_SOURCE_DIR) + "/examples/sample.lst");
  ASSERT_FALSE(sample.empty());
  const std::string cases[] = {
      sample,
      sample + "\x1a",                                                // a final end-of-file byte
      "only a header\r\n",                                            // no body at all
      entry("A.ZIP", "1", "x") + std::string(200'000, 'y'),           // no line feed after the first line
      entry("A.ZIP", "1", "x") + "\r\n" + std::string(300'000, ' '),  // one long run of blanks
  };
  for (const std::string& input : cases) {
    expect_same_runs(input, {"-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z", "-q"});
    expect_same_runs(input, {"-w", "-n", "-q"});
  }
}

TEST(ParallelPass, SameStatusWhenTheRunFails) {
  std::string input = every_kind_of_line(3);
  // A first entry with a text the memory seams can fail: the first a pass
  // wraps, so that its buffers grow for it whatever the threads.
  const std::size_t first_entry = input.find("\r\n", input.find("text before the first entry")) + 2;
  input.insert(first_entry, entry("LONG.ZIP", "1", telling_text()) + "\r\n");
  // A failing read, and each of the two word-wrap memory failures: the same
  // status and message, and the output deleted, whatever the threads.
  EXPECT_EQ(expect_same_runs(input, {"-q"}, {"--fail-reads=in.lst:300000"}), kExitReadError);
  EXPECT_EQ(expect_same_runs(input, {"-w", "-q"}, {fail_telling_text()}), kExitPassMemory);
  EXPECT_EQ(expect_same_runs(input, {"-w", "-q"}, {fail_telling_text(2)}), kExitWrapCopyMemory);
}

}  // namespace
}  // namespace vork::test

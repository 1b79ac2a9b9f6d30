// Hostile input on the real binary: files that are no listings at all, bytes
// a C string cannot hold, line ends of the wrong kind, lines at and around the
// longest whole line, inputs that cannot be measured, huge inputs and lists,
// awkward file names, and a memory limit the list does not fit in. Every run
// must end with its status, a report that tells the truth, and an output that
// is the header followed by well-formed body lines.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"
#include "testing/listing_model.h"
#include "testing/reference_filters.h"
#include "testing/reference_list.h"

namespace vork::test {
namespace {

/// True when the slow cases over gigabytes of input are asked for.
bool big_tests_enabled() {
  const char* value = std::getenv("VORK_BIG_TESTS");
  return value != nullptr && std::string_view(value) == "1";
}

/// The number the report shows after `label`, or -1 when it is not there.
long long figure(const std::string& console, const std::string& label) {
  const std::size_t at = console.find(label);
  if (at == std::string::npos) return -1;
  return std::strtoll(console.c_str() + at + label.size(), nullptr, 10);
}

/// The report's five figures.
struct Report {
  long long files, old_lines, new_lines, old_size, new_size;
  bool operator==(const Report&) const = default;
};

/// The figures the run printed.
Report report_of(const std::string& console) {
  return Report{figure(console, "Total # of Files:"), figure(console, "Old # of Lines:"),
                figure(console, "New # of Lines:"), figure(console, "Old Filesize  :"),
                figure(console, "New Filesize  :")};
}

/// Prints a report for a failure message.
std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "files " << r.files << ", lines " << r.old_lines << " -> " << r.new_lines << ", bytes " << r.old_size
            << " -> " << r.new_size;
}

/// Checks a finished run over `input` against the model of a cleaned listing:
/// the output is well formed and the report gives its true figures.
void expect_clean_run(const RunResult& run, const std::string& input, const std::string& output, bool nuked,
                      bool wordwrap, long long old_size) {
  EXPECT_EQ(run.status, kExitOk) << run.output;
  const reference::ListingCheck check = reference::check_listing(input, output, nuked, wordwrap);
  EXPECT_EQ(check.failure, "");
  EXPECT_EQ(report_of(run.output), (Report{check.files_kept, check.lines, check.lines_written, old_size,
                                           static_cast<long long>(output.size())}));
}

/// A finished run together with the peak resident memory of the process.
struct Measured {
  RunResult run;
  long max_rss_kb = 0;
};

/// Runs `program` in a fresh intermediate process, so that the peak memory
/// getrusage reports for its children is that of this one run alone.
Measured run_measured(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const RunResult run = run_program(program, args);
    struct rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const std::string head = std::to_string(run.status) + " " + std::to_string(usage.ru_maxrss) + "\n";
    const std::string all = head + run.output;
    std::size_t done = 0;
    while (done < all.size()) {
      const ssize_t n = ::write(fds[1], all.data() + done, all.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string all;
  char buf[65536];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  Measured m;
  const std::size_t eol = all.find('\n');
  if (eol == std::string::npos) return m;
  std::sscanf(all.c_str(), "%d %ld", &m.run.status, &m.max_rss_kb);
  m.run.output = all.substr(eol + 1);
  return m;
}

/// Runs vork with `input` on its standard input (a pipe), the console into a file.
RunResult run_with_stdin(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& input) {
  const std::string console = dir.path("console.txt");
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(VORK_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VORK_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(fds[0]);
  std::size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fds[1]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  RunResult result;
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.output = read_file(console);
  return result;
}

/// Writes `count` bytes made by repeating `block` to `path`, without holding them.
void write_repeated(const std::string& path, const std::string& first, const std::string& block, std::uint64_t count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(first.data(), static_cast<std::streamsize>(first.size()));
  std::string chunk;
  while (chunk.size() < (std::size_t{1} << 20)) chunk += block;
  std::uint64_t left = count - first.size();
  while (left > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

/// True when two files hold the same bytes, compared a block at a time.
bool same_content(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary);
  std::ifstream fb(b, std::ios::binary);
  std::string ba(1 << 20, '\0');
  std::string bb(1 << 20, '\0');
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount()) return false;
    if (fa.gcount() == 0) return true;
    if (ba.compare(0, static_cast<std::size_t>(fa.gcount()), bb, 0, static_cast<std::size_t>(fb.gcount())) != 0) {
      return false;
    }
  }
}

TEST(HostileInput, ExecutableAsListing) {
  ScratchDir dir;
  const std::string input = read_file(VORK_BINARY);
  ASSERT_GT(input.size(), 0u);
  struct Case {
    std::vector<std::string> switches;
    bool nuked, wordwrap;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z", "-w", "-q"}, true, true},
      {{"-3", "-w"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches.size());
    std::vector<std::string> args{VORK_BINARY, dir.path("out.lst")};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    const RunResult run = run_vork(args);
    expect_clean_run(run, input, read_file(dir.path("out.lst")), c.nuked, c.wordwrap,
                     static_cast<long long>(input.size()));
  }
}

TEST(HostileInput, NulBytesAreKeptAndMatchedLikeAnyByte) {
  ScratchDir dir;
  const std::string nul(1, '\0');
  const std::string header = crlf("Hdr" + nul + "line");
  std::string foo = crlf(entry("FOO_.ZIP", "123", "Great" + nul + "game"));
  foo[3] = '\0';  // in the file name too
  const std::string only_nul = crlf(continuation(nul + nul + nul));
  const std::string bar = crlf(entry("BAR.ZIP", "5", "A Bad" + nul + "Word here"));
  write_file(dir.path("in.lst"), header + foo + only_nul + bar);
  write_file(dir.path("stop.txt"), crlf("bad" + nul + "word"));

  // Without a list every text with a byte that is not a blank stays.
  RunResult run = run_vork({dir.path("in.lst"), dir.path("out.lst")});
  EXPECT_EQ(run.status, kExitOk) << run.output;
  EXPECT_EQ(read_file(dir.path("out.lst")), header + foo + continuation(nul + nul + nul) + "\r\n" + bar);

  // With the list, a NUL inside an entry is matched exactly; the ratio drops
  // the text of NUL bytes alone. The last entry is left open at the end.
  run = run_vork({dir.path("in.lst"), dir.path("out.lst"), "-5", dir.path("stop.txt")});
  EXPECT_EQ(run.status, kExitOk) << run.output;
  EXPECT_EQ(read_file(dir.path("out.lst")), header + foo + bar.substr(0, 33));
}

TEST(HostileInput, CarriageReturnLineEndsMakeOneLine) {
  ScratchDir dir;
  const std::string foo = entry("FOO.ZIP", "12345", "Great game") + "\r";
  const std::string bar = entry("BAR.ZIP", "77", "Other") + "\r";
  const std::string input = foo + bar;
  write_file(dir.path("in.lst"), input);

  RunResult run = run_vork({dir.path("in.lst"), dir.path("out.lst")});
  EXPECT_EQ(read_file(dir.path("out.lst")), foo.substr(0, 33) + "Great game\r" + bar + "\r\n");
  EXPECT_EQ(report_of(run.output),
            (Report{1, 1, 1, static_cast<long long>(input.size()), static_cast<long long>(input.size() + 2)}));
  EXPECT_EQ(run.status, kExitOk);

  run = run_vork({dir.path("in.lst"), dir.path("out.lst"), "-w", "-g"});
  expect_clean_run(run, input, read_file(dir.path("out.lst")), false, true, static_cast<long long>(input.size()));
}

TEST(HostileInput, LinesAroundTheLongestWholeLine) {
  ScratchDir dir;
  const std::string head = entry("BIG.ZIP", "12345", "");  // 31 bytes
  const std::string next = crlf(entry("NEXT.ZIP", "1", "Small"));
  struct Case {
    std::size_t length;  // the long line's bytes, CR LF included
    long long old_lines;
  };
  for (const Case& c : {Case{65535, 2}, Case{65536, 2}, Case{65537, 3}}) {
    SCOPED_TRACE(c.length);
    const std::string xs(c.length - head.size() - 2 - 2, 'x');
    const std::string input = head + "  " + xs + "\r\n" + next;
    write_file(dir.path("in.lst"), input);
    const RunResult run = run_vork({dir.path("in.lst"), dir.path("out.lst")});
    EXPECT_EQ(run.status, kExitOk);
    // A line of up to 65,536 bytes is one line; one byte more and its line
    // feed arrives as a piece of its own, which continues the entry: its
    // text is empty, so the entry's text ends with the CR before it.
    const std::string expected =
        c.length <= 65536 ? head + "  " + xs + "\r\n" + next : head + "  " + xs + "\r\r\n" + next;
    const std::string output = read_file(dir.path("out.lst"));
    EXPECT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
    EXPECT_EQ(report_of(run.output), (Report{2, c.old_lines, 2, static_cast<long long>(input.size()),
                                             static_cast<long long>(expected.size())}));
  }
}

TEST(HostileInput, TwoHundredMegabytesWithoutALineFeed) {
  ScratchDir dir;
  constexpr std::uint64_t kSize = 200'000'000;
  constexpr std::uint64_t kPiece = 65536;
  const std::uint64_t pieces = (kSize + kPiece - 1) / kPiece;
  const std::string small = dir.path("small.lst");
  write_file(small, crlf(entry("A.ZIP", "1", "tiny")));
  const Measured baseline = run_measured(VORK_BINARY, {small, dir.path("small.out"), "-w"});

  // All header: copied byte for byte, in 65,536-byte pieces.
  const std::string input = dir.path("in.lst");
  const std::string output = dir.path("out.lst");
  write_repeated(input, "", "A", kSize);
  Measured m = run_measured(VORK_BINARY, {input, output});
  EXPECT_EQ(m.run.status, kExitOk) << m.run.output;
  EXPECT_TRUE(same_content(input, output));
  EXPECT_EQ(report_of(m.run.output), (Report{0, static_cast<long long>(pieces), static_cast<long long>(pieces),
                                             static_cast<long long>(kSize), static_cast<long long>(kSize)}));
  const long header_rss = m.max_rss_kb;

  // One endless entry: every piece after the first is more text of it, one
  // long word each, which word wrap puts on a continuation line of its own.
  const std::string first = entry("FOO.ZIP", "12345", "") + "  ";
  write_repeated(input, first, "x", kSize);
  m = run_measured(VORK_BINARY, {input, output, "-w"});
  EXPECT_EQ(m.run.status, kExitOk) << m.run.output;
  long long expected_size = 33 + 2;  // the prefix, and the line end of the last line
  for (std::uint64_t i = 0; i < pieces; ++i) {
    const std::uint64_t length = std::min(kPiece, kSize - i * kPiece);
    const std::uint64_t word = i == 0 ? length - first.size() : length;
    expected_size += static_cast<long long>(2 + 33 + word);
  }
  EXPECT_EQ(report_of(m.run.output), (Report{1, static_cast<long long>(pieces), static_cast<long long>(pieces + 1),
                                             static_cast<long long>(kSize), expected_size}));
  std::ifstream out(output, std::ios::binary);
  std::string start(200, '\0');
  out.read(start.data(), 200);
  EXPECT_EQ(start, first.substr(0, 33) + "\r\n" + std::string(31, ' ') + "| " + std::string(200 - 68, 'x'));

  std::printf("[ peak RSS ] tiny -w run %ld KiB; 200 MB without a line feed: header %ld KiB, -w %ld KiB\n",
              baseline.max_rss_kb, header_rss, m.max_rss_kb);
  if (!kSanitized) {  // the sanitizer's own bookkeeping grows with the work done
    EXPECT_LT(header_rss, baseline.max_rss_kb + 8 * 1024);
    EXPECT_LT(m.max_rss_kb, baseline.max_rss_kb + 8 * 1024);
  }
  std::remove(input.c_str());
  std::remove(output.c_str());
}

TEST(HostileInput, InputsWithoutALength) {
  ScratchDir dir;
  const std::string listing = crlf("Header") + crlf(entry("FOO.ZIP", "12345", "Great game")) +
                              crlf(continuation("More")) + crlf(entry("BAR.ZIP", "9", ""));
  const std::string expected = crlf("Header") + crlf(entry("FOO.ZIP", "12345", "Great game")) +
                               crlf(continuation("More")) + crlf(entry("BAR.ZIP", "9", ""));
  // The last entry has no description: its prefix, CR LF included, ends the output.
  const Report report{2, 4, 3, 0, static_cast<long long>(expected.size())};

  // Standard input as a pipe: its length is 0, its content is read all the same.
  RunResult run = run_with_stdin(dir, {"/dev/stdin", dir.path("out.lst")}, listing);
  EXPECT_EQ(run.status, kExitOk) << run.output;
  EXPECT_EQ(read_file(dir.path("out.lst")), expected);
  EXPECT_EQ(report_of(run.output), report);
  EXPECT_NE(run.output.find("Status: 100.00%"), std::string::npos);

  // A FIFO, kept open for writing by this test until vork holds it for reading.
  const std::string fifo = dir.path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // not inherited by vork
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, listing.data(), listing.size()), static_cast<ssize_t>(listing.size()));
  Process vork(VORK_BINARY, {fifo, dir.path("fifo.out")}, false);
  // The output is created after the input's stream is open.
  for (int i = 0; i < 500 && !file_exists(dir.path("fifo.out")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(writer);
  run = vork.finish();
  EXPECT_EQ(run.status, kExitOk) << run.output;
  EXPECT_EQ(read_file(dir.path("fifo.out")), expected);
  EXPECT_EQ(report_of(run.output), report);
}

TEST(HostileInput, MillionEntryList) {
  ScratchDir dir;
  {
    std::ofstream list(dir.path("stop.txt"), std::ios::binary);
    char line[40];
    for (int i = 0; i < 1'000'000; ++i) {
      std::snprintf(line, sizeof line, "unwanted phrase %07d\r\n", i);
      list << line;
    }
  }
  const std::string kept1 = crlf(entry("KEEP1.ZIP", "10", "unwanted phrase 1000000"));
  const std::string kept2 = crlf(entry("KEEP2.ZIP", "20", "Nothing to see"));
  const std::string gone1 = crlf(entry("GONE1.ZIP", "30", "Has unwanted phrase 0123456 in it"));
  const std::string gone2 = crlf(entry("GONE2.ZIP", "40", "UNWANTED PHRASE 0999999"));
  write_file(dir.path("in.lst"), gone1 + kept1 + gone2 + kept2);
  const RunResult run = run_vork({dir.path("in.lst"), dir.path("out.lst"), "-5", dir.path("stop.txt")});
  EXPECT_EQ(run.status, kExitOk) << run.output;
  EXPECT_NE(run.output.find("Done!"), std::string::npos);
  EXPECT_EQ(run.output.find("Low on memory"), std::string::npos);
  EXPECT_EQ(read_file(dir.path("out.lst")), gone1.substr(0, 33) + "No description used.\r\n" + kept1 +
                                                gone2.substr(0, 33) + "No description used.\r\n" + kept2);
}

TEST(HostileInput, ExecutableAsList) {
  ScratchDir dir;
  const std::vector<std::string> entries = reference::ref_list_entries(read_file(VORK_BINARY), false);
  ASSERT_FALSE(entries.empty());
  // One of the executable's own lines that makes a plain description.
  std::string own;
  for (const std::string& e : entries) {
    const bool plain = e.size() >= 8 && e.size() <= 60 && e.find_first_of("@|\x1b\r") == std::string::npos &&
                       e.back() != ' ' && reference::ref_content_test(e, 9);
    if (plain && (own.empty() || e.size() < own.size())) own = e;
  }
  ASSERT_FALSE(own.empty());

  const std::vector<std::string> descriptions{own, "Great game", "zq" + std::string(1, '\x7f') + "zq", "@X0F" + own,
                                              "xx " + own + " yy"};
  std::string input;
  std::string expected;
  int dropped = 0;
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    std::string name = "F";  // appended, not concatenated: g++ 12 at -O3 falsely flags the latter (-Wrestrict)
    name += std::to_string(i);
    name += ".ZIP";
    const std::string line = crlf(entry(name, "100", descriptions[i]));
    input += line;
    const bool gone =
        reference::ref_unwanted(entries, descriptions[i], false) || !reference::ref_content_test(descriptions[i], 9);
    dropped += gone ? 1 : 0;
    // A dropped entry is completed by the next one; the last is left open.
    const bool last = i + 1 == descriptions.size();
    expected += gone ? line.substr(0, 33) + (last ? "" : "No description used.\r\n") : line;
  }
  EXPECT_GE(dropped, 3);  // the executable's own line, wherever it stands
  write_file(dir.path("in.lst"), input);
  const RunResult run = run_vork({dir.path("in.lst"), dir.path("out.lst"), "-9", VORK_BINARY});
  EXPECT_EQ(run.status, kExitOk) << run.output;
  EXPECT_NE(run.output.find("Done!"), std::string::npos);
  EXPECT_EQ(read_file(dir.path("out.lst")), expected);
}

TEST(HostileInput, AwkwardFileNames) {
  ScratchDir dir;
  const std::string listing = crlf(entry("BAR.ZIP", "1", "Free stuff")) + crlf(entry("FOO.ZIP", "12345", "Great game"));
  const std::string input = "-p";                       // a leading dash, in first place: a file name
  const std::string output = "out \"q\" \xe9\xb0.lst";  // blanks, quotes, bytes above 0x7F
  const std::string list = "stop list 'x' \xe9.txt";
  write_file(dir.path(input), listing);
  write_file(dir.path(list), crlf("free"));

  RunResult run = run_program(VORK_BINARY, {input, output, "-5", list}, dir.dir());
  EXPECT_EQ(run.status, kExitOk) << run.output;
  EXPECT_EQ(read_file(dir.path(output)),
            entry("BAR.ZIP", "1", "") + "  No description used.\r\n" + crlf(entry("FOO.ZIP", "12345", "Great game")));
  EXPECT_NE(run.output.find("Input File              : -p "), std::string::npos);
  EXPECT_NE(run.output.find("Output File             : " + output), std::string::npos);
  EXPECT_NE(run.output.find("STRIPDIZ File           : " + list), std::string::npos);

  // The message upper-cases the ASCII letters of the name and nothing else.
  run = run_program(VORK_BINARY, {"-missing \"x\" \xe9.lst", "o.lst"}, dir.dir());
  EXPECT_EQ(run.status, kExitInputMeasure);
  EXPECT_NE(run.output.find("Unable to open \"-MISSING \"X\" \xe9.LST\"!\n"), std::string::npos);
}

TEST(HostileInput, ListTooLargeForTheAddressSpaceLimit) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer needs far more address space than any limit here allows";
  if (!file_exists("/usr/bin/prlimit")) GTEST_SKIP() << "prlimit is not installed";
  ScratchDir dir;
  {
    std::ofstream list(dir.path("stop.txt"), std::ios::binary);
    char line[40];
    for (int i = 0; i < 3'000'000; ++i) {  // 75 MB of entries
      std::snprintf(line, sizeof line, "unwanted phrase %07d\r\n", i);
      list << line;
    }
  }
  const std::string gone = crlf(entry("GONE.ZIP", "30", "unwanted phrase 0000001"));
  const std::string kept = crlf(entry("KEEP.ZIP", "20", "Nothing to see"));
  write_file(dir.path("in.lst"), gone + kept);
  const RunResult run = run_program("/usr/bin/prlimit", {"--as=100000000", VORK_BINARY, dir.path("in.lst"),
                                                         dir.path("out.lst"), "-5", dir.path("stop.txt")});
  EXPECT_EQ(run.status, kExitOk) << run.output;
  const std::size_t warning = run.output.find("Warning:  Low on memory!\n");
  EXPECT_NE(warning, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Done!", warning), std::string::npos);
  // The entries loaded before memory ran short are in use.
  EXPECT_EQ(read_file(dir.path("out.lst")), gone.substr(0, 33) + "No description used.\r\n" + kept);
}

/// A block of a realistic listing: entries with colour codes, continuation
/// lines, a nuked entry; it leaves no entry open, so blocks can be repeated.
std::string listing_block() {
  return crlf(entry("GAME.ZIP", "123456", "@X0FGreat @X1Fgame! |0Ffor all ages, with sound and VGA")) +
         crlf(continuation("-- Uploaded by: Joe -- more words here to wrap round the edge")) +
         crlf(entry("NUKED.ZIP", "0", "this one is nuked")) + crlf(entry("EMPTY.ZIP", "5", "---")) +
         crlf(entry("TOOL.ZIP", "9876", "\x1b[1;33mA handy tool\x1b[0m *** NEW *** \xb0\xb1\xb2")) +
         crlf(continuation("Files: 3"));
}

TEST(HostileInput, BigListingsReportTrueFiguresInBoundedMemory) {
  if (!big_tests_enabled()) GTEST_SKIP() << "set VORK_BIG_TESTS=1 for the runs over 20 MB, 200 MB and 4 GiB";
  ScratchDir dir;
  // The 4 GiB listing and its output take some 9 GB of scratch disk.
  struct statvfs disk;
  if (::statvfs(dir.dir().c_str(), &disk) == 0 &&
      static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < (std::uint64_t{10} << 30)) {
    GTEST_SKIP() << "the big listings need 10 GiB of free disk beside " << dir.dir();
  }
  const std::string block = listing_block();
  write_file(dir.path("block.lst"), block);
  const std::string input = dir.path("in.lst");
  const std::string output = dir.path("out.lst");

  // Peak memory of plain and word-wrap runs does not grow with the listing.
  for (const std::vector<std::string>& switches :
       {std::vector<std::string>{"-n"}, std::vector<std::string>{"-n", "-w", "-p", "-z"}}) {
    long rss[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const std::uint64_t size = (i == 0 ? 20'000'000 / block.size() : 200'000'000 / block.size()) * block.size();
      write_repeated(input, "", block, size);
      std::vector<std::string> args{input, output};
      args.insert(args.end(), switches.begin(), switches.end());
      const Measured m = run_measured(VORK_BINARY, args);
      EXPECT_EQ(m.run.status, kExitOk);
      rss[i] = m.max_rss_kb;
    }
    std::printf("[ peak RSS ] %s: 20 MB %ld KiB, 200 MB %ld KiB\n", switches.size() == 1 ? "plain" : "-w", rss[0],
                rss[1]);
    EXPECT_LT(rss[1], rss[0] + 2048);
  }

  // Over 4 GiB: every figure is the block's times the number of blocks.
  const RunResult one = run_vork({dir.path("block.lst"), dir.path("block.out"), "-n", "-g"});
  const Report per_block = report_of(one.output);
  const std::uint64_t blocks = ((std::uint64_t{1} << 32) + (std::uint64_t{1} << 28)) / block.size();
  write_repeated(input, "", block, blocks * block.size());
  const auto n = static_cast<long long>(blocks);
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = run_vork({input, output, "-n", "-g"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(report_of(run.output), (Report{per_block.files * n, per_block.old_lines * n, per_block.new_lines * n,
                                           per_block.old_size * n, per_block.new_size * n}));
  struct stat st {};
  ::stat(output.c_str(), &st);
  EXPECT_EQ(static_cast<long long>(st.st_size), per_block.new_size * n);
  std::printf("[ 4 GiB ] %s in %.1f s\n", run.output.substr(run.output.find("Total #")).c_str(), seconds);
  std::remove(input.c_str());
  std::remove(output.c_str());
}

}  // namespace
}  // namespace vork::test

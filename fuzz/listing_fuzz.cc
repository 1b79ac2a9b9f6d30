// The whole listing engine on arbitrary bytes with arbitrary switches. The
// output is read back and parsed against the input: the header copied
// exactly, then every body line opening with the prefix of the next kept
// entry or with the continuation prefix and ending in CR LF, every kept entry
// present in order, the counters matching what was written, and under -w no
// re-flowed line wider than 45 colour-free columns unless it is one word.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dizlist/diz_list.h"
#include "driver/run_options.h"
#include "listing/process_listing.h"
#include "listing/progress.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "platform/seams.h"
#include "reference_filters.h"

namespace {

constexpr std::string_view kContinuation = "                               | ";
constexpr std::size_t kMaxLine = 65536;

/// Stops the run with a message naming the property that failed.
void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

/// An anonymous in-memory file holding `bytes`, positioned at its start.
int memory_file(std::string_view bytes) {
  const int fd = memfd_create("vork-fuzz", 0);
  require(fd >= 0, "memfd_create works");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    require(n > 0, "writing the memory file works");
    done += static_cast<std::size_t>(n);
  }
  require(lseek(fd, 0, SEEK_SET) == 0, "rewinding the memory file works");
  return fd;
}

/// Everything in the file behind `fd`, from its start.
std::string read_all(int fd) {
  std::string out;
  char block[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, block, sizeof block, at);
    require(n >= 0, "reading the output back works");
    if (n == 0) return out;
    out.append(block, static_cast<std::size_t>(n));
    at += n;
  }
}

/// The input as the reader hands it out: lines up to and including their
/// line feed, at most 65,536 bytes each, a final lone 0x1A left out.
std::vector<std::string_view> split_lines(std::string_view in) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < in.size()) {
    const std::size_t window = std::min(kMaxLine, in.size() - pos);
    const std::size_t lf = in.substr(pos, window).find('\n');
    const std::size_t len = lf == std::string_view::npos ? window : lf + 1;
    lines.push_back(in.substr(pos, len));
    pos += len;
  }
  if (!lines.empty() && lines.back() == "\x1a") lines.pop_back();
  return lines;
}

/// A dash in column 26 or 29: the first entry line.
bool dated(std::string_view line) {
  return (line.size() >= 26 && line[25] == '-') || (line.size() >= 29 && line[28] == '-');
}

/// The size column does not end in a digit, or reads a lone 0.
bool nuked(std::string_view line) {
  if (line.size() < 21) return true;
  const char last = line[20];
  if (last < '0' || last > '9') return true;
  return line[19] == ' ' && last == '0';
}

/// What an entry line writes first: 33 bytes, or the whole line when its line
/// end starts at or before column 33.
std::string_view prefix_of(std::string_view line) {
  std::size_t end = line.size();
  if (line.ends_with("\r\n")) {
    end -= 2;
  } else if (line.ends_with("\n")) {
    end -= 1;
  }
  return end <= 32 ? line : line.substr(0, 33);
}

/// The colour-free width of a re-flowed line as the wrapper counts it (each
/// word stripped twice, one blank between words), and its number of words.
std::size_t wrapped_width(std::string_view text, std::size_t& words) {
  words = 0;
  std::size_t width = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t blank = text.find(' ', pos);
    if (blank == std::string_view::npos) blank = text.size();
    if (blank > pos) {
      width += vork::fuzz::ref_strip_all(vork::fuzz::ref_strip_all(text.substr(pos, blank - pos))).size();
      if (words > 0) ++width;
      ++words;
    }
    pos = blank + 1;
  }
  return width;
}

/// Makes one line of the input 65,530 to 65,545 bytes long, so that lines
/// at and around the longest whole line are reached from short inputs.
std::string stretch(std::string_view body, std::uint8_t how) {
  std::string text(body);
  const std::size_t lf = text.find('\n');
  const std::size_t at = lf == std::string::npos ? text.size() : lf;
  const std::size_t target = kMaxLine - 6 + (how & 15u);
  const std::size_t have = lf == std::string::npos ? text.size() : lf + 1;
  if (have < target) text.insert(at, target - have, (how & 16u) != 0 ? ' ' : 'w');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  vork::RunOptions options;
  options.pcboard = (data[0] & 1u) != 0;
  options.wildcat = (data[0] & 2u) != 0;
  options.pipe = (data[0] & 4u) != 0;
  options.ansi = (data[0] & 8u) != 0;
  options.high_ascii = (data[0] & 16u) != 0;
  options.graphics = (data[0] & 32u) != 0;
  options.nuked = (data[0] & 64u) != 0;
  options.zipzap = (data[0] & 128u) != 0;
  options.case_sensitive = (data[1] & 1u) != 0;
  options.wordwrap = (data[1] & 2u) != 0;
  options.quiet = (data[1] & 4u) != 0;
  options.diz_loaded = (data[1] & 8u) != 0;
  const int ratio = data[1] >> 4;
  options.ratio = ratio < 10 ? ratio : -1;

  const std::string_view raw(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string input = (data[2] & 128u) != 0 ? stretch(raw, data[2]) : std::string(raw);

  vork::DizList list;
  if (options.diz_loaded) {
    vork::add_entry(list, "free");
    vork::add_entry(list, options.case_sensitive ? "Game" : "game ");
    vork::sort_and_build(list);
  }

  const int in_fd = memory_file(input);
  const int out_fd = memory_file("");
  vork::RunStats stats;
  vork::ProcessResult result;
  {
    vork::LineReader reader(in_fd);
    vork::OutputFile output{vork::FileDescriptor(dup(out_fd))};
    vork::Console console(-1, false, false);
    vork::Progress progress(console, static_cast<std::int64_t>(input.size()), false);
    vork::Seams seams;
    vork::ListingIo io{reader, output, progress, list, seams};
    result = vork::process_listing(io, options, stats);
    require(output.close(), "the output closes");
  }
  require(result == vork::ProcessResult::kDone, "the pass ends with the input");
  const std::string out = read_all(out_fd);
  close(in_fd);
  close(out_fd);

  const std::vector<std::string_view> lines = split_lines(input);
  require(stats.lines_read == static_cast<std::int64_t>(lines.size()) + 1, "every line is read once, then the end");

  // The header, copied exactly.
  std::size_t first_body = 0;
  std::string header;
  while (first_body < lines.size() && !dated(lines[first_body])) header.append(lines[first_body++]);
  require(out.compare(0, header.size(), header) == 0, "the header is copied exactly");

  std::vector<std::string_view> kept;
  for (std::size_t i = first_body; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line[0] != ' ' && !(options.nuked && nuked(line))) kept.push_back(prefix_of(line));
  }

  std::size_t pos = header.size();
  std::size_t next_entry = 0;
  std::int64_t line_ends = 0;
  bool entry_seen = false;
  while (pos < out.size()) {
    const std::string_view rest = std::string_view(out).substr(pos);
    bool continuation = false;
    if (rest.starts_with(kContinuation)) {
      continuation = true;
      pos += kContinuation.size();
    } else {
      require(next_entry < kept.size() && rest.starts_with(kept[next_entry]),
              "a body line opens with the next kept entry's prefix or the continuation prefix");
      pos += kept[next_entry++].size();
      entry_seen = true;
      if (pos == out.size()) break;  // the last entry is left open
    }
    const std::size_t end = out.find("\r\n", pos);
    require(end != std::string::npos, "every body line ends in CR LF");
    const std::string_view text = std::string_view(out).substr(pos, end - pos);
    require(text.find('\n') == std::string_view::npos, "a body line holds no line feed of its own");
    if (text != "No description used.") {
      require(text.empty() || (text.front() != ' ' && text.back() != ' '), "written text carries no outer blanks");
      if (options.wordwrap && entry_seen) {
        std::size_t words = 0;
        const std::size_t width = wrapped_width(text, words);
        require(width <= 45 || (continuation && words == 1),
                "a re-flowed line holds at most 45 colour-free columns unless it is one word");
      }
    }
    ++line_ends;
    pos = end + 2;
  }
  require(next_entry == kept.size(), "every kept entry is written, in order");
  require(stats.files_kept == static_cast<std::int64_t>(kept.size()), "files_kept counts the prefixes written");
  require(stats.lines_written == static_cast<std::int64_t>(first_body) + line_ends,
          "lines_written counts the header lines and the line ends written");
  return 0;
}

/*
 * Times description lookups and STRIPDIZ loading with Google Benchmark. Each benchmark seeds its
 * own generator, builds a vocabulary, then draws phrases from it as list entries or file lines;
 * the lookup benchmarks go on to draw descriptions from the same words. All of this happens before
 * the timed loop, so only lookups or loads are measured. The helpers share one generator by
 * reference, so adding, removing or reordering a draw changes all the data that follows it.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dizlist/diz_list.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace vork {
namespace {

/// Words as they appear in BBS file descriptions, then made-up ones, so that
/// phrases share openings and many of a description's windows find candidates.
std::vector<std::string> Vocabulary(std::mt19937& rng) {
  std::vector<std::string> words = {
      "free",      "games",      "shareware", "utility", "windows",  "dos",    "version", "update",   "registered",
      "demo",      "the",        "for",       "with",    "and",      "file",   "manager", "editor",   "zip",
      "arc",       "virus",      "scanner",   "best",    "call",     "bbs",    "now",     "new",      "great",
      "game",      "collection", "pack",      "of",      "graphics", "sound",  "driver",  "card",     "modem",
      "terminal",  "program",    "doors",     "door",    "online",   "player", "music",   "text",     "adventure",
      "arcade",    "shooter",    "puzzle",    "board",   "cards",    "win",    "fix",     "patch",    "beta",
      "release",   "full",       "working",   "copy",    "install",  "setup",  "docs",    "source",   "code",
      "pascal",    "basic",      "assembler", "library", "fonts",    "images", "gif",     "pictures", "viewer",
      "converter", "tool",       "tools"};
  constexpr std::string_view kSyllables[] = {"ka", "ro",  "mi", "te",  "sun", "lo", "ver", "dex", "pro", "tan",
                                             "ex", "qui", "ba", "zor", "el",  "in", "on",  "ter", "ra",  "ma"};
  // Made-up words run from one to three syllables, and nothing drops repeats, so the 2000 places
  // may hold fewer distinct words.
  while (words.size() < 2000) {
    std::string word;
    const std::size_t parts = 1 + rng() % 3;
    for (std::size_t i = 0; i < parts; ++i) word += kSyllables[rng() % std::size(kSyllables)];
    words.push_back(word);
  }
  return words;
}

/// `count` phrases of two or three words; some end in a blank, as whole-word entries do.
std::vector<std::string> Phrases(std::size_t count, std::mt19937& rng, const std::vector<std::string>& words) {
  std::vector<std::string> phrases;
  for (std::size_t i = 0; i < count; ++i) {
    std::string phrase = words[rng() % words.size()];
    // One or two words follow the first, which gives phrases of two or three.
    const std::size_t more = 1 + rng() % 2;
    for (std::size_t k = 0; k < more; ++k) phrase += " " + words[rng() % words.size()];
    if (rng() % 4 == 0) phrase += ' ';
    phrases.push_back(phrase);
  }
  return phrases;
}

/// Descriptions of up to 45 columns, capitalised, some with colour codes.
std::vector<std::string> Descriptions(std::size_t count, std::mt19937& rng, const std::vector<std::string>& words) {
  std::vector<std::string> out;
  while (out.size() < count) {
    std::string text;
    // The codes go in front of the words and count towards the 40 bytes below.
    if (rng() % 5 == 0) text += "@X0F";
    if (rng() % 7 == 0) text += "|09";
    while (text.size() < 40) {
      // Half the picks come from the first 80 words, the 75 real ones and five made-up ones, so
      // common words recur as they would in real listings.
      std::string word = words[rng() % (rng() % 2 == 0 ? 80 : words.size())];
      // This arithmetic holds only for a lower-case first letter, which every word in the
      // vocabulary has: 'g' is 103, and 103 - 97 + 65 gives 71, 'G'.
      if (rng() % 3 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      text += word + " ";
    }
    // Every word was added with a blank after it, so the last byte is always a blank to drop.
    text.pop_back();
    if (rng() % 6 == 0) text += "!";
    out.push_back(text);
  }
  return out;
}

/// The list of `phrases` made ready for lookups.
DizList ReadyList(const std::vector<std::string>& phrases) {
  DizList list;
  for (const std::string& phrase : phrases) {
    // Phrases skip normalize_entry, so they must be lower case already to match lookups that
    // ignore case. A refused entry aborts the run, since a shorter list would give misleading
    // times.
    if (!add_entry(list, phrase)) std::abort();
  }
  // The matcher is built once, after the last entry, because lookups go through it and not through
  // the text alone.
  build_matcher(list);
  return list;
}

/// Lookups of realistic descriptions against a list of `range(0)` phrases.
void BM_FindDescription(benchmark::State& state) {
  std::mt19937 rng(42);
  const std::vector<std::string> words = Vocabulary(rng);
  DizList list = ReadyList(Phrases(static_cast<std::size_t>(state.range(0)), rng, words));
  // The phrases drawn before this use up a number of draws that depends on `range(0)`, so the
  // 10000 and 100000 runs look up different descriptions.
  const std::vector<std::string> descriptions = Descriptions(4096, rng, words);
  std::size_t bytes = 0;
  std::size_t hits = 0;
  std::size_t i = 0;
  std::string key;
  // Reserved up front so that stripping a coloured description into `key` does not allocate inside
  // the timed loop.
  key.reserve(65536);
  for (auto _ : state) {
    // The mask wraps the index because 4096 is a power of two: 4095 is followed by 0. The mask and
    // the number of descriptions must change together.
    const std::string& d = descriptions[i++ & 4095];
    const bool found = find_description(list, false, d, key);
    // Keeps the compiler from dropping a lookup whose result would otherwise hardly matter.
    benchmark::DoNotOptimize(found);
    hits += found;
    bytes += d.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // Computed after the loop, when the iteration count is final; it is the share of lookups that
  // found an entry.
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["distinct"] = static_cast<double>(list.matcher.distinct_entries());
}
BENCHMARK(BM_FindDescription)->Arg(10000)->Arg(100000);

/// Lookups of text that matches nothing: every window passes the filter or is turned away by it.
void BM_FindDescriptionNoHit(benchmark::State& state) {
  std::mt19937 rng(43);
  const std::vector<std::string> words = Vocabulary(rng);
  std::vector<std::string> phrases = Phrases(10000, rng, words);
  // The mark goes at the end, so a description can still agree with an entry on every byte before
  // it, and the lookup has near misses to reject.
  for (std::string& p : phrases) p += "#";  // no description holds a '#'
  DizList list = ReadyList(phrases);
  const std::vector<std::string> descriptions = Descriptions(4096, rng, words);
  std::size_t bytes = 0;
  std::size_t i = 0;
  std::string key;
  key.reserve(65536);
  for (auto _ : state) {
    const std::string& d = descriptions[i++ & 4095];
    benchmark::DoNotOptimize(find_description(list, false, d, key));
    bytes += d.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FindDescriptionNoHit);

/// Loading a STRIPDIZ file of `range(0)` lines of about 40 bytes.
void BM_LoadStripdiz(benchmark::State& state) {
  std::mt19937 rng(44);
  const std::vector<std::string> words = Vocabulary(rng);
  std::string content;
  for (const std::string& phrase : Phrases(static_cast<std::size_t>(state.range(0)), rng, words)) {
    std::string line = phrase;
    while (line.size() < 38) line += " " + words[rng() % words.size()];
    // Lines are filled to at least 38 bytes, and CR LF brings them to 40 or more.
    content += line + "\r\n";
  }
  // mkstemp writes the chosen name over the X's, so this must be a writable array; the loop then
  // opens the file by that name.
  char path[] = "/tmp/vork_perf_XXXXXX";
  {
    FileDescriptor fd(::mkstemp(path));
    // A short write aborts, as the byte rate below assumes the whole content is in the file.
    if (::write(fd.get(), content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
  }
  SystemFileSystem system;
  std::size_t memory = 0;
  for (auto _ : state) {
    // The list is new on each pass, so growing its storage from nothing and releasing it are part
    // of the measured time.
    DizList list;
    // Opened again on each pass so that reading starts at the first byte; a descriptor kept from
    // the pass before would stand at the end.
    FileDescriptor file(::open(path, O_RDONLY));
    int read_error = 0;
    if (load_stripdiz(file.get(), false, system, list, read_error) != LoadResult::kLoaded) std::abort();
    // Capacities count the slack of the vectors and strings as well as their contents. Each pass
    // overwrites the figure, so the last one is reported.
    memory = list.text.capacity() + list.starts.capacity() * sizeof(list.starts[0]) + list.matcher.memory_bytes();
  }
  ::unlink(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(content.size()));
  state.counters["text_MiB"] = static_cast<double>(content.size()) / (1 << 20);
  state.counters["list_MiB"] = static_cast<double>(memory) / (1 << 20);
}
// 100000 lines make at least 4,000,000 bytes, about 3.8 MiB, and the larger run ten times that.
BENCHMARK(BM_LoadStripdiz)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vork

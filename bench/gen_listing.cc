// Generates large, realistic BBS file listings and STRIPDIZ lists for the
// benchmark, deterministically from a seed.
//
//   gen_listing listing   BYTES   SEED OUT   a listing of at least BYTES bytes
//   gen_listing files-bbs BYTES   SEED OUT   the same entries as a FILES.BBS
//   gen_listing stripdiz  ENTRIES SEED OUT   a list of ENTRIES unwanted phrases
//
// The same arguments always give the same bytes. The listing carries header
// art, entries with up to four continuation lines, colour codes of the four
// families, ANSI art, high-ASCII boxes, graphics runs, ZIPZAP lines and nuked
// entries. Some of its description lines are advertisements drawn from a
// pool of phrases; every tenth phrase of a STRIPDIZ list (up to the size of
// the pool) comes from that pool, so a list removes part of the listing.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// How many advertisement phrases the listing draws from.
constexpr std::uint64_t kPoolSize = 2000;

/// A small, fast, portable pseudo-random generator (splitmix64), so that the
/// output is the same with every compiler and standard library.
class Random {
 public:
  /// Starts the sequence at `seed`.
  explicit Random(std::uint64_t seed) : state_(seed) {}

  /// The next 64-bit number of the sequence.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  /// A number from 0 to `n` - 1.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  /// True with a chance of `percent` in 100.
  bool chance(unsigned percent) { return next() % 100 < percent; }

  /// One element of a table.
  template <typename T, std::size_t N>
  const T& pick(const T (&table)[N]) {
    return table[below(N)];
  }

 private:
  std::uint64_t state_;
};

constexpr std::string_view kWords[] = {
    "game",       "utility", "shareware", "VGA",       "SVGA",     "Sound",    "Blaster",   "support",   "version",
    "registered", "demo",    "arcade",    "adventure", "puzzle",   "editor",   "viewer",    "converter", "fast",
    "new",        "update",  "fixes",     "bugs",      "mouse",    "modem",    "terminal",  "program",   "BBS",
    "door",       "offline", "reader",    "QWK",       "mail",     "packer",   "archive",   "ZIP",       "ARJ",
    "LHA",        "disk",    "cache",     "memory",    "manager",  "DOS",      "Windows",   "OS/2",      "386",
    "486",        "EGA",     "CGA",       "Hercules",  "graphics", "fonts",    "printer",   "drivers",   "network",
    "Novell",     "LAN",     "tetris",    "clone",     "chess",    "space",    "shooter",   "strategy",  "war",
    "simulator",  "flight",  "racing",    "golf",      "pinball",  "cards",    "solitaire", "with",      "and",
    "for",        "the",     "of",        "a",         "all",      "full",     "source",    "code",      "included",
    "C",          "Pascal",  "assembler", "library",   "routines", "tools",    "menu",      "system",    "hard",
    "drive",      "backup",  "virus",     "scanner",   "cleaner",  "anti",     "copy",      "protect",   "levels",
    "players",    "multi",   "node",      "FidoNet",   "echo",     "nodelist", "v1.0",      "v2.1",      "v3.02",
    "v4.5",       "1.11",    "(beta)",    "Pro",       "Gold",     "Deluxe",   "Plus",      "Lite",      "II",
    "III",        "3D"};

constexpr std::string_view kAdjectives[] = {
    "Dragon's", "Pirate's", "Silver", "Midnight", "Electric", "Crystal", "Dark", "Lost",   "Iron",     "Golden",
    "Cyber",    "Rusty",    "Neon",   "Frozen",   "Hidden",   "Black",   "Red",  "Lonely", "Wizard's", "Thunder"};

constexpr std::string_view kNouns[] = {"Lair", "Cove",  "Castle", "Tower", "Dungeon", "Realm", "Keep",
                                       "Den",  "Haven", "Forge",  "Vault", "Abyss",   "Grid",  "Tavern",
                                       "Port", "Pit",   "Asylum", "Hole",  "Matrix",  "Zone"};

constexpr std::string_view kAdOpenings[] = {
    "Uploaded at ", "Downloaded from ", "Visit ", "Call ", "Courtesy of ", "From ", "Via ", "Get it at "};

constexpr std::string_view kUploaders[] = {"John Smith",  "The Sysop",  "Mark Jones", "SysOp",
                                           "Dave Miller", "Cyber Wolf", "Lisa Brown"};

constexpr std::string_view kNukeSizes[] = {"DEL", "NUKED", "OFFLINE", "0", "MISSING", "0"};

constexpr std::string_view kGraphicsRuns[] = {"-=-=-=-=-", "*****", "=======", "~~~~~~",
                                              "-----",     "....",  "!!!",     "+-+-+-+"};

constexpr std::string_view kAnsiColors[] = {"\x1b[0m",  "\x1b[1;33m",    "\x1b[0;36m", "\x1b[1;31m",
                                            "\x1b[44m", "\x1b[1;37;44m", "\x1b[2J",    "\x1b[K"};

constexpr char kCodeDigits[] = "0123456789ABCDEF";

/// A colour code of family `family` (0 PCBoard, 1 Wild Cat, 2 PIPE, 3 ANSI).
std::string color_code(Random& random, std::size_t family) {
  const char hi = kCodeDigits[random.below(16)];
  const char lo = kCodeDigits[random.below(16)];
  switch (family) {
    case 0:
      return std::string{'@', 'X', hi, lo};
    case 1:
      return std::string{'@', hi, lo, '@'};
    case 2:
      return std::string{'|', hi, lo};
    default:
      return std::string(random.pick(kAnsiColors));
  }
}

/// Advertisement phrase number `index`: a BBS name and a phone number. The
/// phone number is built from the index itself, so phrases never repeat.
std::string ad_phrase(std::uint64_t seed, std::uint64_t index) {
  Random random(seed ^ (index * 0xD1B54A32D192ED03ULL));
  std::string phrase(random.pick(kAdOpenings));
  phrase += random.pick(kAdjectives);
  phrase += ' ';
  phrase += random.pick(kNouns);
  phrase += random.chance(50) ? " BBS " : " ";
  const auto exchange = static_cast<unsigned>(200 + random.below(800));
  char phone[16];
  std::snprintf(phone, sizeof phone, "%03u-%03u-%04u", static_cast<unsigned>(200 + (index / 10000) % 800), exchange,
                static_cast<unsigned>(index % 10000));
  phrase += phone;
  return phrase;
}

/// Plain description words filling about `width` columns.
std::string words(Random& random, std::size_t width) {
  std::string text;
  while (text.size() < width) {
    if (!text.empty()) text += ' ';
    text += random.pick(kWords);
  }
  return text;
}

/// The most bytes of description text a generated line carries, so that no
/// line with its 33 leading columns and CR LF passes 97 bytes.
constexpr std::size_t kMaxText = 62;

/// Words with colour codes in front of some of them, about `width` visible
/// columns and never more than kMaxText bytes; `mixed` draws a family per
/// code, otherwise the whole line uses one family.
std::string colored_words(Random& random, std::size_t width, bool mixed) {
  std::size_t family = random.below(4);
  std::string text;
  std::size_t visible = 0;
  while (visible < width) {
    if (mixed) family = random.below(4);
    const std::string code = random.chance(60) ? color_code(random, family) : std::string();
    const std::string_view word = random.pick(kWords);
    const std::size_t blank = text.empty() ? 0 : 1;
    if (text.size() + blank + code.size() + word.size() > kMaxText) break;
    text.append(blank, ' ');
    text += code;
    text += word;
    visible += blank + word.size();
  }
  const std::string last = color_code(random, family);
  if (random.chance(50) && text.size() + last.size() <= kMaxText) text += last;
  return text;
}

/// A line of ANSI art of at most `budget` bytes: coloured blocks of shaded
/// high-ASCII bytes, ending in a colour reset.
std::string ansi_art(Random& random, std::size_t budget) {
  constexpr char kBlocks[] = "\xdb\xb2\xb1\xb0\xdc\xdf";
  constexpr std::string_view kReset = "\x1b[0m";
  std::string text;
  for (;;) {
    const std::string_view color = random.pick(kAnsiColors);
    const std::size_t run = 2 + random.below(6);
    if (text.size() + color.size() + run + kReset.size() > budget) break;
    text += color;
    text.append(run, kBlocks[random.below(sizeof kBlocks - 1)]);
  }
  text += kReset;
  return text;
}

/// Writes the listing into a string in large pieces, and to the file when full.
class Output {
 public:
  /// Writes to `file`, which the caller owns.
  explicit Output(std::FILE* file) : file_(file) { buffer_.reserve(kChunk + 256); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  /// Writes what is left.
  ~Output() { flush(); }

  /// Adds one line and its CR LF. A listing line is read at most 99 bytes at
  /// a time, so a longer one would fall apart into pieces: none is made.
  void line(std::string_view text) {
    if (text.size() + 2 > 99) {
      std::fprintf(stderr, "gen_listing: line of %zu bytes made\n", text.size() + 2);
      std::abort();
    }
    buffer_ += text;
    buffer_ += "\r\n";
    written_ += text.size() + 2;
    if (buffer_.size() >= kChunk) flush();
  }

  /// Bytes added so far.
  std::uint64_t written() const { return written_; }

  /// Hands the buffer to the file.
  void flush() {
    if (buffer_.empty()) return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      std::perror("gen_listing: write");
      std::exit(1);
    }
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::FILE* file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

/// The continuation prefix: 31 blanks, a bar and a blank.
constexpr std::string_view kContinuation = "                               | ";

/// Header art of about forty lines: ANSI art, a high-ASCII box, a title.
void write_header(Random& random, Output& out) {
  for (int i = 0; i < 12; ++i) out.line(ansi_art(random, 95));
  out.line("\xc9" + std::string(76, '\xcd') + "\xbb");
  std::string board(random.pick(kAdjectives));
  board += ' ';
  board += random.pick(kNouns);
  out.line("\xba  \x1b[1;33mThe " + board + " BBS\x1b[0m  -  File Area 1: Utilities" + std::string(18, ' ') + "\xba");
  out.line("\xba  Node 1-4  14.4k v.32bis  Sysop: " + std::string(random.pick(kUploaders)) + std::string(30, ' ') +
           "\xba");
  out.line("\xc8" + std::string(76, '\xcd') + "\xbc");
  out.line("");
  for (int i = 0; i < 8; ++i) {
    out.line("  " + colored_words(random, 60, true));
  }
  out.line(std::string(78, '-'));
  out.line("Filename        Size    Date    Description");
  out.line(std::string(78, '='));
  for (int i = 0; i < 12; ++i) out.line(ansi_art(random, 95));
  out.line("");
}

/// One description line, of one of the kinds a listing carries.
std::string description(Random& random, std::uint64_t seed) {
  const std::size_t width = 20 + random.below(26);
  const std::size_t kind = random.below(100);
  if (kind < 40) {  // colour codes, now and then of mixed families
    const bool mixed = random.chance(30);
    return colored_words(random, width, mixed);
  }
  if (kind < 45) return ad_phrase(seed, random.below(kPoolSize));
  if (kind < 47) {  // an advertisement in colour
    std::string text = color_code(random, random.below(4));
    text += ad_phrase(seed, random.below(kPoolSize));
    const std::string last = color_code(random, random.below(4));
    if (text.size() + last.size() <= kMaxText) text += last;
    return text;
  }
  if (kind < 52) {  // a graphics run around words
    const std::string_view run = random.pick(kGraphicsRuns);
    return std::string(run) + " " + words(random, width - 14) + " " + std::string(run);
  }
  if (kind < 54) return ansi_art(random, kMaxText);
  if (kind < 56) {  // high-ASCII dressing
    return "\xfe " + words(random, width - 4) + " \xfe\xb0\xb1\xb2";
  }
  return words(random, width);
}

/// An 8.3 file name padded to twelve columns.
std::string file_name(Random& random) {
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  constexpr std::string_view kExtensions[] = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "GIF", "ZOO"};
  std::string name;
  const std::size_t length = 3 + random.below(6);
  for (std::size_t i = 0; i < length; ++i) name += kLetters[random.below(sizeof kLetters - 1)];
  name += '.';
  name += random.pick(kExtensions);
  name.resize(12, ' ');
  return name;
}

/// The first 33 columns of an entry line: name, size ending in column 21, date
/// in columns 24 to 31, two blanks. About 3% of entries are nuked.
std::string entry_prefix(Random& random) {
  std::string size;
  if (random.chance(3)) {
    size = random.pick(kNukeSizes);
  } else {
    size = std::to_string(1 + random.below(random.chance(20) ? 4000000 : 400000));
  }
  const std::string name = file_name(random);
  const auto month = static_cast<unsigned>(1 + random.below(12));
  const auto day = static_cast<unsigned>(1 + random.below(28));
  const auto year = static_cast<unsigned>(88 + random.below(8));
  char prefix[40];
  std::snprintf(prefix, sizeof prefix, "%s %8s  %02u-%02u-%02u  ", name.c_str(), size.c_str(), month, day, year);
  return prefix;
}

/// The four ZIPZAP information lines, or some of them.
void write_zipzap(Random& random, Output& out) {
  const std::size_t files = 1 + random.below(40);
  out.line(std::string(kContinuation) + "Files: " + std::to_string(files));
  out.line(std::string(kContinuation) + "Compression Ratio: " + std::to_string(10 + random.below(80)) + "%");
  out.line(std::string(kContinuation) + "Uncompressed Size: " + std::to_string(1000 + random.below(900000)));
  if (random.chance(70)) out.line(std::string(kContinuation) + "Uploaded by: " + std::string(random.pick(kUploaders)));
}

/// A high-ASCII box of three continuation lines around a title.
void write_box(Random& random, Output& out) {
  const std::string title = words(random, 20);
  const std::string bar(title.size() + 2, '\xcd');
  out.line(std::string(kContinuation) + "\xc9" + bar + "\xbb");
  out.line(std::string(kContinuation) + "\xba " + title + " \xba");
  out.line(std::string(kContinuation) + "\xc8" + bar + "\xbc");
}

/// Writes the whole listing, entry by entry, until it holds `bytes` bytes.
void write_listing(std::uint64_t bytes, std::uint64_t seed, Output& out) {
  Random random(seed);
  write_header(random, out);
  while (out.written() < bytes) {
    std::string entry = entry_prefix(random);
    entry += description(random, seed);
    out.line(entry);
    if (random.chance(60)) {
      const std::size_t continuations = 1 + random.below(4);
      for (std::size_t i = 0; i < continuations; ++i) {
        out.line(std::string(kContinuation) + description(random, seed));
      }
    }
    if (random.chance(4)) write_zipzap(random, out);
    if (random.chance(2)) write_box(random, out);
  }
}

/// Writes a FILES.BBS of `bytes` bytes or more: no header, no size, no date,
/// each entry a file name padded to twelve columns, a blank and the text from
/// column 14, with the description lines of the listing; its continuation
/// lines carry their bar in column 12, and ZIPZAP lines and boxes come as in
/// the listing.
void write_files_bbs(std::uint64_t bytes, std::uint64_t seed, Output& out) {
  constexpr std::string_view kBar = "           | ";
  Random random(seed);
  const auto more = [&](const std::string& text) { out.line(std::string(kBar) + text); };
  while (out.written() < bytes) {
    out.line(file_name(random) + " " + description(random, seed));
    if (random.chance(60)) {
      const std::size_t continuations = 1 + random.below(4);
      for (std::size_t i = 0; i < continuations; ++i) more(description(random, seed));
    }
    if (random.chance(4)) {
      more("Files: " + std::to_string(1 + random.below(40)));
      more("Uploaded by: " + std::string(random.pick(kUploaders)));
    }
  }
}

/// Writes `entries` phrases: every tenth of the first ones is a phrase the
/// listing uses; the rest occur nowhere in it.
void write_stripdiz(std::uint64_t entries, std::uint64_t seed, Output& out) {
  for (std::uint64_t i = 0; i < entries; ++i) {
    const bool from_pool = i % 10 == 0 && i / 10 < kPoolSize;
    out.line(ad_phrase(seed, from_pool ? i / 10 : kPoolSize + i));
  }
}

/// Reads a decimal count, or ends the program with a message.
std::uint64_t parse_count(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    std::fprintf(stderr, "gen_listing: not a number: %.*s\n", static_cast<int>(text.size()), text.data());
    std::exit(2);
  }
  return value;
}

/// Closes a file through `std::unique_ptr`.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: gen_listing listing BYTES SEED OUT\n"
                 "       gen_listing files-bbs BYTES SEED OUT\n"
                 "       gen_listing stripdiz ENTRIES SEED OUT\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::uint64_t count = parse_count(argv[2]);
  const std::uint64_t seed = parse_count(argv[3]);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(argv[4], "wb"));
  if (!file) {
    std::perror(argv[4]);
    return 1;
  }
  {
    Output out(file.get());
    if (kind == "listing") {
      write_listing(count, seed, out);
    } else if (kind == "files-bbs") {
      write_files_bbs(count, seed, out);
    } else if (kind == "stripdiz") {
      write_stripdiz(count, seed, out);
    } else {
      std::fprintf(stderr, "gen_listing: unknown kind %s\n", argv[1]);
      return 2;
    }
  }
  if (std::fflush(file.get()) != 0) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}

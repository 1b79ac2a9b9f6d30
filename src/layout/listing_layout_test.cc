#include "layout/listing_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vork {
namespace {

/// An entry line with the size ending in column 21 and `date` in columns 24 to 31.
std::string entry(std::string size, std::string date = "01-02-95") {
  return "FOO.ZIP     " + std::string(9 - size.size(), ' ') + size + "  " + date + "  text\r\n";
}

/// `n` blanks.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(ListingLayout, NukedTest) {
  EXPECT_FALSE(is_nuked_entry(entry("12345"), kPcboardLayout));
  EXPECT_FALSE(is_nuked_entry(entry("10"), kPcboardLayout));
  EXPECT_FALSE(is_nuked_entry(entry("00"), kPcboardLayout));
  EXPECT_TRUE(is_nuked_entry(entry("0"), kPcboardLayout));
  EXPECT_TRUE(is_nuked_entry(entry("DEL"), kPcboardLayout));
  EXPECT_TRUE(is_nuked_entry(entry("12\xE9"), kPcboardLayout));
  EXPECT_TRUE(is_nuked_entry("FOO.ZIP\r\n", kPcboardLayout));
  EXPECT_TRUE(is_nuked_entry(std::string(20, '1'), kPcboardLayout));
  EXPECT_FALSE(is_nuked_entry(std::string(21, '1'), kPcboardLayout));
}

TEST(ListingLayout, DateDashesEndTheHeader) {
  EXPECT_TRUE(has_date_dashes(entry("1")));
  EXPECT_TRUE(has_date_dashes(blanks(25) + "-"));
  EXPECT_TRUE(has_date_dashes(blanks(28) + "-"));
  EXPECT_FALSE(has_date_dashes(blanks(27) + "-"));
  EXPECT_FALSE(has_date_dashes(blanks(25)));
}

TEST(ListingLayout, ClassifiesBodyLines) {
  constexpr BodyLineKind kEntry = BodyLineKind::kEntry;
  constexpr BodyLineKind kContinuation = BodyLineKind::kContinuation;
  constexpr BodyLineKind kHeading = BodyLineKind::kHeading;
  struct Row {
    std::string line;
    BodyLineKind want;
  };
  const Row rows[] = {
      {entry("12345"), kEntry},
      {entry("12345", " 5-10-85"), kEntry},  // a blank for the first digit of the month
      {entry("12345", "05- 1-85"), kEntry},  // ... or of the day
      {entry("12345", " 5- 1-85"), kEntry},
      {entry("NUKED"), kEntry},                          // a nuked entry is still an entry
      {"FOO.ZIP             1  01-02-95", kEntry},       // the date alone, no line end
      {"\tFOO.ZIP            1  01-02-95\r\n", kEntry},  // a tab is no blank
      {entry("12345", "01-02-9X"), kHeading},            // spoiled dates
      {entry("12345", "0A-02-95"), kHeading},
      {entry("12345", "01/02/95"), kHeading},
      {entry("12345", "  -02-95"), kHeading},
      {entry("12345", "01-02- 5"), kHeading},
      {entry("12345", "19-Jul-91"), kHeading},
      {"BPLN40.ZIP     18951 12-16-94  one column early\r\n", kHeading},
      {"FOO.ZIP             1  01-02-9", kHeading},  // cut short before column 31
      {"PCBoard VROOM Overlay Size Adjustment\r\n", kHeading},
      {std::string(37, '-') + "\r\n", kHeading},  // a ruler
      {"==========[ DIR-3 Business Conditions Digest 1945 - 1988 ]====\r\n", kHeading},
      {"\r\n", kHeading},
      {"\n", kHeading},
      {"", kHeading},
      {blanks(40) + "\r\n", kHeading},  // blanks only
      {blanks(3), kHeading},
      {"\f\r\n", kHeading},
      {blanks(31) + "| more text\r\n", kContinuation},
      {blanks(31) + "|\r\n", kContinuation},  // the bar alone
      {blanks(33) + "text\n", kContinuation},
      {" x", kContinuation},
      {" \t\r\n", kContinuation},
      {"  FOO.ZIP           1  01-02-95  indented\r\n", kContinuation},  // a date, but column 1 is a blank
  };
  for (const Row& row : rows) EXPECT_EQ(classify_body_line(row.line, kPcboardLayout), row.want) << row.line;
}

TEST(ListingLayout, LinesOfListingsLedByFileNames) {
  // A FILES.BBS (text from 14), a name-and-size list (sizes ending in 20,
  // text from 23) and an unpadded FILES.BBS.
  const ListingLayout files_bbs = name_led_layout(EntryLead::kName, 0, 14, false);
  const ListingLayout sizes = name_led_layout(EntryLead::kName, 20, 23, false);
  const ListingLayout unpadded = name_led_layout(EntryLead::kUnpaddedName, 0, 14, false);
  constexpr BodyLineKind kEntry = BodyLineKind::kEntry;
  constexpr BodyLineKind kHeading = BodyLineKind::kHeading;
  struct Row {
    const ListingLayout& layout;
    std::string line;
    BodyLineKind want;
    std::string prefix;  // of an entry line
    bool nuked = false;
  };
  const Row rows[] = {
      {files_bbs, "020NUM.ZIP   Numbers to the USA\r\n", kEntry, "020NUM.ZIP   "},
      {files_bbs, "DNS          Domain Name Service\r\n", kEntry, "DNS          "},  // no extension
      {files_bbs, "ASM&DOS1.doc 80386 assembler\r\n", kEntry, "ASM&DOS1.doc "},      // the name ends in column 12
      {files_bbs, "{}~!#$%&.'()   text", kEntry, "{}~!#$%&.'() "},                   // every mark a name may hold
      {files_bbs, "A.ZIP     12 text\r\n", kEntry, "A.ZIP     12 "},                 // a size before the text
      {files_bbs, "A.ZIP           text\r\n", kEntry, "A.ZIP        "},              // text past column 14
      {files_bbs, "Area 1: Utilities and more\r\n", kHeading, ""},
      {files_bbs, "LONGNAME1.ZIP A name too long\r\n", kHeading, ""},  // nine name bytes
      {files_bbs, "FOO.ZIPX     four in the extension\r\n", kHeading, ""},
      {files_bbs, "FOO.        a dot and no extension\r\n", kHeading, ""},
      {files_bbs, "A.B.C        two dots\r\n", kHeading, ""},
      {files_bbs, "SHORT.ZIP text before column 13\r\n", kHeading, ""},
      {files_bbs, "FOO.ZIP\ttab\r\n", kHeading, ""},
      {files_bbs, "DNS\r\n", kHeading, ""},                  // a name alone on its line
      {files_bbs, "DNS          \r\n", kHeading, ""},        // ... with blanks after it
      {files_bbs, "A.ZIP  1 2   text\r\n", kHeading, ""},    // two sizes
      {files_bbs, "A.ZIP   1234567text\r\n", kHeading, ""},  // a size cut by the text column
      {files_bbs, "\r\n", kHeading, ""},
      {sizes, "2110KY.TXT      7592  ESC & CTRL sequences   (12-05-90)\r\n", kEntry, "2110KY.TXT      7592  "},
      {sizes, "K.ZIP            12K  in K\r\n", kEntry, "K.ZIP            12K  ", true},
      {sizes, "GONE.ZIP              Offline\r\n", kEntry, "GONE.ZIP              ", true},
      {sizes, "ZERO.ZIP           0  An empty file\r\n", kEntry, "ZERO.ZIP           0  ", true},
      {sizes, "TEN.ZIP           10  Ten bytes\r\n", kEntry, "TEN.ZIP           10  "},
      {sizes, "BIG.ZIP        1234567 text\r\n", kHeading, ""},  // text in the column before the text column
      {unpadded, "A.ZIP one\r\n", kEntry, "A.ZIP "},
      {unpadded, "CCC.ZIP   three\r\n", kEntry, "CCC.ZIP   "},
      {unpadded, "LONGNAME.ZIP  x", kEntry, "LONGNAME.ZIP  "},
      {unpadded, "Area 1: a title\r\n", kHeading, ""},  // no extension
      {unpadded, "A.ZIP   \r\n", kHeading, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(classify_body_line(row.line, row.layout), row.want) << row.line;
    if (row.want != kEntry) continue;
    EXPECT_EQ(entry_prefix(row.line, row.layout), row.prefix) << row.line;
    EXPECT_EQ(entry_text_start(row.line, row.layout),
              row.layout.lead == EntryLead::kName ? row.layout.text_column - 2 : row.prefix.size())
        << row.line;
    EXPECT_EQ(is_nuked_entry(row.line, row.layout), row.nuked) << row.line;
  }
  // A continuation line's text from the text column, its bar passed over.
  const std::string far_bar = blanks(29) + "| more\r\n";
  EXPECT_EQ(far_bar.substr(continuation_text_start(far_bar, files_bbs)), "more\r\n");
  EXPECT_EQ(files_bbs.continuation_prefix(), blanks(13));
  EXPECT_EQ(files_bbs.wrap_width(), 65u);
}

TEST(ListingLayout, FileNameBytesAlikeInShortAndLongLines) {
  // The bytes a name is made of, as the listings' users know them.
  const auto name_byte = [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c != 0 && std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos);
  };
  // Every byte value as the first byte of the name, the last of its eight
  // and in its extension, in lines shorter than sixteen bytes and longer.
  const std::string tail = "       some text\r\n";
  for (int value = 0; value < 256; ++value) {
    if (value == ' ') continue;  // a blank ends the name before it
    const char c = static_cast<char>(value);
    const bool is_name = name_byte(static_cast<unsigned char>(value));
    const std::string names[] = {std::string(1, c) + "A.ZIP", "ABCDEFG" + std::string(1, c) + ".ZIP",
                                 "A.Z" + std::string(1, c)};
    for (const std::string& name : names) {
      for (const std::string& after : {std::string(" "), " " + tail}) {
        const std::string text = name + after;
        EXPECT_EQ(layout::file_name(text).length, is_name ? name.size() : 0) << "byte " << value << ": " << text;
      }
    }
  }
  struct Row {
    std::string text;
    std::size_t length;
  };
  const Row rows[] = {
      {"A.ZIP", 0},  // no blank after the name
      {"A.ZIP ", 5},         {"ABCDEFGH ", 8}, {"ABCDEFGHI ", 0}, {"ABCDEFGH.ZIP ", 12}, {"ABCDEFGH.ZIP" + tail, 12},
      {"ABCDEFGH.ZIPX ", 0}, {"A. ", 0},       {".ZIP ", 0},      {" A.ZIP ", 0},        {"", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(layout::file_name(row.text).length, row.length) << row.text;
}

TEST(ListingLayout, NameLedEntryTextPastSixteenBytes) {
  // The blanks after a name may run past the first sixteen bytes.
  const ListingLayout files_bbs = name_led_layout(EntryLead::kName, 0, 14, false);
  const ListingLayout wide = name_led_layout(EntryLead::kName, 0, 21, false);
  const ListingLayout unpadded = name_led_layout(EntryLead::kUnpaddedName, 0, 14, false);
  struct Row {
    const ListingLayout& layout;
    std::string line;
    bool entry;
  };
  const Row rows[] = {
      {files_bbs, "A.ZIP" + blanks(10) + "x\r\n", true},  // the text at byte 15
      {files_bbs, "A.ZIP" + blanks(11) + "x\r\n", true},  // ... 16
      {files_bbs, "A.ZIP" + blanks(30) + "x", true},
      {files_bbs, "A.ZIP" + blanks(30) + "\r\n", false},
      {files_bbs, "A.ZIP" + blanks(11) + "\r\n", false},
      {files_bbs, "A.ZIP" + blanks(10) + "\n", false},
      {wide, "A.ZIP" + blanks(15) + "x\r\n", true},  // the text in column 21
      {wide, "A.ZIP" + blanks(14) + "x\r\n", false},
      {wide, "A.ZIP" + blanks(9) + "12345 x\r\n", true},  // a size across byte 16
      {wide, "A.ZIP" + blanks(9) + "123456x\r\n", false},
      {unpadded, "A.ZIP" + blanks(20) + "x\r\n", true},
      {unpadded, "A.ZIP" + blanks(20) + "\r\n", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(classify_body_line(row.line, row.layout) == BodyLineKind::kEntry, row.entry) << row.line;
  }
}

TEST(ListingLayout, PrefixKeepsTheDescriptionsFirstColumn) {
  struct Row {
    std::string line;
    std::string want;
  };
  const std::string full = entry("1");
  const std::string tight = "FOO.ZIP             1  01-02-95 Xtight\r\n";  // text in column 33
  const Row rows[] = {
      {full, full.substr(0, 33)},
      {tight, tight.substr(0, 32)},
      {"FOO.ZIP             1  01-02-95 X", "FOO.ZIP             1  01-02-95 "},        // column 33 is the last byte
      {"FOO.ZIP             1  01-02-95 \tx\r\n", "FOO.ZIP             1  01-02-95 "},  // a tab is text too
      // The line end begins at or before column 33: the line is its own prefix.
      {"FOO.ZIP             1  01-02-95 \r\n", "FOO.ZIP             1  01-02-95 \r\n"},
      {"FOO.ZIP             1  01-02-95\n", "FOO.ZIP             1  01-02-95\n"},
      {"FOO.ZIP             1  01-02-95  \n", "FOO.ZIP             1  01-02-95  "},  // the end begins in column 34
      {"FOO.ZIP             1  01-02-95", "FOO.ZIP             1  01-02-95"},
  };
  for (const Row& row : rows) EXPECT_EQ(entry_prefix(row.line, kPcboardLayout), row.want) << row.line;
}

TEST(ListingLayout, ContinuationTextStart) {
  struct Row {
    std::string line;
    std::string text;  // the line from where its text begins
  };
  const Row rows[] = {
      {blanks(31) + "| text\r\n", " text\r\n"},  // the layout's own: column 33 on
      {blanks(31) + "|text\r\n", "text\r\n"},    // the bar is never text
      {blanks(31) + "|\r\n", "\r\n"},
      {blanks(32) + "|receipts\r\n", "receipts\r\n"},   // a bar out of its column is still the line's bar
      {blanks(31) + "| |0fHi\r\n", " |0fHi\r\n"},       // ... but a second bar is text
      {blanks(32) + "|0Fx\r\n", "|0Fx\r\n"},            // ... and so is a PIPE code
      {blanks(31) + "different\r\n", "different\r\n"},  // text from column 32
      {blanks(33) + "text\r\n", " text\r\n"},           // column 33 on: the cut removes its blanks
      {blanks(29) + "| early\r\n", "early\r\n"},
      {"   |   Manages up to 20\r\n", "Manages up to 20\r\n"},
      {" x", "x"},
      {" \tTab\r\n", "\tTab\r\n"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.line.substr(continuation_text_start(row.line, kPcboardLayout)), row.text) << row.line;
}

TEST(ListingLayout, PcboardContinuationToldByItsOpening) {
  // When the opening says so, the line is the layout's own continuation
  // line and its text is cut where continuation_text_start cuts it.
  const std::string own = blanks(31) + "| text\r\n";
  // `own` with the byte at `at` made `c`.
  const auto changed = [](std::string line, std::size_t at, char c) {
    line[at] = c;
    return line;
  };
  struct Row {
    std::string line;
    bool want;
  };
  const Row rows[] = {
      {own, true},
      {blanks(31) + "|", true},  // the bar and nothing after it
      {blanks(31) + "||0Fx\r\n", true},
      {blanks(30) + "|", false},  // one byte short
      {blanks(30) + "| text\r\n", false},
      {blanks(32) + "| text\r\n", false},
      {blanks(31) + "x text\r\n", false},
      {changed(own, 0, 'x'), false},
      {changed(own, 15, '\t'), false},
      {changed(own, 8, '\xA0'), false},   // 0x20 with bit 7 set is no blank
      {changed(own, 31, '\xFC'), false},  // nor is 0x7C with it a bar
      {entry("12345"), false},
      {"", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(layout::opens_pcboard_continuation(row.line), row.want) << row.line;
    if (!row.want) continue;
    EXPECT_EQ(classify_body_line(row.line, kPcboardLayout), BodyLineKind::kContinuation) << row.line;
    EXPECT_EQ(continuation_text_start(row.line, kPcboardLayout), kPcboardLayout.entry_text_start()) << row.line;
  }
}

TEST(ListingLayout, OwnContinuationToldByItsOpening) {
  // In any layout, with bars or without: when the opening says so, the line
  // is a continuation line and its text is cut where
  // continuation_text_start cuts it.
  const ListingLayout layouts[] = {
      name_led_layout(EntryLead::kName, 0, 14, true),  name_led_layout(EntryLead::kName, 0, 14, false),
      name_led_layout(EntryLead::kName, 20, 23, true), name_led_layout(EntryLead::kName, 0, 4, true),
      name_led_layout(EntryLead::kName, 0, 3, true),   kPcboardLayout,
  };
  for (const ListingLayout& layout : layouts) {
    const std::size_t bar = layout.text_column - 3;
    const std::string own = blanks(bar) + "| text\r\n";
    struct Row {
      std::string line;
      bool want;
    };
    const Row rows[] = {
        {own, bar >= 1},  // with the bar in column 1 the line opens no continuation
        {blanks(bar) + "|", bar >= 1},
        {blanks(bar) + "||0Fx\r\n", bar >= 1},
        {blanks(bar + 1) + "| text\r\n", false},
        {blanks(bar) + "x text\r\n", false},
        {"x" + own.substr(1), false},
        {own.substr(0, bar) + "\t| x", false},
        {"\xA0" + own.substr(1), false},
        {own.substr(0, bar) + "\xFC text", false},
        {blanks(bar), false},
        {"", false},
    };
    for (const Row& row : rows) {
      EXPECT_EQ(layout::opens_own_continuation(row.line, layout), row.want) << layout.text_column << ": " << row.line;
      if (!row.want) continue;
      EXPECT_EQ(classify_body_line(row.line, layout), BodyLineKind::kContinuation) << row.line;
      EXPECT_EQ(continuation_text_start(row.line, layout), layout.entry_text_start()) << row.line;
    }
  }
}

TEST(ListingLayout, AllBlanksInEveryLength) {
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string line = blanks(n) + "x";
    EXPECT_TRUE(layout::all_blanks(line.data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string spoiled = line;
      spoiled[at] = '\xA0';
      EXPECT_FALSE(layout::all_blanks(spoiled.data(), n)) << n << " at " << at;
    }
  }
}

}  // namespace
}  // namespace vork

#include "output/listing_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vork {
namespace {

/// What `format` writes for the lines of a small listing: two header lines,
/// a heading line, an entry with two description lines, one without, a
/// heading line inside an entry, a wrapped entry whose first line stays
/// empty, and a last entry left without text.
///
/// `sinks` writes the body with a sink of its own from each entry line
/// on that follows a completed entry, as the parallel pass's chunks do, the
/// sinks taken in turn from a few that serve chunk after chunk; the output's
/// start, end and header are the run's sink's. Each sink is at rest after
/// every end_entry. The lines the sinks count are returned in `lines`.
std::string small_listing(OutputFormat format, std::size_t sinks, std::int64_t& lines) {
  MemoryOutput out;
  PassCounts counts;
  ListingWriter run(format, kPcboardLayout);
  std::vector<ListingWriter> chunks(std::max<std::size_t>(sinks, 1), ListingWriter(format, kPcboardLayout));
  std::size_t chunk = 0;
  ListingWriter* w = sinks == 0 ? &run : &chunks[0];
  // An entry completed, and the next chunk's sink takes over.
  const auto end_chunk = [&] {
    w->end_entry(out);
    EXPECT_TRUE(w->at_rest());
    if (sinks > 0) w = &chunks[++chunk % sinks];
  };
  run.begin_output(out);
  run.header_line("Files of the week\r\n", out, counts);
  run.header_line("Name Size Date\n", out, counts);
  w->heading_line("Games and Fun\r\n", out, counts);
  w->begin_entry("A.ZIP            1000  01-02-95  First\r\n", out);
  w->description_line("First", true, out, counts);
  w->description_line("Second", false, out, counts);
  end_chunk();
  w->begin_entry("B.ZIP           NUKED  13-02-95  \r\n", out);
  w->no_description(out, counts);
  end_chunk();
  w->begin_entry("C.ZIP              00   5-10-85  x\r\n", out);
  w->description_line("x", true, out, counts);
  w->heading_line("----------\r\n", out, counts);  // a heading completes the open entry
  w->begin_entry("D.ZIP               7  02-29-96  long\r\n", out);
  w->begin_line(true, out);
  w->end_line(out, counts);
  w->begin_line(false, out);
  w->line_text("wrapped", out);
  w->line_text(" ", out);
  w->line_text("words", out);
  w->end_line(out, counts);
  end_chunk();
  w->begin_entry("E.ZIP               9  02-30-96  \r\n", out);
  end_chunk();
  run.end_output(out);
  lines = counts.lines_written;
  return std::string(out.bytes());
}

/// small_listing written by the run's sink alone.
std::string small_listing(OutputFormat format) {
  std::int64_t lines = 0;
  return small_listing(format, 0, lines);
}

TEST(ListingWriter, EachFormatLaysOutTheSameLines) {
  EXPECT_EQ(small_listing(OutputFormat::kDir),
            "Files of the week\r\n"
            "Name Size Date\n"
            "Games and Fun\r\n"
            "A.ZIP            1000  01-02-95  First\r\n"
            "                               | Second\r\n"
            "B.ZIP           NUKED  13-02-95  No description used.\r\n"
            "C.ZIP              00   5-10-85  x\r\n"
            "----------\r\n"
            "D.ZIP               7  02-29-96  \r\n"
            "                               | wrapped words\r\n"
            "E.ZIP               9  02-30-96  ");
  EXPECT_EQ(
      small_listing(OutputFormat::kJsonl),
      R"({"kind":"header","text":"Files of the week"})"
      "\n"
      R"({"kind":"header","text":"Name Size Date"})"
      "\n"
      R"({"kind":"heading","text":"Games and Fun"})"
      "\n"
      R"({"kind":"entry","name":"A.ZIP","size":1000,"date":"01-02-95","iso_date":"1995-01-02","description":["First","Second"]})"
      "\n"
      R"({"kind":"entry","name":"B.ZIP","size":"NUKED","date":"13-02-95","iso_date":null,"description":[]})"
      "\n"
      R"({"kind":"entry","name":"C.ZIP","size":0,"date":" 5-10-85","iso_date":"1985-05-10","description":["x"]})"
      "\n"
      R"({"kind":"heading","text":"----------"})"
      "\n"
      R"({"kind":"entry","name":"D.ZIP","size":7,"date":"02-29-96","iso_date":"1996-02-29","description":["","wrapped words"]})"
      "\n"
      R"({"kind":"entry","name":"E.ZIP","size":9,"date":"02-30-96","iso_date":null,"description":[]})"
      "\n");
  EXPECT_EQ(small_listing(OutputFormat::kCsv),
            "name,size,date,iso_date,description\r\n"
            "A.ZIP,1000,01-02-95,1995-01-02,\"First\nSecond\"\r\n"
            "B.ZIP,NUKED,13-02-95,,\"\"\r\n"
            "C.ZIP,0, 5-10-85,1985-05-10,\"x\"\r\n"
            "D.ZIP,7,02-29-96,1996-02-29,\"\nwrapped words\"\r\n"
            "E.ZIP,9,02-30-96,,\"\"\r\n");
}

TEST(ListingWriter, ChunksWrittenBySinksOfTheirOwnMakeTheSameOutput) {
  for (const OutputFormatEntry& f : kOutputFormats) {
    SCOPED_TRACE(f.name);
    std::int64_t alone = 0;
    const std::string whole = small_listing(f.format, 0, alone);
    // The listing's lines whatever the format: two header lines, two
    // heading lines, A's two, B's placeholder, C's one, D's two.
    EXPECT_EQ(alone, 10);
    for (const std::size_t sinks : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      SCOPED_TRACE(sinks);
      std::int64_t lines = 0;
      EXPECT_EQ(small_listing(f.format, sinks, lines), whole);
      EXPECT_EQ(lines, alone);
    }
  }
}

/// What `format` writes for one entry named `name` (at most 12 bytes)
/// whose one description line is `text`.
std::string one_entry(OutputFormat format, std::string name, const std::string& text) {
  MemoryOutput out;
  ListingWriter w(format, kPcboardLayout);
  name.resize(12, ' ');
  PassCounts counts;
  w.begin_entry(name + "        1  01-02-95  \r\n", out);
  w.description_line(text, true, out, counts);
  w.end_entry(out);
  return std::string(out.bytes());
}

TEST(ListingWriter, RecordsAreUtf8WithWhatEachFormatMustEscape) {
  struct Case {
    std::string text;
    std::string json;  // the text as a JSON string
    std::string csv;   // the text as the quoted description field
  };
  const Case cases[] = {
      {"plain", R"("plain")", R"("plain")"},
      {"say \"hi\", twice", R"("say \"hi\", twice")", R"("say ""hi"", twice")"},
      {"back\\slash/", R"("back\\slash/")", R"("back\slash/")"},
      {"tab\there", R"("tab\there")", "\"tab\there\""},
      {"\x1b[0mX\b\f", R"("\u001b[0mX\b\f")", "\"\x1b[0mX\b\f\""},
      {std::string("nul\0x\x1f", 6), R"("nul\u0000x\u001f")", std::string("\"nul\0x\x1f\"", 8)},
      {"cr\rx", R"("cr\rx")", "\"cr\rx\""},
      {"del\x7f", "\"del\x7f\"", "\"del\x7f\""},
      {"M\x81ller \xE1 \x9C", R"("Müller ß £")", R"("Müller ß £")"},
      {"\xC9\xCD\xBB \xB0\xB1\xB2\xDB \xFF", "\"╔═╗ ░▒▓█ \u00a0\"", "\"╔═╗ ░▒▓█ \u00a0\""},
      // Longer than the sixteen bytes taken at a time, the changed bytes on
      // either side of where one look ends.
      {std::string(15, 'a') + "\"" + std::string(16, 'b') + "\xB0",
       "\"" + std::string(15, 'a') + "\\\"" + std::string(16, 'b') + "░\"",
       "\"" + std::string(15, 'a') + "\"\"" + std::string(16, 'b') + "░\""},
      // Twenty bytes: the second quote stands where the last look at the
      // final sixteen bytes overlaps what was written already.
      {"aaa\"aaaaaa\"aaaaaaaa\xB0", R"("aaa\"aaaaaa\"aaaaaaaa░")", R"("aaa""aaaaaa""aaaaaaaa░")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(one_entry(OutputFormat::kJsonl, "A.ZIP", c.text),
              R"({"kind":"entry","name":"A.ZIP","size":1,"date":"01-02-95","iso_date":"1995-01-02","description":[)" +
                  c.json + "]}\n");
    EXPECT_EQ(one_entry(OutputFormat::kCsv, "A.ZIP", c.text), "A.ZIP,1,01-02-95,1995-01-02," + c.csv + "\r\n");
  }
  // The name is escaped the same way, and quoted in CSV only when it must be.
  const auto head = [](const std::string& text, const std::string& expected) {
    return text.substr(0, expected.size());
  };
  const std::string json_name = R"({"kind":"entry","name":"\"Q\\ß","size")";
  EXPECT_EQ(head(one_entry(OutputFormat::kJsonl, "\"Q\\\xE1", "x"), json_name), json_name);
  EXPECT_EQ(head(one_entry(OutputFormat::kCsv, "A,B\"C\"", "x"), R"("A,B""C""",1,)"), R"("A,B""C""",1,)");
  EXPECT_EQ(head(one_entry(OutputFormat::kCsv, "\xE1.ZIP", "x"), "ß.ZIP,1,"), "ß.ZIP,1,");
}

/// What `format` writes for description text before any entry has begun.
std::string loose_text(OutputFormat format) {
  MemoryOutput out;
  ListingWriter w(format, kPcboardLayout);
  PassCounts counts;
  w.description_line("before any entry", false, out, counts);
  EXPECT_TRUE(w.at_rest());
  return std::string(out.bytes());
}

TEST(ListingWriter, TextBeforeAnyEntryIsTheLineTheListingWrites) {
  EXPECT_EQ(loose_text(OutputFormat::kDir), "                               | before any entry\r\n");
  EXPECT_EQ(loose_text(OutputFormat::kJsonl),
            R"({"kind":"heading","text":"                               | before any entry"})"
            "\n");
  EXPECT_EQ(loose_text(OutputFormat::kCsv), "");
}

}  // namespace
}  // namespace vork

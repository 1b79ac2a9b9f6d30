/*
 * Checks how an entry line is cut into name, size and date, in the PCBoard columns and in layouts
 * built by hand. fields_of and learned_fields join the five values with bars, so that an empty
 * value keeps its place; iso_of gives the ISO date alone. Sizes and dates are found by column, so
 * the blanks in the sample lines count: adding or dropping one shifts what is read.
 */
#include "output/entry_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace vork {
namespace {

/// The fields of `line` in one line of text: name|size|number|date|iso.
std::string fields_of(const std::string& line) {
  const EntryFields f = entry_fields(line, kPcboardLayout);
  return std::string(f.name) + "|" + std::string(f.size) + "|" + std::string(f.size_number) + "|" +
         std::string(f.date) + "|" + std::string(f.iso_text());
}

TEST(EntryFields, ColumnsOfTheEntryLine) {
  EXPECT_EQ(fields_of("PKZ204G.EXE    202574  02-01-93  PKZIP v2.04g\r\n"),
            "PKZ204G.EXE|202574|202574|02-01-93|1993-02-01");
  // The byte in the size column is a letter, so the size runs back to the nearest blank and the
  // number stays empty.
  EXPECT_EQ(fields_of("WAREZ.ZIP       NUKED  02-12-95  Cracked\r\n"), "WAREZ.ZIP|NUKED||02-12-95|1995-02-12");
  EXPECT_EQ(fields_of("EMPTY.ZIP           0  02-15-95\r\n"), "EMPTY.ZIP|0|0|02-15-95|1995-02-15");
  // Leading zeros are skipped: 007 leaves 7, while 00 leaves nothing and gets a single 0 back, as
  // an empty number would mean text.
  EXPECT_EQ(fields_of("ZEROS.ZIP         007  02-15-95\r\n"), "ZEROS.ZIP|007|7|02-15-95|1995-02-15");
  EXPECT_EQ(fields_of("ZEROS.ZIP          00  02-15-95\r\n"), "ZEROS.ZIP|00|0|02-15-95|1995-02-15");
  // The name runs to its first blank; the size is the digits ending in its column.
  EXPECT_EQ(fields_of("MY FILE.ZIP     1 2 3  02-15-95\r\n"), "MY|3|3|02-15-95|1995-02-15");
  EXPECT_EQ(fields_of("LONGNAME.ZIP   12,345  02-15-95\r\n"), "LONGNAME.ZIP|12,345|12345|02-15-95|1995-02-15");
  // A short line: what columns there are, never the line end.
  EXPECT_EQ(fields_of("SHORT.ZIP\r\n"), "SHORT.ZIP||||");
  // Seven bytes remain for an eight-column date: they are kept as written, but no ISO date is
  // made.
  EXPECT_EQ(fields_of("A.ZIP               1  01-02-9\n"), "A.ZIP|1|1|01-02-9|");
  EXPECT_EQ(fields_of("\r\n"), "||||");
  EXPECT_EQ(fields_of(""), "||||");
}

/// The ISO date of an entry line dated `date`, or "none".
std::string iso_of(const std::string& date) {
  const EntryFields f = entry_fields("A.ZIP               1  " + date + "  text\r\n", kPcboardLayout);
  // The line was a temporary and is gone here, so the name, size and date views must not be read;
  // iso_text points into the array that `f` itself holds.
  return f.has_iso_date ? std::string(f.iso_text()) : "none";
}

/// The fields of `line` read in a learned layout.
std::string learned_fields(const std::string& line, DateShape shape, std::size_t date, std::size_t size,
                           bool year_first = false) {
  // The text column is set two past the date's end: 25 + 9 + 2 = 36 for a nine-column date in
  // column 25. It bounds the size in undated layouts only.
  ListingLayout layout{shape, date, size, date + date_width(shape) + 2, false, year_first};
  const EntryFields f = entry_fields(line, layout);
  return std::string(f.name) + "|" + std::string(f.size) + "|" + std::string(f.size_number) + "|" +
         std::string(f.date) + "|" + std::string(f.iso_text());
}

TEST(EntryFields, LearnedLayouts) {
  constexpr DateShape kMon = DateShape::kDdMonYy;
  EXPECT_EQ(learned_fields("AM80.ARJ       198,265  02-Sep-92  [02] Newest\r\n", kMon, 25, 22),
            "AM80.ARJ|198,265|198265|02-Sep-92|1992-09-02");
  EXPECT_EQ(learned_fields("1950S.ZIP        7571 19-jul-91  [03] 1950's\r\n", kMon, 23, 21),
            "1950S.ZIP|7571|7571|19-jul-91|1991-07-19");
  EXPECT_EQ(learned_fields("HABEGGER.587 23 Jul 87    14382 \"How\"\r\n", DateShape::kDdSpaceMonYy, 14, 31),
            "HABEGGER.587|14382|14382|23 Jul 87|1987-07-23");
  // Column 17 holds the 8, but the K after it rules out a number, so the size is extended right to
  // the blank, short of the date.
  EXPECT_EQ(learned_fields("90S.TXT         8K 12-05-89  Article\r\n", DateShape::kMmDdYy, 20, 17),
            "90S.TXT|8K||12-05-89|1989-12-05");
  EXPECT_EQ(learned_fields("DELETED1.ZIP DELETED 01-15-92  gone\r\n", DateShape::kMmDdYy, 22, 20),
            "DELETED1.ZIP|DELETED||01-15-92|1992-01-15");
  EXPECT_EQ(learned_fields("A.ZIP    12 31-Feb-92  x\r\n", kMon, 13, 11), "A.ZIP|12|12|31-Feb-92|");
  EXPECT_EQ(learned_fields("A.ZIP    12 94-12-31  x\r\n", DateShape::kMmDdYy, 13, 11, true),
            "A.ZIP|12|12|94-12-31|1994-12-31");
  EXPECT_EQ(learned_fields("A.ZIP    12 12/31/94  x\r\n", DateShape::kMmSlashDdYy, 13, 11),
            "A.ZIP|12|12|12/31/94|1994-12-31");
}

TEST(EntryFields, LayoutsLedByNamesHaveNoDate) {
  ListingLayout layout = name_led_layout(EntryLead::kName, 0, 14, false);
  // Takes `layout` by reference, so the calls after the reassignment below read their lines in the
  // second layout.
  const auto fields = [&](const std::string& line) {
    const EntryFields f = entry_fields(line, layout);
    return std::string(f.name) + "|" + (f.has_size ? std::string(f.size) + "|" + f.size_number : "null") + "|" +
           (f.has_date ? std::string(f.date) + "|" + std::string(f.iso_text()) : "null");
  };
  EXPECT_EQ(fields("DNS          Domain Name Service\r\n"), "DNS|null|null");
  EXPECT_EQ(fields("INTER42.doc  Interrupt list 08/07/94\r\n"), "INTER42.doc|null|null");
  layout = name_led_layout(EntryLead::kName, 20, 23, false);
  EXPECT_EQ(fields("2110KY.TXT      7592  ESC & CTRL sequences   (12-05-90)\r\n"), "2110KY.TXT|7592|7592|null");
  EXPECT_EQ(fields("BIG.ARC    1,234,567  Big\r\n"), "BIG.ARC|1,234,567|1234567|null");
  EXPECT_EQ(fields("K.ARC             12K  in K\r\n"), "K.ARC|12K||null");  // up to the column before the text
  // The size column exists but is blank here, which gives an empty size, not null.
  EXPECT_EQ(fields("GONE.ZIP              Offline\r\n"), "GONE.ZIP|||null");
}

TEST(EntryFields, IsoDateOfCalendarDatesOnly) {
  // A blank may stand for the leading zero of a month or day.
  EXPECT_EQ(iso_of(" 5-10-85"), "1985-05-10");
  EXPECT_EQ(iso_of("12- 1-00"), "2000-12-01");
  EXPECT_EQ(iso_of("01-01-79"), "2079-01-01");
  EXPECT_EQ(iso_of("01-01-80"), "1980-01-01");
  EXPECT_EQ(iso_of("12-31-99"), "1999-12-31");
  EXPECT_EQ(iso_of("02-29-96"), "1996-02-29");
  EXPECT_EQ(iso_of("02-29-00"), "2000-02-29");
  EXPECT_EQ(iso_of("02-29-95"), "none");
  EXPECT_EQ(iso_of("02-30-96"), "none");
  EXPECT_EQ(iso_of("04-31-95"), "none");
  EXPECT_EQ(iso_of("13-01-95"), "none");
  EXPECT_EQ(iso_of("00-10-95"), "none");
  EXPECT_EQ(iso_of("10-00-95"), "none");
  EXPECT_EQ(iso_of(" 0- 5-95"), "none");
  EXPECT_EQ(iso_of("01- 2- 5"), "none");  // the year has no blank
  EXPECT_EQ(iso_of("01/02/95"), "none");
  // One column off: the third byte is 0 where the separator must be.
  EXPECT_EQ(iso_of("1-02-95 "), "none");
  EXPECT_EQ(iso_of("0A-01-95"), "none");
}

}  // namespace
}  // namespace vork

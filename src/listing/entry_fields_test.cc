/*
 * Checks which columns entry_fields cuts from an entry line, and when it turns the date into an
 * ISO date. Both helpers flatten the result to text, so that one comparison covers a whole line:
 * fields_of joins five fields with bars, and iso_of sets a date into a fixed line and gives its
 * ISO form or "none".
 */
#include "listing/entry_fields.h"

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
  EXPECT_EQ(fields_of("PKZ204G.EXE    202574  02-01-93  PKZIP v2.04g\r\n"), "PKZ204G.EXE|202574|202574|02-01-93|1993-02-01");
  // NUKED is not all digits, so size_number stays empty and two bars meet, while the date is still
  // converted.
  EXPECT_EQ(fields_of("WAREZ.ZIP       NUKED  02-12-95  Cracked\r\n"), "WAREZ.ZIP|NUKED||02-12-95|1995-02-12");
  EXPECT_EQ(fields_of("EMPTY.ZIP           0  02-15-95\r\n"), "EMPTY.ZIP|0|0|02-15-95|1995-02-15");
  EXPECT_EQ(fields_of("ZEROS.ZIP         007  02-15-95\r\n"), "ZEROS.ZIP|007|7|02-15-95|1995-02-15");
  EXPECT_EQ(fields_of("ZEROS.ZIP          00  02-15-95\r\n"), "ZEROS.ZIP|00|0|02-15-95|1995-02-15");
  EXPECT_EQ(fields_of("MY FILE.ZIP     1 2 3  02-15-95\r\n"), "MY FILE.ZIP|1 2 3||02-15-95|1995-02-15");
  // A name of 12 characters and a size of 9 leave no blank between them: only the column numbers
  // part the two.
  EXPECT_EQ(fields_of("LONGNAME.ZIP123456789  02-15-95\r\n"), "LONGNAME.ZIP|123456789|123456789|02-15-95|1995-02-15");
  // A short line: what columns there are, never the line end.
  EXPECT_EQ(fields_of("SHORT.ZIP\r\n"), "SHORT.ZIP||||");
  // The date is cut short at seven characters, so it is kept as text but gets no ISO form.
  EXPECT_EQ(fields_of("A.ZIP               1  01-02-9\n"), "A.ZIP|1|1|01-02-9|");
  EXPECT_EQ(fields_of("\r\n"), "||||");
  EXPECT_EQ(fields_of(""), "||||");
}

/// The ISO date of an entry line dated `date`, or "none".
std::string iso_of(const std::string& date) {
  const EntryFields f = entry_fields("A.ZIP               1  " + date + "  text\r\n", kPcboardLayout);
  // iso_text views the array inside `f`. The name, size and date view the temporary line, which is
  // gone by now, so they must not be read here.
  return f.has_iso_date ? std::string(f.iso_text()) : "none";
}

TEST(EntryFields, IsoDateOfCalendarDatesOnly) {
  EXPECT_EQ(iso_of(" 5-10-85"), "1985-05-10");
  EXPECT_EQ(iso_of("12- 1-00"), "2000-12-01");
  // 79 and 80 stand on either side of the century split: years from 80 are 19xx, those below are
  // 20xx.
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
  // A blank tens column reads as 0, so the month here is 0, which no calendar has.
  EXPECT_EQ(iso_of(" 0- 5-95"), "none");
  EXPECT_EQ(iso_of("01- 2- 5"), "none");  // the year has no blank
  EXPECT_EQ(iso_of("01/02/95"), "none");
  EXPECT_EQ(iso_of("1-02-95 "), "none");
  EXPECT_EQ(iso_of("0A-01-95"), "none");
}

}  // namespace
}  // namespace vork

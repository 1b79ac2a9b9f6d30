#!/usr/bin/env python3
"""Holds the records of a vork run against the listing of the same run.

    records_check.py LISTING JSONL CSV COLUMNS [LISTING JSONL CSV COLUMNS ...]

LISTING is what vork wrote with --format=dir, JSONL and CSV what it wrote with
--format=jsonl and --format=csv, all three with the same switches; COLUMNS
the listing's columns as SHAPE,D,S,T,BAR (the date's shape MM-DD-YY,
MM/DD/YY, DD-Mon-YY or DD Mon YY; its first column; the size's last column;
the text's first column; "bar" or "nobar"), as the run learned them; for a
listing led by file names, padded to the text column, SHAPE is "names", D is
0 and S is 0 when the listing has no sizes: such records hold a null date
and iso_date, and a null size when there are no sizes. Every
JSON Lines record must parse with the json module and the CSV with the csv
module, both as UTF-8; the records, in order, must account for every line of
the listing: a header or heading record for a line the listing copies, an
entry record for an entry line and the description lines written for it, its
name (up to the first blank), size (the digits ending in the size's column,
or what stands there) and date those of the entry line's columns and its description
exactly the text of those lines; the CSV must hold one row per entry record
with the same fields. Prints a line for each three files, the number of
entries or what is wrong, and exits 1 when anything is wrong, else 0.
"""

import csv
import datetime
import json
import sys

NO_DESCRIPTION = b"No description used."
MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"]


class Columns:
    """Where the listing's fields stand, from a SHAPE,D,S,T,BAR argument."""

    def __init__(self, argument):
        shape, date, size, text_column, bar = argument.split(",")
        self.shape = shape
        self.dated = shape != "names"
        self.date = int(date)
        self.width = 8 if shape in ("MM-DD-YY", "MM/DD/YY") else 9
        self.size = int(size)
        self.prefix = int(text_column) - 1
        # How far a size written as it stands may reach: up to the date, or
        # without one up to the column before the text.
        self.size_bound = self.date if self.dated else self.prefix
        blanks = self.prefix - 2 if bar == "bar" else self.prefix
        self.continuation = b" " * blanks + (b"| " if bar == "bar" else b"")


class Mismatch(Exception):
    pass


def physical_lines(data):
    """The listing's lines, each with its own line end (the last may have none)."""
    lines, at = [], 0
    while at < len(data):
        lf = data.find(b"\n", at)
        end = len(data) if lf < 0 else lf + 1
        lines.append(data[at:end])
        at = end
    return lines


def without_end(line):
    if line.endswith(b"\r\n"):
        return line[:-2]
    if line.endswith(b"\n"):
        return line[:-1]
    return line


def text(raw):
    return raw.decode("cp437")


def iso_date(date, shape):
    """YYYY-MM-DD for a date of `shape` that is a day of the calendar, else None."""
    separator = {"MM-DD-YY": "-", "MM/DD/YY": "/", "DD-Mon-YY": "-", "DD Mon YY": " "}[shape]
    if len(date) == 9 and shape.startswith("DD"):
        if date[2] != separator or date[6] != separator or date[3:6].lower() not in MONTHS:
            return None
        date = f"{MONTHS.index(date[3:6].lower()) + 1:02d}-{date[0:2]}-{date[7:9]}"
    elif len(date) != 8 or date[2] != separator or date[5] != separator:
        return None

    def number(tens, ones, blank_tens):
        if not ones.isdigit() or not ones.isascii():
            return None
        if tens == " " and blank_tens:
            return int(ones)
        if not tens.isdigit() or not tens.isascii():
            return None
        return int(tens + ones)

    month = number(date[0], date[1], True)
    day = number(date[3], date[4], True)
    year = number(date[6], date[7], False)
    if month is None or day is None or year is None:
        return None
    year += 1900 if year >= 80 else 2000
    try:
        return datetime.date(year, month, day).isoformat()
    except ValueError:
        return None


def expect(what, one, other):
    if one != other:
        raise Mismatch(f"{what} differ: {one!r} against {other!r}")


class Listing:
    def __init__(self, data):
        self.lines = physical_lines(data)
        self.at = 0

    def next(self, what):
        if self.at >= len(self.lines):
            raise Mismatch(f"the listing ends before {what}")
        self.at += 1
        return self.lines[self.at - 1]


def size_field(text_bytes, size_column, bound, name_end):
    """The size as the record holds it: a number for the digits (and commas)
    that end in the size's column with a blank or the line's end after them,
    else what stands around that column short of column `bound`, as text."""
    last = size_column - 1
    if last >= len(text_bytes) or text_bytes[last:last + 1] == b" ":
        return ""
    begin = last + 1
    while begin > name_end and text_bytes[begin - 1:begin] in b"0123456789,":
        begin -= 1
    run = text_bytes[begin:last + 1]
    after = text_bytes[last + 1:last + 2]
    if run and run[:1].isdigit() and run[-1:].isdigit() and after in (b"", b" "):
        return int(run.replace(b",", b""))
    begin = last
    while begin > name_end and text_bytes[begin - 1:begin] != b" ":
        begin -= 1
    end = last + 1
    while end < len(text_bytes) and end + 1 < bound and text_bytes[end:end + 1] != b" ":
        end += 1
    return text(text_bytes[begin:end])


def check_entry(record, listing, columns):
    PREFIX = columns.prefix
    keys = ["kind", "name", "size", "date", "iso_date", "description"]
    expect("keys of an entry record", keys, list(record.keys()))
    line = listing.next(f"entry {record['name']!r}")
    where = f"entry line {listing.at} ({text(without_end(line))[:40]!r})"
    short = len(without_end(line)) < PREFIX and line != without_end(line)
    prefix = without_end(line) if short else line[:PREFIX]
    whole = without_end(line)
    name = whole.split(b" ")[0]
    expect(where + ", name", text(name), record["name"])
    size = size_field(whole, columns.size, columns.size_bound, len(name)) if columns.size else None
    expect(where + ", size", size, record["size"])
    if type(size) is int and type(record["size"]) is not int:
        raise Mismatch(f"{where}: the size {size!r} is a number but not a JSON number")
    if columns.dated:
        date = text(whole[columns.date - 1:columns.date - 1 + columns.width])
        expect(where + ", date", date, record["date"])
        expect(where + ", iso_date", iso_date(date, columns.shape), record["iso_date"])
    else:
        expect(where + ", date", None, record["date"])
        expect(where + ", iso_date", None, record["iso_date"])
    description = record["description"]
    # The entry's first text follows its prefix, or starts the next line
    # when the prefix is the whole of a short entry line.
    if short:
        if listing.at == len(listing.lines):
            expect(where + ", description at the end", [], description)
            return
        first = without_end(listing.next("the text of " + where))
        firsts = [first]
    else:
        rest = line[PREFIX:]
        if rest == b"" and listing.at == len(listing.lines):
            expect(where + ", description of the last entry", [], description)
            return
        # The text follows the 33 columns of the prefix; a listing whose
        # prefix ends before a column 33 that is no blank has it there.
        firsts = [without_end(rest)]
        if line[PREFIX - 1:PREFIX] != b" ":
            firsts.append(without_end(line[PREFIX - 1:]))
    if not description:
        if NO_DESCRIPTION not in firsts:
            expect(where + ", placeholder", firsts[0], NO_DESCRIPTION)
        return
    if description[0] not in [text(f) for f in firsts]:
        expect(where + ", description line 1", text(firsts[0]), description[0])
    for n, wanted in enumerate(description[1:], 2):
        line = listing.next(f"line {n} of {where}")
        if not line.startswith(columns.continuation):
            raise Mismatch(f"{where}: line {n} of its description is no continuation line: {line[:40]!r}")
        expect(f"{where}, description line {n}", text(without_end(line[PREFIX:])), wanted)


def check_jsonl(listing_data, jsonl_data, columns):
    if jsonl_data and not jsonl_data.endswith(b"\n"):
        raise Mismatch("the JSON Lines file does not end with a line feed")
    records = [json.loads(line) for line in jsonl_data.decode("utf-8").split("\n")[:-1]]
    listing = Listing(listing_data)
    for record in records:
        if record["kind"] in ("header", "heading"):
            expect("keys of a " + record["kind"] + " record", ["kind", "text"], list(record.keys()))
            line = listing.next(f"{record['kind']} {record['text'][:40]!r}")
            expect(f"line {listing.at}", text(without_end(line)), record["text"])
        elif record["kind"] == "entry":
            check_entry(record, listing, columns)
        else:
            raise Mismatch(f"a record of unknown kind {record['kind']!r}")
    if listing.at != len(listing.lines):
        raise Mismatch(f"line {listing.at + 1} of the listing and those after it have no record: "
                       f"{listing.lines[listing.at][:40]!r}")
    return [r for r in records if r["kind"] == "entry"]


def check_csv(entries, csv_path):
    with open(csv_path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))
    expect("the CSV header row", rows[0] if rows else None, ["name", "size", "date", "iso_date", "description"])
    expect("the number of CSV rows", len(rows) - 1, len(entries))
    for n, (row, entry) in enumerate(zip(rows[1:], entries), 2):
        wanted = [entry["name"], "" if entry["size"] is None else str(entry["size"]), entry["date"] or "",
                  entry["iso_date"] or "",
                  "\n".join(entry["description"])]
        expect(f"CSV row {n}", row, wanted)
    with open(csv_path, "rb") as f:
        if not f.read().endswith(b"\r\n"):
            raise Mismatch("the CSV does not end with CR LF")


def check(listing_path, jsonl_path, csv_path, columns):
    """The line to print for the three files of one run, and whether they hold."""
    with open(listing_path, "rb") as f:
        listing_data = f.read()
    with open(jsonl_path, "rb") as f:
        jsonl_data = f.read()
    try:
        entries = check_jsonl(listing_data, jsonl_data, Columns(columns))
        check_csv(entries, csv_path)
    except (Mismatch, ValueError, csv.Error, KeyError) as problem:
        return f"{listing_path}: {problem}", False
    return f"{len(entries)} entries", True


def main(paths):
    if not paths or len(paths) % 4 != 0:
        print(__doc__)
        return 2
    all_hold = True
    for at in range(0, len(paths), 4):
        line, holds = check(*paths[at:at + 4])
        print(line)
        all_hold = all_hold and holds
    return 0 if all_hold else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

/*
 * Checks finished JSON Lines or CSV text by parsing it again and returns the first broken
 * property, or the number of entries read. Each check validates the UTF-8 of the whole text first,
 * then moves a small cursor reader over it. JSON gets a fresh reader for every line, while one CSV
 * reader runs through the whole text. The readers only view the caller's bytes and decode no
 * values. A failure discards the count reached so far.
 */
#include "record_check.h"

#include <cstddef>
#include <cstdint>

namespace vork::fuzz {

namespace {

/// True when `text` is valid UTF-8 (no overlong forms, no surrogates).
bool valid_utf8(std::string_view text) {
  // The loop header has no step because each character moves `i` by its own length, one to four
  // bytes.
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    std::uint32_t code = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 could open only overlong forms of codes below 0x80, so two-byte leads start at C2.
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
      code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      code = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      code = b & 0x07u;
    } else {
      return false;
    }
    // `i + more` is the index of the last continuation byte, so a character cut off by the end of
    // the text is refused before any read past it.
    if (i + more >= text.size()) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0u) != 0x80u) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      code = (code << 6) | (c & 0x3Fu);
    }
    // A code too small for its length is overlong: E0 80 80 gives 0, below 0x800. Two-byte forms
    // need no such test, since lead C2 already gives at least 0x80.
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

/// A reader of one JSON Lines object at a time.
class JsonReader {
 public:
  explicit JsonReader(std::string_view line) : line_(line) {}

  /// Takes `literal` when it stands next.
  bool take(std::string_view literal) {
    // A failed take leaves `at_` where it was, so callers can chain alternatives with `||`. `at_`
    // never passes the end, which keeps substr from throwing.
    if (line_.substr(at_, literal.size()) != literal) return false;
    at_ += literal.size();
    return true;
  }

  /// Takes a string; false when none stands next or it is ill-formed.
  bool string() {
    if (!take("\"")) return false;
    while (at_ < line_.size()) {
      const char c = line_[at_++];
      if (c == '"') return true;
      // Without the cast, a UTF-8 byte of 0x80 or more would be negative where char is signed and
      // would pass for a control byte.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') continue;
      if (at_ >= line_.size()) return false;
      // The escaped byte is consumed here, so the quote in \" does not end the string.
      const char e = line_[at_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k) {
          if (at_ >= line_.size() ||
              std::string_view("0123456789abcdefABCDEF").find(line_[at_]) == std::string_view::npos) {
            return false;
          }
          ++at_;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  /// Takes a number as this program writes sizes: digits, no sign.
  bool number() {
    const std::size_t from = at_;
    while (at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '9') ++at_;
    // With no digit `at_` has not moved, and the caller may still try string().
    return at_ > from;
  }

  /// Takes an array of strings.
  bool strings() {
    if (!take("[")) return false;
    // The empty array is settled first; after that a string must follow every comma, so a trailing
    // comma fails.
    if (take("]")) return true;
    do {
      if (!string()) return false;
    } while (take(","));
    return take("]");
  }

  /// True when the whole line is read.
  bool done() const { return at_ == line_.size(); }

 private:
  std::string_view line_;
  std::size_t at_ = 0;
};

/// A reader of CSV fields.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  /// Takes one field, and in `quoted` whether it stood in quotes; false
  /// when it is ill-formed.
  bool field(bool& quoted) {
    quoted = at_ < text_.size() && text_[at_] == '"';
    // An unquoted field may be empty, and it stops before the comma or CR, which the caller takes.
    if (!quoted) {
      while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r') {
        if (text_[at_] == '"' || text_[at_] == '\n') return false;
        ++at_;
      }
      return true;
    }
    ++at_;
    while (at_ < text_.size()) {
      // In "a""b" the quote after a is followed by another, so both are passed as data; the one
      // after b stands alone and closes the field.
      if (text_[at_++] != '"') continue;
      if (at_ < text_.size() && text_[at_] == '"') {
        ++at_;
        continue;
      }
      return true;
    }
    return false;
  }

  /// Takes `literal` when it stands next.
  bool take(std::string_view literal) {
    if (text_.substr(at_, literal.size()) != literal) return false;
    at_ += literal.size();
    return true;
  }

  /// True when all of the text is read.
  bool done() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

RecordCheck check_json_lines(std::string_view out) {
  RecordCheck check;
  if (!valid_utf8(out)) return {"the JSON Lines are valid UTF-8", 0};
  if (!out.empty() && out.back() != '\n') return {"every JSON line ends in a line feed", 0};
  while (!out.empty()) {
    // `lf` is always found: the text ends in a line feed, and removing whole lines from the front
    // keeps that true until it is empty.
    const std::size_t lf = out.find('\n');
    JsonReader r(out.substr(0, lf));
    out.remove_prefix(lf + 1);
    if (r.take("{\"kind\":\"header\",\"text\":") || r.take("{\"kind\":\"heading\",\"text\":")) {
      if (!r.string() || !r.take("}") || !r.done()) return {"a header or heading object is well-formed", 0};
      continue;
    }
    const bool entry = r.take("{\"kind\":\"entry\",\"name\":") && r.string() && r.take(",\"size\":") &&
                       (r.take("null") || r.number() || r.string()) && r.take(",\"date\":") &&
                       (r.take("null") || r.string()) && r.take(",\"iso_date\":") && (r.take("null") || r.string()) &&
                       r.take(",\"description\":") && r.strings() && r.take("}") && r.done();
    if (!entry) return {"every JSON line is a header, heading or entry object, well-formed", 0};
    ++check.entries;
  }
  return check;
}

RecordCheck check_csv(std::string_view out) {
  RecordCheck check;
  if (!valid_utf8(out)) return {"the CSV is valid UTF-8", 0};
  CsvReader r(out);
  if (!r.take("name,size,date,iso_date,description\r\n")) return {"the CSV begins with its header row", 0};
  while (!r.done()) {
    bool quoted = false;
    // `quoted` is overwritten by each field, so after the loop it speaks for the fifth, the
    // description, which has no comma after it.
    for (int field = 0; field < 5; ++field) {
      if (!r.field(quoted)) return {"every CSV field is well-formed", 0};
      if (field < 4 && !r.take(",")) return {"every CSV row has five fields", 0};
    }
    if (!quoted) return {"the CSV description is quoted", 0};
    if (!r.take("\r\n")) return {"every CSV row ends in CR LF", 0};
    ++check.entries;
  }
  return check;
}

}  // namespace vork::fuzz

/*
 * Gathers text in memory and sends it to a descriptor only on a flush. The terminal and UTF-8
 * flags decide whether control sequences and converted glyphs enter the buffer. Hiding and showing
 * the cursor also informs the signal handlers, so that a stop can restore it.
 */
#include "platform/console.h"

#include <langinfo.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/job_control.h"
#include "platform/write_all.h"

namespace vork {

namespace {

// The signal handlers keep pointers to these bytes, so they must last as long as the process.
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kCursorShow = "\x1b[?25h";

}  // namespace

Console Console::for_fd(int fd) {
  const char* term = std::getenv("TERM");
  bool terminal = ::isatty(fd) == 1 && !(term != nullptr && std::strcmp(term, "dumb") == 0);
  // Must precede nl_langinfo: until the environment's locale is adopted, the codeset is that of
  // the "C" locale.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  return Console(fd, terminal, utf8);
}

void Console::printf(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) return;
  // The count leaves out the terminator: 255 characters fit in `small`, while 256 take the second
  // path.
  if (static_cast<std::size_t>(n) < sizeof small) {
    pending_.append(small, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  // The first pass used up `args`, so it is started afresh.
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  big.pop_back();
  pending_.append(big);
}

void Console::write_cp437(std::string_view text) {
  if (!utf8_) {
    write(text);
    return;
  }
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80) {
      pending_.append(kCp437Utf8[byte].view());
    } else if (byte == 0x10) {
      pending_.append(utf8_of(u'\u25BA').view());  // the right-pointing triangle glyph
    } else {
      pending_.push_back(ch);
    }
  }
}

void Console::flush() {
  // A console that fails is given up, never retried.
  if (fd_ >= 0) write_all(fd_, pending_.data(), pending_.size());
  pending_.clear();
}

void Console::cursor_hide() {
  if (!terminal_) return;
  write(kCursorHide);
  // A signal that stops or ends the process shows it again.
  note_cursor_hidden(fd_, kCursorShow, kCursorHide);
}

void Console::cursor_show() {
  if (terminal_) {
    note_cursor_shown();
    write(kCursorShow);
  }
  flush();
}

void Console::move_to_column(int column) {
  if (terminal_) printf("\x1b[%dG", column);
}

}  // namespace vork

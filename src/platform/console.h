#ifndef VORK_PLATFORM_CONSOLE_H_
#define VORK_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

namespace vork {

/// Standard output or standard error as the program's console: buffered
/// text, and the terminal controls (cursor, column moves) only when it is a
/// terminal. Console writes are never checked: a failing console changes no
/// run.
class Console {
 public:
  /// A console on `fd`; `terminal` and `utf8` say how it may be drawn on.
  Console(int fd, bool terminal, bool utf8) : fd_(fd), terminal_(terminal), utf8_(utf8) {}

  /// The console on `fd` (standard output or standard error), as the
  /// environment describes it: a terminal when `fd` is a tty and TERM is not
  /// "dumb"; UTF-8 when the locale's codeset is.
  static Console for_fd(int fd);

  /// A console that writes nothing, for a run that keeps its report to
  /// itself.
  static Console silent() { return Console(-1, false, false); }

  /// Appends text to the console buffer.
  void write(std::string_view text) { pending_.append(text); }

  /// Appends printf-style text.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  /// Appends text in the program's own code page 437, as UTF-8 glyphs when
  /// the console speaks UTF-8.
  void write_cp437(std::string_view text);

  /// Writes out everything buffered.
  void flush();

  /// True when the console is a terminal that takes control sequences.
  bool is_terminal() const { return terminal_; }

  /// The descriptor the console writes to; -1 for a silent one.
  int fd() const { return fd_; }

  /// Hides the text cursor (terminal only).
  void cursor_hide();

  /// Shows the text cursor again (terminal only), and flushes.
  void cursor_show();

  /// Moves to a 1-based column of the current row (terminal only).
  void move_to_column(int column);

 private:
  int fd_;
  bool terminal_;
  bool utf8_;
  std::string pending_;
};

}  // namespace vork

#endif  // VORK_PLATFORM_CONSOLE_H_

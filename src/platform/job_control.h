#ifndef VORK_PLATFORM_JOB_CONTROL_H_
#define VORK_PLATFORM_JOB_CONTROL_H_

#include <string_view>

namespace vork {

/// Installs what a stop (Ctrl-Z, SIGTSTP) and a continue (SIGCONT, as `fg`
/// sends it) do to a terminal console: the hidden cursor is shown before the
/// process stops, hidden again once it goes on, and the status line is drawn
/// again on the line the shell left the cursor on. A stop that is ignored at
/// start stays ignored.
void install_job_control();

/// Notes that the console on `fd` hid the cursor; `show` and `hide` are the
/// sequences that show and hide it, in static storage.
void note_cursor_hidden(int fd, std::string_view show, std::string_view hide);

/// Notes that the console shows the cursor again.
void note_cursor_shown();

/// Writes the sequence that shows the cursor to the console when the
/// cursor is hidden: for a signal handler about to end or stop the process.
/// Async-signal-safe.
void show_cursor_for_signal();

/// Names the status line on the screen, for a continue to draw again:
/// `label` (in static storage), followed by the percentage last noted when
/// `with_percentage`. An empty label: no status line is on the screen.
void set_status_line(std::string_view label, bool with_percentage);

/// Notes what the percentage of the status line shows now ("42.07%").
void note_percentage(std::string_view shown);

}  // namespace vork

#endif  // VORK_PLATFORM_JOB_CONTROL_H_

#include "platform/job_control.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vork {

namespace {

// What the stop and continue handlers read: the console's cursor and status
// line as the main flow last noted them. Lock-free atomics only, since the
// handlers may run on any thread at any moment.
std::atomic<bool> g_stop_handled{false};  ///< SIGTSTP was not ignored at start
std::atomic<bool> g_hidden{false};
std::atomic<int> g_console_fd{STDOUT_FILENO};  ///< where the console draws: standard output or error
std::atomic<const char*> g_show{nullptr};
std::atomic<std::size_t> g_show_length{0};
std::atomic<const char*> g_hide{nullptr};
std::atomic<std::size_t> g_hide_length{0};
std::atomic<const char*> g_label{nullptr};
std::atomic<std::size_t> g_label_length{0};  ///< 0: no status line on the screen
std::atomic<bool> g_with_percentage{false};
std::atomic<std::uint64_t> g_percentage{0};  ///< the percentage shown: its characters, then their count

/// The longest status line a continue draws again.
constexpr std::size_t kLongestLabel = 120;

/// Packs the characters of a percentage (up to seven) and their count into
/// one atomic word.
std::uint64_t pack(std::string_view text) {
  char bytes[8] = {};
  const std::size_t size = text.size() < 7 ? text.size() : 7;
  std::memcpy(bytes, text.data(), size);
  bytes[7] = static_cast<char>(size);
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

/// Appends `size` bytes at `data` to `text`, which holds `used` bytes.
void append(char* text, std::size_t& used, const char* data, std::size_t size) {
  std::memcpy(text + used, data, size);
  used += size;
}

/// Writes `size` bytes to the console, as far as they go.
void write_out(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(g_console_fd.load(std::memory_order_relaxed), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

extern "C" void on_stop_signal(int);

/// Gives SIGTSTP `handler`. SA_NODEFER leaves the signal unblocked while
/// the handler runs, so that the handler can stop the process by raising it
/// with its default action.
void set_stop_handler(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_NODEFER | SA_RESTART);
  ::sigaction(SIGTSTP, &action, nullptr);
}

/// Async-signal-safe: atomics, write(2), raise(3) and sigaction(2). The
/// handler is put back by the continue, not here: a stop that the system
/// discards (a process group without a shell to continue it) leaves the
/// default action, which discards the next one too.
extern "C" void on_stop_signal(int) {
  const int saved_errno = errno;
  show_cursor_for_signal();
  set_stop_handler(SIG_DFL);
  ::raise(SIGTSTP);  // the default action: the process stops here until it is continued
  errno = saved_errno;
}

/// Async-signal-safe: atomics, sigaction(2), memcpy(3) and write(2).
/// SA_RESTART keeps the reads and writes it lands in going.
extern "C" void on_continue_signal(int) {
  const int saved_errno = errno;
  if (g_stop_handled.load(std::memory_order_relaxed)) set_stop_handler(on_stop_signal);
  if (g_hidden.load(std::memory_order_acquire)) {
    char text[16 + kLongestLabel + 16];
    std::size_t used = 0;
    append(text, used, g_hide.load(std::memory_order_relaxed), g_hide_length.load(std::memory_order_relaxed));
    const std::size_t label_length = g_label_length.load(std::memory_order_acquire);
    if (label_length > 0) {
      text[used++] = '\r';
      append(text, used, g_label.load(std::memory_order_relaxed), label_length);
      if (g_with_percentage.load(std::memory_order_relaxed)) {
        const std::uint64_t word = g_percentage.load(std::memory_order_relaxed);
        char bytes[8];
        std::memcpy(bytes, &word, sizeof bytes);
        append(text, used, bytes, static_cast<std::size_t>(bytes[7]));
      }
    }
    write_out(text, used);
  }
  errno = saved_errno;
}

}  // namespace

void install_job_control() {
  struct sigaction current = {};
  if (::sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
    g_stop_handled.store(true, std::memory_order_relaxed);
    set_stop_handler(on_stop_signal);
  }
  struct sigaction action = {};
  action.sa_handler = on_continue_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGCONT, &action, nullptr);
}

void note_cursor_hidden(int fd, std::string_view show, std::string_view hide) {
  g_console_fd.store(fd, std::memory_order_relaxed);
  g_show.store(show.data(), std::memory_order_relaxed);
  g_show_length.store(show.size(), std::memory_order_relaxed);
  g_hide.store(hide.data(), std::memory_order_relaxed);
  g_hide_length.store(hide.size() < 16 ? hide.size() : 16, std::memory_order_relaxed);
  g_hidden.store(true, std::memory_order_release);
}

void note_cursor_shown() { g_hidden.store(false, std::memory_order_release); }

void show_cursor_for_signal() {
  if (g_hidden.load(std::memory_order_acquire)) {
    write_out(g_show.load(std::memory_order_relaxed), g_show_length.load(std::memory_order_relaxed));
  }
}

void set_status_line(std::string_view label, bool with_percentage) {
  if (label.empty() || label.size() > kLongestLabel) {
    g_label_length.store(0, std::memory_order_release);
    return;
  }
  g_label.store(label.data(), std::memory_order_relaxed);
  g_with_percentage.store(with_percentage, std::memory_order_relaxed);
  g_percentage.store(pack("00.00%"), std::memory_order_relaxed);
  g_label_length.store(label.size(), std::memory_order_release);
}

void note_percentage(std::string_view shown) { g_percentage.store(pack(shown), std::memory_order_relaxed); }

}  // namespace vork

#ifndef VORK_TESTS_BINARY_TEST_SUPPORT_H_
#define VORK_TESTS_BINARY_TEST_SUPPORT_H_

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "driver/exit_status.h"
#include "testing/listing_builders.h"

namespace vork::test {

/// True in a build under AddressSanitizer or ThreadSanitizer, whose shadow
/// memory no address space limit of a test leaves room for.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

/// The texts several test files look for.
inline constexpr const char* kDeleted = "(partial output file deleted)\n";
inline constexpr const char* kNotDeleted = "(error deleting partial file)\n";
inline constexpr const char* kCursorShow = "\x1b[?25h";
inline constexpr const char* kCursorHide = "\x1b[?25l";
/// Last night's listing, in the output a failed run may not touch.
inline constexpr const char* kPrevious = "LAST NIGHT'S LISTING\r\n";
/// The program that runs vork under resource limits.
inline constexpr const char* kPrlimit = "/usr/bin/prlimit";

/// True when the runs of this test process use the parallel pass: VORK_THREADS
/// asks for more than one thread.
bool parallel_pass_forced();

/// A fresh folder for one test's files, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// The path of `name` inside the folder.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  /// The folder itself.
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

/// Writes `bytes` to `path`, replacing it.
void write_file(const std::string& path, const std::string& bytes);

/// The whole content of `path`; empty when it cannot be read.
std::string read_file(const std::string& path);

/// True when `path` exists (of any kind).
bool file_exists(const std::string& path);

/// The names in folder `dir`, sorted: what a run left there.
std::vector<std::string> names_in(const std::string& dir);

/// True when `name` is that of a temporary file vork makes for the output
/// named `output`: ".OUTPUT.vork-" and six more characters.
bool is_temporary_of(const std::string& name, const std::string& output);

/// A FIFO that the test holds open for reading and writing, so that vork's
/// opens of it never block and its end comes only when the test closes it.
class HeldFifo {
 public:
  explicit HeldFifo(const std::string& path);
  ~HeldFifo() { close(); }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  /// Puts `bytes` into the FIFO (they must fit in it).
  void write(const std::string& bytes);
  /// Closes the test's end: a reader then meets the end of the data.
  void close();

 private:
  int fd_ = -1;
};

/// True once process `pid` sits blocked in system call `number` (0 read,
/// 1 write, 7 poll) on descriptor `fd` (any descriptor when `fd` is -1), within `seconds`.
bool wait_for_syscall(pid_t pid, int number, int fd, double seconds);

/// The system call a thread of VORK waits in for a pipe, a FIFO or a
/// terminal to have bytes: poll(2), before it reads.
inline constexpr int kWaitForInput = 7;

/// True once process `pid` has ended (it waits as a zombie for its parent)
/// within `seconds`; else false, with `where` telling the system call it sits in.
bool ends_within(pid_t pid, double seconds, std::string& where);

/// The descriptor process `pid` has open on `path`; -1 if none.
int descriptor_of(pid_t pid, const std::string& path);

/// The first child process of `pid` once it has one, within `seconds`; -1 if none came.
pid_t child_of(pid_t pid, double seconds);

/// What a finished process left behind.
struct RunResult {
  int status = -1;     ///< exit status, or -1 when it ended by a signal
  int signal = 0;      ///< the signal that ended it, or 0
  std::string output;  ///< everything it wrote to standard output
  std::string errors;  ///< everything it wrote to standard error
};

/// Runs `program` with `args` in `cwd` (or here), standard output and
/// standard error each into a pipe, standard input from /dev/null.
RunResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd = "");

/// Runs the vork binary with `args` in `cwd`, its standard output on `out`
/// and standard error into a pipe, and reads `keep` bytes from `reader`, the
/// reading end of the pipe or FIFO that vork writes its listing to, before
/// closing it, as `head -c` does: the reader goes away while vork still
/// writes. SIGPIPE is ignored from vork's start when `ignore_sigpipe`. Takes
/// `out` and `reader` and closes them.
RunResult run_vork_until_the_reader_leaves(const std::vector<std::string>& args, const std::string& cwd, int out,
                                           int reader, std::size_t keep, bool ignore_sigpipe);

/// Runs the vork binary under test with `args`.
RunResult run_vork(const std::vector<std::string>& args, const std::string& cwd = "");

/// What a run over a listing in a scratch folder wrote and said.
struct Cleaned {
  int status;
  std::string output;   ///< the output listing
  std::string console;  ///< standard output
  std::string errors;   ///< standard error
};

/// Runs vork over `input` (in.lst in a scratch folder) with `switches`.
Cleaned clean(const std::string& input, const std::vector<std::string>& switches = {});

/// Runs vork with fault seams: `seams` such as "--fail-delete", then vork's args.
RunResult run_vork_seam(const std::vector<std::string>& seams, const std::vector<std::string>& args,
                        const std::string& cwd = "");

/// A text of the telling length (one word): the strings that come to hold
/// it are the only allocations of their size a run makes.
std::string telling_text();

/// The seam that fails the allocations of the strings holding a telling
/// text: every one, or only the `nth`. Word wrap's buffer for an entry
/// whose first text it is takes the first, its working copy the second; a
/// STRIPDIZ line of it cannot be loaded.
std::string fail_telling_text(long nth = 0);

/// The seam that fails the buffers a run takes before its output exists.
std::string fail_run_buffers();

/// A process started in the background, with its output collected when it ends.
class Process {
 public:
  /// Starts `program`; with `pty` its standard output is a new pseudo-terminal
  /// (TERM=xterm), else a pipe.
  Process(const std::string& program, const std::vector<std::string>& args, bool pty);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  /// Reads output until `text` has appeared or `seconds` passed; true if seen.
  bool wait_for_output(const std::string& text, double seconds);
  /// Reads whatever output comes within `seconds`.
  void read_for(double seconds);
  /// Sends `sig` to the process.
  void send(int sig);
  /// Types `keys` on the pseudo-terminal (or writes them into the pipe).
  void type(const std::string& keys);
  /// Closes the test's end of the pseudo-terminal: the terminal hangs up.
  void hang_up();
  /// Everything read from the process so far.
  const std::string& output() const { return output_; }
  /// Waits for the end and collects the rest of the output.
  RunResult finish();
  /// The process id, to look at the running process under /proc.
  pid_t pid() const { return pid_; }

 private:
  /// Reads what is available within `ms` milliseconds; false at end of output.
  bool read_some(int ms);

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};

/// `text` as a pseudo-terminal shows it: every line feed preceded by a carriage return.
std::string on_pty(const std::string& text);

/// The console text less every line that holds one of `marks`, and on the
/// lines kept, from `cut_from` (when given) to the line's end: what two runs
/// that must report alike may still differ in (the elapsed time, the
/// output's name or size).
std::string console_without(const std::string& console, std::initializer_list<std::string_view> marks,
                            std::string_view cut_from = {});

/// The console text less the elapsed-time line, which may differ between runs.
inline std::string without_elapsed(const std::string& console) {
  return console_without(console, {"(Yikes and gadzooks!"});
}

/// True for six characters such as "42.07%": a percentage as the status line shows it.
bool is_percentage(const std::string& six);

}  // namespace vork::test

#endif  // VORK_TESTS_BINARY_TEST_SUPPORT_H_

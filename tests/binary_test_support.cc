/*
 * Starts a program as a child process and observes it from outside, through pipes or a
 * pseudo-terminal, its wait status and its entries under /proc. A one-shot run forks, enters
 * exec_child, drains the pipes until they close, then reaps the child and returns a RunResult.
 * Process instead keeps the child alive between steps: a test waits for output or for a system
 * call, sends a signal, then calls finish. Its reads all append to output_, so text received while
 * waiting is still in the final result. Reaping sets pid_ to -1, which ends the object's claim on
 * the child.
 */
#include "binary_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/output_file.h"
#include "testing/failing_allocation.h"

namespace vork::test {

ScratchDir::ScratchDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/vork-test-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string;
  // dir_ takes it only after the folder exists.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
  // Binary mode on both the write and the read side keeps "\r\n" and other bytes exactly as the
  // test gave them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened yields an empty string, so a caller that must tell it from an
  // empty file checks file_exists too.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // gone.
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare against a literal list. Names
  // starting with a dot come before those starting with a letter.
  std::sort(names.begin(), names.end());
  return names;
}

bool is_temporary_of(const std::string& name, const std::string& output) {
  // For "out.lst" the prefix is ".out.lst.vork-", 14 characters, so a match is 20 long; the last
  // six may be anything.
  const std::string prefix = "." + output + ".vork-";
  return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

HeldFifo::HeldFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // Opening a FIFO read-write does not wait for a peer on Linux. Holding both ends means the
  // program's own open does not block either, and a reader sees no end of file until close().
  // O_CLOEXEC keeps an exec'd child from inheriting a copy that would hold the FIFO open.
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("open of the FIFO failed");
}

void HeldFifo::write(const std::string& bytes) {
  if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("the bytes do not fit in the FIFO");
  }
}

void HeldFifo::close() {
  if (fd_ >= 0) ::close(fd_);
  // The -1 makes a repeated close harmless.
  fd_ = -1;
}

bool wait_for_syscall(pid_t pid, int number, int fd, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Any of its threads: with several, the file is read by one and written by another.
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream in(task.path() / "syscall");
      // The file starts with the call number and its arguments in hex, so "1 0x1 ..." matches
      // number 1 with fd 1. A thread that is not blocked reads "running", and the failed
      // extraction stores 0 in nr; the stream must therefore be tested before nr is compared. A
      // negative fd accepts any first argument.
      long nr = -1;
      std::string first_arg;
      if (in >> nr >> first_arg && nr == number) {
        if (fd < 0 || std::stol(first_arg, nullptr, 16) == fd) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Does not reap: a zombie counts as ended and is left for waitpid. With seconds 0 the loop is
// skipped, and the call just fills `where` with the current system call line.
bool ends_within(pid_t pid, double seconds, std::string& where) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string proc = "/proc/" + std::to_string(pid);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat(proc + "/stat");
    std::string pid_field, name, state;
    if (!(stat >> pid_field >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream syscall(proc + "/syscall");
  std::getline(syscall, where);
  return false;
}

int descriptor_of(pid_t pid, const std::string& path) {
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    // The kernel's link holds the resolved absolute path, so `path` must be spelled that way to
    // match.
    if (std::filesystem::read_symlink(fd.path(), error) == path) return std::stoi(fd.path().filename().string());
  }
  return -1;
}

pid_t child_of(pid_t pid, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // This list holds the children forked by the main thread; the first one is returned, or -1 at
  // the deadline.
  const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(children);
    pid_t child = -1;
    if (in >> child) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

namespace {

/// The argv array for exec.
std::vector<char*> argv_for(const std::string& program, const std::vector<std::string>& args) {
  // The array borrows its pointers from program and args, which must outlive it; execv needs the
  // closing null.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

/// The child's side: standard input from /dev/null, then exec.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0) ::dup2(null_fd, STDIN_FILENO);
  // The folder changes before exec, so a relative program path would be resolved against cwd.
  // Failures leave through _exit, because returning would let a second copy of the test runner go
  // on.
  if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
  std::vector<char*> argv = argv_for(program, args);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

/// Turns a wait status into a RunResult.
void record_status(int wstatus, RunResult& result) {
  // Just one of the two fields is set; the other keeps its initial value, which tells an exit from
  // a death by signal.
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    ::setenv("TERM", "xterm", 1);
    exec_child(program, args, cwd);
  }
  ::close(out[1]);
  ::close(err[1]);
  RunResult result;
  // Both pipes are drained together, so that neither fills up and stalls the child.
  struct pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.output, &result.errors};
  char buf[65536];
  // poll skips negative descriptors, so setting fd to -1 retires a pipe, and the loop ends when
  // both are retired. End of file can only arrive because the parent closed its own write ends
  // above.
  while (p[0].fd >= 0 || p[1].fd >= 0) {
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || p[i].revents == 0) continue;
      ssize_t n = ::read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(p[i].fd);
        p[i].fd = -1;
      }
    }
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  record_status(wstatus, result);
  return result;
}

// Takes over `out` and `reader` and closes both. The first `keep` bytes are read and dropped, not
// stored in the result; after that the child writes to an output whose reader has gone.
RunResult run_vork_until_the_reader_leaves(const std::vector<std::string>& args, const std::string& cwd, int out,
                                           int reader, std::size_t keep, bool ignore_sigpipe) {
  int err[2];
  if (::pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // A copy of `reader` left in the child would keep the read side open, and its writes would
    // never find the reader gone. An ignored SIGPIPE, set next, survives exec.
    for (int fd : {out, reader, err[0], err[1]}) ::close(fd);
    ::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
    exec_child(VORK_BINARY, args, cwd);
  }
  ::close(out);
  ::close(err[1]);
  char buf[65536];
  for (std::size_t got = 0; got < keep;) {
    // The limit stops reading at exactly `keep`: for 100000, the first read asks for 65536 bytes
    // and, if filled, the second for 34464.
    const ssize_t n = ::read(reader, buf, std::min(sizeof buf, keep - got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(reader);
  RunResult result;
  for (;;) {
    const ssize_t n = ::read(err[0], buf, sizeof buf);
    if (n > 0) {
      result.errors.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(err[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  record_status(wstatus, result);
  return result;
}

bool parallel_pass_forced() {
  const char* value = std::getenv("VORK_THREADS");
  // Unset, non-numeric and "1" all give false; "2" gives true.
  return value != nullptr && std::atoi(value) > 1;
}

RunResult run_vork(const std::vector<std::string>& args, const std::string& cwd) {
  return run_program(VORK_BINARY, args, cwd);
}

RunResult run_vork_seam(const std::vector<std::string>& seams, const std::vector<std::string>& args,
                        const std::string& cwd) {
  std::vector<std::string> all = seams;
  // The separator divides seam switches from the program's own arguments, as in "--fail-delete --
  // in.lst out.lst".
  all.emplace_back("--");
  all.insert(all.end(), args.begin(), args.end());
  return run_program(VORK_SEAM_BINARY, all, cwd);
}

std::string telling_text() { return std::string(kTellingLength, 'x'); }

std::string fail_telling_text(long nth) {
  // Built by appending: g++ 12 at -O3 falsely flags "literal" + temporary
  // with -Wrestrict.
  std::string seam = "--fail-allocation=";
  seam.append(std::to_string(kTellingBytes));
  // An nth of 0 leaves the suffix out; 2 appends ":2".
  if (nth != 0) seam.append(":").append(std::to_string(nth));
  return seam;
}

std::string fail_run_buffers() { return "--fail-allocation=" + std::to_string(OutputFile::kBufferSize); }

// Under a pty, standard output and error both reach output_; with a pipe, only standard output
// does and errors go to the test's own. Standard input is /dev/null either way, since exec_child
// replaces it.
Process::Process(const std::string& program, const std::vector<std::string>& args, bool pty) {
  if (pty) {
    int master = -1;
    pid_ = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm", 1);
      exec_child(program, args, "");
    }
    fd_ = master;
  } else {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      exec_child(program, args, "");
    }
    ::close(fds[1]);
    fd_ = fds[0];
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

Process::~Process() {
  // The guard matters: after finish pid_ is -1, and kill with -1 signals every process the user
  // may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) ::close(fd_);
}

// True means more may come, including when nothing arrived within `ms`; false means the output has
// ended or was hung up.
bool Process::read_some(int ms) {
  if (fd_ < 0) {
    // Hung up: nothing more to read, only the end to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
  }
  struct pollfd p = {fd_, POLLIN, 0};
  int r = ::poll(&p, 1, ms);
  if (r <= 0) return true;
  char buf[65536];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  return false;  // end of output (EIO on a pty whose child is gone)
}

bool Process::wait_for_output(const std::string& text, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Searches everything received so far, so text split over two reads is found and text from an
  // earlier step matches at once.
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!read_some(20)) return output_.find(text) != std::string::npos;
  }
  return true;
}

void Process::read_for(double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline && read_some(10)) {
  }
}

// Call it before finish, while pid_ still names the child.
void Process::send(int sig) { ::kill(pid_, sig); }

void Process::type(const std::string& keys) {
  if (::write(fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("typing on the terminal failed");
  }
}

void Process::hang_up() {
  // Closing the master hangs up the child's terminal. finish still works afterwards: read_some
  // returns false and it goes straight to the blocking waitpid.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

RunResult Process::finish() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (read_some(50) && std::chrono::steady_clock::now() < deadline) {
    int wstatus = 0;
    // The child may end while output is still buffered, so it is reaped here and the rest is
    // drained before the result is built. If the output ends first, the loop stops and the waitpid
    // below collects the status.
    if (::waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      while (read_some(10)) {
        if (std::chrono::steady_clock::now() > deadline) break;
      }
      RunResult result;
      record_status(wstatus, result);
      result.output = output_;
      pid_ = -1;
      return result;
    }
  }
  RunResult result;
  int wstatus = 0;
  ::waitpid(pid_, &wstatus, 0);
  pid_ = -1;
  record_status(wstatus, result);
  result.output = output_;
  return result;
}

std::string on_pty(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // Mirrors a terminal's default output processing, which sends "\n" as "\r\n".
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

std::string console_without(const std::string& console, std::initializer_list<std::string_view> marks,
                            std::string_view cut_from) {
  std::string kept;
  std::size_t at = 0;
  while (at < console.size()) {
    std::size_t end = console.find('\n', at);
    end = end == std::string::npos ? console.size() : end + 1;
    const std::string_view line = std::string_view(console).substr(at, end - at);
    at = end;
    bool marked = false;
    for (std::string_view mark : marks) marked = marked || line.find(mark) != std::string_view::npos;
    if (marked) continue;
    // The cut takes the line end with it, joining the next line on: "ab 12\ncd\n" cut from " 12"
    // gives "abcd\n". A line without cut_from is kept whole.
    kept += cut_from.empty() ? line : line.substr(0, line.find(cut_from));
  }
  return kept;
}

bool is_percentage(const std::string& six) {
  auto digit = [&](std::size_t i) { return six[i] >= '0' && six[i] <= '9'; };
  // The length is tested first, so digit never indexes past a short string. "00.00%" passes;
  // "100.00%" has seven characters and fails.
  return six.size() == 6 && digit(0) && digit(1) && six[2] == '.' && digit(3) && digit(4) && six[5] == '%';
}

Cleaned clean(const std::string& input, const std::vector<std::string>& switches) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), input);
  // Relative names with the scratch folder as working directory keep its random name out of the
  // arguments. Without an output file, the cleaned text comes back empty.
  std::vector<std::string> args = {"in.lst", "out.lst"};
  args.insert(args.end(), switches.begin(), switches.end());
  RunResult r = run_vork(args, dir.dir());
  return {r.status, read_file(dir.path("out.lst")), r.output, r.errors};
}

}  // namespace vork::test

// The output replaced whole: written beside its name and renamed over it once
// complete, so that a run that fails leaves a previous output as it was and
// nothing else behind; and the outputs that are written directly, as ever.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";

/// A listing of `entries` entries with a continuation line each.
std::string listing(int entries) {
  return files_of_the_week({"A @X0Fgood file", false, "with a second line of text"}, entries);
}

/// What `args` write as output: a run of vork into a folder of its own.
std::string reference_output(const std::string& input, const std::vector<std::string>& switches = {}) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), input);
  std::vector<std::string> args = {dir.path("in.lst"), dir.path("out.lst")};
  args.insert(args.end(), switches.begin(), switches.end());
  EXPECT_EQ(run_vork(args).status, kExitOk);
  return read_file(dir.path("out.lst"));
}

/// The mode bits of `path`.
mode_t mode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Replace, PreviousOutputSurvivesEveryFailedRun) {
  struct Case {
    const char* what;
    std::vector<std::string> seams;     ///< faults of vork_seam
    std::vector<std::string> switches;  ///< after the two file names
    const char* file_size_limit;        ///< bytes the output may hold, or nullptr
    int status;
  };
  const Case cases[] = {
      {"list missing", {}, {"-5", "nolist.txt"}, nullptr, kExitDizOpen},
      {"list without a ratio", {}, {"-p", "strip.diz"}, nullptr, kExitInvalidRatio},
      {"no memory for the list", {fail_telling_text()}, {"-5", "long.diz"}, nullptr, kExitDizMemory},
      {"list unreadable", {"--fail-reads=strip.diz:0"}, {"-5", "strip.diz"}, nullptr, kExitReadError},
      {"listing unreadable halfway", {"--fail-reads=in.lst:20000"}, {}, nullptr, kExitReadError},
      {"no word-wrap buffer", {fail_telling_text()}, {"-w"}, nullptr, kExitPassMemory},
      {"no word-wrap copy", {fail_telling_text(2)}, {"-w"}, nullptr, kExitWrapCopyMemory},
      {"file-size limit", {}, {}, "4096", kExitWriteError},
  };
  // The last entry's text is one the memory seams can fail.
  const std::string input = listing(2000) + entry("LONG.ZIP", "1", telling_text()) + "\r\n";
  for (const Case& c : cases) {
    if (c.file_size_limit != nullptr && !file_exists(kPrlimit)) continue;
    for (bool previous : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (previous ? ", previous output" : ", no previous output"));
      ScratchDir dir;
      write_file(dir.path("in.lst"), input);
      write_file(dir.path("strip.diz"), "second line\r\n");
      write_file(dir.path("long.diz"), telling_text() + "\r\n");
      if (previous) write_file(dir.path("out.lst"), kPrevious);
      const std::vector<std::string> before = names_in(dir.dir());

      std::vector<std::string> args;
      if (c.file_size_limit != nullptr) args = {std::string("--fsize=") + c.file_size_limit, VORK_SEAM_BINARY};
      args.insert(args.end(), c.seams.begin(), c.seams.end());
      args.insert(args.end(), {"--", "in.lst", "out.lst"});
      args.insert(args.end(), c.switches.begin(), c.switches.end());
      const RunResult r = run_program(c.file_size_limit != nullptr ? kPrlimit : VORK_SEAM_BINARY, args, dir.dir());

      EXPECT_EQ(r.status, c.status) << r.output;
      EXPECT_EQ(names_in(dir.dir()), before);
      if (previous) {
        EXPECT_EQ(read_file(dir.path("out.lst")), kPrevious);
      }
    }
  }
}

TEST(Replace, OutputOfTheLongestNameIsReplacedToo) {
  // The temporary file's name repeats a shortened output name, so that it
  // fits where the output's own name just fits.
  ScratchDir dir;
  const std::string name = std::string(251, 'n') + ".lst";
  write_file(dir.path("in.lst"), listing(20) + entry("LONG.ZIP", "1", telling_text()) + "\r\n");
  write_file(dir.path(name), kPrevious);
  const RunResult failed = run_vork_seam({fail_telling_text()}, {"in.lst", name, "-w"}, dir.dir());
  EXPECT_EQ(failed.status, kExitPassMemory) << failed.output;
  EXPECT_EQ(read_file(dir.path(name)), kPrevious);
  EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"in.lst", name}));
}

TEST(Replace, CompleteRunTakesTheModeOfThePreviousOutput) {
  struct Case {
    int previous_mode;  ///< -1: no previous output
    const char* umask;
    mode_t expected;
  };
  const Case cases[] = {
      {-1, "022", 0644}, {-1, "077", 0600}, {-1, "002", 0664},      // a new file: 0666 less the umask
      {0600, "022", 0600}, {0640, "077", 0640}, {0755, "022", 0755}, {0604, "002", 0604},
  };
  const std::string input = listing(20);
  const std::string reference = reference_output(input);
  for (const Case& c : cases) {
    SCOPED_TRACE("previous mode " + std::to_string(c.previous_mode) + ", umask " + c.umask);
    ScratchDir dir;
    write_file(dir.path("in.lst"), input);
    if (c.previous_mode >= 0) {
      write_file(dir.path("out.lst"), kPrevious);
      ASSERT_EQ(::chmod(dir.path("out.lst").c_str(), static_cast<mode_t>(c.previous_mode)), 0);
    }
    const RunResult r = run_program(
        "/bin/sh", {"-c", std::string("umask ") + c.umask + "; exec \"$@\"", "sh", VORK_BINARY, "in.lst", "out.lst"},
        dir.dir());
    EXPECT_EQ(r.status, kExitOk) << r.output;
    EXPECT_EQ(read_file(dir.path("out.lst")), reference);
    EXPECT_EQ(mode_of(dir.path("out.lst")), c.expected);
    EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"in.lst", "out.lst"}));
  }
}

TEST(Replace, CompleteRunKeepsTheOwnerOfThePreviousOutput) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the previous output another owner needs root";
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing(20));
  write_file(dir.path("out.lst"), kPrevious);
  ASSERT_EQ(::chown(dir.path("out.lst").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(dir.path("out.lst").c_str(), 0640), 0);
  const RunResult r = run_vork({"in.lst", "out.lst"}, dir.dir());
  EXPECT_EQ(r.status, kExitOk) << r.output;
  struct stat st;
  ASSERT_EQ(::stat(dir.path("out.lst").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(read_file(dir.path("out.lst")), kPrevious);
}

TEST(Replace, SymbolicLinkOutputStaysALinkToTheNewListing) {
  struct Case {
    const char* what;
    std::string link;       ///< what the link out.lst holds, relative to the folder
    std::string target;     ///< the file it names, in the folder "real"
    bool target_exists;
  };
  const Case cases[] = {
      {"relative link to a listing", "real/out.lst", "out.lst", true},
      {"relative link to a listing not made yet", "real/new.lst", "new.lst", false},
      {"link to a link", "hop.lst", "out.lst", true},
  };
  const std::string input = listing(20);
  const std::string reference = reference_output(input);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    write_file(dir.path("in.lst"), input);
    ASSERT_EQ(::mkdir(dir.path("real").c_str(), 0755), 0);
    if (c.target_exists) write_file(dir.path("real/" + c.target), kPrevious);
    ASSERT_EQ(::symlink(c.link.c_str(), dir.path("out.lst").c_str()), 0);
    if (c.link == "hop.lst") {
      ASSERT_EQ(::symlink(("real/" + c.target).c_str(), dir.path("hop.lst").c_str()), 0);
    }
    const std::vector<std::string> names_before = names_in(dir.dir());

    const RunResult r = run_vork({"in.lst", "out.lst"}, dir.dir());
    EXPECT_EQ(r.status, kExitOk) << r.output;
    struct stat st;
    ASSERT_EQ(::lstat(dir.path("out.lst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    char held[256] = {};
    ASSERT_GT(::readlink(dir.path("out.lst").c_str(), held, sizeof held - 1), 0);
    EXPECT_EQ(held, c.link);
    EXPECT_EQ(read_file(dir.path("real/" + c.target)), reference);
    EXPECT_EQ(names_in(dir.dir()), names_before);
    EXPECT_EQ(names_in(dir.path("real")), std::vector<std::string>{c.target});
  }
}

TEST(Replace, LinkPlantedByAnotherUserInASharedFolderIsNotFollowedByHand) {
  // In a folder such as /tmp, anyone may plant a link named as the output
  // that points at a file of the user's. VORK must not follow it itself,
  // into a temporary file beside that file: it opens the name, and the
  // system's rule for such links (fs.protected_symlinks) decides.
  if (::geteuid() != 0) GTEST_SKIP() << "a link owned by another user needs root";
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing(20));
  ASSERT_EQ(::mkdir(dir.path("shared").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(dir.path("shared").c_str(), 01777), 0);
  ASSERT_EQ(::mkdir(dir.path("mine").c_str(), 0755), 0);
  write_file(dir.path("mine/precious.lst"), kPrevious);
  ASSERT_EQ(::symlink(dir.path("mine/precious.lst").c_str(), dir.path("shared/out.lst").c_str()), 0);
  ASSERT_EQ(::lchown(dir.path("shared/out.lst").c_str(), 65534, 65534), 0);
  const std::string protection = read_file("/proc/sys/fs/protected_symlinks");
  struct stat before;
  ASSERT_EQ(::stat(dir.path("mine/precious.lst").c_str(), &before), 0);

  const RunResult r = run_vork({"in.lst", "shared/out.lst", "-q"}, dir.dir());
  if (protection.starts_with("1")) {
    EXPECT_EQ(r.status, kExitOutputCreate) << r.output;
    EXPECT_EQ(read_file(dir.path("mine/precious.lst")), kPrevious);
  } else {
    // The system follows such links: written through the link, directly.
    EXPECT_EQ(r.status, kExitOk) << r.output;
    EXPECT_EQ(read_file(dir.path("mine/precious.lst")), reference_output(listing(20)));
  }
  // Never replaced by hand: the target is the same file, no temporary file
  // stands beside it, and the link is still the other user's link.
  struct stat after;
  ASSERT_EQ(::stat(dir.path("mine/precious.lst").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(names_in(dir.path("mine")), std::vector<std::string>{"precious.lst"});
  struct stat link;
  ASSERT_EQ(::lstat(dir.path("shared/out.lst").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
}

TEST(Replace, FifoOutputIsWrittenDirectly) {
  // Renamed over, the FIFO would become a regular file; its reader gets the
  // listing instead, and the FIFO stays.
  ScratchDir dir;
  const std::string input = listing(3000);
  write_file(dir.path("in.lst"), input);
  ASSERT_EQ(::mkfifo(dir.path("out.fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(dir.path("out.fifo").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  });
  const RunResult r = run_vork({"in.lst", "out.fifo"}, dir.dir());
  reader.join();
  EXPECT_EQ(r.status, kExitOk) << r.output;
  EXPECT_EQ(received, reference_output(input));
  struct stat st;
  ASSERT_EQ(::lstat(dir.path("out.fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"in.lst", "out.fifo"}));
}

/// A scratch folder with a subfolder "ro" that takes no new file, holding a
/// writable out.lst, and the command that runs vork as a user the folder
/// refuses: as root, whom no permission bits stop, vork runs as nobody.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder() {
    ::chmod(dir.dir().c_str(), 0755);
    ::mkdir(dir.path("ro").c_str(), 0755);
    write_file(dir.path("ro/out.lst"), kPrevious);
    ::chmod(dir.path("ro/out.lst").c_str(), 0666);
    ::chmod(dir.path("ro").c_str(), 0555);
  }
  ~ReadOnlyFolder() { ::chmod(dir.path("ro").c_str(), 0755); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  /// Runs vork with `args`, as nobody when the test runs as root.
  RunResult run(const std::vector<std::string>& args) const {
    std::vector<std::string> all;
    if (::geteuid() == 0) all = {"--reuid=65534", "--regid=65534", "--clear-groups", VORK_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return ::geteuid() == 0 ? run_program(kSetpriv, all) : run_program(VORK_BINARY, args);
  }

  ScratchDir dir;
};

TEST(Replace, WritableOutputInAFolderThatTakesNoNewFileIsWrittenDirectly) {
  if (::geteuid() == 0 && !file_exists(kSetpriv)) GTEST_SKIP() << "root needs setpriv to run vork as a user";
  ReadOnlyFolder folder;
  const std::string input = listing(20);
  write_file(folder.dir.path("in.lst"), input);
  write_file(folder.dir.path("strip.diz"), "second line\r\n");
  ::chmod(folder.dir.path("in.lst").c_str(), 0644);
  ::chmod(folder.dir.path("strip.diz").c_str(), 0644);
  const std::string in = folder.dir.path("in.lst");
  const std::string out = folder.dir.path("ro/out.lst");

  // A run that ends before the pass leaves the content: it is emptied only
  // when the listing is written.
  RunResult early = folder.run({in, out, "-p", folder.dir.path("strip.diz")});
  EXPECT_EQ(early.status, kExitInvalidRatio) << early.output;
  EXPECT_EQ(read_file(out), kPrevious);

  RunResult r = folder.run({in, out});
  EXPECT_EQ(r.status, kExitOk) << r.output;
  EXPECT_EQ(read_file(out), reference_output(input));
  EXPECT_EQ(names_in(folder.dir.path("ro")), std::vector<std::string>{"out.lst"});

  // A name not in use there cannot be created at all, as ever.
  RunResult refused = folder.run({in, folder.dir.path("ro/new.lst")});
  EXPECT_EQ(refused.status, kExitOutputCreate);
  EXPECT_EQ(names_in(folder.dir.path("ro")), std::vector<std::string>{"out.lst"});
}

}  // namespace
}  // namespace vork::test

// The output replaced whole: written beside its name and renamed over it once
// complete, so that a run that fails leaves a previous output as it was and
// nothing else behind; the outputs that a rename cannot replace, refused
// untouched; and the outputs that are written directly, as ever.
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
      {-1, "022", 0644},   {-1, "077", 0600},   {-1, "002", 0664},  // a new file: 0666 less the umask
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
    std::string link;    ///< what the link out.lst holds, relative to the folder
    std::string target;  ///< the file it names, in the folder "real"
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

/// The uid that runs vork in the tests below: an ordinary user. As root,
/// whom no permission bits stop, vork runs as nobody; else as this user.
uid_t runner() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

/// A user who is neither root, nor the runner, nor the owner of a folder:
/// the owner of a link planted in a shared folder.
constexpr uid_t kAnotherUser = 65533;

/// A scratch folder laid out as a shared host has it, for the runner:
///   in.lst            the listing, readable by all
///   locked.lst        a previous output the runner may not write (0444)
///   ro/out.lst        a previous output the runner may write, in a folder
///                     that takes no new file (0555)
///   sticky/           a sticky folder anyone may write to, root's as root
///     theirs.lst      a previous output of root's, that anyone may write
///     mine.lst        a previous output of the runner's
///     planted.lst     another user's link to mine/precious.lst
///     own.lst         the runner's link to mine/linked.lst
///   mine/             the runner's folder, with precious.lst and linked.lst
///   hop.lst           a link to sticky/planted.lst
/// Files of another user's are made only as root (`shared`).
class SharedHost {
 public:
  explicit SharedHost(const std::string& input) : shared(::geteuid() == 0) {
    ::chmod(dir.dir().c_str(), 0755);
    write_file(dir.path("in.lst"), input);
    ::chmod(dir.path("in.lst").c_str(), 0644);
    write_file(dir.path("locked.lst"), kPrevious);
    ::chmod(dir.path("locked.lst").c_str(), 0444);
    ::mkdir(dir.path("ro").c_str(), 0755);
    write_file(dir.path("ro/out.lst"), kPrevious);
    ::chmod(dir.path("ro/out.lst").c_str(), 0666);
    ::chmod(dir.path("ro").c_str(), 0555);
    if (!shared) return;
    ::mkdir(dir.path("sticky").c_str(), 0755);
    ::chmod(dir.path("sticky").c_str(), 01777);
    ::mkdir(dir.path("mine").c_str(), 0755);
    for (const char* name : {"sticky/theirs.lst", "sticky/mine.lst", "mine/precious.lst", "mine/linked.lst"}) {
      write_file(dir.path(name), kPrevious);
    }
    ::chmod(dir.path("sticky/theirs.lst").c_str(), 0666);
    for (const char* name : {"mine", "sticky/mine.lst", "mine/precious.lst", "mine/linked.lst"}) {
      ::chown(dir.path(name).c_str(), runner(), runner());
    }
    ::symlink(dir.path("mine/precious.lst").c_str(), dir.path("sticky/planted.lst").c_str());
    ::lchown(dir.path("sticky/planted.lst").c_str(), kAnotherUser, kAnotherUser);
    ::symlink(dir.path("mine/linked.lst").c_str(), dir.path("sticky/own.lst").c_str());
    ::lchown(dir.path("sticky/own.lst").c_str(), runner(), runner());
    ::symlink("sticky/planted.lst", dir.path("hop.lst").c_str());
  }
  ~SharedHost() { ::chmod(dir.path("ro").c_str(), 0755); }
  SharedHost(const SharedHost&) = delete;
  SharedHost& operator=(const SharedHost&) = delete;

  /// Runs vork on in.lst into `output` in the folder, as the runner, under
  /// a file-size limit of 500 bytes when `limited`.
  RunResult run(const std::string& output, bool limited) const {
    std::vector<std::string> args;
    if (::geteuid() == 0) args = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    if (limited) args.insert(args.end(), {kPrlimit, "--fsize=500"});
    args.insert(args.end(), {VORK_BINARY, "in.lst", output, "-p"});
    const std::string program = args.front();
    if (::geteuid() != 0) args.erase(args.begin());
    return ::geteuid() == 0 ? run_program(kSetpriv, args, dir.dir()) : run_program(program, args, dir.dir());
  }

  ScratchDir dir;
  const bool shared;  ///< the files of other users were made
};

/// One output of a SharedHost and what a run into it must leave.
struct HostCase {
  const char* output;
  int status;
  std::string errors;    ///< standard error, whole
  const char* kept;      ///< a file left as it was, or nullptr
  const char* replaced;  ///< a file that now holds the new listing, or nullptr
};

/// Runs vork into each output of `cases` on a fresh SharedHost, as an
/// ordinary user, under a file-size limit that fails any run that writes
/// when a refusal is expected: a refusal comes before anything is written,
/// with its reason, the file as it was and no temporary file anywhere.
void expect_host_runs(const std::vector<HostCase>& cases) {
  const std::string input = listing(20);
  const std::string reference = reference_output(input, {"-p"});
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.output);
    SharedHost host(input);
    const RunResult r = host.run(c.output, c.status != kExitOk);

    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(r.errors, c.errors);
    if (c.status == kExitOutputCreate) {
      std::string shown = c.output;
      for (char& ch : shown) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
      EXPECT_TRUE(r.output.ends_with("Unable to open \"" + shown + "\"!\n")) << r.output;
      EXPECT_EQ(r.output.find("Status:"), std::string::npos) << r.output;
    }
    if (c.kept != nullptr) {
      EXPECT_EQ(read_file(host.dir.path(c.kept)), kPrevious);
    }
    if (c.replaced != nullptr) {
      EXPECT_EQ(read_file(host.dir.path(c.replaced)), reference);
    }
    EXPECT_EQ(names_in(host.dir.path("ro")), std::vector<std::string>{"out.lst"});
    if (host.shared) {
      EXPECT_EQ(names_in(host.dir.path("sticky")),
                (std::vector<std::string>{"mine.lst", "own.lst", "planted.lst", "theirs.lst"}));
      EXPECT_EQ(names_in(host.dir.path("mine")), (std::vector<std::string>{"linked.lst", "precious.lst"}));
      for (const char* link : {"sticky/planted.lst", "sticky/own.lst", "hop.lst"}) {
        struct stat st;
        EXPECT_TRUE(::lstat(host.dir.path(link).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << link;
      }
    }
  }
}

/// The end of every refusal's line.
constexpr const char* kLeft = "; it is left as it was\n";

TEST(Replace, OutputInAFolderThatTakesNoNewFileIsRefusedUntouched) {
  if (::geteuid() == 0 && !file_exists(kSetpriv)) GTEST_SKIP() << "root needs setpriv to run vork as a user";
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  expect_host_runs({
      {"ro/out.lst", kExitOutputCreate,
       std::string("vork: cannot replace 'ro/out.lst' safely: no temporary file can be made in 'ro' "
                   "(Permission denied)") +
           kLeft,
       "ro/out.lst", nullptr},
      {"ro/new.lst", kExitOutputCreate, "vork: cannot create 'ro/new.lst': Permission denied\n", nullptr, nullptr},
      {"locked.lst", kExitOutputCreate, "vork: cannot write 'locked.lst': Permission denied\n", "locked.lst", nullptr},
  });
}

TEST(Replace, OtherUsersFilesAndLinksInAStickyFolderAreRefusedUntouched) {
  // Another user's file that a sticky folder lets this user write but not
  // rename over, and another user's link there, followed or not: refused.
  // This user's own file and link there are replaced as anywhere else.
  if (::geteuid() != 0) GTEST_SKIP() << "files and links of other users need root";
  if (!file_exists(kSetpriv)) GTEST_SKIP() << "root needs setpriv to run vork as a user";
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  const std::string link =
      "a symbolic link that another user owns in the sticky folder 'sticky', which anyone may "
      "write to" +
      std::string(kLeft);
  expect_host_runs({
      {"sticky/theirs.lst", kExitOutputCreate,
       "vork: cannot replace 'sticky/theirs.lst' safely: it is another user's file, and the sticky folder 'sticky' "
       "refuses a rename over it" +
           std::string(kLeft),
       "sticky/theirs.lst", nullptr},
      {"sticky/planted.lst", kExitOutputCreate, "vork: cannot write 'sticky/planted.lst' safely: it is " + link,
       "mine/precious.lst", nullptr},
      {"hop.lst", kExitOutputCreate,
       "vork: cannot write 'hop.lst' safely: it leads through 'sticky/planted.lst', " + link, "mine/precious.lst",
       nullptr},
      {"sticky/mine.lst", kExitOk, "", nullptr, "sticky/mine.lst"},
      {"sticky/own.lst", kExitOk, "", nullptr, "mine/linked.lst"},
  });
}

TEST(Replace, GroupThatCannotBeKeptHandsOnNoneOfItsRights) {
  // A previous output in root's group, which the user is not in: the new
  // file is in the user's group, and that group gets none of the rights the
  // previous group had.
  if (::geteuid() != 0) GTEST_SKIP() << "a previous output in a group the user is not in needs root";
  if (!file_exists(kSetpriv)) GTEST_SKIP() << "root needs setpriv to run vork as a user";
  SharedHost host(listing(20));
  write_file(host.dir.path("mine/grouped.lst"), kPrevious);
  ASSERT_EQ(::chown(host.dir.path("mine/grouped.lst").c_str(), runner(), 0), 0);
  ASSERT_EQ(::chmod(host.dir.path("mine/grouped.lst").c_str(), 0666), 0);
  const RunResult r = host.run("mine/grouped.lst", false);
  EXPECT_EQ(r.status, kExitOk) << r.output;
  struct stat st;
  ASSERT_EQ(::stat(host.dir.path("mine/grouped.lst").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, runner());
  EXPECT_EQ(st.st_gid, runner());
  EXPECT_EQ(st.st_mode & 07777, 0606u);
  EXPECT_EQ(read_file(host.dir.path("mine/grouped.lst")), reference_output(listing(20), {"-p"}));
}

}  // namespace
}  // namespace vork::test

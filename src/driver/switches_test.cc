#include "driver/switches.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "driver/command_line.h"
#include "driver/report.h"
#include "platform/console.h"

namespace vork {
namespace {

/// The options the command line "vork in out ARGUMENT" sets.
RunOptions options_of(const std::string& argument) {
  return read_command_line({"vork", "in", "out", argument}).options;
}

/// What print_settings writes for `options`, read back from a memory file.
std::string settings_echo(const RunOptions& options) {
  const int fd = ::memfd_create("settings", 0);
  EXPECT_GE(fd, 0);
  Console console(fd, false, false);
  print_settings(console, options, "in", "out");
  console.flush();
  std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(::pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  ::close(fd);
  return text;
}

TEST(Switches, EachSetsItsOwnOptionWhateverTheCase) {
  for (const Switch& s : kSwitches) {
    for (const char letter : {s.letter, static_cast<char>(std::toupper(s.letter))}) {
      const RunOptions options = options_of(std::string("-") + letter);
      for (const Switch& other : kSwitches) {
        EXPECT_EQ(is_set(options, other), &other == &s) << "-" << letter << " and -" << other.letter;
      }
    }
  }
}

TEST(Switches, SettingsEchoSaysYesOnItsOwnLineOnly) {
  for (const Switch& s : kSwitches) {
    const std::string echo = settings_echo(options_of(std::string("-") + s.letter));
    const std::string line = "       " + std::string(s.label) + std::string(24 - s.label.size(), ' ') + ": yes\n";
    EXPECT_NE(echo.find(line), std::string::npos) << echo;
    EXPECT_EQ(echo.find(": yes"), echo.rfind(": yes")) << echo;
  }
}

TEST(Switches, LettersAreDistinctAndTextsFitTheirColumns) {
  std::set<char> letters;
  for (const Switch& s : kSwitches) {
    EXPECT_TRUE(letters.insert(s.letter).second) << "-" << s.letter << " twice";
    // Upper case is the same switch; -h asks for the usage text.
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(s.letter))) << s.letter;
    EXPECT_NE(s.letter, 'h');
    EXPECT_NE(s.letter, 'v');  // -V asks for the version
    // The usage text's third column starts 50 bytes on, the echo's colon 24.
    EXPECT_LT(s.usage.size(), 50u) << s.usage;
    EXPECT_LE(s.label.size(), 24u) << s.label;
    EXPECT_EQ(s.flag == nullptr, s.colors != 0) << s.letter;
  }
}

}  // namespace
}  // namespace vork

// vork with faults at its edges: the leading --fail-... arguments set them
// (--fail-reads=NAME:N the reads of the file named NAME after N bytes;
// --fail-allocation=BYTES every allocation of BYTES bytes, BYTES:N only the
// n-th of them; --fail-delete every deletion; --hold-renames=FIFO each rename
// until a byte can be read from FIFO); the arguments after "--" are vork's
// own command line.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/out_of_memory.h"
#include "driver/run.h"
#include "platform/broken_pipe.h"
#include "platform/console.h"
#include "platform/standard_streams.h"
#include "testing/failing_allocation.h"
#include "testing/fault_file_system.h"

namespace {

/// What "BYTES" or "BYTES:N" says: the size of the allocations to fail, and
/// which of them (0: every one).
struct FailingAllocation {
  std::size_t bytes = 0;
  long nth = 0;
};

/// Parses "BYTES" or "BYTES:N".
FailingAllocation failing_allocation(const char* rule) {
  char* rest = nullptr;
  FailingAllocation failing;
  failing.bytes = std::strtoull(rule, &rest, 10);
  if (*rest == ':') failing.nth = std::strtol(rest + 1, nullptr, 10);
  return failing;
}

/// Sets the failing reads from "NAME:N": the reads of the file named NAME
/// fail once N bytes of it have been read.
void fail_reads(const std::string& rule, vork::FaultFileSystem& files) {
  const std::size_t colon = rule.rfind(':');
  files.fail_reads_of = rule.substr(0, colon);
  files.fail_reads_after = std::atoll(rule.c_str() + colon + 1);
}

}  // namespace

/// Parses the faults, then runs vork exactly as main does.
int main(int argc, char** argv) {
  vork::open_closed_standard_streams();
  vork::ignore_broken_pipe();
  vork::end_runs_out_of_memory_cleanly();
  vork::FaultFileSystem files;
  FailingAllocation allocation;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--fail-allocation=", 18) == 0)
      allocation = failing_allocation(a + 18);
    else if (std::strncmp(a, "--fail-reads=", 13) == 0)
      fail_reads(a + 13, files);
    else if (std::strcmp(a, "--fail-delete") == 0)
      files.fail_delete = true;
    else if (std::strncmp(a, "--hold-renames=", 15) == 0)
      files.hold_renames_on = a + 15;
    else
      return 100;
  }
  std::vector<std::string> args;
  args.emplace_back(argv[0]);
  for (++i; i < argc; ++i) args.emplace_back(argv[i]);
  vork::Console out = vork::Console::for_fd(STDOUT_FILENO);
  vork::Console err = vork::Console::for_fd(STDERR_FILENO);
  if (allocation.bytes != 0) vork::test::fail_allocations_of(allocation.bytes, allocation.nth);
  return static_cast<int>(vork::run(args, out, err, files));
}

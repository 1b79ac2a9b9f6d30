// Loading a STRIPDIZ file and looking descriptions up in it, against the
// obvious answer of reference_list.h: the entries are the file's non-blank
// lines less their line ends and leading blanks, and a description is
// unwanted exactly when its key (colour codes stripped, A to Z lower-cased
// unless case-sensitive) contains one of them.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "dizlist/diz_list.h"
#include "fuzz_support.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "testing/reference_list.h"

namespace {

using vork::fuzz::memory_file;
using vork::fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool case_sensitive = provider.ConsumeBool();
  const std::string file = provider.ConsumeRandomLengthString(std::size_t{1} << 17);  // lines past 65,536 bytes too
  std::vector<std::string> descriptions;
  while (provider.remaining_bytes() > 0) descriptions.push_back(provider.ConsumeRandomLengthString(512));

  vork::DizList list;
  vork::SystemFileSystem system;
  const vork::FileDescriptor list_file(memory_file(file));
  int read_error = 0;
  const vork::LoadResult loaded = vork::load_stripdiz(list_file.get(), case_sensitive, system, list, read_error);
  require(loaded == vork::LoadResult::kLoaded, "a STRIPDIZ file in memory loads");

  const std::vector<std::string> entries = vork::reference::ref_list_entries(file, case_sensitive);
  require(list.size() == entries.size(), "one entry per non-blank line");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    require(list.entry(i) == entries[i], "the entries, normalised, in the file's order");
  }

  std::string scratch;  // the lookup's key buffer
  for (const std::string& description : descriptions) {
    require(vork::find_description(list, case_sensitive, description, scratch) ==
                vork::reference::ref_unwanted(entries, description, case_sensitive),
            "a description is unwanted exactly when its key contains an entry");
  }
  vork::free_list(list);
  for (const std::string& description : descriptions) {
    require(!vork::find_description(list, case_sensitive, description, scratch), "without a list nothing is unwanted");
  }
  return 0;
}

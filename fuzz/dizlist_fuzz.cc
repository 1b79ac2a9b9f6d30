// Loading a STRIPDIZ file and looking descriptions up in it, against the
// obvious answer: the entries are the file's non-blank lines less their line
// ends and leading blanks, and a description is unwanted exactly when its key
// (colour codes stripped, A to Z lower-cased unless case-sensitive) contains
// one of them.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "dizlist/diz_list.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/edges.h"
#include "reference_filters.h"
#include "fuzz_support.h"

namespace {

using vork::fuzz::memory_file;
using vork::fuzz::require;



/// A to Z lower-cased unless `case_sensitive`.
std::string folded(std::string text, bool case_sensitive) {
  if (!case_sensitive) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

/// The entries of a STRIPDIZ file, worked out line by line.
std::vector<std::string> reference_entries(std::string_view file, bool case_sensitive) {
  std::vector<std::string> entries;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t lf = file.find('\n', pos);
    const bool last = lf == std::string_view::npos;
    std::string_view line = file.substr(pos, last ? std::string_view::npos : lf - pos);
    pos = last ? file.size() : lf + 1;
    if (last && line == "\x1a") break;
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    entries.push_back(folded(std::string(line), case_sensitive));
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool case_sensitive = provider.ConsumeBool();
  const std::string file = provider.ConsumeRandomLengthString(std::size_t{1} << 17);  // lines past 65,536 bytes too
  std::vector<std::string> descriptions;
  while (provider.remaining_bytes() > 0) descriptions.push_back(provider.ConsumeRandomLengthString(512));

  vork::DizList list;
  vork::Edges system;
  const vork::FileDescriptor list_file(memory_file(file));
  const vork::LoadResult loaded = vork::load_stripdiz(list_file.get(), case_sensitive, system, list);
  require(loaded == vork::LoadResult::kLoaded, "a STRIPDIZ file in memory loads");

  std::vector<std::string> entries = reference_entries(file, case_sensitive);
  std::sort(entries.begin(), entries.end());  // std::string compares bytes as unsigned
  require(list.size() == entries.size(), "one entry per non-blank line");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    require(list.entry(i) == entries[i], "the entries, normalised and in ascending byte order");
  }

  for (const std::string& description : descriptions) {
    const std::string key = folded(vork::fuzz::ref_strip_all(description), case_sensitive);
    const bool contains = std::any_of(entries.begin(), entries.end(),
                                      [&key](const std::string& e) { return key.find(e) != std::string::npos; });
    require(vork::find_description(list, case_sensitive, description) == contains,
            "a description is unwanted exactly when its key contains an entry");
  }
  vork::free_list(list);
  for (const std::string& description : descriptions) {
    require(!vork::find_description(list, case_sensitive, description), "without a list nothing is unwanted");
  }
  return 0;
}

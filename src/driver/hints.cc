/*
 * Turns a failure into advice on writing the command line, or returns nothing when the arguments
 * do not suggest that mistake.
 */
#include "driver/hints.h"

#include <cerrno>

#include "driver/options.h"

namespace vork {

std::optional<std::string> order_hint(std::string_view first) {
  if (!looks_like_option(first)) return std::nullopt;
  return "the listing and the output file come first: vork IN OUT [switches] [list]";
}

std::optional<std::string> list_hint(std::string_view name, int error) {
  // Other errors do not say that the file is missing; the size test keeps a lone "-" out.
  if (error != ENOENT || name.size() < 2 || name[0] != '-') return std::nullopt;
  return "with four or more arguments the last one names the STRIPDIZ list; '" + std::string(name) + "' is no file";
}

std::optional<std::string> separate_value_hint(std::string_view name, std::string_view next) {
  if (next.empty() || next[0] == '-') return std::nullopt;
  return "write " + std::string(name) + "=" + std::string(next);
}

}  // namespace vork

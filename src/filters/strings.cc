#include "filters/strings.h"

#include <algorithm>
#include <cstddef>

namespace vork {

std::string_view substring(std::string_view text, int position, int count) {
  if (count <= 0 || position < 1) return {};
  const auto start = static_cast<std::size_t>(position - 1);
  if (start >= text.size()) return {};
  return text.substr(start, static_cast<std::size_t>(count));
}

std::string& strip_leading(std::string& text, char ch) {
  const std::size_t keep = text.find_first_not_of(ch);
  text.erase(0, keep == std::string::npos ? text.size() : keep);
  return text;
}

std::string& trim_spaces(std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos) {
    text.clear();
    return text;
  }
  text.resize(last + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string_view trimmed_view(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return {};
  const std::size_t first = text.find_first_not_of(' ');
  return text.substr(first, last + 1 - first);
}

std::string& reverse_text(std::string& text) {
  std::reverse(text.begin(), text.end());
  return text;
}

std::string& to_lower(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

std::string& to_upper(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return text;
}

bool text_equals(std::string_view a, std::string_view b) { return a == b; }

}  // namespace vork

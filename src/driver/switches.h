#ifndef VORK_DRIVER_SWITCHES_H_
#define VORK_DRIVER_SWITCHES_H_

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "filters/color_families.h"
#include "listing/run_options.h"

namespace vork {

/// One letter switch: what it sets, and how the usage text and the settings
/// echo show it.
struct Switch {
  char letter = 0;                   ///< after the dash: 'p' for -p
  bool RunOptions::*flag = nullptr;  ///< the flag it sets; null for a colour family's switch
  ColorSet colors = 0;               ///< the colour family it adds to RunOptions::colors
  std::string_view usage;            ///< its line of the usage text, after the switch
  std::string_view label;            ///< its label in the settings echo, before the colon
};

/// True when `options` has the switch's flag or family set.
constexpr bool is_set(const RunOptions& options, const Switch& s) {
  return s.flag != nullptr ? options.*(s.flag) : (options.colors & s.colors) != 0;
}

/// Sets the switch's flag or family in `options`.
constexpr void set(RunOptions& options, const Switch& s) {
  if (s.flag != nullptr) {
    options.*(s.flag) = true;
  } else {
    options.colors |= s.colors;
  }
}

namespace switch_text {

/// Text joined at compile time from a few parts: the texts of a colour
/// family's switch, made from the family's name.
struct Joined {
  char bytes[64]{};
  std::size_t size = 0;
  constexpr Joined(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
      for (char c : part) bytes[size++] = c;  // past 64 bytes: a compile error
    }
  }
  constexpr std::string_view view() const { return {bytes, size}; }
};

template <std::size_t F>
inline constexpr Joined kUsage{"strip ", kColorFamilies[F].name, " colors when processing"};
template <std::size_t F>
inline constexpr Joined kLabel{"Strip ", kColorFamilies[F].name, " colors"};

/// The switches that are not a colour family's.
inline constexpr std::array<Switch, 7> kFlagSwitches = {{
    {'s', &RunOptions::high_ascii, 0, "strip HIGH ASCII characters when processing", "Strip HIGH ASCII chars"},
    {'g', &RunOptions::graphics, 0, "strip ASCII graphics when processing", "Strip ASCII graphics"},
    {'n', &RunOptions::nuked, 0, "zap NUKED file descriptions when processing", "Strip NUKED files"},
    {'z', &RunOptions::zipzap, 0, "strip ZIPZAP information when processing", "Strip ZIPZAP info"},
    {'u', &RunOptions::case_sensitive, 0, "use SENSITIVE case when processing", "Case SENSITIVE"},
    {'w', &RunOptions::wordwrap, 0, "use smart WORDWRAP when processing", "Use smart WORDWRAP"},
    {'q', &RunOptions::quiet, 0, "use QUIET mode when processing", "Run in QUIET mode"},
}};

}  // namespace switch_text

/// Every letter switch, in the order of the usage text and the settings
/// echo: one for each colour family, from its row of kColorFamilies, then
/// the others.
inline constexpr auto kSwitches = [] {
  constexpr std::size_t families = kColorFamilies.size();
  std::array<Switch, families + switch_text::kFlagSwitches.size()> all{};
  [&]<std::size_t... F>(std::index_sequence<F...>) {
    ((all[F] = Switch{kColorFamilies[F].letter, nullptr, family_bit(F), switch_text::kUsage<F>.view(),
                      switch_text::kLabel<F>.view()}),
     ...);
  }
  (std::make_index_sequence<families>{});
  for (std::size_t i = 0; i < switch_text::kFlagSwitches.size(); ++i) all[families + i] = switch_text::kFlagSwitches[i];
  return all;
}();

}  // namespace vork

#endif  // VORK_DRIVER_SWITCHES_H_

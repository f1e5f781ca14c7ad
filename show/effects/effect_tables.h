// The show's two choices of effect, one table each: the start effect (the setting startEffect)
// and the picture transition (entranceEffect and exitEffect). A row is an effect's number, its
// operation, where it may be used and what it does there, in the words `intro info`, the starter
// show and docs/authoring.md use. The driver dispatches through these tables and the tools check
// and describe the settings by them, so a new effect is one row here and its operation.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "context/show_context.h"
#include "effects/picture_transitions.h"
#include "effects/start_effects.h"

namespace intro::effects {

struct StartEffect {
  int number;  // the startEffect value that selects it (its place in the table)
  context::ShowOperation operation;
  std::string_view words;  // what happens to the text screen
};

struct PictureTransition {
  int number;  // the entranceEffect or exitEffect value that selects it (its place in the table)
  context::ShowOperation operation;
  // How the picture comes when it is the entrance; empty when it may not be the entrance.
  std::string_view entrance;
  // How the picture goes when it is the exit (every transition may be the exit). At the exit the
  // picture in memory is zeroed first, so a transition that copies it draws colour 0.
  std::string_view exit;
  // It runs animation frames and draws no picture pixels: the picture is not zeroed before it as
  // the exit, and the font is set up before it as the entrance.
  bool animates = false;

  constexpr bool mayBeEntrance() const { return !entrance.empty(); }
};

inline constexpr std::array kStartEffects = {
    StartEffect{0, noStartEffect, "nothing"},
    StartEffect{1, fadeTextToBlack, "its colours fade to black"},
    StartEffect{2, slideCharactersRight, "its characters slide out to the right"},
    StartEffect{3, slideCharactersLeft, "its characters slide out to the left"},
};

inline constexpr std::array kPictureTransitions = {
    PictureTransition{0, transitionAtOnce, "at once", "the screen goes dark at once"},
    PictureTransition{1, wipeBottomUp, "rows from the bottom up",
                      "colour 0 wipes rows from the bottom up"},
    PictureTransition{2, wipeTopDown, "rows from the top down",
                      "colour 0 wipes rows from the top down"},
    PictureTransition{3, wipeRightToLeft, "columns from the right",
                      "colour 0 wipes columns from the right"},
    PictureTransition{4, wipeLeftToRight, "columns from the left",
                      "colour 0 wipes columns from the left"},
    PictureTransition{5, wipeRowsEdgesToMiddle, "rows from the edges to the middle",
                      "colour 0 wipes rows from the edges to the middle"},
    PictureTransition{6, wipeRowsMiddleToEdges, "rows from the middle to the edges",
                      "colour 0 wipes rows from the middle to the edges"},
    PictureTransition{7, wipeColumnsEdgesToMiddle, "columns from the edges to the middle",
                      "colour 0 wipes columns from the edges to the middle"},
    PictureTransition{8, wipeColumnsMiddleToEdges, "columns from the middle to the edges",
                      "colour 0 wipes columns from the middle to the edges"},
    PictureTransition{9, fadeInFromBlack, "fade in from black",
                      "the screen turns black, then fades in to colour 0 of the picture's "
                      "palette"},
    PictureTransition{10, fadeOutWhileAnimating, "",
                      "fade to black while the text and the cycling go on", true},
};

namespace detail {
template <typename Table>
constexpr bool numberedInOrderWithOperations(const Table& table) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].number != static_cast<int>(i)) return false;
#ifndef INTRO_NO_CONSTANT_NULL_TESTS  // see scroller/script_language.h
  for (const auto& row : table)
    if (row.operation == nullptr) return false;
#endif
  return true;
}
}  // namespace detail
static_assert(detail::numberedInOrderWithOperations(kStartEffects),
              "every start effect has its operation, at the place of its number");
static_assert(detail::numberedInOrderWithOperations(kPictureTransitions),
              "every transition has its operation, at the place of its number");
static_assert(std::all_of(kPictureTransitions.begin(), kPictureTransitions.end(),
                          [](const PictureTransition& t) { return !t.exit.empty(); }),
              "every transition may be the exit");

// The row a setting byte selects: the byte read as a signed number, widened with its sign. Values
// outside the table select row 0 (no start effect, the instant transition): the original would
// have jumped through whatever followed its table, which no show can rely on.
constexpr int settingNumber(std::uint8_t setting) { return static_cast<std::int8_t>(setting); }
constexpr const StartEffect& startEffectFor(std::uint8_t setting) {
  const int n = settingNumber(setting);
  return n >= 0 && n < static_cast<int>(kStartEffects.size()) ? kStartEffects[n] : kStartEffects[0];
}
constexpr const PictureTransition& pictureTransitionFor(std::uint8_t setting) {
  const int n = settingNumber(setting);
  return n >= 0 && n < static_cast<int>(kPictureTransitions.size()) ? kPictureTransitions[n]
                                                                    : kPictureTransitions[0];
}

}  // namespace intro::effects

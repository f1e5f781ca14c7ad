// The script's command language in one table: every command's group letter and sub-letter, its
// arguments (name and width, in script order), its operation (commands.h), and the rules that
// turn arguments into settings where the tools must agree with the player (the scroll step). The
// player's reader (script_reader.cpp) and the show tools' reader
// (tools/description/script_reading.cpp) both read by it, and the tools' descriptions of the
// commands and the guide's table of them are checked against it: a new command is one row here and
// its operation.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "scroller/commands.h"

namespace intro::scroller {

// Every argument is read as a 16-bit number; a byte argument keeps only its low 8 bits.
enum class ArgumentWidth : std::uint8_t { Word, Byte };

struct CommandArgument {
  std::string_view name;  // what it stands for, in a word or two ("slot", "first-colour")
  ArgumentWidth width;
};

struct ScriptCommand {
  std::string_view name;  // group letter and sub-letter ("Tf"), or the group alone ("M")
  std::span<const CommandArgument> arguments;  // in the order they stand in the script
  CommandOperation operation = nullptr;        // what it does, with its arguments read
  // Tg: after its pattern number come as many colours (bytes) as the pattern's length says.
  bool coloursFollow = false;

  constexpr char group() const { return name[0]; }
  // The sub-letter; 0 for a group that is a command by itself (M).
  constexpr char letter() const { return name.size() > 1 ? name[1] : '\0'; }
};

namespace detail {
using W = ArgumentWidth;
inline constexpr CommandArgument kSlotAndDelay[] = {{"slot", W::Word}, {"delay", W::Byte}};
inline constexpr CommandArgument kSlotAndMode[] = {{"slot", W::Word}, {"mode", W::Byte}};
inline constexpr CommandArgument kSlotAndFirst[] = {{"slot", W::Word}, {"first-colour", W::Byte}};
inline constexpr CommandArgument kSlotAndLast[] = {{"slot", W::Word}, {"last-colour", W::Byte}};
inline constexpr CommandArgument kCycle[] = {{"slot", W::Word},
                                             {"first-colour", W::Byte},
                                             {"last-colour", W::Byte},
                                             {"mode", W::Byte},
                                             {"delay", W::Byte}};
inline constexpr CommandArgument kTuneSwitch[] = {{"tune-switch", W::Byte}};
inline constexpr CommandArgument kColourRgb[] = {
    {"colour", W::Byte}, {"red", W::Byte}, {"green", W::Byte}, {"blue", W::Byte}};
inline constexpr CommandArgument kColourRange[] = {{"first-colour", W::Word}, {"count", W::Word}};
inline constexpr CommandArgument kFont[] = {{"font", W::Byte}};
inline constexpr CommandArgument kDoubleHeight[] = {{"double-height", W::Byte}};
inline constexpr CommandArgument kSpeed[] = {{"speed", W::Word}};
inline constexpr CommandArgument kColour[] = {{"colour", W::Byte}};
inline constexpr CommandArgument kPatternAndStart[] = {{"pattern", W::Word}, {"start", W::Byte}};
inline constexpr CommandArgument kPattern[] = {{"pattern", W::Word}};
inline constexpr CommandArgument kBounce[] = {{"bounce", W::Byte}};
inline constexpr CommandArgument kColumn[] = {{"column", W::Word}};
inline constexpr CommandArgument kRow[] = {{"row", W::Word}};
inline constexpr CommandArgument kMask[] = {
    {"colour", W::Word}, {"colour", W::Word}, {"colour", W::Word}, {"colour", W::Word},
    {"colour", W::Word}, {"colour", W::Word}, {"colour", W::Word}, {"colour", W::Word}};
inline constexpr CommandArgument kScreenOn[] = {{"screen-on", W::Byte}};
inline constexpr CommandArgument kHundredths[] = {{"hundredths", W::Word}};
}  // namespace detail

// The group letters, in the order the reader looks them up.
inline constexpr char kGroupLetters[] = "CMPTS";

// Every command, group by group in kGroupLetters' order, and within a group in the order of its
// sub-letter list (the reader looks a sub-letter up from the group's first command on).
inline constexpr std::array kCommands = {
    ScriptCommand{"Cc", detail::kCycle, operation::cycleColours},
    ScriptCommand{"Cs", detail::kSlotAndDelay, operation::cycleDelay},
    ScriptCommand{"Cd", detail::kSlotAndMode, operation::cycleMode},
    ScriptCommand{"Cf", detail::kSlotAndFirst, operation::cycleFirst},
    ScriptCommand{"Cl", detail::kSlotAndLast, operation::cycleLast},
    ScriptCommand{"M", detail::kTuneSwitch, operation::music},
    ScriptCommand{"Pc", detail::kColourRgb, operation::paletteColour},
    ScriptCommand{"Pr", detail::kColourRange, operation::paletteRestore},
    ScriptCommand{"Tf", detail::kFont, operation::textFont},
    ScriptCommand{"Td", detail::kDoubleHeight, operation::textDoubleHeight},
    ScriptCommand{"Ts", detail::kSpeed, operation::textStep},
    ScriptCommand{"Tc", detail::kColour, operation::textColour},
    ScriptCommand{"Ti", detail::kPatternAndStart, operation::textIncreasingColours},
    ScriptCommand{"Tg", detail::kPattern, operation::textGivenColours, true},
    ScriptCommand{"Tw", detail::kBounce, operation::textBounce},
    ScriptCommand{"Tl", detail::kColumn, operation::textLeft},
    ScriptCommand{"Tr", detail::kColumn, operation::textRight},
    ScriptCommand{"Tt", detail::kRow, operation::textTop},
    ScriptCommand{"Tb", detail::kRow, operation::textBottom},
    ScriptCommand{"Tm", detail::kMask, operation::textMask},
    ScriptCommand{"Tv", detail::kRow, operation::textGlyphTop},
    ScriptCommand{"Sb", detail::kScreenOn, operation::screenBlank},
    ScriptCommand{"Sw", detail::kHundredths, operation::screenWait},
};

// GCC's null-pointer sanitizer makes a function pointer's test against null no constant
// expression; the ordinary build checks it.
#ifndef INTRO_NO_CONSTANT_NULL_TESTS
static_assert(std::all_of(kCommands.begin(), kCommands.end(),
                          [](const ScriptCommand& c) { return c.operation != nullptr; }),
              "every command has its operation");
#endif

// The most arguments one command takes: Tg's pattern and up to 255 colours.
inline constexpr std::size_t kMaxArguments = 256;

// The index in kCommands of the command that a group letter and the byte after it select, or -1.
// For a group of sub-letters the byte is the sub-letter (a NUL is never one); for M it is the
// separator and does not matter.
constexpr int findCommand(std::uint8_t group, std::uint8_t letter) {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    const ScriptCommand& c = kCommands[i];
    if (static_cast<std::uint8_t>(c.group()) != group) continue;
    if (c.letter() == '\0' || (letter != 0 && static_cast<std::uint8_t>(c.letter()) == letter))
      return static_cast<int>(i);
  }
  return -1;
}

// Whether a byte is one of kGroupLetters (a NUL is not).
constexpr bool isGroupLetter(std::uint8_t b) {
  return b != 0 &&
         std::string_view(kGroupLetters).find(static_cast<char>(b)) != std::string_view::npos;
}

// Ts: the scroll step for its argument n is 2 x (n + 1) in 16 bits, except that 6 becomes 8.
constexpr std::uint16_t scrollStepFor(std::uint16_t n) {
  const auto step = static_cast<std::uint16_t>(2 * (n + 1));
  return step == 6 ? 8 : step;
}

static_assert(findCommand('T', 'v') == 20 && findCommand('M', ' ') == 5 &&
              findCommand('C', 'x') == -1 && findCommand('T', 0) == -1);
static_assert(scrollStepFor(0) == 2 && scrollStepFor(1) == 4 && scrollStepFor(2) == 8 &&
              scrollStepFor(3) == 8);

}  // namespace intro::scroller

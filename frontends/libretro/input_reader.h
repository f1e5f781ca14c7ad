// What the person presses, read from the front end's keyboard and controllers once a frame: every
// key press the PC's BIOS reports as a keystroke (as in the live window: not Shift, Ctrl, Alt, the
// lock keys, Print Screen, F11 or F12) and every controller button is the show's keystroke; Pause
// is the PC's Pause key and Alt+Pause holds the whole player. Presses are found by comparing the
// levels of this frame with the last frame's, which the core keeps in its save states (so that
// run-ahead and rewind see a key go down exactly once).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "libretro/libretro_api.h"

namespace intro::libretro {

inline constexpr unsigned kJoypadPorts = 4;
inline constexpr std::size_t kKeyLevelBytes = 32;  // one bit a key of the keyboard table

struct InputLevels {
  std::array<std::uint16_t, kJoypadPorts> joypads{};  // bit i: button i is down
  std::array<std::uint8_t, kKeyLevelBytes> keys{};    // bit i: the table's key i is down
  bool operator==(const InputLevels&) const = default;
};

struct Press {
  enum class Kind { Keystroke, Pause, Hold } kind = Kind::Keystroke;
  std::uint16_t code = 0;  // a keystroke's BIOS code (scan code << 8 | character)
};

// How many keys the keyboard table has (bits of InputLevels::keys in use).
std::size_t keyboardKeys();

// Reads every key and button, returns the presses since `levels` (in the order of the keyboard
// table, then the controllers) and updates `levels`.
std::vector<Press> readPresses(retro_input_state_t inputState, InputLevels& levels);

// The BIOS keystroke a controller button gives: Enter.
inline constexpr std::uint16_t kButtonKeystroke = 0x1C0D;

}  // namespace intro::libretro

// The core's save states. A run of a show is deterministic: the show, the keys given and the
// refresh they were given at make every refresh and every speaker change after them. So a state
// holds no memory of the machine, only those inputs and how far the show ran (and the player's own
// state: whether Alt+Pause holds it, which keys and buttons were down). The core restores it by
// running the show again from the start, without showing it, to the same refresh. Nothing in a
// state is trusted: every field is checked, and a state is refused unless it is whole (its length
// and checksum), of this format and version, and of the show that is playing.
//
// The layout, every number little-endian:
//    0  "INTRO" 0 "ST"    magic
//    8  u32               format version
//   12  u32               length in use (the header and the keys; zeros follow up to the size)
//   16  u32               CRC-32 of bytes 20 to the length in use
//   20  u32               CRC-32 of the show (its payload image and start screen)
//   24  u64               refreshes the show has run through
//   32  u8                1 while Alt+Pause holds the player; 7 bytes of 0
//   40  u16 x 4           controller buttons down, one bit a button
//   48  u8 x 32           keyboard keys down, one bit a key of the keyboard table
//   80  u32               how many keys follow; 4 bytes of 0
//   88  12 bytes a key    u64 the refresh at whose pulse it was given, u16 its BIOS code, u8 1 for
//                         the Pause key (code 0), u8 0
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "hw/timing.h"
#include "libretro/input_reader.h"
#include "libretro/run_host.h"

namespace intro::libretro {

struct CoreState {
  std::int64_t refreshes = 0;
  std::vector<GivenKey> keys;  // in order of their refreshes
  bool held = false;
  InputLevels levels;
};

inline constexpr std::uint32_t kStateVersion = 1;
inline constexpr std::size_t kStateHeaderBytes = 88;
inline constexpr std::size_t kStateKeyBytes = 12;
// A state holds this many keys: more than anyone presses in one show (the first keystroke ends
// it; the rest are presses of Pause and the keys that let it go on).
inline constexpr std::size_t kMaxStateKeys = 4096;
// Every state has this size, so that a front end can keep one buffer for all of them.
inline constexpr std::size_t kStateBytes = kStateHeaderBytes + kMaxStateKeys * kStateKeyBytes;
// Restoring a state runs the show to its refresh: a day of the show at most (a few tens of
// seconds of work on a slow machine), so that a forged state cannot keep the core busy longer.
inline constexpr std::int64_t kMaxStateRefreshes = hw::refreshAt(86'400 * hw::kNanosPerSecond);

// Writes the state into out (at least kStateBytes; the rest is zeroed). Returns false, writing
// nothing, when it holds more than kMaxStateKeys keys.
bool writeState(const CoreState& state, std::uint32_t showCrc, std::span<std::uint8_t> out);

// The state in `bytes`, or why it is refused.
std::variant<CoreState, std::string> readState(std::span<const std::uint8_t> bytes,
                                               std::uint32_t showCrc);

}  // namespace intro::libretro

// The virtual machine's clock: the fixed rates of the display and the timer, and the cost of work
// on the machine the shows were made for.
//
// Time is an integer count of nanoseconds since the program started. Every schedule is computed
// from its index with exact rational arithmetic (128-bit intermediates), so nothing drifts however
// long a show runs.
#pragma once

#include <cstdint>

namespace intro::hw {

using Nanos = std::int64_t;

// Display: a 25.175 MHz dot clock and 800 x 449 dots per refresh, about 70.086 Hz. The vertical
// retrace pulse opens each refresh and lasts 2 scan lines, 1,600 dot clocks (about 63.6 us).
//   refresh n starts at n * 800 * 449 / 25,175,000 s = n * 14,368,000,000 / 1,007 ns.
inline constexpr std::int64_t kRefreshNumerator_ns = 14'368'000'000;
inline constexpr std::int64_t kRefreshDenominator = 1'007;
inline constexpr std::int64_t kRetracePulseNumerator_ns = 64'000'000;  // 1,600 dots, over 1,007

constexpr Nanos refreshStart_ns(std::int64_t n) {
  return static_cast<Nanos>(static_cast<__int128>(n) * kRefreshNumerator_ns / kRefreshDenominator);
}
constexpr Nanos retracePulseEnd_ns(std::int64_t n) {
  return static_cast<Nanos>(
      (static_cast<__int128>(n) * kRefreshNumerator_ns + kRetracePulseNumerator_ns) /
      kRefreshDenominator);
}
// The index of the refresh that is showing at time t (its start at or before t).
constexpr std::int64_t refreshAt(Nanos t) {
  std::int64_t n = static_cast<std::int64_t>(static_cast<__int128>(t) * kRefreshDenominator /
                                             kRefreshNumerator_ns);
  while (refreshStart_ns(n + 1) <= t) ++n;
  while (n > 0 && refreshStart_ns(n) > t) --n;
  return n;
}

// BIOS timer tick: 1,193,180 / 65,536 Hz (about 18.2065 Hz).
//   tick k comes at k * 65,536 / 1,193,180 s = k * 3,276,800,000,000 / 59,659 ns.
inline constexpr std::int64_t kTickNumerator_ns = 3'276'800'000'000;
inline constexpr std::int64_t kTickDenominator = 59'659;
constexpr Nanos tickTime_ns(std::int64_t k) {
  return static_cast<Nanos>(static_cast<__int128>(k) * kTickNumerator_ns / kTickDenominator);
}

// The interval timer's input clock, for speaker tones.
inline constexpr std::uint32_t kPitClock_hz = 1'193'180;

// Cost of work on a 486-class PC with an 8-bit ISA VGA. Only these cost time; everything else the
// show does is instantaneous, and the tick handler's own work costs nothing.
inline constexpr Nanos kPortAccessCost_ns = 1'000;         // one VGA, PIT or port 0x61 access
inline constexpr Nanos kDisplayByteCost_ns = 500;          // one byte to or from display memory
inline constexpr Nanos kBandFrameWorkCost_ns = 1'000'000;  // one frame's band shift and composition

// A video BIOS mode set costs the same table's prices for what it does, with the screen off:
// - the VGA's registers: 5 sequencer, 25 CRT controller, 9 graphics controller and 21 attribute
//   controller registers, an index and a data access each, and 3 more accesses (the
//   miscellaneous output register, the attribute controller's flip-flop reset and its display
//   enable): 123 port accesses;
// - the clear of the mode's display memory: mode 13h its whole 64 KB window at A000h, text mode
//   the 16,384 character/attribute words at B800h;
// - text mode: the 8x16 font, 16 bytes a glyph into the character generator, with the 20
//   register writes that open and close its plane;
// - the mode's 256-colour palette: 769 port accesses.
// So a set to mode 13h takes 33,660 us and a set to mode 3 19,344 us.
inline constexpr std::int64_t kModeSetRegisterAccesses = 2 * (5 + 25 + 9 + 21) + 3;
inline constexpr std::int64_t kMode13hClearBytes = 65'536;
inline constexpr std::int64_t kTextModeClearBytes = 32'768;

inline constexpr Nanos kNanosPerMicro = 1'000;
inline constexpr Nanos kNanosPerSecond = 1'000'000'000;

}  // namespace intro::hw

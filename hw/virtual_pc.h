// The virtual PC: everything of the machine that the show touches, over a virtual clock.
//
// Devices modelled (each operation charges the cost table of timing.h):
//   VGA DAC (ports 0x3C7/0x3C8/0x3C9)   256 colours of 6-bit R, G, B; values keep their low 6 bits
//   input status (0x3DA)                 vertical retrace, level-triggered, 2 lines every refresh
//   sequencer clocking mode (0x3C4/5)    the screen-off bit
//   display memory                       mode 13h frame buffer; text screen and character plane
//   video BIOS                           mode set 3 / 13h with their palettes; ROM fonts
//   BIOS tick                            count at 0040:006C, user tick vector (interrupt 1Ch)
//   PIT counter 2 + port 0x61            speaker tone divisor and gate
//   BIOS keyboard                        a 15-keystroke queue
//   DOS                                  one byte to standard output, exit code
//
// Waiting (waitRetrace, delayCentis, readKey on an empty queue) and charged work move the clock.
// When the clock passes a tick boundary the tick count rises and the installed handler runs to its
// end before anything else goes on; when it reaches a keystroke's arrival the key enters the
// keyboard queue; when it reaches the start of a retrace pulse the refresh that just ended is
// handed to the host. Ticks and keystrokes wait while interrupts are off.
//
// Long operations (palette loads, display memory copies and clears, font-plane writes, mode sets)
// go in the hardware's steps, colour by colour, row by row, glyph by glyph: each step's change is
// made as the step begins and its cost follows, so a refresh shows every step begun before it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <span>

#include "hw/host.h"
#include "hw/standard_palettes.h"
#include "hw/timing.h"

namespace intro::hw {

// A real-mode address (segment:offset).
struct FarAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  constexpr std::uint32_t linear() const { return (std::uint32_t{segment} << 4) + offset; }
  bool operator==(const FarAddress&) const = default;
};

// The user timer-tick handler slot. An empty vector stands for the BIOS's own handler, which does
// nothing but return.
struct TickVector {
  void (*handler)(void* context) = nullptr;
  void* context = nullptr;
  bool operator==(const TickVector&) const = default;
};

// Thrown out of any clock advance when the run must stop: the time limit set for the run was
// reached, or the host asked to stop (window closed). The show keeps no resources, so unwinding
// through it is safe.
struct RunStopped {
  enum class Reason { TimeLimit, HostRequest } reason;
};

class VirtualPC {
 public:
  static constexpr std::size_t kTextScreenBytes = 4000;
  static constexpr std::size_t kFontPlaneBytes = 8192;
  static constexpr std::size_t kKeyboardQueueCapacity = 15;

  // Starts at time 0 in colour text mode 3 with an empty screen, the standard font and colours.
  explicit VirtualPC(Host& host);

  // --- the clock ---
  Nanos now() const { return now_ns_; }
  // Work that costs time; free inside the tick handler. Work that ends before anything happens
  // (a retrace pulse, a tick, a keystroke, the time limit) only moves the clock (the common case).
  void spend(Nanos cost_ns) {
    if (inTick_ || cost_ns <= 0) return;
    const Nanos t_ns = now_ns_ + cost_ns;
    if (t_ns < quietUntil_ns_)
      now_ns_ = t_ns;
    else
      advanceTo(t_ns);
  }
  void spendPortAccesses(std::int64_t n) { spend(n * kPortAccessCost_ns); }
  void spendDisplayBytes(std::int64_t n) { spend(n * kDisplayByteCost_ns); }
  void spendBandFrameWork() { spend(kBandFrameWorkCost_ns); }
  // Moves the clock to t_ns (never backwards), running ticks and handing over refreshes.
  void advanceTo(Nanos t_ns);
  // The run stops (RunStopped) when the clock would pass this time.
  void setTimeLimit(Nanos limit_ns) {
    limit_ns_ = limit_ns;
    updateQuietUntil();
  }
  std::int64_t refreshesHandedOver() const { return nextPulse_ - 1; }

  // Maskable interrupts: while disabled, ticks that come are held and run when enabled again.
  void disableInterrupts() { ++interruptsDisabled_; }
  void enableInterrupts() {
    if (interruptsDisabled_ > 0) --interruptsDisabled_;
    if (interruptsDisabled_ == 0 && (heldTicks_ > 0 || keyHeld_)) runHeldInterrupts();
  }

  // --- DAC ---
  // Colours first .. first + count - 1 (the DAC's index wraps after 255, as the hardware's does)
  // from rgb; count is cut to the colours that rgb holds.
  void setDacRange(std::uint8_t first, std::uint16_t count, std::span<const std::uint8_t> rgb);
  void readDacRange(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> rgb);
  const DacColours& dac() const { return dac_; }  // inspection, free

  // --- display ---
  void waitRetrace();
  bool inRetrace() const;
  void screenOff();
  void screenOn();
  bool screenBlank() const { return blank_; }
  void setVideoMode(std::uint8_t mode);
  VideoMode videoMode() const { return mode_; }
  // The mode 13h frame buffer. Writers charge display memory themselves, or use copyToFrame.
  // Taking the writable span marks the whole buffer changed for the next refresh handed over:
  // write through it before the clock moves on.
  std::span<std::uint8_t, 64000> frameBuffer() {
    markFrameChanged(0, frame_.size());
    return frame_;
  }
  std::span<const std::uint8_t, 64000> frameBuffer() const { return frame_; }
  // Copies src to the frame buffer from offset on, charging each byte; clipped at the end.
  void copyToFrame(std::size_t offset, std::span<const std::uint8_t> src);
  // Copies the bytes at the given offsets of src (a picture in the frame buffer's layout) to the
  // same offsets of the frame buffer, one after the other, charging each; offsets past the end
  // are passed over.
  void copyPixelsToFrame(std::span<const std::uint8_t> src, std::span<const std::size_t> offsets);
  // Text mode: 80 x 25 character/attribute pairs and the character generator (plane 2).
  // (The writable span marks the text screen changed, as frameBuffer() does.)
  std::span<std::uint8_t, kTextScreenBytes> textScreen() {
    changes_.text = true;
    return text_;
  }
  std::span<const std::uint8_t, kTextScreenBytes> textScreen() const { return text_; }
  std::span<const std::uint8_t, kFontPlaneBytes> fontPlane() const { return fontPlane_; }
  void readFontPlane(std::span<std::uint8_t> buffer);         // 8,192 bytes (or fewer)
  void writeFontPlane(std::span<const std::uint8_t> buffer);  // 8,192 bytes (or fewer)

  // --- video BIOS fonts (interrupt 10h, 1130h) ---
  // Selectors 2 (8x14), 3 (8x8, all 256 glyphs follow one another) and 6 (8x16). Others as the
  // BIOS gives them: 0 and 4 the 8x8 glyphs from code 128, 1 the 8x8 font, 5 the 8x14, 7 and any
  // other value the 8x16.
  FarAddress romFontAddress(std::uint8_t selector) const;
  // The byte at address + index in the real-mode address space: the font ROM where it lies, 0
  // elsewhere (the player keeps nothing else in that space).
  std::uint8_t readFarByte(FarAddress base, std::uint32_t index) const;

  // --- BIOS timer ---
  std::uint32_t readTicks() const { return tickCount_; }
  void delayCentis(std::uint16_t n);
  TickVector getTickVector() const { return tickVector_; }
  void setTickVector(TickVector v) { tickVector_ = v; }

  // --- speaker ---
  void speakerOn();
  void speakerOff();
  void setToneFrequency(std::uint16_t f_hz);
  bool speakerSounding() const { return (port61_ & 3) == 3; }
  std::uint16_t toneDivisor() const { return divisor_; }

  // --- keyboard ---
  bool keyPressed();
  std::uint16_t readKey();
  std::size_t keysWaiting() const { return keys_.size(); }

  // --- DOS ---
  void printChar(std::uint8_t c);
  void exitProgram(std::uint8_t code);
  int exitCode() const { return exitCode_; }

 private:
  void handOverRefresh(std::int64_t n);
  void runTick();
  void runHeldInterrupts();
  void takeKeys();
  void holdForPause();
  void updateQuietUntil();
  // Work that can be done whole and charged after: nothing happens before it ends.
  bool quietFor(Nanos cost_ns) const { return inTick_ || now_ns_ + cost_ns < quietUntil_ns_; }
  // A long operation: work that costs lead_ns first (register writes), then `steps` steps of
  // equal cost: step(i) makes step i's change, then its cost is charged. When nothing happens
  // before the whole operation ends the steps run back to back and are charged as one, which
  // gives the same result.
  template <typename Step>
  void inSteps(Nanos lead_ns, std::size_t steps, Nanos stepCost_ns, Step&& step) {
    const Nanos total_ns = lead_ns + static_cast<Nanos>(steps) * stepCost_ns;
    if (quietFor(total_ns)) {
      for (std::size_t i = 0; i < steps; ++i) step(i);
      spend(total_ns);
      return;
    }
    spend(lead_ns);
    for (std::size_t i = 0; i < steps; ++i) {
      step(i);
      spend(stepCost_ns);
    }
  }
  void clearFrameRows();
  void clearTextRows();
  void loadTextFontGlyphs();
  void speakerState(std::uint8_t newPort61, std::uint16_t newDivisor);
  void markFrameChanged(std::size_t first, std::size_t end) {
    changes_.frameFirst = changes_.frame() ? std::min(changes_.frameFirst, first) : first;
    changes_.frameEnd = std::max(changes_.frameEnd, end);
  }

  Host& host_;
  Nanos now_ns_ = 0;
  Nanos limit_ns_ = INT64_MAX;
  std::int64_t nextPulse_ = 1;  // index of the next retrace pulse; pulse 0 starts at time 0
  std::int64_t nextTick_ = 1;   // index of the next timer tick
  Nanos nextPulse_ns_ = 0;
  Nanos nextTick_ns_ = 0;
  Nanos nextKey_ns_ = INT64_MAX;  // the next keystroke the host knows of
  Nanos quietUntil_ns_ = 0;       // the first of the above and the time limit (just past it)
  int interruptsDisabled_ = 0;
  int heldTicks_ = 0;
  bool keyHeld_ = false;
  bool paused_ = false;  // inside the Pause key's hold
  bool inTick_ = false;

  DacColours dac_{};
  std::array<std::uint8_t, 64000> frame_{};
  std::array<std::uint8_t, kTextScreenBytes> text_{};
  std::array<std::uint8_t, kFontPlaneBytes> fontPlane_{};
  VideoMode mode_ = VideoMode::Text;
  bool blank_ = false;
  // Since the last refresh handed over; at first everything.
  DisplayChanges changes_{0, 64000, true, true};

  std::uint32_t tickCount_ = 0;
  TickVector tickVector_{};

  std::uint8_t port61_ = 0;
  std::uint16_t divisor_ = 0;

  std::deque<std::uint16_t> keys_;

  int exitCode_ = 0;
};

// Holds maskable interrupts off for a scope: the tick cannot run inside it.
class InterruptsOff {
 public:
  explicit InterruptsOff(VirtualPC& pc) : pc_(pc) { pc_.disableInterrupts(); }
  ~InterruptsOff() { pc_.enableInterrupts(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  VirtualPC& pc_;
};

}  // namespace intro::hw

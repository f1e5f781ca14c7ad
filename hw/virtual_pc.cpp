#include "hw/virtual_pc.h"

#include <algorithm>

#include "hw/bios_fonts.h"

namespace intro::hw {

namespace {

// Where the video BIOS keeps its fonts in the address space: one ROM block holding the 8x8 font
// (256 glyphs), then the 8x14 and the 8x16 font, so a read past one font runs into the next as it
// would in a real ROM.
constexpr FarAddress kFontRomStart{0xC000, 0x1000};
constexpr std::uint16_t kFont8x8Offset = 0;
constexpr std::uint16_t kFont8x14Offset = 2048;
constexpr std::uint16_t kFont8x16Offset = 2048 + 3584;
constexpr std::uint32_t kFontRomBytes = 2048 + 3584 + 4096;

const std::array<std::uint8_t, kFontRomBytes>& fontRom() {
  static const auto rom = [] {
    std::array<std::uint8_t, kFontRomBytes> r{};
    auto put = [&](std::span<const std::uint8_t> f, std::size_t at) {
      std::copy_n(f.begin(), std::min<std::size_t>(f.size(), r.size() - at), r.begin() + at);
    };
    put(biosFont8x8(), kFont8x8Offset);
    put(biosFont8x14(), kFont8x14Offset);
    put(biosFont8x16(), kFont8x16Offset);
    return r;
  }();
  return rom;
}

// The standard 8x16 font in the character generator: glyph g's 16 rows at the start of its 32-byte
// slot. The other 16 rows of each slot are left as they are (nothing ever sets them).
constexpr std::size_t kGlyphSlotBytes = 32;
constexpr std::size_t kTextGlyphRows = 16;
void loadTextGlyph(std::array<std::uint8_t, VirtualPC::kFontPlaneBytes>& plane, std::size_t g) {
  const auto font = biosFont8x16();
  std::copy_n(font.begin() + static_cast<std::ptrdiff_t>(kTextGlyphRows * g), kTextGlyphRows,
              plane.begin() + static_cast<std::ptrdiff_t>(kGlyphSlotBytes * g));
}

// Text rows of 80 character/attribute pairs: blanks in light grey on black.
constexpr std::size_t kTextRowBytes = 160;
void clearTextRow(std::array<std::uint8_t, VirtualPC::kTextScreenBytes>& text, std::size_t row) {
  for (std::size_t i = kTextRowBytes * row; i < kTextRowBytes * (row + 1); i += 2) {
    text[i] = ' ';
    text[i + 1] = 0x07;
  }
}

constexpr std::size_t kFrameRowBytes = 320;

constexpr Nanos displayBytesCost(std::size_t n) {
  return static_cast<Nanos>(n) * kDisplayByteCost_ns;
}

// Register pairs written by one plane copy: the open and close tables, five pairs each.
constexpr int kPlaneRegisterWrites = 2 * 5 * 2;

}  // namespace

VirtualPC::VirtualPC(Host& host) : host_(host) {
  nextPulse_ns_ = refreshStart_ns(nextPulse_);
  nextTick_ns_ = tickTime_ns(nextTick_);
  nextKey_ns_ = host_.nextKeyAt().value_or(INT64_MAX);
  updateQuietUntil();
  dac_ = textModePalette();
  for (std::size_t row = 0; row < kTextScreenBytes / kTextRowBytes; ++row) clearTextRow(text_, row);
  for (std::size_t g = 0; g < 256; ++g) loadTextGlyph(fontPlane_, g);
}

// ---- clock ----

void VirtualPC::updateQuietUntil() {
  const Nanos pastLimit_ns = limit_ns_ == INT64_MAX ? INT64_MAX : limit_ns_ + 1;
  quietUntil_ns_ = std::min({nextPulse_ns_, nextTick_ns_, nextKey_ns_, pastLimit_ns});
}

void VirtualPC::advanceTo(Nanos t_ns) {
  if (inTick_) return;  // the handler's own work takes no time
  while (true) {
    const Nanos next = std::min({nextPulse_ns_, nextTick_ns_, nextKey_ns_});
    if (next > t_ns) break;
    if (next > limit_ns_) throw RunStopped{RunStopped::Reason::TimeLimit};
    now_ns_ = std::max(now_ns_, next);  // a key typed in the window may be stamped a little back
    if (nextPulse_ns_ == next) {
      handOverRefresh(nextPulse_ - 1);
      ++nextPulse_;
      nextPulse_ns_ = refreshStart_ns(nextPulse_);
      host_.clockReached(now_ns_);
      if (host_.stopRequested()) throw RunStopped{RunStopped::Reason::HostRequest};
      if (!keyHeld_ && !paused_)
        nextKey_ns_ = host_.nextKeyAt().value_or(INT64_MAX);  // keys typed meanwhile
    } else if (nextTick_ns_ == next) {
      ++nextTick_;
      nextTick_ns_ = tickTime_ns(nextTick_);
      if (interruptsDisabled_ > 0)
        ++heldTicks_;
      else
        runTick();
    } else if (interruptsDisabled_ > 0) {
      keyHeld_ = true;  // the keyboard interrupt waits, as the tick does
      nextKey_ns_ = INT64_MAX;
    } else {
      takeKeys();
    }
    updateQuietUntil();
  }
  if (t_ns > limit_ns_) throw RunStopped{RunStopped::Reason::TimeLimit};
  if (t_ns > now_ns_) now_ns_ = t_ns;
}

// The timer's interrupt before the keyboard's, as the interrupt controller ranks them.
void VirtualPC::runHeldInterrupts() {
  while (interruptsDisabled_ == 0 && heldTicks_ > 0) {
    --heldTicks_;
    runTick();
  }
  if (interruptsDisabled_ == 0 && keyHeld_) {
    keyHeld_ = false;
    takeKeys();
  }
}

void VirtualPC::runTick() {
  ++tickCount_;
  if (tickVector_.handler == nullptr) return;
  inTick_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inTick_};
  tickVector_.handler(tickVector_.context);
}

void VirtualPC::handOverRefresh(std::int64_t n) {
  if (!host_.wantsRefreshes()) return;
  RefreshView v;
  v.n = n;
  v.start_ns = refreshStart_ns(n);
  v.end_ns = refreshStart_ns(n + 1);
  v.mode = mode_;
  v.blank = blank_;
  v.frameBuffer = frame_;
  v.textScreen = text_;
  v.fontPlane = fontPlane_;
  v.dac = dac_;
  v.changes = changes_;
  changes_ = {};
  host_.refreshEnded(v);
}

// ---- DAC: one port write for the index, three data accesses per colour ----

void VirtualPC::setDacRange(std::uint8_t first, std::uint16_t count,
                            std::span<const std::uint8_t> rgb) {
  const std::size_t n = std::min<std::size_t>(count, rgb.size() / 3);
  std::size_t at = 3 * std::size_t{first};
  // The write index, then the colours.
  inSteps(kPortAccessCost_ns, n, 3 * kPortAccessCost_ns, [&](std::size_t i) {
    dac_[at] = rgb[3 * i] & 0x3F;
    dac_[at + 1] = rgb[3 * i + 1] & 0x3F;
    dac_[at + 2] = rgb[3 * i + 2] & 0x3F;
    at = at + 3 == dac_.size() ? 0 : at + 3;
    changes_.dac = true;
  });
}

void VirtualPC::readDacRange(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> rgb) {
  const std::size_t n = std::min<std::size_t>(count, rgb.size() / 3);
  std::size_t at = 3 * std::size_t{first};
  for (std::size_t i = 0; i < 3 * n; i += 3) {
    rgb[i] = dac_[at];
    rgb[i + 1] = dac_[at + 1];
    rgb[i + 2] = dac_[at + 2];
    at = at + 3 == dac_.size() ? 0 : at + 3;
  }
  spendPortAccesses(1 + 3 * static_cast<std::int64_t>(n));
}

// ---- display ----

bool VirtualPC::inRetrace() const {
  const std::int64_t current = nextPulse_ - 1;  // the last pulse that has begun
  return now_ns_ < retracePulseEnd_ns(current);
}

void VirtualPC::waitRetrace() {
  spendPortAccesses(1);  // the status read that finds the answer
  if (inRetrace()) return;
  advanceTo(nextPulse_ns_);
}

// The index write and the read of the clocking-mode register, then the write that switches.
void VirtualPC::screenOff() {
  spendPortAccesses(2);
  blank_ = true;
  spendPortAccesses(1);
}

void VirtualPC::screenOn() {
  spendPortAccesses(2);
  blank_ = false;
  spendPortAccesses(1);
}

// The video BIOS keeps the screen off while it sets a mode: it programs the registers, clears the
// mode's display memory from its start, loads the text font into the character generator (mode
// 3) and the mode's palette into the DAC, and turns the screen on with its last register write.
// Each step costs what the cost table says, as it goes (kModeSet* in timing.h); refreshes in
// between show the screen off.
void VirtualPC::setVideoMode(std::uint8_t mode) {
  blank_ = true;
  // Mode 3, and by this player's rule any other mode number: colour text.
  mode_ = mode == 0x13 ? VideoMode::Graphics : VideoMode::Text;
  spendPortAccesses(kModeSetRegisterAccesses - 1);
  if (mode_ == VideoMode::Graphics) {
    clearFrameRows();
    spendDisplayBytes(kMode13hClearBytes - static_cast<std::int64_t>(frame_.size()));
    setDacRange(0, 256, mode13Palette());
  } else {
    clearTextRows();
    spendDisplayBytes(kTextModeClearBytes - static_cast<std::int64_t>(text_.size()));
    spendPortAccesses(kPlaneRegisterWrites / 2);
    loadTextFontGlyphs();
    spendPortAccesses(kPlaneRegisterWrites / 2);
    setDacRange(0, 256, textModePalette());
  }
  blank_ = false;  // the attribute controller's display enable
  spendPortAccesses(1);
}

void VirtualPC::clearFrameRows() {
  inSteps(0, frame_.size() / kFrameRowBytes, displayBytesCost(kFrameRowBytes),
          [&](std::size_t row) {
            const std::size_t at = kFrameRowBytes * row;
            std::fill_n(frame_.begin() + static_cast<std::ptrdiff_t>(at), kFrameRowBytes, 0);
            markFrameChanged(at, at + kFrameRowBytes);
          });
}

void VirtualPC::clearTextRows() {
  inSteps(0, text_.size() / kTextRowBytes, displayBytesCost(kTextRowBytes), [&](std::size_t row) {
    clearTextRow(text_, row);
    changes_.text = true;
  });
}

void VirtualPC::loadTextFontGlyphs() {
  inSteps(0, 256, displayBytesCost(kTextGlyphRows), [&](std::size_t g) {
    loadTextGlyph(fontPlane_, g);
    changes_.text = true;
  });
}

// Row by row: a refresh that comes during the copy shows the rows begun before it.
void VirtualPC::copyToFrame(std::size_t offset, std::span<const std::uint8_t> src) {
  if (offset >= frame_.size()) return;
  const std::size_t n = std::min(src.size(), frame_.size() - offset);
  if (quietFor(displayBytesCost(n))) {
    std::copy_n(src.begin(), n, frame_.begin() + static_cast<std::ptrdiff_t>(offset));
    if (n > 0) markFrameChanged(offset, offset + n);
    spendDisplayBytes(static_cast<std::int64_t>(n));
    return;
  }
  std::size_t done = 0;
  while (done < n) {
    const std::size_t at = offset + done;
    const std::size_t part = std::min(n - done, kFrameRowBytes - at % kFrameRowBytes);
    std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(done), part,
                frame_.begin() + static_cast<std::ptrdiff_t>(at));
    markFrameChanged(at, at + part);
    done += part;
    spendDisplayBytes(static_cast<std::int64_t>(part));
  }
}

void VirtualPC::copyPixelsToFrame(std::span<const std::uint8_t> src,
                                  std::span<const std::size_t> offsets) {
  const std::size_t size = std::min(src.size(), frame_.size());
  inSteps(0, offsets.size(), kDisplayByteCost_ns, [&](std::size_t i) {
    const std::size_t at = offsets[i];
    if (at >= size) return;
    frame_[at] = src[at];
    markFrameChanged(at, at + 1);
  });
}

void VirtualPC::readFontPlane(std::span<std::uint8_t> buffer) {
  const std::size_t n = std::min(buffer.size(), fontPlane_.size());
  spendPortAccesses(kPlaneRegisterWrites / 2);  // open the plane
  std::copy_n(fontPlane_.begin(), n, buffer.begin());
  spendDisplayBytes(static_cast<std::int64_t>(n));
  spendPortAccesses(kPlaneRegisterWrites / 2);  // close it again
}

// Glyph by glyph: a refresh that comes during the copy shows the glyphs begun before it in their
// new shapes and the rest in their old ones.
void VirtualPC::writeFontPlane(std::span<const std::uint8_t> buffer) {
  const std::size_t n = std::min(buffer.size(), fontPlane_.size());
  const std::size_t fullGlyphs = n / kGlyphSlotBytes;
  // The plane's open registers, then the glyphs.
  inSteps(kPlaneRegisterWrites / 2 * kPortAccessCost_ns, fullGlyphs,
          displayBytesCost(kGlyphSlotBytes), [&](std::size_t g) {
            std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(kGlyphSlotBytes * g),
                        kGlyphSlotBytes,
                        fontPlane_.begin() + static_cast<std::ptrdiff_t>(kGlyphSlotBytes * g));
            changes_.text = true;
          });
  const std::size_t rest = n - kGlyphSlotBytes * fullGlyphs;
  if (rest > 0) {
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(n - rest), rest,
                fontPlane_.begin() + static_cast<std::ptrdiff_t>(n - rest));
    changes_.text = true;
    spendDisplayBytes(static_cast<std::int64_t>(rest));
  }
  spendPortAccesses(kPlaneRegisterWrites / 2);
}

// ---- fonts ----

FarAddress VirtualPC::romFontAddress(std::uint8_t selector) const {
  auto at = [](std::uint32_t offset) {
    return FarAddress{kFontRomStart.segment,
                      static_cast<std::uint16_t>(kFontRomStart.offset + offset)};
  };
  switch (selector) {
    case 0:
    case 4:
      return at(kFont8x8Offset + 128 * 8);
    case 1:
    case 3:
      return at(kFont8x8Offset);
    case 2:
    case 5:
      return at(kFont8x14Offset);
    default:
      return at(kFont8x16Offset);
  }
}

std::uint8_t VirtualPC::readFarByte(FarAddress base, std::uint32_t index) const {
  const std::uint32_t linear = (base.linear() + index) & 0xFFFFF;  // 20 address lines
  const std::uint32_t romStart = kFontRomStart.linear();
  if (linear < romStart || linear >= romStart + kFontRomBytes) return 0;
  return fontRom()[linear - romStart];
}

// ---- timer ----

void VirtualPC::delayCentis(std::uint16_t n) {
  const std::uint32_t m = std::min<std::uint32_t>(std::uint32_t{n} + 6, 65535);
  const std::uint32_t ticks = m * 182 / 1000;
  std::uint32_t reference = readTicks();
  for (std::uint32_t done = 0; done < ticks; ++done) {
    // Poll until the count changes: the clock runs on to the next tick boundary.
    while (readTicks() == reference) advanceTo(nextTick_ns_);
    reference = readTicks();
  }
}

// ---- speaker: port 0x61 bits 0 (counter 2 gate) and 1 (speaker data) ----

void VirtualPC::speakerState(std::uint8_t newPort61, std::uint16_t newDivisor) {
  const bool wasOn = speakerSounding();
  const std::uint16_t oldDivisor = divisor_;
  port61_ = newPort61;
  divisor_ = newDivisor;
  if (wasOn != speakerSounding() || oldDivisor != divisor_)
    host_.speakerChanged(now_ns_, speakerSounding(), divisor_);
}

// The switch comes with the write of port 0x61, after the read that fetched its other bits.
void VirtualPC::speakerOn() {
  spendPortAccesses(1);
  speakerState(static_cast<std::uint8_t>(port61_ | 0x03), divisor_);
  spendPortAccesses(1);
}

void VirtualPC::speakerOff() {
  spendPortAccesses(1);
  speakerState(static_cast<std::uint8_t>(port61_ & 0xFC), divisor_);
  spendPortAccesses(1);
}

void VirtualPC::setToneFrequency(std::uint16_t f_hz) {
  // The divisor is 1,193,180 / f rounded down. Frequencies below 19 Hz give no 16-bit quotient
  // (the original's division would fault); this player then programs divisor 0, which the
  // counter takes as 65,536, its lowest tone.
  const std::uint32_t q = f_hz == 0 ? 0 : kPitClock_hz / f_hz;
  const std::uint16_t divisor = q > 0xFFFF ? 0 : static_cast<std::uint16_t>(q);
  // The control word and the low byte first; the new divisor is complete with the high byte.
  spendPortAccesses(2);
  speakerState(port61_, divisor);
  spendPortAccesses(1);
}

// ---- keyboard ----

// Every keystroke due by now enters the queue now; its "arrived" event carries this time.
void VirtualPC::takeKeys() {
  while (auto key = host_.takeKey(now_ns_)) {
    if (key->pause) {
      holdForPause();
      continue;
    }
    if (key->ctrlBreak) {
      keys_.clear();  // the BIOS empties its buffer, then stores the zero keystroke
      keys_.push_back(0);
      host_.keyEvent(now_ns_, KeyEvent::Arrived);
      continue;
    }
    if (keys_.size() >= kKeyboardQueueCapacity) continue;  // a full BIOS buffer drops the key
    keys_.push_back(key->code);
    host_.keyEvent(now_ns_, KeyEvent::Arrived);
  }
  nextKey_ns_ = host_.nextKeyAt().value_or(INT64_MAX);
  // A host that names a key due now but did not hand it over is asked again at the next retrace
  // pulse, rather than at once for ever.
  if (nextKey_ns_ <= now_ns_) nextKey_ns_ = INT64_MAX;
  updateQuietUntil();
}

// The BIOS keyboard interrupt's answer to Pause: it loops, with interrupts on, until the next
// keystroke, and throws that one away. The main flow stands still where it was; the timer tick
// runs and refreshes go on showing the screen as it stands.
void VirtualPC::holdForPause() {
  paused_ = true;
  nextKey_ns_ = INT64_MAX;  // keys are looked at here, not by advanceTo
  updateQuietUntil();
  host_.pauseChanged(now_ns_, true);
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{paused_};
  while (true) {
    if (auto key = host_.takeKey(now_ns_)) {
      if (key->pause) continue;  // Pause again: still paused
      break;
    }
    if (!host_.moreKeysPossible()) break;  // nothing can ever end it: do not hang
    advanceTo(std::min(nextPulse_ns_, host_.nextKeyAt().value_or(INT64_MAX)));
  }
  host_.pauseChanged(now_ns_, false);
}

bool VirtualPC::keyPressed() {
  takeKeys();
  return !keys_.empty();
}

std::uint16_t VirtualPC::readKey() {
  takeKeys();
  while (keys_.empty()) {
    if (!host_.moreKeysPossible()) return 0;  // nothing can ever come: do not hang
    advanceTo(nextPulse_ns_);
    takeKeys();
  }
  const std::uint16_t code = keys_.front();
  keys_.pop_front();
  host_.keyEvent(now_ns_, KeyEvent::Read);
  return code;
}

// ---- DOS ----

void VirtualPC::printChar(std::uint8_t c) { host_.standardOutput(c); }

void VirtualPC::exitProgram(std::uint8_t code) {
  exitCode_ = code;
  host_.programExited(now_ns_, code);
}

}  // namespace intro::hw

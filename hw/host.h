// The host interface: the one narrow door through which the virtual PC hands what it produces to a
// front end (live window, offline renderer, tests). The virtual PC calls the host; the host never
// calls into the show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hw/timing.h"

namespace intro::hw {

enum class VideoMode : std::uint8_t { Text = 3, Graphics = 0x13 };

// What the show changed on the display since the refresh handed over before this one (for the
// first refresh: everything). Hosts that derive something costly from a refresh, such as a trace's
// checksums, keep it while nothing it depends on changed. Conservative: a part marked may still
// hold the same bytes.
struct DisplayChanges {
  std::size_t frameFirst = 0;  // frame buffer bytes [frameFirst, frameEnd) may differ
  std::size_t frameEnd = 0;
  bool text = false;  // the text screen or the character plane
  bool dac = false;
  bool frame() const { return frameEnd > frameFirst; }
};

// What the monitor showed during one refresh: the display state as it stood when the next
// vertical retrace pulse began. The spans stay valid only during the call.
struct RefreshView {
  std::int64_t n = 0;  // refresh number, from 0
  Nanos start_ns = 0;  // when this refresh began
  Nanos end_ns = 0;    // when it ended (the next retrace pulse began)
  VideoMode mode = VideoMode::Text;
  bool blank = false;                         // the screen-off bit was set
  std::span<const std::uint8_t> frameBuffer;  // 64,000 bytes (graphics mode)
  std::span<const std::uint8_t> textScreen;   // 4,000 bytes, character then attribute (text mode)
  std::span<const std::uint8_t> fontPlane;    // 8,192 bytes, 32 per glyph (text mode)
  std::span<const std::uint8_t> dac;          // 768 bytes, 6-bit R, G, B from colour 0
  DisplayChanges changes;
};

// What the monitor showed of a refresh, as bytes: the 64,000 frame-buffer bytes in graphics mode,
// the 4,000 text-screen bytes and then the 8,192 character-plane bytes in text mode (the bytes a
// trace's frame_crc32 sums). out is replaced.
inline void copyDisplayedBytes(const RefreshView& v, std::vector<std::uint8_t>& out) {
  if (v.mode == VideoMode::Graphics) {
    out.assign(v.frameBuffer.begin(), v.frameBuffer.end());
  } else {
    out.assign(v.textScreen.begin(), v.textScreen.end());
    out.insert(out.end(), v.fontPlane.begin(), v.fontPlane.end());
  }
}

// A keystroke from the host: when it arrived and its BIOS code (scan code << 8 | character).
// With `pause`, the Pause key: the keyboard interrupt then holds the show's main flow where it
// is, with the timer tick (and the tune) going on, until the next keystroke, which only resumes.
// With `ctrlBreak`, Ctrl+Break (Ctrl+Pause on today's keyboards): the keyboard interrupt empties
// the BIOS queue and puts one keystroke of code 0 in it (code is not read); inside a pause it
// only resumes, as every key does there.
struct KeyArrival {
  Nanos t_ns = 0;
  std::uint16_t code = 0x1C0D;  // Enter
  bool pause = false;
  bool ctrlBreak = false;
};

enum class KeyEvent { Arrived, Read };

class Host {
 public:
  virtual ~Host() = default;

  // A refresh has ended. Hosts that do not need pictures return false from wantsRefreshes() and
  // are then not called at all (this keeps a headless run cheap).
  virtual bool wantsRefreshes() const { return true; }
  virtual void refreshEnded(const RefreshView& /*view*/) {}

  // The speaker's gate or tone divisor changed (divisor 0 stands for 65,536).
  virtual void speakerChanged(Nanos /*t_ns*/, bool /*on*/, std::uint16_t /*divisor*/) {}

  // The clock has reached t_ns (at every retrace pulse). A live host
  // sleeps until real time catches up and pumps its window's events; others return at once.
  virtual void clockReached(Nanos /*t_ns*/) {}

  // The next keystroke that has arrived at or before t_ns, taken from the host, if any.
  virtual std::optional<KeyArrival> takeKey(Nanos /*t_ns*/) { return std::nullopt; }
  // When the next keystroke the host already knows of arrives (a key given as a time, or one
  // typed since the clock last reached a time), if any. The virtual PC takes it into the keyboard
  // queue when the clock reaches that time, as the keyboard interrupt would; keys that takeKey
  // makes up on the spot enter when the show next looks at the keyboard.
  virtual std::optional<Nanos> nextKeyAt() const { return std::nullopt; }
  // False when no keystroke can ever arrive again (a finished list of key times).
  virtual bool moreKeysPossible() const { return false; }

  // A keystroke entered the keyboard queue or was read from it, at t_ns (for traces). A key that
  // finds the queue full is dropped and not reported.
  virtual void keyEvent(Nanos /*t_ns*/, KeyEvent /*event*/) {}

  // The Pause key held the show (paused) or the next key let it go on, at t_ns.
  virtual void pauseChanged(Nanos /*t_ns*/, bool /*paused*/) {}

  // One byte on the program's standard output.
  virtual void standardOutput(std::uint8_t /*c*/) {}

  // The program ended with this exit code.
  virtual void programExited(Nanos /*t_ns*/, int /*code*/) {}

  // True when the person wants the show to stop at once (the window was closed, Ctrl+C).
  virtual bool stopRequested() const { return false; }
};

// The in-memory host for tests and fuzzing: no keys, no pictures, records nothing.
class NullHost : public Host {
 public:
  bool wantsRefreshes() const override { return false; }
};

}  // namespace intro::hw

// The live player's window: shows refreshes at 4:3 (or with square pixels), sharp, with a black
// border, and reads back what it shows for screenshots. The only file that draws with SDL.
//
// Two ways of drawing: through SDL's renderer on the graphics processor (which scales), or, where
// there is none (or only a software rasteriser, whose scaling is slow), by scaling on the CPU
// straight into the window's surface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "live/overlay.h"
#include "live/picture_layout.h"
#include "live/source_picture.h"
#include "live/window_placement.h"
#include "media/refresh_image.h"

namespace intro::live {

// Automatic is resolved by automaticDrawingPath (drawing_probe.h) before the window opens.
enum class DrawingPath { Automatic, GraphicsProcessor, Cpu };

struct WindowOptions {
  int scale = 0;  // window size in multiples of 320 x 240 (or 320 x 200); 0: default
  std::optional<PictureRect> place;  // a remembered picture area; kept while it fits
  bool fullScreen = false;
  bool aspectCorrect = true;  // false: square pixels
  bool filtering = false;     // linear filtering instead of sharp pixels
  bool vsync = true;
  DrawingPath drawing = DrawingPath::Automatic;
  std::string title = "intro";
};

class WindowView {
 public:
  // Opens the window (the video subsystem must be up), or says why it cannot.
  static std::variant<std::unique_ptr<WindowView>, std::string> open(const WindowOptions& options);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Draws the picture fitted into the window, the overlay (if any) over it, and presents it. With
  // `capture`, also returns the picture as it was drawn (without the border and the overlay).
  std::optional<media::RgbImage> show(const SourcePicture& picture, bool capture = false,
                                      const Overlay* overlay = nullptr);
  void toggleFullScreen();
  void setTitle(const std::string& title);
  // The pointer is hidden in full screen, and in a window once it has not moved over the picture
  // for kPointerIdle_ns. Times are of the steady clock.
  static constexpr std::int64_t kPointerIdle_ns = 2'000'000'000;
  void pointerMoved(std::int64_t now_ns);
  void updatePointer(std::int64_t now_ns);
  void invalidate();  // the whole window is drawn again at the next show
  void windowChanged();
  // A lost connection to the display calls `lost`, which ends the program (display_lost.h).
  void whenDisplayLost(
      std::function<void()> lost);    // a window event came (shown, moved, resized...)
  WindowChoice opened() const;        // the size and place it opened at
  PictureSize usableDesktop() const;  // the desktop's usable area it was fitted to
  // Its picture area outside full screen (where it stood before full screen), and full screen.
  struct LeftAs {
    PictureRect window;
    bool fullScreen = false;
  };
  LeftAs leftAs() const;
  // What rasterises in software for the graphics-processor path (drawing_probe.h); empty on the
  // CPU path and on a real graphics processor.
  std::string softwareRasteriser() const;
  bool visible() const;                // not minimised or hidden
  bool synchronisedToDisplay() const;  // presenting waits for the display's refresh
  double displayRefresh_hz() const;    // 0 when unknown
  DrawingPath drawingPath() const;     // the one chosen
  // Sleeps until the steady clock reaches until_ns, or less when the display sends something
  // (live/display_wait.h); then whether the window's events are worth reading.
  void sleepUntil(std::int64_t until_ns);
  bool eventsMayWait();

  struct Impl;

 private:
  explicit WindowView(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace intro::live

// The CPU path's way to the screen on X11 without a picture of the window's size in the
// player's memory: the scaler draws the window's picture a band of rows at a time into one
// small shared-memory image, which the X server copies into the window (MIT-SHM; over a network
// an ordinary image). At 1920x1080 in full screen SDL's window surface alone is 8 MB; the band
// is half a megabyte. The X server keeps what the window shows; an uncovered window is drawn
// whole again (WindowView::invalidate).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "live/overlay_image.h"
#include "live/picture_layout.h"
#include "live/sharp_scaler.h"
#include "media/refresh_image.h"

struct SDL_Window;

namespace intro::live {

class BandPresenter {
 public:
  // Nothing where the window is not on X11 or its pixels are not 32-bit 0x00RRGGBB (then the
  // window's surface is drawn instead).
  static std::unique_ptr<BandPresenter> open(SDL_Window* window);
  ~BandPresenter();
  BandPresenter(const BandPresenter&) = delete;
  BandPresenter& operator=(const BandPresenter&) = delete;

  // Draws what the scaler (prepared) finds changed of the picture at `place` in a window of
  // `window`'s size, with the overlay's boxes (picture-relative) over it; `whole`: the window is
  // new or uncovered, its border is blackened too. With `capture`, the picture as drawn (the
  // scaler must have been prepared to draw everything).
  void present(SharpScaler& scaler, const SourcePicture& picture, PictureRect place,
               PictureSize window, bool whole, const std::vector<OverlayBox>& overlay,
               media::RgbImage* capture);

  struct X;

 private:
  explicit BandPresenter(std::unique_ptr<X> x);
  std::unique_ptr<X> x_;
  std::vector<std::uint32_t> plain_;  // the band where shared memory is not there
};

}  // namespace intro::live

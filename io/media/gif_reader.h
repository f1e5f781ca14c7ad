// A strict reader of GIF files, for checking what the renderer wrote (and for tools that compare
// renders): every frame composed onto the canvas as a viewer shows it, with its delay. Anything
// malformed (a code the table does not hold yet, a wrong pixel count, a missing block) is an error.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "media/frame_scaler.h"

namespace intro::media {

struct GifFrameView {
  int index = 0;
  int delay_cs = 0;
  PixelRect rect;                        // the part this frame drew
  std::span<const std::uint8_t> canvas;  // the whole picture after it, 8-bit R, G, B
};

struct GifInfo {
  int width = 0;
  int height = 0;
  int frames = 0;
  std::int64_t totalDelay_cs = 0;
  bool loops = false;  // has the loop-forever extension
};

// The largest picture it reads (the renderer writes none larger), so that no file can make it
// take more than 200 MB.
inline constexpr int kMaxGifSide = 8192;

// Calls onFrame for each frame in order. Returns an empty string, or what is wrong.
std::string readGif(std::span<const std::uint8_t> file, GifInfo& info,
                    const std::function<void(const GifFrameView&)>& onFrame = {});

}  // namespace intro::media

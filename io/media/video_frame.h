// A picture as one frame of video: scaled by nearest neighbour (pixel edges stay sharp) and turned
// into planar YUV 4:2:0, which H.264 and VP9 players take everywhere. The colours use the BT.601
// studio-range coefficients, as ffmpeg converts untagged RGB video of this size; each chroma
// sample is the mean of its 2 x 2 pixels. The encoder then has nothing to convert.
#pragma once

#include <cstdint>
#include <vector>

#include "media/frame_scaler.h"
#include "media/refresh_image.h"

namespace intro::media {

inline std::size_t yuv420Bytes(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
}

// The Y plane (width * height bytes), then U and V (width/2 * height/2 each), into out
// (yuv420Bytes of the frame). The scaler takes the picture's size to the frame's, both even.
void indexedToYuv420(const IndexedImage& picture, const NearestScaler& scaler, std::uint8_t* out);
// The same into a vector, resized to the frame.
void indexedToYuv420(const IndexedImage& picture, const NearestScaler& scaler,
                     std::vector<std::uint8_t>& out);

}  // namespace intro::media

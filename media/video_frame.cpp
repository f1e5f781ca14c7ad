#include "media/video_frame.h"

#include <cstring>

namespace intro::media {

void indexedToYuv420(const IndexedImage& picture, const NearestScaler& scaler,
                     std::vector<std::uint8_t>& out) {
  const int w = scaler.dstWidth(), h = scaler.dstHeight();
  // Per colour: its Y, and U and V before the final shift (a 2 x 2 block sums four of them).
  std::uint8_t y[256];
  int u[256], v[256];
  for (int i = 0; i < 256; ++i) {
    const int r = picture.palette[3 * i], g = picture.palette[3 * i + 1],
              b = picture.palette[3 * i + 2];
    y[i] = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    u[i] = -38 * r - 74 * g + 112 * b;
    v[i] = 112 * r - 94 * g - 18 * b;
  }
  thread_local std::vector<std::uint8_t> scaled;
  scaled.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  scaler.scale(picture.pixels.data(), {0, 0, w, h}, scaled.data());

  out.resize(yuv420Bytes(w, h));
  std::uint8_t* yPlane = out.data();
  std::uint8_t* uPlane = yPlane + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::uint8_t* vPlane = uPlane + static_cast<std::size_t>(w / 2) * static_cast<std::size_t>(h / 2);
  // Output rows that show the same source rows are the same: each is worked out once.
  const auto W = static_cast<std::size_t>(w);
  for (int row = 0; row < h; ++row) {
    std::uint8_t* yRow = yPlane + static_cast<std::size_t>(row) * W;
    if (row > 0 && scaler.sourceRow(row) == scaler.sourceRow(row - 1)) {
      std::memcpy(yRow, yRow - W, W);
      continue;
    }
    const std::uint8_t* indexes = scaled.data() + static_cast<std::size_t>(row) * W;
    for (std::size_t x = 0; x < W; ++x) yRow[x] = y[indexes[x]];
  }
  const std::size_t cw = W / 2;
  for (int cy = 0; cy < h / 2; ++cy) {
    std::uint8_t* uRow = uPlane + static_cast<std::size_t>(cy) * cw;
    std::uint8_t* vRow = vPlane + static_cast<std::size_t>(cy) * cw;
    if (cy > 0 && scaler.sourceRow(2 * cy) == scaler.sourceRow(2 * cy - 2) &&
        scaler.sourceRow(2 * cy + 1) == scaler.sourceRow(2 * cy - 1)) {
      std::memcpy(uRow, uRow - cw, cw);
      std::memcpy(vRow, vRow - cw, cw);
      continue;
    }
    const std::uint8_t* top = scaled.data() + static_cast<std::size_t>(2 * cy) * W;
    const std::uint8_t* bottom = top + W;
    for (std::size_t cx = 0; cx < cw; ++cx) {
      const std::uint8_t a = top[2 * cx], b = top[2 * cx + 1], c = bottom[2 * cx],
                         d = bottom[2 * cx + 1];
      // (x + 128) >> 8 for each of four, averaged: (sum + 512) >> 10.
      uRow[cx] = static_cast<std::uint8_t>(((u[a] + u[b] + u[c] + u[d] + 512) >> 10) + 128);
      vRow[cx] = static_cast<std::uint8_t>(((v[a] + v[b] + v[c] + v[d] + 512) >> 10) + 128);
    }
  }
}

}  // namespace intro::media

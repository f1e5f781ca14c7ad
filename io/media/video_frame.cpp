#include "media/video_frame.h"

#include <cstring>

namespace intro::media {

void indexedToYuv420(const IndexedImage& picture, const NearestScaler& scaler, std::uint8_t* out) {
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
  const auto W = static_cast<std::size_t>(w);
  // The source rows scaled across, each once: the frame's rows take them in order, so the last
  // two are all that is kept.
  thread_local std::vector<std::uint8_t> across;
  across.resize(2 * W);
  int acrossRow[2] = {-1, -1};
  int older = 0;
  auto scaledRow = [&](int row) -> const std::uint8_t* {
    const int source = scaler.sourceRow(row);
    for (int k = 0; k < 2; ++k)
      if (acrossRow[k] == source) return across.data() + static_cast<std::size_t>(k) * W;
    std::uint8_t* buffer = across.data() + static_cast<std::size_t>(older) * W;
    scaler.scale(picture.pixels.data(), {0, row, w, 1}, buffer);
    acrossRow[older] = source;
    older ^= 1;
    return buffer;
  };

  std::uint8_t* yPlane = out;
  std::uint8_t* uPlane = yPlane + W * static_cast<std::size_t>(h);
  std::uint8_t* vPlane = uPlane + (W / 2) * static_cast<std::size_t>(h / 2);
  const std::size_t cw = W / 2;
  // Twice as wide as the picture (the default size): every chroma sample is one source column,
  // read straight from the picture's rows.
  const bool doubled = w == 2 * picture.width;
  // Output rows that show the same source rows are the same: each is worked out once. indexes is
  // the row scaled across, or the picture's own row when doubled.
  auto lumaRow = [&](int row, const std::uint8_t* indexes) {
    std::uint8_t* yRow = yPlane + static_cast<std::size_t>(row) * W;
    if (row > 0 && scaler.sourceRow(row) == scaler.sourceRow(row - 1)) {
      std::memcpy(yRow, yRow - W, W);
      return;
    }
    if (doubled)
      for (std::size_t x = 0; x < cw; ++x) yRow[2 * x] = yRow[2 * x + 1] = y[indexes[x]];
    else
      for (std::size_t x = 0; x < W; ++x) yRow[x] = y[indexes[x]];
  };
  std::uint8_t uSame[256], vSame[256];  // a sample whose four pixels are one colour
  for (int i = 0; i < 256; ++i) {
    uSame[i] = static_cast<std::uint8_t>(((4 * u[i] + 512) >> 10) + 128);
    vSame[i] = static_cast<std::uint8_t>(((4 * v[i] + 512) >> 10) + 128);
  }
  auto pictureRow = [&](int row) {
    return picture.pixels.data() + static_cast<std::size_t>(scaler.sourceRow(row)) * cw;
  };
  for (int cy = 0; cy < h / 2; ++cy) {
    std::uint8_t* uRow = uPlane + static_cast<std::size_t>(cy) * cw;
    std::uint8_t* vRow = vPlane + static_cast<std::size_t>(cy) * cw;
    const std::uint8_t* top = doubled ? pictureRow(2 * cy) : scaledRow(2 * cy);
    const std::uint8_t* bottom = doubled ? pictureRow(2 * cy + 1) : scaledRow(2 * cy + 1);
    lumaRow(2 * cy, top);
    lumaRow(2 * cy + 1, bottom);
    if (cy > 0 && scaler.sourceRow(2 * cy) == scaler.sourceRow(2 * cy - 2) &&
        scaler.sourceRow(2 * cy + 1) == scaler.sourceRow(2 * cy - 1)) {  // like the rows before
      std::memcpy(uRow, uRow - cw, cw);
      std::memcpy(vRow, vRow - cw, cw);
      continue;
    }
    if (doubled) {
      if (scaler.sourceRow(2 * cy) == scaler.sourceRow(2 * cy + 1)) {
        for (std::size_t cx = 0; cx < cw; ++cx) {
          uRow[cx] = uSame[top[cx]];
          vRow[cx] = vSame[top[cx]];
        }
      } else {
        for (std::size_t cx = 0; cx < cw; ++cx) {
          const std::uint8_t a = top[cx], c = bottom[cx];
          uRow[cx] = static_cast<std::uint8_t>(((2 * (u[a] + u[c]) + 512) >> 10) + 128);
          vRow[cx] = static_cast<std::uint8_t>(((2 * (v[a] + v[c]) + 512) >> 10) + 128);
        }
      }
      continue;
    }
    for (std::size_t cx = 0; cx < cw; ++cx) {
      const std::uint8_t a = top[2 * cx], b = top[2 * cx + 1], c = bottom[2 * cx],
                         d = bottom[2 * cx + 1];
      // (x + 128) >> 8 for each of four, averaged: (sum + 512) >> 10.
      uRow[cx] = static_cast<std::uint8_t>(((u[a] + u[b] + u[c] + u[d] + 512) >> 10) + 128);
      vRow[cx] = static_cast<std::uint8_t>(((v[a] + v[b] + v[c] + v[d] + 512) >> 10) + 128);
    }
  }
}

void indexedToYuv420(const IndexedImage& picture, const NearestScaler& scaler,
                     std::vector<std::uint8_t>& out) {
  out.resize(yuv420Bytes(scaler.dstWidth(), scaler.dstHeight()));
  indexedToYuv420(picture, scaler, out.data());
}

}  // namespace intro::media

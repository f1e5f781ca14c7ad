// Nearest-neighbour scaling, so the pixels of a 320 x 200 picture or a 720 x 400 text screen stay
// sharp in a frame of any size. Output pixel (x, y) takes source pixel
// (x * srcWidth / dstWidth, y * srcHeight / dstHeight): aligned at the top left, so a 720-dot
// text line shown 640 wide drops the ninth dot of each cell, the one that is usually background.
#pragma once

#include <cstdint>
#include <vector>

namespace intro::media {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

class NearestScaler {
 public:
  NearestScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

  int srcWidth() const { return srcWidth_; }
  int srcHeight() const { return srcHeight_; }
  int dstWidth() const { return static_cast<int>(srcX_.size()); }
  int dstHeight() const { return static_cast<int>(srcY_.size()); }
  // The source row that output row y shows.
  int sourceRow(int y) const { return srcY_[static_cast<std::size_t>(y)]; }

  // The output pixels that show any pixel of a source rectangle (empty when none does, as when
  // only dropped columns or rows changed).
  PixelRect dstRectShowing(const PixelRect& src) const;

  // The source pixels that a rectangle of the output shows (the smallest rectangle holding them).
  PixelRect srcRectShown(const PixelRect& dst) const;

  // The rectangle dst of the scaled picture, row by row into out (dst.width * dst.height bytes).
  void scale(const std::uint8_t* src, const PixelRect& dst, std::uint8_t* out) const;

 private:
  int srcWidth_, srcHeight_;
  std::vector<int> srcX_, srcY_;  // the source column of each output column, row of each row
};

}  // namespace intro::media

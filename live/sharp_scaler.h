// Scaling a refresh to the window's picture size on the CPU, for displays without a graphics
// processor: the same three kinds the graphics-processor path draws (live/picture_layout.h).
// Pixels are 32-bit words with three 8-bit channels (0x00RRGGBB or any other order).
//
// Along each axis an output pixel centre is mapped onto the whole-multiple enlargement of the
// source and read there with linear weights; since the enlargement repeats each source pixel
// k times, only output pixels near a source pixel's edge mix two colours.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "live/picture_layout.h"

namespace intro::live {

struct ScaleTap {
  int first = 0;   // source index
  int second = 0;  // source index mixed in (the same as first when none is)
  int weight = 0;  // of second, 0 to 256
  bool operator==(const ScaleTap&) const = default;
};

// The taps of one axis: source size `source`, enlarged `factor` times, shown `output` wide.
// factor 0 stands for nearest-neighbour (output is then a whole multiple of source).
inline std::vector<ScaleTap> scaleTaps(int source, int factor, int output) {
  std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(output, 0)));
  for (int i = 0; i < output; ++i) {
    ScaleTap& t = taps[static_cast<std::size_t>(i)];
    if (factor == 0) {
      t.first = t.second = static_cast<int>(static_cast<long long>(i) * source / output);
      continue;
    }
    // Centre of output pixel i on the enlargement, whose texel centres are whole numbers:
    // u = (i + 1/2) * P / output - 1/2, kept as the fraction num / (2 * output).
    const long long enlarged = static_cast<long long>(source) * factor;
    const long long den = 2LL * output;
    const long long num = (2LL * i + 1) * enlarged - output;
    if (num <= 0) {
      t.first = t.second = 0;
      continue;
    }
    const long long p0 = num / den;
    const long long p1 = std::min(p0 + 1, enlarged - 1);
    t.first = static_cast<int>(p0 / factor);
    t.second = static_cast<int>(p1 / factor);
    t.weight = t.first == t.second ? 0 : static_cast<int>(((num % den) * 256 + den / 2) / den);
    if (t.weight == 0) t.second = t.first;
    if (t.weight == 256) t.first = t.second, t.weight = 0;
  }
  return taps;
}

inline std::uint32_t mixPixels(std::uint32_t a, std::uint32_t b, int weight) {
  const std::uint32_t wb = static_cast<std::uint32_t>(weight), wa = 256 - wb;
  const std::uint32_t rb = (((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * wa + (b & 0x00FF00u) * wb) >> 8) & 0x00FF00u;
  return rb | g;
}

class SharpScaler {
 public:
  SharpScaler() = default;
  SharpScaler(PictureSize source, PictureSize output, ScalingPlan plan)
      : source_(source), output_(output) {
    const bool nearest = plan.kind == ScalingKind::Nearest;
    const int kx = nearest ? 0 : plan.prescaled.width / std::max(source.width, 1);
    const int ky = nearest ? 0 : plan.prescaled.height / std::max(source.height, 1);
    columns_ = scaleTaps(source.width, kx, output.width);
    rows_ = scaleTaps(source.height, ky, output.height);
    if (output.width % std::max(source.width, 1) == 0) repeat_ = output.width / source.width;
    rowA_.resize(static_cast<std::size_t>(output.width));
    rowB_.resize(static_cast<std::size_t>(output.width));
  }
  PictureSize source() const { return source_; }
  PictureSize output() const { return output_; }

  // src: source.width * source.height pixels; dst: output rows, dstPitch pixels apart. With
  // changedRows (one flag per source row), only the output rows showing a changed source row are
  // drawn. Returns the output rows drawn, as [first, last + 1).
  std::pair<int, int> scale(const std::uint32_t* src, std::uint32_t* dst, std::ptrdiff_t dstPitch,
                            const std::vector<bool>* changedRows = nullptr) {
    int rowInA = -1, rowInB = -1;
    int firstDrawn = output_.height, endDrawn = 0;
    for (int y = 0; y < output_.height; ++y) {
      const ScaleTap& r = rows_[static_cast<std::size_t>(y)];
      if (changedRows && !(*changedRows)[static_cast<std::size_t>(r.first)] &&
          !(*changedRows)[static_cast<std::size_t>(r.second)])
        continue;
      firstDrawn = std::min(firstDrawn, y);
      endDrawn = y + 1;
      std::uint32_t* out = dst + y * dstPitch;
      if (rowInA != r.first) {
        if (rowInB == r.first) {
          std::swap(rowA_, rowB_);
          std::swap(rowInA, rowInB);
        } else {
          scaleRow(src + static_cast<std::ptrdiff_t>(r.first) * source_.width, rowA_.data());
          rowInA = r.first;
        }
      }
      if (r.weight == 0) {
        std::memcpy(out, rowA_.data(), rowA_.size() * sizeof(std::uint32_t));
        continue;
      }
      if (rowInB != r.second) {
        scaleRow(src + static_cast<std::ptrdiff_t>(r.second) * source_.width, rowB_.data());
        rowInB = r.second;
      }
      for (std::size_t x = 0; x < rowA_.size(); ++x)
        out[x] = mixPixels(rowA_[x], rowB_[x], r.weight);
    }
    return {std::min(firstDrawn, endDrawn), endDrawn};
  }

 private:
  void scaleRow(const std::uint32_t* in, std::uint32_t* out) const {
    if (repeat_ > 0) {  // a whole multiple: each pixel repeat_ times, nothing to mix
      for (int x = 0; x < source_.width; ++x) out = std::fill_n(out, repeat_, in[x]);
      return;
    }
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      const ScaleTap& c = columns_[x];
      out[x] = c.weight == 0 ? in[c.first] : mixPixels(in[c.first], in[c.second], c.weight);
    }
  }

  PictureSize source_, output_;
  std::vector<ScaleTap> columns_, rows_;
  std::vector<std::uint32_t> rowA_, rowB_;
  int repeat_ = 0;  // output columns per source column when that is a whole number
};

}  // namespace intro::live

// Scaling a refresh to the window's picture size on the CPU, for displays without a graphics
// processor: the same three kinds the graphics-processor path draws (live/picture_layout.h).
// Output pixels are 32-bit words with three 8-bit channels (0x00RRGGBB or any other order).
//
// Along each axis an output pixel centre is mapped onto the whole-multiple enlargement of the
// source and read there with linear weights; since the enlargement repeats each source pixel
// k times, only output pixels near a source pixel's edge mix two colours.
//
// The scaler reads the picture as the monitor got it, DAC indexes and the colours they stand for,
// and remembers what it drew last. A refresh usually changes a few percent of the pixels (the
// band moves, some colours cycle), so it redraws only the blocks of eight or so source pixels in
// which a colour on screen changes, and each output pixel there is looked up straight from the
// indexes: no pass over the whole picture at the output size.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "live/picture_layout.h"
#include "live/source_picture.h"

namespace intro::live {

struct ScaleTap {
  int first = 0;   // source index
  int second = 0;  // source index mixed in (the same as first when none is)
  int weight = 0;  // of second, 0 to 256
  bool operator==(const ScaleTap&) const = default;
};

// The taps of one axis: source size `source`, enlarged `factor` times, shown `output` wide.
// factor 0 stands for nearest-neighbour (output is then a whole multiple of source). Both
// `first` and `second` never decrease along the output.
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

#if defined(__GNUC__) || defined(__clang__)
// Four pixels' channels, one 16-bit lane each.
using MixLanes = std::uint16_t __attribute__((vector_size(32)));

// out[0..3] = mixPixels(a[k], b[k], weight k): each channel is (a * (256 - w) + b * w) >> 8 in
// its own 16-bit lane, which is what mixPixels computes with its masks (no channel's sum reaches
// the next).
// The weights come by reference: a 32-byte vector passed by value is passed differently with and
// without AVX, which the compiler warns of (-Wpsabi).
inline void mixFour(const std::uint32_t* a, const std::uint32_t* b, const MixLanes& wb,
                    std::uint32_t* out) {
  using Bytes = std::uint8_t __attribute__((vector_size(16)));
  Bytes va, vb;
  std::memcpy(&va, a, 16);
  std::memcpy(&vb, b, 16);
  const MixLanes wa = 256 - wb;
  const MixLanes mixed =
      (__builtin_convertvector(va, MixLanes) * wa + __builtin_convertvector(vb, MixLanes) * wb) >>
      8;
  const Bytes result = __builtin_convertvector(mixed, Bytes);
  std::uint32_t words[4];
  std::memcpy(words, &result, 16);
  for (int k = 0; k < 4; ++k) out[k] = words[k] & 0x00FFFFFFu;
}
#endif

// out[i] = mixPixels(a[i], b[i], weight) for n pixels, four at a time where the compiler has
// vectors.
inline void mixRuns(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n,
                    int weight) {
  int i = 0;
#if defined(__GNUC__) || defined(__clang__)
  const MixLanes wb = MixLanes{} + static_cast<std::uint16_t>(weight);
  for (; i + 4 <= n; i += 4) mixFour(a + i, b + i, wb, out + i);
#endif
  for (; i < n; ++i) out[i] = mixPixels(a[i], b[i], weight);
}

// out[i] = mixPixels(a[i], b[i], weight of pixel i) for n pixels, where weightLanes holds each
// pixel's weight four times (one per channel lane); four pixels at a time as in mixRuns.
inline void mixRunsEach(const std::uint32_t* a, const std::uint32_t* b,
                        const std::uint16_t* weightLanes, std::uint32_t* out, int n) {
  int i = 0;
#if defined(__GNUC__) || defined(__clang__)
  for (; i + 4 <= n; i += 4) {
    MixLanes wb;
    std::memcpy(&wb, weightLanes + 4 * i, 32);
    mixFour(a + i, b + i, wb, out + i);
  }
#endif
  for (; i < n; ++i) out[i] = mixPixels(a[i], b[i], weightLanes[4 * i]);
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
    for (const ScaleTap& t : columns_)
      weightLanes_.insert(weightLanes_.end(), 4, static_cast<std::uint16_t>(t.weight));
    firstColours_.resize(columns_.size());
    secondColours_.resize(columns_.size());
    // For each source column x, the first output column that reads x or beyond (second >= x) and
    // the first that reads only beyond x (first > x - 1): outputColumns without a search.
    readingFrom_.resize(static_cast<std::size_t>(std::max(source.width, 0)) + 1);
    readingPast_.resize(readingFrom_.size());
    for (std::size_t x = 0; x < readingFrom_.size(); ++x) {
      const int xi = static_cast<int>(x);
      readingFrom_[x] =
          static_cast<int>(std::partition_point(columns_.begin(), columns_.end(),
                                                [&](const ScaleTap& t) { return t.second < xi; }) -
                           columns_.begin());
      readingPast_[x] =
          static_cast<int>(std::partition_point(columns_.begin(), columns_.end(),
                                                [&](const ScaleTap& t) { return t.first < xi; }) -
                           columns_.begin());
    }
    lineA_.resize(static_cast<std::size_t>(output.width));
    lineB_.resize(static_cast<std::size_t>(output.width));
    const auto sourceRows = static_cast<std::size_t>(std::max(source.height, 0));
    changed_.resize(sourceRows);
    blockWidth_ = std::max(8, (source.width + 63) / 64);
    rowColours_.resize(sourceRows);
  }
  PictureSize source() const { return source_; }
  PictureSize output() const { return output_; }

  // Draws `picture` (of the source size) into dst (output rows, dstPitch pixels apart), where it
  // differs from the picture drawn last; everything when `whole` or when nothing was drawn yet.
  // Returns the part of the output drawn (empty when nothing changed).
  PictureRect draw(const SourcePicture& picture, std::uint32_t* dst, std::ptrdiff_t dstPitch,
                   bool whole = false) {
    if (!prepare(picture, whole)) return {};
    return drawRows(picture, dst, dstPitch, 0, output_.height, false);
  }

  // The same in two steps, for an output drawn a band of rows at a time: prepare finds what
  // changed (false: a picture of another size), then drawRows draws output rows [y0, y1) into
  // dst, which holds row y0. With `fullRect`, every row from the first to the last that changed
  // is drawn across the columns that change in any of them, so that the whole rectangle
  // returned holds the picture (for a band buffer that holds nothing else).
  bool prepare(const SourcePicture& picture, bool whole = false) {
    if (!(picture.size == source_) ||
        picture.indexes.size() != static_cast<std::size_t>(source_.width) * changed_.size())
      return false;
    findChanges(picture, whole || shown_.empty());
    for (std::size_t y = 0; y < redraw_.size(); ++y) changed_[y] |= redraw_[y];
    redraw_.assign(changed_.size(), 0);
    return true;
  }
  PictureRect drawRows(const SourcePicture& picture, std::uint32_t* dst, std::ptrdiff_t dstPitch,
                       int y0, int y1, bool fullRect) {
    y0 = std::clamp(y0, 0, output_.height);
    y1 = std::clamp(y1, y0, output_.height);
    auto maskOf = [&](int y) {
      const ScaleTap& r = rows_[static_cast<std::size_t>(y)];
      BlockMask mask = changed_[static_cast<std::size_t>(r.first)];
      if (r.weight != 0) mask |= changed_[static_cast<std::size_t>(r.second)];
      return mask;
    };
    BlockMask shared = 0;
    int sharedFrom = y1, sharedTo = y0;
    if (fullRect) {
      for (int y = y0; y < y1; ++y)
        if (const BlockMask m = maskOf(y); m != 0) {
          shared |= m;
          sharedFrom = std::min(sharedFrom, y);
          sharedTo = y + 1;
        }
      // One run of blocks, from the first to the last: no gap inside the rectangle.
      if (shared != 0)
        shared = (~BlockMask{0} >> std::countl_zero(shared)) &
                 (~BlockMask{0} << std::countr_zero(shared));
    }
    int firstColumn = output_.width, endColumn = 0, firstRow = output_.height, endRow = 0;
    int lineAOf = -1, lineBOf = -1;  // the source rows lineA_ and lineB_ hold, over their masks
    BlockMask lineAMask = 0, lineBMask = 0;
    for (int y = y0; y < y1; ++y) {
      const ScaleTap& r = rows_[static_cast<std::size_t>(y)];
      const BlockMask mask = !fullRect ? maskOf(y) : y >= sharedFrom && y < sharedTo ? shared : 0;
      if (mask == 0) continue;
      if (lineAOf != r.first || lineAMask != mask) {
        if (lineBOf == r.first && lineBMask == mask) {
          std::swap(lineA_, lineB_);
          std::swap(lineAOf, lineBOf);
          std::swap(lineAMask, lineBMask);
        } else {
          scaleRow(picture, r.first, mask, lineA_.data());
          lineAOf = r.first;
          lineAMask = mask;
        }
      }
      if (r.weight != 0 && (lineBOf != r.second || lineBMask != mask)) {
        scaleRow(picture, r.second, mask, lineB_.data());
        lineBOf = r.second;
        lineBMask = mask;
      }
      std::uint32_t* out = dst + (y - y0) * dstPitch;
      forEachStretch(mask, [&](int, int, int c0, int c1) {
        firstColumn = std::min(firstColumn, c0);
        endColumn = std::max(endColumn, c1);
        firstRow = std::min(firstRow, y);
        endRow = y + 1;
        if (r.weight == 0) {
          std::memcpy(out + c0, lineA_.data() + c0, static_cast<std::size_t>(c1 - c0) * 4);
          return;
        }
        mixRuns(lineA_.data() + c0, lineB_.data() + c0, out + c0, c1 - c0, r.weight);
      });
    }
    if (firstRow >= endRow) return {};
    return {firstColumn, firstRow, endColumn - firstColumn, endRow - firstRow};
  }

  // The output pixels of `area` are drawn again by the next draw, whether they change or not
  // (what was drawn over them, such as the overlay, is gone then).
  void redraw(PictureRect area) {
    if (redraw_.size() != changed_.size()) redraw_.assign(changed_.size(), 0);
    const int x0 = std::clamp(area.x, 0, output_.width);
    const int x1 = std::clamp(area.x + area.width, x0, output_.width);
    const int y0 = std::clamp(area.y, 0, output_.height);
    const int y1 = std::clamp(area.y + area.height, y0, output_.height);
    if (x0 >= x1 || y0 >= y1) return;
    const int s0 = columns_[static_cast<std::size_t>(x0)].first;
    const int s1 = columns_[static_cast<std::size_t>(x1 - 1)].second;
    BlockMask mask = 0;
    for (int b = s0 / blockWidth_; b <= s1 / blockWidth_ && b < 64; ++b) mask |= BlockMask{1} << b;
    for (int y = y0; y < y1; ++y) {
      const ScaleTap& r = rows_[static_cast<std::size_t>(y)];
      redraw_[static_cast<std::size_t>(r.first)] |= mask;
      redraw_[static_cast<std::size_t>(r.second)] |= mask;
    }
  }

 private:
  // Each source row is cut into at most 64 blocks of blockWidth_ pixels; bit b of a row's mask
  // stands for block b.
  using BlockMask = std::uint64_t;
  using ColourSet = std::array<std::uint64_t, 4>;

  static ColourSet coloursOf(const std::uint8_t* row, int width) {
    ColourSet set{};
    for (int x = 0; x < width; ++x) set[row[x] >> 6] |= std::uint64_t{1} << (row[x] & 63);
    return set;
  }

  // Calls f(x0, x1, c0, c1) for each run of blocks in mask: its source columns [x0, x1) and the
  // output columns [c0, c1) that read them.
  template <typename F>
  void forEachStretch(BlockMask mask, F&& f) const {
    while (mask != 0) {
      const int b0 = std::countr_zero(mask);
      const int b1 = b0 + std::countr_one(mask >> b0);
      mask = b1 >= 64 ? 0 : mask & ~((BlockMask{1} << b1) - 1);
      const int x0 = b0 * blockWidth_, x1 = std::min(b1 * blockWidth_, source_.width);
      const auto [c0, c1] = outputColumns(x0, x1);
      if (c0 < c1) f(x0, x1, c0, c1);
    }
  }

  // changed_[y]: the blocks of source row y whose colours on screen change with `picture`;
  // then `picture` becomes what is shown. A block changes when one of its indexes does, or when
  // it uses a colour whose value changed (found from each block's set of indexes, so rows that
  // only change colour, as cycling palettes make most of them, take no look at their pixels).
  void findChanges(const SourcePicture& picture, bool everything) {
    const auto width = static_cast<std::size_t>(source_.width);
    const auto blocks = static_cast<std::size_t>((source_.width + blockWidth_ - 1) / blockWidth_);
    if (everything) {
      shown_ = picture.indexes;
      blockColours_.resize(changed_.size() * blocks);
      const BlockMask all = blocks >= 64 ? ~BlockMask{0} : (BlockMask{1} << blocks) - 1;
      for (std::size_t y = 0; y < changed_.size(); ++y) {
        changed_[y] = all;
        noteColours(y, blocks);
      }
      shownColours_ = picture.colours;
      return;
    }
    ColourSet recoloured{};
    for (int i = 0; i < 256; ++i)
      if (picture.colours[static_cast<std::size_t>(i)] !=
          shownColours_[static_cast<std::size_t>(i)])
        recoloured[static_cast<std::size_t>(i >> 6)] |= std::uint64_t{1} << (i & 63);
    auto meets = [&](const ColourSet& set) {
      return ((set[0] & recoloured[0]) | (set[1] & recoloured[1]) | (set[2] & recoloured[2]) |
              (set[3] & recoloured[3])) != 0;
    };
    const auto block = static_cast<std::size_t>(blockWidth_);
    for (std::size_t y = 0; y < changed_.size(); ++y) {
      const std::uint8_t* now = picture.indexes.data() + y * width;
      std::uint8_t* was = shown_.data() + y * width;
      const bool sameIndexes = std::memcmp(now, was, width) == 0;
      BlockMask mask = 0;
      if (!sameIndexes) {
        for (std::size_t b = 0, x0 = 0; b < blocks; ++b, x0 += block)
          if (std::memcmp(now + x0, was + x0, std::min(block, width - x0)) != 0)
            mask |= BlockMask{1} << b;
        std::memcpy(was, now, width);
        noteColours(y, blocks);
      }
      if (!sameIndexes || meets(rowColours_[y])) {
        const ColourSet* sets = &blockColours_[y * blocks];
        for (std::size_t b = 0; b < blocks; ++b)
          if (meets(sets[b])) mask |= BlockMask{1} << b;
      }
      changed_[y] = mask;
    }
    shownColours_ = picture.colours;
  }

  // The index sets of shown row y's blocks, and of the whole row.
  void noteColours(std::size_t y, std::size_t blocks) {
    const auto width = static_cast<std::size_t>(source_.width);
    const auto block = static_cast<std::size_t>(blockWidth_);
    const std::uint8_t* row = shown_.data() + y * width;
    ColourSet all{};
    for (std::size_t b = 0, x0 = 0; b < blocks; ++b, x0 += block) {
      ColourSet& set = blockColours_[y * blocks + b];
      set = coloursOf(row + x0, static_cast<int>(std::min(block, width - x0)));
      for (std::size_t i = 0; i < all.size(); ++i) all[i] |= set[i];
    }
    rowColours_[y] = all;
  }

  // The output columns that read any of the source columns [x0, x1).
  std::pair<int, int> outputColumns(int x0, int x1) const {
    if (repeat_ > 0) return {x0 * repeat_, x1 * repeat_};
    const int c0 = readingFrom_[static_cast<std::size_t>(x0)];
    return {c0, std::max(c0, readingPast_[static_cast<std::size_t>(x1)])};
  }

  // out gets each pixel's colour k times.
  template <int k>
  static void repeatEach(const std::uint8_t* in, const std::uint8_t* end,
                         const std::uint32_t* colour, std::uint32_t* out) {
    for (; in != end; ++in, out += k) {
      const std::uint32_t c = colour[*in];
      for (int i = 0; i < k; ++i) out[i] = c;
    }
  }

  // The output columns of the blocks in mask of source row y, into out (by output column).
  void scaleRow(const SourcePicture& picture, int y, BlockMask mask, std::uint32_t* out) const {
    const std::uint8_t* in =
        picture.indexes.data() + static_cast<std::ptrdiff_t>(y) * source_.width;
    const std::uint32_t* colour = picture.colours.data();
    const int repeat = repeat_;  // kept out of memory: the stores below could alias the member
    forEachStretch(mask, [&](int x0, int x1, int c0, int c1) {
      if (repeat > 0) {  // a whole multiple: each pixel repeat times, nothing to mix
        std::uint32_t* o = out + c0;
        switch (repeat) {  // the window's usual sizes, with the stores unrolled
          case 2:
            repeatEach<2>(in + x0, in + x1, colour, o);
            break;
          case 3:
            repeatEach<3>(in + x0, in + x1, colour, o);
            break;
          case 4:
            repeatEach<4>(in + x0, in + x1, colour, o);
            break;
          default:
            for (int x = x0; x < x1; ++x) o = std::fill_n(o, repeat, colour[in[x]]);
        }
        return;
      }
      // Both taps' colours first, then every column mixed (weight 0 gives the first exactly):
      // which columns mix follows no pattern a branch predictor learns.
      for (int x = c0; x < c1; ++x) {
        const ScaleTap& c = columns_[static_cast<std::size_t>(x)];
        firstColours_[static_cast<std::size_t>(x)] = colour[in[c.first]];
        secondColours_[static_cast<std::size_t>(x)] = colour[in[c.second]];
      }
      mixRunsEach(firstColours_.data() + c0, secondColours_.data() + c0,
                  weightLanes_.data() + 4 * static_cast<std::ptrdiff_t>(c0), out + c0, c1 - c0);
    });
  }

  PictureSize source_, output_;
  std::vector<ScaleTap> columns_, rows_;
  std::vector<std::uint32_t> lineA_, lineB_;
  int repeat_ = 0;  // output columns per source column when that is a whole number
  std::vector<int> readingFrom_, readingPast_;  // by source column (outputColumns)
  std::vector<std::uint16_t> weightLanes_;      // each output column's weight, four times
  mutable std::vector<std::uint32_t> firstColours_, secondColours_;  // scaleRow's, by column

  std::vector<std::uint8_t> shown_;  // the indexes drawn last (empty: nothing drawn yet)
  std::array<std::uint32_t, 256> shownColours_{};
  std::vector<ColourSet> rowColours_;    // the indexes each shown row uses
  std::vector<ColourSet> blockColours_;  // and each of its blocks, row by row
  std::vector<BlockMask> changed_;       // per source row, for the draw under way
  std::vector<BlockMask> redraw_;        // per source row, drawn next time all the same
  int blockWidth_ = 8;
};

}  // namespace intro::live

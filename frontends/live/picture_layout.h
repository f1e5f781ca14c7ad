// Where and how the live window shows a refresh: the picture's place inside the window and the
// way it is scaled. Pure arithmetic, so it is tested without a display.
//
// A VGA monitor showed both the 320 x 200 graphics mode and the 720 x 400 text mode filling its
// 4:3 tube, so with aspect correction each is stretched to 4:3; without it, pixels stay square.
#pragma once

#include <algorithm>

namespace intro::live {

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PictureRect&) const = default;
};

// The shape of the picture on screen: 4:3, or the source's own shape with square pixels.
inline PictureSize displayShape(PictureSize source, bool aspectCorrect) {
  return aspectCorrect ? PictureSize{4, 3} : source;
}

// The graphics mode at scale 1: 320 x 240 with aspect correction, 320 x 200 without.
inline PictureSize baseWindowSize(bool aspectCorrect) {
  return aspectCorrect ? PictureSize{320, 240} : PictureSize{320, 200};
}

// The largest rectangle of the given shape that fits the window, centred; the rest of the window
// is the black border. Never smaller than 1 x 1.
inline PictureRect fitPicture(PictureSize window, PictureSize shape) {
  const long long w = std::max(window.width, 1), h = std::max(window.height, 1);
  long long pw = w, ph = w * shape.height / shape.width;
  if (ph > h) {
    ph = h;
    pw = h * shape.width / shape.height;
  }
  pw = std::max(pw, 1LL);
  ph = std::max(ph, 1LL);
  return {static_cast<int>((w - pw) / 2), static_cast<int>((h - ph) / 2), static_cast<int>(pw),
          static_cast<int>(ph)};
}

enum class ScalingKind {
  Nearest,      // the picture is a whole multiple of the source in both directions
  SharpLinear,  // whole-multiple nearest-neighbour enlargement, then linear to the final size
  Linear,       // --filtering: linear all the way, soft like a blurry monitor
};

struct ScalingPlan {
  ScalingKind kind = ScalingKind::Nearest;
  // SharpLinear: the size of the intermediate nearest-neighbour enlargement (whole multiples of
  // the source, at most the picture's size, at least the source's).
  PictureSize prescaled;
};

inline ScalingPlan planScaling(PictureSize source, PictureSize picture, bool filtering) {
  if (filtering) return {ScalingKind::Linear, source};
  if (picture.width % source.width == 0 && picture.height % source.height == 0)
    return {ScalingKind::Nearest, picture};
  const int kx = std::max(1, picture.width / source.width);
  const int ky = std::max(1, picture.height / source.height);
  return {ScalingKind::SharpLinear, {kx * source.width, ky * source.height}};
}

}  // namespace intro::live

#include "render/frame_size.h"

#include <charconv>

namespace intro::render {

FrameSize frameSizeFor(const FrameSizeChoice& choice, int rawWidth, int rawHeight) {
  if (choice.width > 0) return {choice.width, choice.height};
  if (choice.rawAspect) return {rawWidth * choice.scale, rawHeight * choice.scale};
  return {320 * choice.scale, 240 * choice.scale};
}

std::string parseFrameSize(const std::string& text, FrameSizeChoice& choice) {
  const std::string bad = "--size " + text + ": expected WIDTHxHEIGHT, each 1 to " +
                          std::to_string(kMaxFrameSide) + " (for example 640x480)";
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return bad;
  int w = 0, h = 0;
  const char* end = text.data() + text.size();
  auto [pw, ew] = std::from_chars(text.data(), text.data() + x, w);
  auto [ph, eh] = std::from_chars(text.data() + x + 1, end, h);
  if (ew != std::errc{} || eh != std::errc{} || pw != text.data() + x || ph != end || w < 1 ||
      h < 1 || w > kMaxFrameSide || h > kMaxFrameSide)
    return bad;
  choice.width = w;
  choice.height = h;
  return {};
}

}  // namespace intro::render

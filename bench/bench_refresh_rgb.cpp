// The conversion of one refresh to the RGB picture a monitor showed: the graphics mode's
// 320 x 200 and the text mode's 720 x 400 (a full screen of varied characters and colours).
#include <benchmark/benchmark.h>

#include "hw/virtual_pc.h"
#include "media/refresh_image.h"
#include "payload/payload_builder.h"

namespace {

using namespace intro;

hw::RefreshView viewOf(const hw::VirtualPC& pc) {
  hw::RefreshView v;
  v.mode = pc.videoMode();
  v.frameBuffer = pc.frameBuffer();
  v.textScreen = pc.textScreen();
  v.fontPlane = pc.fontPlane();
  v.dac = pc.dac();
  return v;
}

void BM_RefreshToRgb(benchmark::State& state) {
  const bool text = state.range(0) != 0;
  hw::NullHost host;
  hw::VirtualPC pc(host);
  if (text) {
    auto screen = pc.textScreen();
    for (std::size_t i = 0; i < screen.size(); i += 2) {
      screen[i] = static_cast<std::uint8_t>(i * 7 / 2);
      screen[i + 1] = static_cast<std::uint8_t>(i / 2 % 251);
    }
  } else {
    const payload::PayloadImage image = payload::makeTestPatternPayload();
    pc.setVideoMode(0x13);
    pc.setDacRange(0, 256, image.picturePalette());
    pc.copyToFrame(0, image.picturePixels());
  }
  const hw::RefreshView view = viewOf(pc);
  media::RgbImage rgb;
  for (auto _ : state) {
    media::refreshToRgb(view, rgb);
    benchmark::DoNotOptimize(rgb.rgb.data());
  }
  state.SetLabel(text ? "text 720x400" : "graphics 320x200");
}
BENCHMARK(BM_RefreshToRgb)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

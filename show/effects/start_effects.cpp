#include "effects/start_effects.h"

#include <cstdint>

#include "effects/picture_transitions.h"

namespace intro::effects {

namespace {

constexpr int kFadeSteps = 64;
constexpr int kSlideSteps = 8;
constexpr std::uint16_t kSlidePause_centis = 10;

// One slide step: the character patterns out of the character generator into the work buffer,
// every byte shifted by one pixel, a pause, and the patterns back. Each step starts from what the
// character generator holds, so the shifts add up.
template <typename Shift>
void slideStep(context::ShowContext& ctx, Shift shift) {
  const auto patterns = ctx.image.span(payload::field::WorkBuffer).first(payload::kFontPlaneSize);
  ctx.pc.readFontPlane(patterns);
  for (auto& row : patterns) row = shift(row);
  ctx.pc.delayCentis(kSlidePause_centis);
  ctx.pc.writeFontPlane(patterns);
}

}  // namespace

void noStartEffect(context::ShowContext&) {}

void fadeTextToBlack(context::ShowContext& ctx) {
  for (int s = 0; s < kFadeSteps; ++s) fadeOutStep(ctx);
}

// Bit 7 is a pattern row's leftmost pixel: a right slide shifts towards bit 0.
void slideCharactersRight(context::ShowContext& ctx) {
  for (int s = 0; s < kSlideSteps; ++s)
    slideStep(ctx, [](std::uint8_t row) { return static_cast<std::uint8_t>(row >> 1); });
}

void slideCharactersLeft(context::ShowContext& ctx) {
  for (int s = 0; s < kSlideSteps; ++s)
    slideStep(ctx, [](std::uint8_t row) { return static_cast<std::uint8_t>(row << 1); });
}

}  // namespace intro::effects

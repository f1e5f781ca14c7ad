#include "effects/picture_transitions.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "frame/animation_frame.h"
#include "palette/cycler.h"

namespace intro::effects {

namespace {

constexpr int kWidth = payload::kScreenWidth;
constexpr int kHeight = payload::kScreenHeight;
constexpr int kFadeSteps = 64;

// Row r of the picture onto row r of the screen.
void copyRow(context::ShowContext& ctx, int row) {
  const auto offset = static_cast<std::size_t>(kWidth * row);
  ctx.pc.copyToFrame(offset, ctx.image.picturePixels().subspan(offset, kWidth));
}

// Columns of the picture onto the screen, row by row from the top, in each row in the order
// given, pixel by pixel as the copy goes.
void copyColumns(context::ShowContext& ctx, std::initializer_list<int> columns) {
  std::array<std::size_t, 2 * kHeight> pixels{};
  std::size_t n = 0;
  for (int row = 0; row < kHeight; ++row)
    for (int column : columns) pixels[n++] = static_cast<std::size_t>(kWidth * row + column);
  ctx.pc.copyPixelsToFrame(ctx.image.picturePixels(), std::span(pixels).first(n));
}

// The whole picture, a row at a time, so that a refresh that falls inside the copy shows the rows
// written so far, as the monitor would have.
void copyPicture(context::ShowContext& ctx) {
  for (int row = 0; row < kHeight; ++row) copyRow(ctx, row);
}

// A wipe: step k copies its rows or columns, then the cycler runs its frame (with its own retrace
// wait) and one more retrace wait follows.
template <typename CopyStep>
void wipe(context::ShowContext& ctx, int steps, CopyStep copyStep) {
  for (int k = 0; k < steps; ++k) {
    copyStep(k);
    palette::cycleStep(ctx);
    ctx.pc.waitRetrace();
  }
}

}  // namespace

void transitionAtOnce(context::ShowContext& ctx) {
  ctx.pc.screenOff();
  copyPicture(ctx);
  ctx.pc.screenOn();
}

void wipeBottomUp(context::ShowContext& ctx) {
  wipe(ctx, kHeight, [&](int k) { copyRow(ctx, kHeight - 1 - k); });
}

void wipeTopDown(context::ShowContext& ctx) {
  wipe(ctx, kHeight, [&](int k) { copyRow(ctx, k); });
}

void wipeRightToLeft(context::ShowContext& ctx) {
  wipe(ctx, kWidth, [&](int k) { copyColumns(ctx, {kWidth - 1 - k}); });
}

void wipeLeftToRight(context::ShowContext& ctx) {
  wipe(ctx, kWidth, [&](int k) { copyColumns(ctx, {k}); });
}

void wipeRowsEdgesToMiddle(context::ShowContext& ctx) {
  wipe(ctx, kHeight / 2, [&](int k) {
    copyRow(ctx, k);
    copyRow(ctx, kHeight - 1 - k);
  });
}

void wipeRowsMiddleToEdges(context::ShowContext& ctx) {
  wipe(ctx, kHeight / 2, [&](int k) {
    copyRow(ctx, kHeight / 2 - 1 - k);
    copyRow(ctx, kHeight / 2 + k);
  });
}

void wipeColumnsEdgesToMiddle(context::ShowContext& ctx) {
  wipe(ctx, kWidth / 2, [&](int k) { copyColumns(ctx, {k, kWidth - 1 - k}); });
}

void wipeColumnsMiddleToEdges(context::ShowContext& ctx) {
  wipe(ctx, kWidth / 2, [&](int k) { copyColumns(ctx, {kWidth / 2 - 1 - k, kWidth / 2 + k}); });
}

void fadeInFromBlack(context::ShowContext& ctx) {
  {
    // The black-out is one indivisible whole-palette load.
    static constexpr std::array<std::uint8_t, 768> kBlack{};
    hw::InterruptsOff off(ctx.pc);
    ctx.pc.setDacRange(0, 256, kBlack);
  }
  copyPicture(ctx);  // not blanked: every colour is black now
  for (int s = 0; s < kFadeSteps; ++s) fadeInStep(ctx);
}

void fadeOutWhileAnimating(context::ShowContext& ctx) {
  for (int s = 1; s <= kFadeSteps; ++s) {
    fadeOutStep(ctx);
    if (s < kFadeSteps) frame::runFrame(ctx);
  }
}

void fadeInStep(context::ShowContext& ctx) {
  const auto work = ctx.image.span(payload::field::paletteWork);
  const auto target = ctx.image.picturePalette();
  ctx.pc.readDacRange(0, 256, work);
  // A target component above 63 is never matched: the DAC keeps the low 6 bits of what is
  // loaded, so that component climbs and wraps round for as long as the fade runs.
  for (std::size_t i = 0; i < work.size(); ++i)
    if (work[i] != target[i]) ++work[i];
  ctx.pc.waitRetrace();
  ctx.pc.waitRetrace();
  ctx.pc.setDacRange(0, 256, work);
}

void fadeOutStep(context::ShowContext& ctx) {
  const auto work = ctx.image.span(payload::field::paletteWork);
  ctx.pc.readDacRange(0, 256, work);
  for (auto& v : work)
    if (v != 0) --v;
  ctx.pc.waitRetrace();
  ctx.pc.setDacRange(0, 256, work);
}

}  // namespace intro::effects

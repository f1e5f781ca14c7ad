#include "driver/intro_driver.h"

#include <algorithm>

#include "effects/picture_transitions.h"
#include "effects/start_effects.h"
#include "frame/animation_frame.h"
#include "scroller/glyphs.h"
#include "tune/tune_player.h"

namespace intro {

const std::array<ShowOperation, 4> kStartEffect = {
    effects::noStartEffect,
    effects::fadeTextToBlack,
    effects::slideCharactersRight,
    effects::slideCharactersLeft,
};

const std::array<ShowOperation, 11> kPictureTransition = {
    effects::transitionAtOnce,
    effects::wipeBottomUp,
    effects::wipeTopDown,
    effects::wipeRightToLeft,
    effects::wipeLeftToRight,
    effects::wipeRowsEdgesToMiddle,
    effects::wipeRowsMiddleToEdges,
    effects::wipeColumnsEdgesToMiddle,
    effects::wipeColumnsMiddleToEdges,
    effects::fadeInFromBlack,
    effects::fadeOutWhileAnimating,
};

namespace {

template <std::size_t N>
ShowOperation entryFor(const std::array<ShowOperation, N>& table, std::uint8_t setting) {
  const int index = static_cast<std::int8_t>(setting);  // a signed byte, widened with its sign
  return index >= 0 && index < static_cast<int>(N) ? table[static_cast<std::size_t>(index)]
                                                   : table[0];
}

// The timer interrupt's entry into the tune player.
void tickThunk(void* context) { tune::timerTick(*static_cast<ShowContext*>(context)); }

}  // namespace

ShowOperation startEffectFor(std::uint8_t setting) { return entryFor(kStartEffect, setting); }
ShowOperation pictureTransitionFor(std::uint8_t setting) {
  return entryFor(kPictureTransition, setting);
}

void setPicturePalette(ShowContext& ctx) { ctx.pc.setDacRange(0, 256, ctx.image.picturePalette()); }

void clearPicture(ShowContext& ctx, int index) {
  if (index == 10) return;
  auto pixels = ctx.image.picturePixels();
  std::fill(pixels.begin(), pixels.end(), 0);
}

void runIntro(ShowContext& ctx) {
  hw::VirtualPC& pc = ctx.pc;
  PayloadImage& image = ctx.image;

  // Start-up.
  startEffectFor(image.u8(field::startEffect))(ctx);
  pc.setVideoMode(0x13);
  tune::loadTuneLength(ctx);
  const hw::TickVector savedTickVector = pc.getTickVector();
  pc.setTickVector(hw::TickVector{&tickThunk, &ctx});
  setPicturePalette(ctx);
  const std::uint8_t entrance = image.u8(field::entranceEffect);
  // An entrance by transition 10 runs animation frames, which need a font: this player sets the
  // font up first (the stored font state has a glyph height of 0).
  if (static_cast<std::int8_t>(entrance) == 10) scroller::initFont(ctx);
  pictureTransitionFor(entrance)(ctx);
  scroller::initFont(ctx);

  // Main loop.
  do {
    runFrame(ctx);
  } while (!pc.keyPressed());
  pc.readKey();

  // Shut-down.
  const std::uint8_t exitSetting = image.u8(field::exitEffect);
  clearPicture(ctx, static_cast<std::int8_t>(exitSetting));
  pictureTransitionFor(exitSetting)(ctx);
  pc.setTickVector(savedTickVector);
  pc.speakerOff();
  pc.setVideoMode(3);
  pc.printChar(13);
  pc.exitProgram(0);
}

}  // namespace intro

#include "driver/intro_driver.h"

#include <algorithm>

#include "effects/effect_tables.h"
#include "frame/animation_frame.h"
#include "scroller/glyphs.h"
#include "tune/tune_player.h"

namespace intro::driver {

namespace {

// The timer interrupt's entry into the tune player.
void tickThunk(void* context) { tune::timerTick(*static_cast<context::ShowContext*>(context)); }

}  // namespace

void setPicturePalette(context::ShowContext& ctx) {
  ctx.pc.setDacRange(0, 256, ctx.image.picturePalette());
}

void clearPicture(context::ShowContext& ctx, int index) {
  if (effects::pictureTransitionFor(static_cast<std::uint8_t>(index)).animates) return;
  auto pixels = ctx.image.picturePixels();
  std::fill(pixels.begin(), pixels.end(), 0);
}

void runIntro(context::ShowContext& ctx) {
  hw::VirtualPC& pc = ctx.pc;
  payload::PayloadImage& image = ctx.image;

  // Start-up.
  effects::startEffectFor(image.u8(payload::field::startEffect)).operation(ctx);
  pc.setVideoMode(0x13);
  tune::loadTuneLength(ctx);
  const hw::TickVector savedTickVector = pc.getTickVector();
  pc.setTickVector(hw::TickVector{&tickThunk, &ctx});
  setPicturePalette(ctx);
  const effects::PictureTransition& entrance =
      effects::pictureTransitionFor(image.u8(payload::field::entranceEffect));
  // An entrance by the transition that animates (10) runs animation frames, which need a font:
  // this player sets the font up first (the stored font state has a glyph height of 0).
  if (entrance.animates) scroller::initFont(ctx);
  entrance.operation(ctx);
  scroller::initFont(ctx);

  // Main loop.
  do {
    frame::runFrame(ctx);
  } while (!pc.keyPressed());
  pc.readKey();

  // Shut-down.
  const std::uint8_t exitSetting = image.u8(payload::field::exitEffect);
  clearPicture(ctx, static_cast<std::int8_t>(exitSetting));
  effects::pictureTransitionFor(exitSetting).operation(ctx);
  pc.setTickVector(savedTickVector);
  pc.speakerOff();
  pc.setVideoMode(3);
  pc.printChar(13);
  pc.exitProgram(0);
}

}  // namespace intro::driver

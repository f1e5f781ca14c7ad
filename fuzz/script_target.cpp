// The script reader and its commands, with the band, the glyphs, the cycler and the tune they
// steer. The input:
//   byte 0            frames to run: 8 + its low 6 bits
//   byte 1            w: how many field writes follow (its low 6 bits)
//   w x 4 bytes       one write each: field (any field of the data block, counted round the
//                     list), position in the field (16 bits, little-endian, counted round the
//                     field's size) and the byte to store there
//   the rest          scriptText (at most 7,000 bytes; the rest of the 7,000 stays zero)
// The writes and the script go into a payload with a picture, a short tune and a font bank full
// of pixels; the show is started as the driver starts it (graphics mode, tune, tick handler,
// picture palette, font) and then runs frame after frame, up to a time limit.
#include <algorithm>
#include <array>

#include "driver/intro_driver.h"
#include "frame/animation_frame.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/image_checks.h"
#include "payload/payload_builder.h"
#include "scroller/glyphs.h"
#include "tune/tune_player.h"

namespace intro::fuzz {

namespace {

constexpr std::size_t kHeaderBytes = 2;
constexpr std::size_t kWriteBytes = 4;
constexpr int kFramesBase = 8;
constexpr hw::Nanos kTimeLimit_ns = 300 * hw::kNanosPerSecond;

// The fields a write can reach: the whole data block, and the tune's count and notes by name.
constexpr auto kWritableFields = [] {
  std::array<payload::DataField, std::size(payload::field::kAll) + 2> fields{};
  std::copy(std::begin(payload::field::kAll), std::end(payload::field::kAll), fields.begin());
  fields[std::size(payload::field::kAll)] = payload::field::tuneNoteCount;
  fields[std::size(payload::field::kAll) + 1] = payload::field::tuneNotes;
  return fields;
}();

const payload::PayloadImage& basePayload() {
  static const payload::PayloadImage base = [] {
    payload::PayloadImage image = payload::makeTestPatternPayload();
    // A scale with rests, every articulation and a long note, so that M commands make sound.
    std::array<payload::NoteBytes, 12> notes{};
    for (std::size_t k = 0; k < notes.size(); ++k)
      notes[k] = {static_cast<std::uint8_t>(k % 9),
                  static_cast<std::uint8_t>(((k + 1) << 4) | (k % 11)),
                  static_cast<std::uint16_t>(48 * (k + 1))};
    payload::setTune(image, notes);
    auto bank = image.fontBank();
    for (std::size_t i = 0; i < bank.size(); ++i)
      bank[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 8));
    return image;
  }();
  return base;
}

void tickThunk(void* context) { tune::timerTick(*static_cast<context::ShowContext*>(context)); }

}  // namespace

Finding fuzzScript(Input input) {
  payload::PayloadImage image = basePayload();
  const int frames = kFramesBase + (input.size() > 0 ? input[0] & 0x3F : 0);
  const std::size_t writes = input.size() > 1 ? (input[1] & 0x3F) : 0;
  std::size_t at = kHeaderBytes;
  for (std::size_t w = 0; w < writes && at + kWriteBytes <= input.size(); ++w, at += kWriteBytes) {
    const payload::DataField f = kWritableFields[input[at] % kWritableFields.size()];
    const std::size_t pos = (input[at + 1] | (input[at + 2] << 8)) % f.size;
    image.span(f)[pos] = input[at + 3];
  }
  const auto script = image.span(payload::field::scriptText);
  std::fill(script.begin(), script.end(), 0);
  if (at < input.size())
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(at),
                std::min(input.size() - at, script.size()), script.begin());
  const payload::PayloadImage before = image;

  hw::NullHost host;
  hw::VirtualPC pc(host);
  context::ShowContext ctx{image, pc};
  pc.setTimeLimit(kTimeLimit_ns);
  try {
    pc.setVideoMode(0x13);
    tune::loadTuneLength(ctx);
    pc.setTickVector(hw::TickVector{&tickThunk, &ctx});
    driver::setPicturePalette(ctx);
    scroller::initFont(ctx);
    for (int f = 0; f < frames; ++f) frame::runFrame(ctx);
  } catch (const hw::RunStopped&) {
    // A script that pauses longer than the limit: what ran so far is checked all the same.
  }
  pc.setTickVector({});  // the tick refers to ctx, which ends here
  return readOnlyPartsChanged(before, image, /*pixelsMayBeCleared=*/false);
}

}  // namespace intro::fuzz

// The tune player: notes on the PC speaker, driven by the BIOS timer tick.
//
// The tick handler is the only code that starts notes. The main flow touches the player only
// through the M script command (musicOn, noteIndex and the speaker gate), and the virtual PC runs
// the handler to its end between two steps of the main flow, so the two never interleave.
#pragma once

#include <cstdint>

#include "context/show_context.h"

namespace intro::tune {

// noteCount = tuneNoteCount; called once at start-up, before the handler is installed.
void loadTuneLength(context::ShowContext& ctx);
// The timer-tick handler: counts the current note down and starts the next one when it is over.
void timerTick(context::ShowContext& ctx);
// Starts the next note (after the last, note 0 again); called only by timerTick.
void nextNote(context::ShowContext& ctx);

// The tone frequency of a note of the given octave and semitone (0 to 11):
// octaveBase[octave] x semitoneRatio[semitone] / 10,000 with a 32-bit product.
std::uint16_t noteFrequency(const payload::PayloadImage& image, std::uint8_t octave,
                            std::uint8_t semitone);

}  // namespace intro::tune

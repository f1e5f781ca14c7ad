#include "tune/tune_player.h"

namespace intro::tune {

// Placeholders until the tune player is built.
void loadTuneLength(ShowContext&) {}
void timerTick(ShowContext&) {}
void nextNote(ShowContext&) {}

}  // namespace intro::tune

#include "effects/start_effects.h"

namespace intro::effects {

// Placeholders until the start effects are built: they leave the text screen as it is.
void noStartEffect(ShowContext&) {}
void fadeTextToBlack(ShowContext&) {}
void slideCharactersRight(ShowContext&) {}
void slideCharactersLeft(ShowContext&) {}

}  // namespace intro::effects

// The live player in a build without SDL2: says what to use instead. (The command line offers no
// live options in such a build.)
#include "live/live_player.h"

namespace intro::live {

contract::Outcome playLive(const contract::LoadedShow&, const LivePlayerOptions&) {
  return contract::badInput(
      "this build has no live player (it was built without SDL2); use `intro --headless` to run "
      "a show without a window or `intro render` to write it to files");
}

}  // namespace intro::live

// The live player in a build without SDL2: says what to use instead, and shows no message box.
// (The command line offers no live options but --from-desktop in such a build.)
#include "live/live_player.h"
#include "live/message_box.h"

namespace intro::live {

contract::Outcome playLive(const contract::LoadedShow&, const LivePlayerOptions&) {
  return contract::badInput(
      "this build has no live player (it was built without SDL2); use `intro --headless` to run "
      "a show without a window or `intro render` to write it to files");
}

bool showMessageBox(const std::string&, const std::string&) { return false; }

}  // namespace intro::live

// The functions the page calls: load a show, describe it, play it, pass key presses, stop, and
// the self-check hold. One show plays at a time; web_play sleeps through Asyncify, so the page
// calls it asynchronously and gets a promise of its result.
#include <emscripten.h>

#include <memory>
#include <span>
#include <string>
#include <variant>

#include "builtin_show/builtin_show.h"
#include "driver/show_run.h"
#include "hw/start_screen.h"
#include "inspect/show_info.h"
#include "keyboard/bios_keystrokes.h"
#include "payload/payload_file.h"
#include "web/web_host.h"

namespace {

// The command line's limit: no show file is anywhere near this large.
constexpr std::size_t kMaxShowFile_bytes = std::size_t{64} << 20;

struct PageState {
  intro::payload::PayloadImage show = intro::builtin_show::builtinShow();
  std::string name = "built-in show";  // as `intro info` names it
  std::string command = "INTRO";       // what the DOS prompt of the start screen shows
  std::string lastError;
  std::string info;                           // the last web_show_info_json
  std::unique_ptr<intro::web::WebHost> host;  // the host of the run in progress
  std::int64_t holdAt = -1;
  bool playerHeld = false;  // web_hold_player: the next run starts held too
};

PageState& page() {
  static PageState state;
  return state;
}

}  // namespace

extern "C" {

// Makes the built-in show the one web_play plays.
EMSCRIPTEN_KEEPALIVE void web_use_builtin_show() {
  page().show = intro::builtin_show::builtinShow();
  page().name = "built-in show";
  page().command = "INTRO";
}

// The largest file the page takes as a show, in bytes: it stops a download or refuses a dropped
// file beyond it without reading it into memory.
EMSCRIPTEN_KEEPALIVE double web_max_show_file_size() {
  return static_cast<double>(kMaxShowFile_bytes);
}

// What is wrong with bytes that are not a show, for the page to say in a visitor's words.
enum class NotAShow { TooLarge = 1, Empty = 2, ShortProgram = 3, Other = 4 };

// Makes the show in these file bytes the one web_play plays. Returns 0, or a NotAShow when the
// bytes are not a show (web_last_error says why, as the command line does); the show chosen
// before stays.
EMSCRIPTEN_KEEPALIVE int web_load_show(const std::uint8_t* bytes, std::size_t size,
                                       const char* name) {
  if (size > kMaxShowFile_bytes || (bytes == nullptr && size > 0)) {
    page().lastError = std::string(name) + ": is far too large to be a show";
    return static_cast<int>(NotAShow::TooLarge);
  }
  const std::span<const std::uint8_t> file(bytes, size);
  auto loaded = intro::payload::payloadFromBytes(file);
  if (auto* error = std::get_if<intro::payload::LoadError>(&loaded)) {
    page().lastError = std::string(name) + ": " + error->message;
    const NotAShow why = size == 0                                   ? NotAShow::Empty
                         : intro::payload::hasProgramSignature(file) ? NotAShow::ShortProgram
                                                                     : NotAShow::Other;
    return static_cast<int>(why);
  }
  page().show = std::get<intro::payload::LoadedPayload>(loaded).image;
  page().name = name;
  page().command = std::string("INTRO ") + name;
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* web_last_error() { return page().lastError.c_str(); }

// What `intro info --json` says about the chosen show, from the same code.
EMSCRIPTEN_KEEPALIVE const char* web_show_info_json() {
  page().info = intro::inspect::showInfoJson(page().show, page().name);
  return page().info.c_str();
}

// Plays the chosen show to its end. Returns its exit code, or -1 when it was stopped.
EMSCRIPTEN_KEEPALIVE int web_play() {
  PageState& state = page();
  state.host = std::make_unique<intro::web::WebHost>();
  state.host->holdAtRefresh(state.holdAt);
  state.host->holdPlayer(state.playerHeld);
  intro::driver::ShowRun run(state.show, *state.host,
                             intro::hw::makeDosPromptScreen(state.command));
  const intro::driver::RunResult result = run.run();
  state.host.reset();
  return result.completed ? result.exitCode : -1;
}

// A key press on the page: the HID usage of the key, its unshifted character (0 for none) and
// the modifiers. Returns 1 when it is a keystroke that ends a show (and hands it to the show
// playing, if any), 0 when the key ends no show (Shift, Ctrl, Alt, the lock keys, F11, F12 ...).
EMSCRIPTEN_KEEPALIVE int web_key_down(int usage, int character, int shift, int ctrl, int alt) {
  PageState& state = page();
  const auto code = intro::keyboard::biosKeystroke(
      usage, static_cast<char32_t>(character),
      intro::keyboard::KeyModifiers{shift != 0, ctrl != 0, alt != 0});
  if (!code) return 0;
  if (state.host) state.host->pressKey(*code);
  return 1;
}

// The Pause key: the show stands where it is, with the tune going on, until the next key.
EMSCRIPTEN_KEEPALIVE void web_press_pause() {
  if (page().host) page().host->pressPause();
}

// Alt+Pause (held 1) and its end (0): the whole player stands, clock, picture and sound.
EMSCRIPTEN_KEEPALIVE void web_hold_player(int held) {
  page().playerHeld = held != 0;
  if (page().host) page().host->holdPlayer(page().playerHeld);
}

// Ends the show in progress at once (before another one starts).
EMSCRIPTEN_KEEPALIVE void web_stop() {
  if (page().host) page().host->requestStop();
}

// The page's self-check: the next run stops at refresh n (-1: never) and keeps what it showed.
EMSCRIPTEN_KEEPALIVE void web_hold_at_refresh(double n) {
  page().holdAt = static_cast<std::int64_t>(n);
  if (page().host) page().host->holdAtRefresh(page().holdAt);
}
EMSCRIPTEN_KEEPALIVE void web_release_hold() {
  page().holdAt = -1;
  if (page().host) page().host->release();
}
EMSCRIPTEN_KEEPALIVE int web_held_mode() {
  return page().host ? static_cast<int>(page().host->held().mode) : -1;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_held_display() {
  return page().host ? page().host->held().display.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int web_held_display_size() {
  return page().host ? static_cast<int>(page().host->held().display.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_held_dac() {
  return page().host ? page().host->held().dac.data() : nullptr;
}

// The sample rate the page's audio must run at.
EMSCRIPTEN_KEEPALIVE int web_audio_rate() { return intro::web::kAudioRate_hz; }

}  // extern "C"

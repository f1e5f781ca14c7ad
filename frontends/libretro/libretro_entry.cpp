// The libretro entry points: the front end's callbacks are kept, the core is made at
// retro_load_game and dropped at retro_unload_game. No exception leaves an entry point: one
// that comes (no memory) is logged and the call fails.
#include <exception>
#include <memory>

#include "libretro/core.h"
#include "libretro/libretro_api.h"
#include "libretro/save_state.h"

#ifndef INTRO_CORE_VERSION
#define INTRO_CORE_VERSION "unknown"
#endif

namespace {

using intro::libretro::Core;
namespace retro = intro::libretro::retro;

intro::libretro::FrontEnd gFrontEnd;
std::unique_ptr<Core> gCore;

// Runs work; false when it threw.
template <typename Work>
bool guarded(Work&& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    gFrontEnd.say(RETRO_LOG_ERROR, std::string("the core failed: ") + e.what());
  } catch (...) {
    gFrontEnd.say(RETRO_LOG_ERROR, "the core failed");
  }
  return false;
}

}  // namespace

extern "C" {

void retro_set_environment(retro_environment_t environment) {
  gFrontEnd.environment = environment;
  bool noGame = true;  // without content the built-in show plays
  environment(retro::kEnvSetSupportNoGame, &noGame);
  environment(retro::kEnvSetVariables, const_cast<retro_variable*>(intro::libretro::kCoreOptions));
  retro_log_callback log{nullptr};
  gFrontEnd.log = environment(retro::kEnvGetLogInterface, &log) ? log.log : nullptr;
}
void retro_set_video_refresh(retro_video_refresh_t video) { gFrontEnd.video = video; }
void retro_set_audio_sample(retro_audio_sample_t) {}  // the sound goes in batches
void retro_set_audio_sample_batch(retro_audio_sample_batch_t audio) { gFrontEnd.audio = audio; }
void retro_set_input_poll(retro_input_poll_t poll) { gFrontEnd.inputPoll = poll; }
void retro_set_input_state(retro_input_state_t state) { gFrontEnd.inputState = state; }

void retro_init(void) {}
void retro_deinit(void) { gCore.reset(); }
unsigned retro_api_version(void) { return retro::kApiVersion; }

void retro_get_system_info(retro_system_info* info) {
  *info = {};
  info->library_name = "intro";
  info->library_version = INTRO_CORE_VERSION;
  info->valid_extensions = "intro|exe|bin|txt";
  info->need_fullpath = true;  // a show description names files beside it
  info->block_extract = false;
}

void retro_get_system_av_info(retro_system_av_info* info) {
  if (gCore) gCore->avInfo(*info);
}

void retro_set_controller_port_device(unsigned, unsigned) {}

void retro_reset(void) {
  if (gCore) guarded([] { gCore->reset(); });
}

void retro_run(void) {
  if (gCore) guarded([] { gCore->runFrame(); });
}

size_t retro_serialize_size(void) { return intro::libretro::kStateBytes; }

bool retro_serialize(void* data, size_t size) {
  if (!gCore || data == nullptr) return false;
  bool saved = false;
  guarded([&] { saved = gCore->serialize({static_cast<std::uint8_t*>(data), size}); });
  return saved;
}

bool retro_unserialize(const void* data, size_t size) {
  if (!gCore || data == nullptr) return false;
  bool loaded = false;
  guarded([&] { loaded = gCore->unserialize({static_cast<const std::uint8_t*>(data), size}); });
  return loaded;
}

void retro_cheat_reset(void) {}
void retro_cheat_set(unsigned, bool, const char*) {}

bool retro_load_game(const retro_game_info* game) {
  gCore.reset();
  guarded([&] { gCore = Core::load(gFrontEnd, game ? game->path : nullptr); });
  return gCore != nullptr;
}

bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

void retro_unload_game(void) { gCore.reset(); }

unsigned retro_get_region(void) { return retro::kRegionNtsc; }

void* retro_get_memory_data(unsigned id) {
  return gCore && id == retro::kMemoryVideoRam ? gCore->videoMemory() : nullptr;
}

size_t retro_get_memory_size(unsigned id) {
  return gCore && id == retro::kMemoryVideoRam ? intro::libretro::DisplayedRefresh::kBytes : 0;
}

}  // extern "C"

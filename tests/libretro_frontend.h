// A small libretro front end for the tests: it loads the core's shared library with dlopen and
// calls it as RetroArch or Kodi do (the callbacks first, then init, load, one retro_run a frame),
// and keeps what the core handed back: the last picture, the sound, the messages, the log, the
// geometry it announced, whether it asked to be closed. Keys and buttons are held down by the
// test. One front end at a time: the callbacks are plain functions.
#pragma once

#include <dlfcn.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "libretro/libretro_api.h"

namespace intro::testing {

namespace retro = libretro::retro;

class LibretroFrontEnd {
 public:
  explicit LibretroFrontEnd(const std::string& corePath = INTRO_LIBRETRO_CORE) {
    handle_ = dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    current() = this;
#define INTRO_TAKE(name) name = reinterpret_cast<decltype(&::name)>(dlsym(handle_, #name))
    INTRO_TAKE(retro_set_environment);
    INTRO_TAKE(retro_set_video_refresh);
    INTRO_TAKE(retro_set_audio_sample);
    INTRO_TAKE(retro_set_audio_sample_batch);
    INTRO_TAKE(retro_set_input_poll);
    INTRO_TAKE(retro_set_input_state);
    INTRO_TAKE(retro_init);
    INTRO_TAKE(retro_deinit);
    INTRO_TAKE(retro_api_version);
    INTRO_TAKE(retro_get_system_info);
    INTRO_TAKE(retro_get_system_av_info);
    INTRO_TAKE(retro_reset);
    INTRO_TAKE(retro_run);
    INTRO_TAKE(retro_serialize_size);
    INTRO_TAKE(retro_serialize);
    INTRO_TAKE(retro_unserialize);
    INTRO_TAKE(retro_load_game);
    INTRO_TAKE(retro_unload_game);
    INTRO_TAKE(retro_get_memory_data);
    INTRO_TAKE(retro_get_memory_size);
#undef INTRO_TAKE
    retro_set_environment(&environment);
    retro_set_video_refresh(&video);
    retro_set_audio_sample(&sample);
    retro_set_audio_sample_batch(&batch);
    retro_set_input_poll(&poll);
    retro_set_input_state(&state);
    retro_init();
  }
  ~LibretroFrontEnd() {
    if (loaded_) retro_unload_game();
    retro_deinit();
    current() = nullptr;
    dlclose(handle_);
  }
  LibretroFrontEnd(const LibretroFrontEnd&) = delete;
  LibretroFrontEnd& operator=(const LibretroFrontEnd&) = delete;

  // Loads content (null: none); false when the core refuses it.
  bool load(const char* path) {
    retro_game_info info{path, nullptr, 0, nullptr};
    loaded_ = retro_load_game(path ? &info : nullptr);
    if (loaded_) retro_get_system_av_info(&av);
    return loaded_;
  }
  void unload() {
    if (loaded_) retro_unload_game();
    loaded_ = false;
  }
  void run() {
    duped = false;
    framed = false;
    retro_run();
    ++frames;
  }

  std::vector<std::uint8_t> save() {
    std::vector<std::uint8_t> state(retro_serialize_size());
    if (!retro_serialize(state.data(), state.size())) state.clear();
    return state;
  }
  bool restore(const std::vector<std::uint8_t>& state) {
    return retro_unserialize(state.data(), state.size());
  }
  std::span<const std::uint8_t> videoMemory() {
    return {static_cast<const std::uint8_t*>(retro_get_memory_data(retro::kMemoryVideoRam)),
            retro_get_memory_size(retro::kMemoryVideoRam)};
  }

  // Keys and buttons held down from the next frame on.
  void hold(unsigned device, unsigned id, unsigned port = 0) { down.insert({port, device, id}); }
  void release(unsigned device, unsigned id, unsigned port = 0) { down.erase({port, device, id}); }

  // What the core handed over.
  retro_system_av_info av{};
  unsigned width = 0, height = 0;
  std::vector<std::uint32_t> picture;  // the last picture given (a duplicated frame keeps it)
  bool framed = false;                 // the last retro_run gave a frame
  bool duped = false;                  // ... and it was "the same as before"
  std::vector<std::int16_t> sound;     // the left channel of every sample so far
  bool stereoAlike = true;             // every sample had the same left and right
  bool singleSamples = false;          // the core used retro_audio_sample
  std::vector<retro_game_geometry> geometries;  // announced while running
  std::vector<std::string> messages, log;
  bool shutdownAsked = false;
  std::int64_t frames = 0;
  std::vector<std::string> optionKeys;
  std::map<std::string, std::string> options;  // what GET_VARIABLE answers
  bool optionsChanged = false;                 // what GET_VARIABLE_UPDATE answers, once
  bool canDupe = true;
  std::set<std::tuple<unsigned, unsigned, unsigned>> down;  // port, device, id

  // The entry points, taken from the library.
  decltype(&::retro_set_environment) retro_set_environment;
  decltype(&::retro_set_video_refresh) retro_set_video_refresh;
  decltype(&::retro_set_audio_sample) retro_set_audio_sample;
  decltype(&::retro_set_audio_sample_batch) retro_set_audio_sample_batch;
  decltype(&::retro_set_input_poll) retro_set_input_poll;
  decltype(&::retro_set_input_state) retro_set_input_state;
  decltype(&::retro_init) retro_init;
  decltype(&::retro_deinit) retro_deinit;
  decltype(&::retro_api_version) retro_api_version;
  decltype(&::retro_get_system_info) retro_get_system_info;
  decltype(&::retro_get_system_av_info) retro_get_system_av_info;
  decltype(&::retro_reset) retro_reset;
  decltype(&::retro_run) retro_run;
  decltype(&::retro_serialize_size) retro_serialize_size;
  decltype(&::retro_serialize) retro_serialize;
  decltype(&::retro_unserialize) retro_unserialize;
  decltype(&::retro_load_game) retro_load_game;
  decltype(&::retro_unload_game) retro_unload_game;
  decltype(&::retro_get_memory_data) retro_get_memory_data;
  decltype(&::retro_get_memory_size) retro_get_memory_size;

 private:
  static LibretroFrontEnd*& current() {
    static LibretroFrontEnd* fe = nullptr;
    return fe;
  }
  static bool environment(unsigned cmd, void* data) {
    LibretroFrontEnd& fe = *current();
    switch (cmd) {
      case retro::kEnvGetCanDupe:
        *static_cast<bool*>(data) = fe.canDupe;
        return true;
      case retro::kEnvSetMessage:
        fe.messages.push_back(static_cast<const retro_message*>(data)->msg);
        return true;
      case retro::kEnvShutdown:
        fe.shutdownAsked = true;
        return true;
      case retro::kEnvSetPixelFormat:
        return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
      case retro::kEnvSetInputDescriptors:
      case retro::kEnvSetSupportNoGame:
        return true;
      case retro::kEnvSetVariables:
        for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v)
          fe.optionKeys.push_back(std::string(v->key) + "=" + v->value);
        return true;
      case retro::kEnvGetVariable: {
        auto* v = static_cast<retro_variable*>(data);
        auto found = fe.options.find(v->key);
        v->value = found == fe.options.end() ? nullptr : found->second.c_str();
        return found != fe.options.end();
      }
      case retro::kEnvGetVariableUpdate:
        *static_cast<bool*>(data) = fe.optionsChanged;
        fe.optionsChanged = false;
        return true;
      case retro::kEnvGetLogInterface:
        static_cast<retro_log_callback*>(data)->log = &logLine;
        return true;
      case retro::kEnvSetGeometry:
        fe.geometries.push_back(*static_cast<const retro_game_geometry*>(data));
        return true;
      default:
        return false;
    }
  }
  static void logLine(retro_log_level, const char* fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    current()->log.push_back(line);
  }
  static void video(const void* data, unsigned w, unsigned h, std::size_t pitch) {
    LibretroFrontEnd& fe = *current();
    fe.framed = true;
    fe.width = w;
    fe.height = h;
    if (!data) {
      fe.duped = true;
      return;
    }
    fe.picture.resize(std::size_t{w} * h);
    for (unsigned y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(data) + y * pitch);
      std::copy(row, row + w, fe.picture.begin() + std::ptrdiff_t{w} * y);
    }
  }
  static void sample(std::int16_t, std::int16_t) { current()->singleSamples = true; }
  static std::size_t batch(const std::int16_t* data, std::size_t frames) {
    LibretroFrontEnd& fe = *current();
    for (std::size_t i = 0; i < frames; ++i) {
      fe.sound.push_back(data[2 * i]);
      if (data[2 * i] != data[2 * i + 1]) fe.stereoAlike = false;
    }
    return frames;
  }
  static void poll() {}
  static std::int16_t state(unsigned port, unsigned device, unsigned, unsigned id) {
    return current()->down.count({port, device, id}) ? 1 : 0;
  }

  void* handle_ = nullptr;
  bool loaded_ = false;
};

}  // namespace intro::testing

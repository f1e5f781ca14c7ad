// The part of the libretro interface this core uses: the entry points a front end calls, the
// callbacks it hands over, and the few environment commands, structures and input codes the core
// needs, declared here from the interface's public documentation (version 1 of the interface;
// every number below is fixed by it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace intro::libretro::retro {

inline constexpr unsigned kApiVersion = 1;

// Environment commands (retro_environment_t's cmd) and what their data points to.
inline constexpr unsigned kEnvGetCanDupe = 3;            // bool*: video_refresh takes NULL
inline constexpr unsigned kEnvSetMessage = 6;            // const retro_message*
inline constexpr unsigned kEnvShutdown = 7;              // NULL: the core asks to be closed
inline constexpr unsigned kEnvSetPixelFormat = 10;       // const retro_pixel_format*
inline constexpr unsigned kEnvSetInputDescriptors = 11;  // retro_input_descriptor[], 0-ended
inline constexpr unsigned kEnvGetVariable = 15;          // retro_variable*: value filled in
inline constexpr unsigned kEnvSetVariables = 16;         // retro_variable[], {NULL, NULL}-ended
inline constexpr unsigned kEnvGetVariableUpdate = 17;    // bool*: an option changed
inline constexpr unsigned kEnvSetSupportNoGame = 18;     // const bool*
inline constexpr unsigned kEnvGetLogInterface = 27;      // retro_log_callback*
inline constexpr unsigned kEnvSetGeometry = 37;          // const retro_game_geometry*

// Input devices; a joypad's buttons are ids 0 (B) to 15 (R3).
inline constexpr unsigned kDeviceJoypad = 1;
inline constexpr unsigned kDeviceKeyboard = 3;
inline constexpr unsigned kJoypadButtons = 16;
inline constexpr unsigned kJoypadB = 0, kJoypadStart = 3, kJoypadA = 8;

// Keyboard ids (input_state's id with the keyboard device): a printable key is its unshifted
// ASCII character ('a' for A, '1', '-', ...), every other key one of these.
namespace key {
inline constexpr unsigned kBackspace = 8, kTab = 9, kReturn = 13, kPause = 19, kEscape = 27,
                          kSpace = 32, kDelete = 127, kKeypad0 = 256, kKeypad1 = 257,
                          kKeypadPeriod = 266, kKeypadDivide = 267, kKeypadMultiply = 268,
                          kKeypadMinus = 269, kKeypadPlus = 270, kKeypadEnter = 271,
                          kKeypadEquals = 272, kUp = 273, kDown = 274, kRight = 275, kLeft = 276,
                          kInsert = 277, kHome = 278, kEnd = 279, kPageUp = 280, kPageDown = 281,
                          kF1 = 282, kF15 = 296, kNumLock = 300, kCapsLock = 301, kScrollLock = 302,
                          kRightShift = 303, kLeftShift = 304, kRightCtrl = 305, kLeftCtrl = 306,
                          kRightAlt = 307, kLeftAlt = 308, kRightMeta = 309, kLeftMeta = 310,
                          kLeftSuper = 311, kRightSuper = 312, kPrint = 316, kMenu = 319,
                          kOem102 = 323;
}  // namespace key

inline constexpr unsigned kMemoryVideoRam = 3;  // retro_get_memory_data's id
inline constexpr unsigned kRegionNtsc = 0;

}  // namespace intro::libretro::retro

extern "C" {

enum retro_pixel_format { RETRO_PIXEL_FORMAT_XRGB8888 = 1 };  // 32 bits a pixel, 0x00RRGGBB
enum retro_log_level { RETRO_LOG_DEBUG = 0, RETRO_LOG_INFO, RETRO_LOG_WARN, RETRO_LOG_ERROR };

typedef void (*retro_log_printf_t)(enum retro_log_level level, const char* fmt, ...);
struct retro_log_callback {
  retro_log_printf_t log;
};

struct retro_message {
  const char* msg;
  unsigned frames;  // how many frames the front end shows it
};

struct retro_variable {
  const char* key;
  const char* value;  // to set: "Description; first|second|...", the first value the default
};

struct retro_input_descriptor {
  unsigned port;
  unsigned device;
  unsigned index;
  unsigned id;
  const char* description;
};

struct retro_system_info {
  const char* library_name;
  const char* library_version;
  const char* valid_extensions;  // "ext|ext", without dots
  bool need_fullpath;            // retro_load_game is given the content's path, not its bytes
  bool block_extract;
};

struct retro_game_geometry {
  unsigned base_width;
  unsigned base_height;
  unsigned max_width;
  unsigned max_height;
  float aspect_ratio;  // of the picture as shown
};

struct retro_system_timing {
  double fps;
  double sample_rate;
};

struct retro_system_av_info {
  struct retro_game_geometry geometry;
  struct retro_system_timing timing;
};

struct retro_game_info {
  const char* path;
  const void* data;
  std::size_t size;
  const char* meta;
};

typedef bool (*retro_environment_t)(unsigned cmd, void* data);
typedef void (*retro_video_refresh_t)(const void* data, unsigned width, unsigned height,
                                      std::size_t pitch);
typedef void (*retro_audio_sample_t)(std::int16_t left, std::int16_t right);
typedef std::size_t (*retro_audio_sample_batch_t)(const std::int16_t* data, std::size_t frames);
typedef void (*retro_input_poll_t)(void);
typedef std::int16_t (*retro_input_state_t)(unsigned port, unsigned device, unsigned index,
                                            unsigned id);

// The entry points: the only symbols the core exports.
#define INTRO_RETRO_API __attribute__((visibility("default")))
INTRO_RETRO_API void retro_set_environment(retro_environment_t);
INTRO_RETRO_API void retro_set_video_refresh(retro_video_refresh_t);
INTRO_RETRO_API void retro_set_audio_sample(retro_audio_sample_t);
INTRO_RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t);
INTRO_RETRO_API void retro_set_input_poll(retro_input_poll_t);
INTRO_RETRO_API void retro_set_input_state(retro_input_state_t);
INTRO_RETRO_API void retro_init(void);
INTRO_RETRO_API void retro_deinit(void);
INTRO_RETRO_API unsigned retro_api_version(void);
INTRO_RETRO_API void retro_get_system_info(struct retro_system_info* info);
INTRO_RETRO_API void retro_get_system_av_info(struct retro_system_av_info* info);
INTRO_RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device);
INTRO_RETRO_API void retro_reset(void);
INTRO_RETRO_API void retro_run(void);
INTRO_RETRO_API std::size_t retro_serialize_size(void);
INTRO_RETRO_API bool retro_serialize(void* data, std::size_t size);
INTRO_RETRO_API bool retro_unserialize(const void* data, std::size_t size);
INTRO_RETRO_API void retro_cheat_reset(void);
INTRO_RETRO_API void retro_cheat_set(unsigned index, bool enabled, const char* code);
INTRO_RETRO_API bool retro_load_game(const struct retro_game_info* game);
INTRO_RETRO_API bool retro_load_game_special(unsigned game_type, const struct retro_game_info* info,
                                             std::size_t num_info);
INTRO_RETRO_API void retro_unload_game(void);
INTRO_RETRO_API unsigned retro_get_region(void);
INTRO_RETRO_API void* retro_get_memory_data(unsigned id);
INTRO_RETRO_API std::size_t retro_get_memory_size(unsigned id);
#undef INTRO_RETRO_API
}

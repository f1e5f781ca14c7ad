// Which key presses on a modern keyboard become keystrokes in the virtual PC's BIOS keyboard
// queue, and with which code (scan code << 8 | character), as the plain BIOS keyboard service
// (interrupt 16h, functions 00h and 01h) reported them.
//
// Keys are named by their USB HID usage (keyboard page 07h); SDL's scancodes are these same
// numbers, so this file needs no SDL. The BIOS reports no keystroke for Shift, Ctrl, Alt, the lock
// keys, Print Screen, Pause or the Windows keys, and its plain service drops F11 and F12 (they
// came with the enhanced keyboard); Alt+Enter is the player's. Every other key press is a
// keystroke; keys the PC keyboard did not have give scan code 0. The live window takes a few more
// keys for itself before they become keystrokes (windowCommandOf).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace intro::keyboard {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

namespace usb {
inline constexpr int kA = 4, kZ = 29, k1 = 30, k0 = 39, kEnter = 40, kEscape = 41, kBackspace = 42,
                     kTab = 43, kSpace = 44, kCapsLock = 57, kF1 = 58, kF10 = 67, kF11 = 68,
                     kF12 = 69, kPrintScreen = 70, kScrollLock = 71, kPause = 72, kNumLock = 83,
                     kSlash = 56, kKeypadEnter = 88, kApplication = 101, kMute = 127,
                     kVolumeUp = 128, kVolumeDown = 129, kLeftCtrl = 224, kRightGui = 231;
}  // namespace usb

// Scan code set 1 (what the BIOS puts in the high byte) of HID usages 0 to 100, 0 where the PC
// keyboard had no such key. Gray keys give the codes of their keypad twins, as the plain service
// reports them.
// clang-format off
inline constexpr std::array<std::uint8_t, 101> kPcScanCodes = {
    0,    0,    0,    0,                                                      // 0-3: no key
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26,   // a-l
    0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D,   // m-x
    0x15, 0x2C,                                                               // y, z
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,               // 1-9, 0
    0x1C, 0x01, 0x0E, 0x0F, 0x39,                  // Enter, Esc, Backspace, Tab, Space
    0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34, 0x35,   // -=[]\#;'`,./
    0x3A,                                                                     // Caps Lock
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,               // F1-F10
    0x57, 0x58,                                                               // F11, F12
    0x00, 0x46, 0x00,                              // Print Screen, Scroll Lock, Pause
    0x52, 0x47, 0x49, 0x53, 0x4F, 0x51,            // Insert, Home, PgUp, Delete, End, PgDn
    0x4D, 0x4B, 0x50, 0x48,                        // Right, Left, Down, Up
    0x45, 0x35, 0x37, 0x4A, 0x4E, 0x1C,            // Num Lock, keypad / * - + Enter
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53,         // keypad 1-9 0 .
    0x56,                                          // the extra key beside left Shift
};
// clang-format on

// Keys the live window keeps for itself: F11 and Alt+Enter toggle full screen, F12 saves a
// screenshot, F1 or ? shows the keys' help (and hides it), the volume and mute keys set the
// sound. `character` is as for biosKeystroke: ? is Shift with the key of / (most layouts) or a
// key of its own.
enum class WindowCommand {
  None,
  ToggleFullScreen,
  SaveScreenshot,
  ToggleHelp,
  VolumeUp,
  VolumeDown,
  ToggleMute
};

inline WindowCommand windowCommandOf(int usage, char32_t character, KeyModifiers mods) {
  if (usage == usb::kF11) return WindowCommand::ToggleFullScreen;
  if (mods.alt && (usage == usb::kEnter || usage == usb::kKeypadEnter))
    return WindowCommand::ToggleFullScreen;
  if (usage == usb::kF12) return WindowCommand::SaveScreenshot;
  if (mods.ctrl || mods.alt) return WindowCommand::None;  // Ctrl+F1, Alt+? are the PC's
  if (usage == usb::kF1 || character == U'?' || (mods.shift && character == U'/'))
    return WindowCommand::ToggleHelp;
  if (usage == usb::kVolumeUp) return WindowCommand::VolumeUp;
  if (usage == usb::kVolumeDown) return WindowCommand::VolumeDown;
  if (usage == usb::kMute) return WindowCommand::ToggleMute;
  return WindowCommand::None;
}

// The keystroke a key press gives, or nothing. `character` is the key's unshifted character on
// the person's layout (0 when it has none); only 7-bit characters are passed on.
inline std::optional<std::uint16_t> biosKeystroke(int usage, char32_t character,
                                                  KeyModifiers mods) {
  if (usage == usb::kF11 || usage == usb::kF12) return std::nullopt;
  if (mods.alt && (usage == usb::kEnter || usage == usb::kKeypadEnter)) return std::nullopt;
  switch (usage) {
    case usb::kCapsLock:
    case usb::kScrollLock:
    case usb::kNumLock:
    case usb::kPrintScreen:
    case usb::kPause:
    case usb::kApplication:
      return std::nullopt;
    default:
      break;
  }
  if (usage >= usb::kLeftCtrl && usage <= usb::kRightGui) return std::nullopt;  // modifiers
  if (usage < 0) return std::nullopt;

  const std::uint8_t scan = usage < static_cast<int>(kPcScanCodes.size())
                                ? kPcScanCodes[static_cast<std::size_t>(usage)]
                                : 0;
  std::uint8_t ascii = 0;
  switch (usage) {
    case usb::kEnter:
    case usb::kKeypadEnter:
      ascii = 0x0D;
      break;
    case usb::kEscape:
      ascii = 0x1B;
      break;
    case usb::kBackspace:
      ascii = 0x08;
      break;
    case usb::kTab:
      ascii = 0x09;
      break;
    case usb::kSpace:
      ascii = 0x20;
      break;
    default:
      if (usage >= usb::kF1 && usage <= usb::kF10) break;  // function keys have no character
      if (character >= 0x20 && character < 0x7F) ascii = static_cast<std::uint8_t>(character);
  }
  const bool letter = ascii >= 'a' && ascii <= 'z';
  if (mods.alt) {
    ascii = 0;  // Alt combinations give the scan code alone
  } else if (mods.ctrl && letter) {
    ascii = static_cast<std::uint8_t>(ascii - 'a' + 1);
  } else if (mods.shift && letter) {
    ascii = static_cast<std::uint8_t>(ascii - 'a' + 'A');
  }
  return static_cast<std::uint16_t>(scan << 8 | ascii);
}

}  // namespace intro::keyboard

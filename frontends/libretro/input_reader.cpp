#include "libretro/input_reader.h"

#include "keyboard/bios_keystrokes.h"

namespace intro::libretro {

namespace {

namespace key = retro::key;

// A key of the front end's keyboard: its id, the USB HID usage of the same key (which
// keyboard/bios_keystrokes.h turns into a BIOS keystroke), and its unshifted character.
struct KeyboardKey {
  unsigned id;
  int usage;
  char32_t character;
};

constexpr KeyboardKey printable(char c, int usage) {
  return {static_cast<unsigned>(c), usage, static_cast<char32_t>(c)};
}

// Every key the PC keyboard had, in the order of their USB usages, and the modifiers.
constexpr auto kKeys = [] {
  std::array<KeyboardKey, 111> keys{};
  std::size_t n = 0;
  for (char c = 'a'; c <= 'z'; ++c) keys[n++] = printable(c, 4 + (c - 'a'));
  for (char c = '1'; c <= '9'; ++c) keys[n++] = printable(c, 30 + (c - '1'));
  keys[n++] = printable('0', 39);
  keys[n++] = {key::kReturn, 40, 0};
  keys[n++] = {key::kEscape, 41, 0};
  keys[n++] = {key::kBackspace, 42, 0};
  keys[n++] = {key::kTab, 43, 0};
  keys[n++] = printable(' ', 44);
  constexpr char kPunctuation[] = "-=[]\\";  // usages 45 to 49
  for (int i = 0; i < 5; ++i) keys[n++] = printable(kPunctuation[i], 45 + i);
  constexpr char kMorePunctuation[] = ";'`,./";  // usages 51 to 56
  for (int i = 0; i < 6; ++i) keys[n++] = printable(kMorePunctuation[i], 51 + i);
  keys[n++] = {key::kCapsLock, 57, 0};
  for (int i = 0; i < 12; ++i) keys[n++] = {key::kF1 + static_cast<unsigned>(i), 58 + i, 0};
  keys[n++] = {key::kPrint, 70, 0};
  keys[n++] = {key::kScrollLock, 71, 0};
  keys[n++] = {key::kPause, 72, 0};
  keys[n++] = {key::kInsert, 73, 0};
  keys[n++] = {key::kHome, 74, 0};
  keys[n++] = {key::kPageUp, 75, 0};
  keys[n++] = {key::kDelete, 76, 0};
  keys[n++] = {key::kEnd, 77, 0};
  keys[n++] = {key::kPageDown, 78, 0};
  keys[n++] = {key::kRight, 79, 0};
  keys[n++] = {key::kLeft, 80, 0};
  keys[n++] = {key::kDown, 81, 0};
  keys[n++] = {key::kUp, 82, 0};
  keys[n++] = {key::kNumLock, 83, 0};
  keys[n++] = {key::kKeypadDivide, 84, 0};
  keys[n++] = {key::kKeypadMultiply, 85, 0};
  keys[n++] = {key::kKeypadMinus, 86, 0};
  keys[n++] = {key::kKeypadPlus, 87, 0};
  keys[n++] = {key::kKeypadEnter, 88, 0};
  for (int i = 0; i < 9; ++i) keys[n++] = {key::kKeypad1 + static_cast<unsigned>(i), 89 + i, 0};
  keys[n++] = {key::kKeypad0, 98, 0};
  keys[n++] = {key::kKeypadPeriod, 99, 0};
  keys[n++] = {key::kOem102, 100, 0};
  keys[n++] = {key::kMenu, 101, 0};
  keys[n++] = {key::kKeypadEquals, 103, 0};
  for (int i = 0; i < 3; ++i) keys[n++] = {key::kF1 + 12 + static_cast<unsigned>(i), 104 + i, 0};
  keys[n++] = {key::kLeftCtrl, 224, 0};
  keys[n++] = {key::kLeftShift, 225, 0};
  keys[n++] = {key::kLeftAlt, 226, 0};
  keys[n++] = {key::kLeftSuper, 227, 0};
  keys[n++] = {key::kRightCtrl, 228, 0};
  keys[n++] = {key::kRightShift, 229, 0};
  keys[n++] = {key::kRightAlt, 230, 0};
  keys[n++] = {key::kRightSuper, 231, 0};
  keys[n++] = {key::kLeftMeta, 227, 0};
  keys[n++] = {key::kRightMeta, 231, 0};
  return n == keys.size() ? keys : throw "the keyboard table's size is wrong";
}();
static_assert(kKeys.size() <= 8 * kKeyLevelBytes);

bool bit(const std::array<std::uint8_t, kKeyLevelBytes>& bits, std::size_t i) {
  return (bits[i / 8] >> (i % 8)) & 1;
}

bool down(retro_input_state_t inputState, unsigned port, unsigned device, unsigned id) {
  return inputState(port, device, 0, id) != 0;
}

}  // namespace

std::size_t keyboardKeys() { return kKeys.size(); }

std::vector<Press> readPresses(retro_input_state_t inputState, InputLevels& levels) {
  std::vector<Press> presses;
  InputLevels now;
  for (std::size_t i = 0; i < kKeys.size(); ++i)
    if (down(inputState, 0, retro::kDeviceKeyboard, kKeys[i].id))
      now.keys[i / 8] = static_cast<std::uint8_t>(now.keys[i / 8] | 1u << (i % 8));
  const auto held = [&](int usage) {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
      if (kKeys[i].usage == usage && bit(now.keys, i)) return true;
    return false;
  };
  const keyboard::KeyModifiers mods{held(225) || held(229), held(224) || held(228),
                                    held(226) || held(230)};
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (!bit(now.keys, i) || bit(levels.keys, i)) continue;
    if (kKeys[i].usage == keyboard::usb::kPause) {
      presses.push_back({mods.alt ? Press::Kind::Hold : Press::Kind::Pause});
    } else if (auto code = keyboard::biosKeystroke(kKeys[i].usage, kKeys[i].character, mods)) {
      presses.push_back({Press::Kind::Keystroke, *code});
    }
  }
  for (unsigned port = 0; port < kJoypadPorts; ++port) {
    for (unsigned b = 0; b < retro::kJoypadButtons; ++b)
      if (down(inputState, port, retro::kDeviceJoypad, b))
        now.joypads[port] = static_cast<std::uint16_t>(now.joypads[port] | 1u << b);
    const unsigned pressed = now.joypads[port] & ~levels.joypads[port];
    for (unsigned b = 0; b < retro::kJoypadButtons; ++b)
      if (pressed >> b & 1) presses.push_back({Press::Kind::Keystroke, kButtonKeystroke});
  }
  levels = now;
  return presses;
}

}  // namespace intro::libretro

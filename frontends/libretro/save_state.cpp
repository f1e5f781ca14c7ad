#include "libretro/save_state.h"

#include <algorithm>
#include <array>

#include "media/refresh_checksums.h"

namespace intro::libretro {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'I', 'N', 'T', 'R', 'O', 0, 'S', 'T'};

void put(std::span<std::uint8_t> out, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xFF;
}
std::uint64_t get(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= std::uint64_t{in[at + static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}
bool zeros(std::span<const std::uint8_t> in) {
  return std::all_of(in.begin(), in.end(), [](std::uint8_t b) { return b == 0; });
}

constexpr std::size_t kChecksumAt = 16, kCheckedFrom = 20, kShowAt = 20, kRefreshesAt = 24,
                      kHeldAt = 32, kJoypadsAt = 40, kKeyLevelsAt = 48, kKeyCountAt = 80;

}  // namespace

bool writeState(const CoreState& state, std::uint32_t showCrc, std::span<std::uint8_t> out) {
  if (state.keys.size() > kMaxStateKeys || out.size() < kStateBytes) return false;
  std::fill(out.begin(), out.end(), 0);
  const std::size_t length = kStateHeaderBytes + kStateKeyBytes * state.keys.size();
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  put(out, 8, kStateVersion, 4);
  put(out, 12, length, 4);
  put(out, kShowAt, showCrc, 4);
  put(out, kRefreshesAt, static_cast<std::uint64_t>(state.refreshes), 8);
  out[kHeldAt] = state.held ? 1 : 0;
  for (std::size_t p = 0; p < kJoypadPorts; ++p)
    put(out, kJoypadsAt + 2 * p, state.levels.joypads[p], 2);
  std::copy(state.levels.keys.begin(), state.levels.keys.end(), out.begin() + kKeyLevelsAt);
  put(out, kKeyCountAt, state.keys.size(), 4);
  std::size_t at = kStateHeaderBytes;
  for (const GivenKey& key : state.keys) {
    put(out, at, static_cast<std::uint64_t>(key.refresh), 8);
    put(out, at + 8, key.code, 2);
    out[at + 10] = key.pause ? 1 : 0;
    at += kStateKeyBytes;
  }
  put(out, kChecksumAt, media::crc32Of(out.subspan(kCheckedFrom, length - kCheckedFrom)), 4);
  return true;
}

std::variant<CoreState, std::string> readState(std::span<const std::uint8_t> bytes,
                                               std::uint32_t showCrc) {
  if (bytes.size() < kStateHeaderBytes)
    return "the state is " + std::to_string(bytes.size()) + " bytes, too short for one";
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return std::string("the data is not a state of this core");
  if (const auto version = get(bytes, 8, 4); version != kStateVersion)
    return "the state is of format version " + std::to_string(version) + ", not " +
           std::to_string(kStateVersion);
  const std::uint64_t length = get(bytes, 12, 4);
  const std::uint64_t count = get(bytes, kKeyCountAt, 4);
  if (length > bytes.size() || count > kMaxStateKeys ||
      length != kStateHeaderBytes + kStateKeyBytes * count)
    return std::string("the state is cut short or its length is wrong");
  if (get(bytes, kChecksumAt, 4) !=
      media::crc32Of(bytes.subspan(kCheckedFrom, length - kCheckedFrom)))
    return std::string("the state's checksum is wrong: it is damaged");
  if (get(bytes, kShowAt, 4) != showCrc) return std::string("the state is of another show");

  CoreState state;
  const std::uint64_t refreshes = get(bytes, kRefreshesAt, 8);
  const auto padding = [&](std::size_t from, std::size_t to) {
    return zeros(bytes.subspan(from, to - from));
  };
  const bool fieldsWell = refreshes <= static_cast<std::uint64_t>(kMaxStateRefreshes) &&
                          bytes[kHeldAt] <= 1 && padding(kHeldAt + 1, kJoypadsAt) &&
                          padding(kKeyCountAt + 4, kStateHeaderBytes) &&
                          zeros(bytes.subspan(length));
  if (!fieldsWell) return std::string("the state holds values no state of this core has");
  state.refreshes = static_cast<std::int64_t>(refreshes);
  state.held = bytes[kHeldAt] == 1;
  for (std::size_t p = 0; p < kJoypadPorts; ++p)
    state.levels.joypads[p] = static_cast<std::uint16_t>(get(bytes, kJoypadsAt + 2 * p, 2));
  std::copy_n(bytes.begin() + kKeyLevelsAt, kKeyLevelBytes, state.levels.keys.begin());
  for (std::size_t i = keyboardKeys(); i < 8 * kKeyLevelBytes; ++i)
    if ((state.levels.keys[i / 8] >> (i % 8)) & 1)
      return std::string("the state holds values no state of this core has");

  std::size_t at = kStateHeaderBytes;
  for (std::uint64_t i = 0; i < count; ++i, at += kStateKeyBytes) {
    const std::uint64_t refresh = get(bytes, at, 8);
    const auto code = static_cast<std::uint16_t>(get(bytes, at + 8, 2));
    const std::uint8_t pause = bytes[at + 10];
    const bool inOrder =
        refresh < refreshes &&
        (state.keys.empty() || static_cast<std::int64_t>(refresh) >= state.keys.back().refresh);
    if (!inOrder || pause > 1 || (pause == 1 && code != 0) || bytes[at + 11] != 0)
      return "the state's key " + std::to_string(i + 1) + " is not one the core gives";
    state.keys.push_back({static_cast<std::int64_t>(refresh), code, pause == 1});
  }
  return state;
}

}  // namespace intro::libretro

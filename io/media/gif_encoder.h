// The pieces of a GIF89a file: the header of an endlessly looping animation (with or without a
// global colour table), one frame (a rectangle of palette indexes with its own colour table or
// the global one, its delay and its transparent index), the trailer. Bytes are appended to a
// buffer; the caller decides when they go to a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/frame_scaler.h"

namespace intro::media::gif {

// The longest delay one frame can carry, in centiseconds.
inline constexpr int kMaxDelay_cs = 65535;

// Colours R, G, B from index 0; written as a table of the next power of two entries (at least 2).
struct ColourTable {
  std::array<std::uint8_t, 768> rgb{};
  int count = 0;  // 1 to 256
};

// "GIF89a", the logical screen (with global as its colour table, if given) and the loop-forever
// extension. The global table stands kGlobalTableOffset bytes into the file, so that it can be
// written again once the animation knows it.
inline constexpr std::size_t kGlobalTableOffset = 13;
void appendHeader(std::vector<std::uint8_t>& out, int width, int height,
                  const ColourTable* global = nullptr);

// The indexes of a frame's rectangle, row by row, each below colours (which sets the LZW code
// size). Where other is given, the pixel at i may be coded as other[i] instead of preferred[i]
// (both show the same: one is the transparent index where the frame before shows through): the
// coder's strings grow by the preferred index where its table allows, else by the other.
struct FrameIndexes {
  const std::uint8_t* preferred = nullptr;
  const std::uint8_t* other = nullptr;
  int colours = 256;
};

// One frame: a graphic control extension (delay; the frame stays when the next is drawn), the
// image descriptor of rect with local as its colour table (none: the global table), and the
// LZW-coded indexes. Pixels of the transparent index, if one is given, leave what the frame
// before showed. The two delay bytes stand kDelayOffset bytes into the frame.
inline constexpr std::size_t kDelayOffset = 4;
void appendFrame(std::vector<std::uint8_t>& out, const PixelRect& rect, const FrameIndexes& pixels,
                 const ColourTable* local, int delay_cs,
                 std::optional<std::uint8_t> transparent = std::nullopt);
// The same with all 256 colours of palette as the frame's table.
void appendFrame(std::vector<std::uint8_t>& out, const PixelRect& rect, const std::uint8_t* indexes,
                 std::span<const std::uint8_t, 768> palette, int delay_cs,
                 std::optional<std::uint8_t> transparent = std::nullopt);

// Changes the delay of the frame that starts at frameStart.
void setDelay(std::vector<std::uint8_t>& out, std::size_t frameStart, int delay_cs);

void appendTrailer(std::vector<std::uint8_t>& out);

}  // namespace intro::media::gif

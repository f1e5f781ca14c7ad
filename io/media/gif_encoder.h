// The pieces of a GIF89a file: the header of an endlessly looping animation, one frame (a
// rectangle of 8-bit palette indexes with its own 256-colour table and its delay), the trailer.
// Bytes are appended to a buffer; the caller decides when they go to a file.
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

// "GIF89a", the logical screen (no global colour table) and the loop-forever extension.
void appendHeader(std::vector<std::uint8_t>& out, int width, int height);

// One frame: a graphic control extension (delay; the frame stays when the next is drawn), the
// image descriptor of rect with its local colour table, and the LZW-coded indexes (rect.width *
// rect.height bytes, row by row). Pixels of the transparent index, if one is given, leave what
// the frame before showed. The two delay bytes stand kDelayOffset bytes into the frame.
inline constexpr std::size_t kDelayOffset = 4;
void appendFrame(std::vector<std::uint8_t>& out, const PixelRect& rect, const std::uint8_t* indexes,
                 std::span<const std::uint8_t, 768> palette, int delay_cs,
                 std::optional<std::uint8_t> transparent = std::nullopt);

// Changes the delay of the frame that starts at frameStart.
void setDelay(std::vector<std::uint8_t>& out, std::size_t frameStart, int delay_cs);

void appendTrailer(std::vector<std::uint8_t>& out);

}  // namespace intro::media::gif

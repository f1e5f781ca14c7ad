// The colours of an animated GIF's frames. A frame carries only the colours that it draws (its
// changed pixels), each once, so that a frame of few colours has short codes. The colours that
// frames draw again and again go into the animation's global table, which a frame whose colours
// are all there takes instead of a table of its own. Every pixel that shows what the frame before
// showed may be coded as the transparent index instead of its colour: the coder takes whichever
// makes the longer strings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "media/frame_scaler.h"
#include "media/gif_encoder.h"
#include "media/refresh_image.h"

namespace intro::media {

// Each palette index of a picture as its colour, 0xRRGGBB.
using PackedColours = std::array<std::uint32_t, 256>;
PackedColours packedColours(const IndexedImage& image);

// The global colour table, filled as the animation goes: a colour gets an entry the second time
// a frame draws it (so the colours of a fade's passing steps stay out), in the order frames draw
// them again. Entry 0 is the transparent index of every frame that takes the table.
class GifGlobalColours {
 public:
  GifGlobalColours() { colours_.fill(kNone); }
  // The entries of the colours that a frame draws (sorted, each once) after adding those drawn
  // before; nothing unless every one has an entry.
  std::optional<std::vector<std::uint8_t>> entriesFor(const std::vector<std::uint32_t>& colours);
  std::optional<std::uint8_t> entryOf(std::uint32_t colour) const;
  const gif::ColourTable& table() const { return table_; }

 private:
  std::unordered_set<std::uint32_t> drawn_;
  // The entries by colour: open addressing, at most half full (no colour is 0xFFFFFFFF).
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  std::array<std::uint32_t, 512> colours_;
  std::array<std::uint8_t, 512> entries_{};
  std::size_t slotOf(std::uint32_t colour) const;
  gif::ColourTable table_{{}, 1};
};

// How a frame's pixels become indexes: its table (local, or none for the global one), each
// palette index's entry, and the transparent index.
struct FramePalette {
  std::optional<gif::ColourTable> local;
  std::array<std::uint8_t, 256> entryOf{};  // the transparent index where the table lacks it
  std::optional<std::uint8_t> transparent;
  int entries = 1;  // every index is below this
};

// Which palette indexes the frame draws; reference: there is a frame before it (so a transparent
// index); global: the animation's table, or none.
using DrawnIndexes = std::array<bool, 256>;
FramePalette framePalette(const DrawnIndexes& drawn, const PackedColours& packed, bool reference,
                          GifGlobalColours* global);

// The frame's pixels at the picture's size, for the rows and columns of source (the rest is left
// as it was): in `preferred` the index each pixel is best coded as, in `other` the one it may be
// coded as instead (the same for a changed pixel). changed holds 1 for each pixel whose colour
// changed since the frame before, 0 for the others (empty when there is no frame before). An
// unchanged pixel prefers the transparent index, except in a short stretch of unchanged pixels of
// one colour that meets a pixel of that colour: there its colour makes the longer run.
void frameIndexes(const IndexedImage& picture, const std::vector<std::uint8_t>& changed,
                  const FramePalette& palette, const PixelRect& source,
                  std::vector<std::uint8_t>& preferred, std::vector<std::uint8_t>& other);

}  // namespace intro::media

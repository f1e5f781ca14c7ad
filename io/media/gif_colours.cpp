#include "media/gif_colours.h"

#include <algorithm>
#include <cstring>

namespace intro::media {

namespace {

// An unchanged stretch shorter than this (in the picture's pixels) keeps its colour where that
// joins a run (measured on the built-in show: 8 to 32 code alike, shorter and longer worse).
constexpr int kShortStretch = 16;

// Which palette indexes the pixels to draw use: all of them, or those that changed.
std::array<bool, 256> indexesDrawn(const std::vector<std::uint8_t>& pixels,
                                   const std::vector<std::uint8_t>& changed) {
  std::array<bool, 256> used{};
  if (changed.empty()) {
    for (const std::uint8_t p : pixels) used[p] = true;
    return used;
  }
  // Eight pixels at a time: most are unchanged, in long runs. (changed holds 0 or 1.)
  const std::size_t n = pixels.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 8 == 0 && i + 8 <= n) {
      std::uint64_t any;
      std::memcpy(&any, changed.data() + i, 8);
      if (any == 0) {
        i += 7;
        continue;
      }
    }
    used[pixels[i]] |= changed[i] != 0;
  }
  return used;
}

gif::ColourTable tableOf(const std::vector<std::uint32_t>& colours) {
  gif::ColourTable table;
  for (std::size_t e = 0; e < colours.size(); ++e) {
    table.rgb[3 * e] = static_cast<std::uint8_t>(colours[e] >> 16);
    table.rgb[3 * e + 1] = static_cast<std::uint8_t>(colours[e] >> 8);
    table.rgb[3 * e + 2] = static_cast<std::uint8_t>(colours[e]);
  }
  table.count = std::max<int>(static_cast<int>(colours.size()), 1);
  return table;
}

}  // namespace

PackedColours packedColours(const IndexedImage& image) {
  PackedColours packed{};
  for (std::size_t i = 0; i < packed.size(); ++i) {
    const std::uint8_t* c = image.palette.data() + 3 * i;
    packed[i] = std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
  }
  return packed;
}

std::optional<std::vector<std::uint8_t>> GifGlobalColours::entriesFor(
    const std::vector<std::uint32_t>& colours) {
  std::vector<std::uint8_t> entries;
  entries.reserve(colours.size());
  bool all = true;
  for (const std::uint32_t c : colours) {
    if (const auto at = entries_.find(c); at != entries_.end()) {
      entries.push_back(at->second);
    } else if (drawn_.contains(c) && table_.count < 256) {  // drawn again: it gets an entry
      const auto e = static_cast<std::size_t>(table_.count++);
      entries_.emplace(c, static_cast<std::uint8_t>(e));
      table_.rgb[3 * e] = static_cast<std::uint8_t>(c >> 16);
      table_.rgb[3 * e + 1] = static_cast<std::uint8_t>(c >> 8);
      table_.rgb[3 * e + 2] = static_cast<std::uint8_t>(c);
      entries.push_back(static_cast<std::uint8_t>(e));
    } else {
      drawn_.insert(c);
      all = false;
    }
  }
  if (!all) return std::nullopt;
  return entries;
}

std::optional<std::uint8_t> GifGlobalColours::entryOf(std::uint32_t colour) const {
  const auto at = entries_.find(colour);
  if (at == entries_.end()) return std::nullopt;
  return at->second;
}

FramePalette framePalette(const IndexedImage& picture, const PackedColours& packed,
                          const std::vector<std::uint8_t>& changed, GifGlobalColours* global) {
  const std::array<bool, 256> used = indexesDrawn(picture.pixels, changed);
  std::vector<std::uint32_t> colours;  // drawn, each once, in the order of their values
  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i]) colours.push_back(packed[i]);
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  const bool reference = !changed.empty();

  FramePalette frame;
  // The table's entry of each colour, looked up for every palette index: an unchanged pixel's
  // colour may be in the table too.
  std::vector<std::uint8_t> entries;
  if (auto inGlobal = global ? global->entriesFor(colours) : std::nullopt) {
    entries = std::move(*inGlobal);
    const int highest = entries.empty() ? 0 : *std::max_element(entries.begin(), entries.end());
    frame.entries = highest + 1;  // the transparent index, 0, below them
    if (reference) frame.transparent = 0;
  } else {
    for (std::size_t e = 0; e < colours.size(); ++e)
      entries.push_back(static_cast<std::uint8_t>(e));
    frame.local = tableOf(colours);
    frame.entries = frame.local->count;
    if (reference && colours.size() < 256) {  // one more entry, after the colours
      frame.transparent = static_cast<std::uint8_t>(colours.size());
      frame.entries = static_cast<int>(colours.size()) + 1;
    }
  }
  const std::uint8_t none = frame.transparent.value_or(0);
  for (std::size_t i = 0; i < frame.entryOf.size(); ++i) {
    const auto at = std::lower_bound(colours.begin(), colours.end(), packed[i]);
    frame.entryOf[i] = at != colours.end() && *at == packed[i]
                           ? entries[static_cast<std::size_t>(at - colours.begin())]
                           : none;
  }
  if (frame.local) return frame;
  // Other colours of the global table have entries too; those above the frame's own would need
  // longer codes.
  for (std::size_t i = 0; i < frame.entryOf.size(); ++i)
    if (!used[i]) {
      const auto e = global->entryOf(packed[i]);
      frame.entryOf[i] = e && *e < frame.entries ? *e : none;
    }
  return frame;
}

void frameIndexes(const IndexedImage& picture, const std::vector<std::uint8_t>& changed,
                  const FramePalette& palette, const PixelRect& source,
                  std::vector<std::uint8_t>& preferred, std::vector<std::uint8_t>& other) {
  const std::size_t n = picture.pixels.size();
  preferred.resize(n);
  other.resize(n);
  const auto& entryOf = palette.entryOf;
  const auto width = static_cast<std::size_t>(picture.width);
  const auto x0 = static_cast<std::size_t>(source.x),
             x1 = x0 + static_cast<std::size_t>(source.width);
  for (int y = source.y; y < source.y + source.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * width;
    const std::uint8_t* pixels = picture.pixels.data() + row;
    std::uint8_t* pref = preferred.data() + row;
    std::uint8_t* alt = other.data() + row;
    if (!palette.transparent) {
      for (std::size_t x = x0; x < x1; ++x) pref[x] = alt[x] = entryOf[pixels[x]];
      continue;
    }
    const std::uint8_t t = *palette.transparent;
    const std::uint8_t* c = changed.data() + row;
    for (std::size_t x = x0; x < x1;) {
      std::size_t end = x;
      if (c[x]) {  // changed pixels: their own index
        for (; end < x1 && c[end]; ++end) pref[end] = alt[end] = entryOf[pixels[end]];
        x = end;
        continue;
      }
      // A stretch of unchanged pixels, x to end, coded as the transparent index first, unless it
      // is short, of one colour, and meets a pixel of that colour.
      const std::uint8_t first = entryOf[pixels[x]];
      bool oneColour = true;
      for (; end < x1 && !c[end]; ++end) {
        const std::uint8_t own = entryOf[pixels[end]];
        oneColour &= own == first;
        pref[end] = t;
        alt[end] = own;
      }
      const bool meets = (x > x0 && entryOf[pixels[x - 1]] == first) ||
                         (end < x1 && entryOf[pixels[end]] == first);
      if (oneColour && first != t && meets && end - x < static_cast<std::size_t>(kShortStretch))
        for (; x < end; ++x) std::swap(pref[x], alt[x]);
      x = end;
    }
  }
}

}  // namespace intro::media

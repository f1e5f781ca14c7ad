#include "media/gif_colours.h"

#include <algorithm>
#include <cstring>

namespace intro::media {

namespace {

// An unchanged stretch shorter than this (in the picture's pixels) keeps its colour where that
// joins a run (measured on the built-in show: 8 to 32 code alike, shorter and longer worse).
constexpr int kShortStretch = 16;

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

std::size_t GifGlobalColours::slotOf(std::uint32_t colour) const {
  std::size_t slot = (colour * 2654435761u) >> 23;
  while (colours_[slot] != kNone && colours_[slot] != colour) slot = (slot + 1) % colours_.size();
  return slot;
}

std::optional<std::vector<std::uint8_t>> GifGlobalColours::entriesFor(
    const std::vector<std::uint32_t>& colours) {
  std::vector<std::uint8_t> entries;
  entries.reserve(colours.size());
  bool all = true;
  for (const std::uint32_t c : colours) {
    const std::size_t slot = slotOf(c);
    if (colours_[slot] == c) {
      entries.push_back(entries_[slot]);
    } else if (drawn_.contains(c) && table_.count < 256) {  // drawn again: it gets an entry
      const auto e = static_cast<std::size_t>(table_.count++);
      colours_[slot] = c;
      entries_[slot] = static_cast<std::uint8_t>(e);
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
  const std::size_t slot = slotOf(colour);
  if (colours_[slot] != colour) return std::nullopt;
  return entries_[slot];
}

FramePalette framePalette(const DrawnIndexes& used, const PackedColours& packed, bool reference,
                          GifGlobalColours* global) {
  std::vector<std::uint32_t> colours;  // drawn, each once, in the order of their values
  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i]) colours.push_back(packed[i]);
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());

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
    // Every pixel's own index as its other; the unchanged ones prefer the transparent index, eight
    // at a time (changed holds 0 or 1).
    for (std::size_t x = x0; x < x1; ++x) alt[x] = entryOf[pixels[x]];
    std::size_t x = x0;
    const std::uint64_t transparents = 0x0101010101010101u * t;
    for (; x + 8 <= x1; x += 8) {
      std::uint64_t keep, own;
      std::memcpy(&keep, c + x, 8);
      std::memcpy(&own, alt + x, 8);
      keep *= 0xFF;
      own = (own & keep) | (transparents & ~keep);
      std::memcpy(pref + x, &own, 8);
    }
    for (; x < x1; ++x) pref[x] = c[x] ? alt[x] : t;
    // Short stretches of unchanged pixels of one colour that meet a pixel of that colour prefer
    // the colour: it makes the longer run.
    for (x = x0; x < x1;) {
      if (c[x]) {
        ++x;
        continue;
      }
      std::size_t end = x + 1;
      while (end < x1 && !c[end] && end - x < static_cast<std::size_t>(kShortStretch)) ++end;
      if (end - x == static_cast<std::size_t>(kShortStretch)) {  // a long stretch: on to its end
        const void* next = std::memchr(c + end, 1, x1 - end);
        x = next ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - c) : x1;
        continue;
      }
      const std::uint8_t colour = alt[x];
      const bool oneColour =
          std::all_of(alt + x, alt + end, [&](std::uint8_t e) { return e == colour; });
      const bool meets = (x > x0 && alt[x - 1] == colour) || (end < x1 && alt[end] == colour);
      if (oneColour && colour != t && meets)
        for (std::size_t k = x; k < end; ++k) std::swap(pref[k], alt[k]);
      x = end;
    }
  }
}

}  // namespace intro::media

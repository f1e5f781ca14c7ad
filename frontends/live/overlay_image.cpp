#include "live/overlay_image.h"

#include <algorithm>
#include <array>

#include "hw/bios_fonts.h"

namespace intro::live {

namespace {

// Code page 437's characters 128 to 255 in Unicode.
constexpr std::array<char32_t, 128> kUpperHalf = {
    0xC7,   0xFC,   0xE9,   0xE2,   0xE4,   0xE0,   0xE5,   0xE7,   0xEA,   0xEB,   0xE8,   0xEF,
    0xEE,   0xEC,   0xC4,   0xC5,   0xC9,   0xE6,   0xC6,   0xF4,   0xF6,   0xF2,   0xFB,   0xF9,
    0xFF,   0xD6,   0xDC,   0xA2,   0xA3,   0xA5,   0x20A7, 0x192,  0xE1,   0xED,   0xF3,   0xFA,
    0xF1,   0xD1,   0xAA,   0xBA,   0xBF,   0x2310, 0xAC,   0xBD,   0xBC,   0xA1,   0xAB,   0xBB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x3B1,  0xDF,   0x393,  0x3C0,  0x3A3,  0x3C3,  0xB5,   0x3C4,  0x3A6,  0x398,  0x3A9,  0x3B4,
    0x221E, 0x3C6,  0x3B5,  0x2229, 0x2261, 0xB1,   0x2265, 0x2264, 0x2320, 0x2321, 0xF7,   0x2248,
    0xB0,   0x2219, 0xB7,   0x221A, 0x207F, 0xB2,   0x25A0, 0xA0,
};

std::uint8_t codePage437Of(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
    if (kUpperHalf[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return '?';
}

constexpr std::uint32_t kGround = 0xC0000000;  // three quarters black
constexpr std::uint32_t kStateInk = 0xFFFFFF55;
constexpr std::uint32_t kTextInk = 0xFFFFFFFF;
constexpr std::uint32_t kFaultInk = 0xFFFF7777;

struct InkedLine {
  std::string cp437;
  std::uint32_t ink = kTextInk;
};

// A box of lines with half a glyph's margin all round, placed by `where` once its size is known.
template <typename Where>
OverlayBox paintBox(const std::vector<InkedLine>& lines, OverlayTextSize size, Where where) {
  const auto font = size.glyphHeight == 8 ? hw::biosFont8x8() : hw::biosFont8x16();
  const int cellW = 8 * size.enlarge, cellH = size.glyphHeight * size.enlarge;
  std::size_t columns = 0;
  for (const auto& line : lines) columns = std::max(columns, line.cp437.size());
  const int margin = cellW / 2;
  OverlayBox box;
  box.place.width = static_cast<int>(columns) * cellW + 2 * margin;
  box.place.height = static_cast<int>(lines.size()) * cellH + 2 * margin;
  box.argb.assign(static_cast<std::size_t>(box.place.width) * box.place.height, kGround);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const auto& line = lines[row];
    for (std::size_t col = 0; col < line.cp437.size(); ++col) {
      const auto glyph = font.subspan(
          static_cast<std::uint8_t>(line.cp437[col]) * static_cast<std::size_t>(size.glyphHeight),
          static_cast<std::size_t>(size.glyphHeight));
      const int x0 = margin + static_cast<int>(col) * cellW;
      const int y0 = margin + static_cast<int>(row) * cellH;
      for (int gy = 0; gy < cellH; ++gy) {
        const std::uint8_t bits = glyph[static_cast<std::size_t>(gy / size.enlarge)];
        std::uint32_t* out =
            box.argb.data() + static_cast<std::ptrdiff_t>(y0 + gy) * box.place.width + x0;
        for (int gx = 0; gx < cellW; ++gx)
          if (bits & (0x80 >> (gx / size.enlarge))) out[gx] = line.ink;
      }
    }
  }
  const auto [x, y] = where(box.place.width, box.place.height);
  box.place.x = x;
  box.place.y = y;
  return box;
}

}  // namespace

OverlayTextSize overlayTextSize(PictureSize picture) {
  // Below 400 rows the 8x8 font (as the BIOS's 50-line text): 30 lines at the smallest window.
  if (picture.height < 400) return {8, 1};
  OverlayTextSize size{16, std::max(1, (picture.height / 40 + 8) / 16)};
  // 40 columns must fit across.
  while (size.enlarge > 1 && 40 * 8 * size.enlarge > picture.width) --size.enlarge;
  return size;
}

std::string toCodePage437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool whole = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    out.push_back(whole ? static_cast<char>(codePage437Of(c)) : '?');
    i += whole ? static_cast<std::size_t>(length) : 1;
  }
  return out;
}

const std::vector<OverlayBox>& OverlayPainter::paint(const Overlay& overlay, PictureRect picture) {
  if (overlay.version() == overlayVersion_ && picture == picture_) return boxes_;
  overlayVersion_ = overlay.version();
  picture_ = picture;
  ++paintedVersion_;
  boxes_.clear();
  const OverlayTextSize size = overlayTextSize({picture.width, picture.height});
  const int inset = 8 * size.enlarge;  // from the picture's edges
  std::vector<InkedLine> corner;
  for (const auto& line : overlay.cornerLines()) {
    const std::uint32_t ink = line.kind == Overlay::LineKind::State   ? kStateInk
                              : line.kind == Overlay::LineKind::Fault ? kFaultInk
                                                                      : kTextInk;
    corner.push_back({toCodePage437(line.text), ink});
  }
  if (!corner.empty())
    boxes_.push_back(paintBox(corner, size, [&](int, int) {
      return std::pair{picture.x + inset, picture.y + inset};
    }));
  if (overlay.helpShown()) {
    std::vector<InkedLine> help;
    for (const auto& line : Overlay::helpLines())
      help.push_back({toCodePage437(line), help.empty() ? kStateInk : kTextInk});
    boxes_.push_back(paintBox(help, size, [&](int w, int h) {
      return std::pair{picture.x + std::max(0, (picture.width - w) / 2),
                       picture.y + std::max(0, (picture.height - h) / 2)};
    }));
  }
  return boxes_;
}

void blendOverlayRows(const OverlayBox& box, std::uint32_t* rows, std::ptrdiff_t pitch,
                      PictureSize window, int y0, int y1) {
  const int x0 = std::max(box.place.x, 0);
  const int x1 = std::min(box.place.x + box.place.width, window.width);
  const int from = std::max({box.place.y, 0, y0});
  const int to = std::min({box.place.y + box.place.height, window.height, y1});
  for (int y = from; y < to; ++y) {
    const std::uint32_t* in =
        box.argb.data() + static_cast<std::ptrdiff_t>(y - box.place.y) * box.place.width;
    std::uint32_t* out = rows + (y - y0) * pitch;
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t s = in[x - box.place.x], d = out[x];
      const std::uint32_t a = s >> 24;
      std::uint32_t mixed = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t sc = s >> shift & 0xFF, dc = d >> shift & 0xFF;
        mixed |= (sc * a + dc * (255 - a) + 127) / 255 << shift;
      }
      out[x] = mixed;
    }
  }
}

void blendOverlayBox(const OverlayBox& box, std::uint32_t* origin, std::ptrdiff_t pitch,
                     PictureSize window) {
  blendOverlayRows(box, origin, pitch, window, 0, window.height);
}

}  // namespace intro::live

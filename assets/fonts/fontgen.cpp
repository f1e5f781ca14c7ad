// Build-time tool: makes the three BIOS fonts (8x8, 8x14, 8x16, code page 437 order) from the
// console fonts of Debian's console-data package and writes them as a C++ source file.
//
// Each font starts from the code page 865 console font of its height, which is laid out in code
// page 437 order except at three codes (0x9B, 0x9D, 0xAF). Those three glyphs (cent, yen and the
// right guillemet) are taken by their Unicode value from the ISO 8859-1 console font of the same
// height, through its Unicode table.
//
// Usage: fontgen OUT.cpp CP865_8 ISO01_8 CP865_14 ISO01_14 CP865_16 ISO01_16
// The font files are uncompressed PSF version 1 files.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct PsfFont {
  int height = 0;
  int glyphs = 0;
  std::vector<std::uint8_t> bitmaps;
  std::map<unsigned, int> glyphOfCodePoint;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fontgen: %s\n", what.c_str());
  std::exit(1);
}

PsfFont readPsf1(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) fail(path + ": not a PSF1 font");
  PsfFont f;
  const int mode = d[2];
  f.height = d[3];
  f.glyphs = (mode & 1) ? 512 : 256;
  const std::size_t bitmapBytes = static_cast<std::size_t>(f.glyphs) * f.height;
  if (d.size() < 4 + bitmapBytes) fail(path + ": truncated");
  f.bitmaps.assign(d.begin() + 4, d.begin() + 4 + static_cast<std::ptrdiff_t>(bitmapBytes));
  if (mode &
      6) {  // Unicode table: per glyph, 16-bit values ended by 0xFFFF; 0xFFFE starts sequences
    std::size_t i = 4 + bitmapBytes;
    int glyph = 0;
    bool inSequence = false;
    while (glyph < f.glyphs && i + 1 < d.size()) {
      const unsigned v = d[i] | (d[i + 1] << 8);
      i += 2;
      if (v == 0xFFFF) {
        ++glyph;
        inSequence = false;
      } else if (v == 0xFFFE) {
        inSequence = true;
      } else if (!inSequence) {
        f.glyphOfCodePoint.emplace(v, glyph);
      }
    }
  }
  return f;
}

std::vector<std::uint8_t> makeFont(const std::string& basePath, const std::string& patchPath,
                                   int height) {
  const PsfFont base = readPsf1(basePath);
  const PsfFont patch = readPsf1(patchPath);
  if (base.height != height || patch.height != height) fail("unexpected font height");
  std::vector<std::uint8_t> out(base.bitmaps.begin(), base.bitmaps.begin() + 256 * height);
  const std::pair<int, unsigned> kPatches[] = {{0x9B, 0x00A2}, {0x9D, 0x00A5}, {0xAF, 0x00BB}};
  for (const auto& [code, codePoint] : kPatches) {
    const auto it = patch.glyphOfCodePoint.find(codePoint);
    if (it == patch.glyphOfCodePoint.end()) fail(patchPath + ": glyph missing");
    for (int r = 0; r < height; ++r)
      out[static_cast<std::size_t>(code * height + r)] =
          patch.bitmaps[static_cast<std::size_t>(it->second * height + r)];
  }
  return out;
}

void writeArray(std::FILE* f, const char* name, const std::vector<std::uint8_t>& data) {
  std::fprintf(f, "const std::uint8_t %s[%zu] = {", name, data.size());
  for (std::size_t i = 0; i < data.size(); ++i)
    std::fprintf(f, "%s0x%02X,", i % 16 ? "" : "\n    ", data[i]);
  std::fprintf(f, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) fail("usage: fontgen OUT.cpp CP865_8 ISO01_8 CP865_14 ISO01_14 CP865_16 ISO01_16");
  const auto f8 = makeFont(argv[2], argv[3], 8);
  const auto f14 = makeFont(argv[4], argv[5], 14);
  const auto f16 = makeFont(argv[6], argv[7], 16);
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) fail(std::string("cannot write ") + argv[1]);
  std::fprintf(out, "// Generated at build time by fonts/fontgen from console-data's fonts.\n");
  std::fprintf(out, "#include \"hw/bios_fonts.h\"\n\nnamespace intro::hw {\nnamespace {\n");
  writeArray(out, "kFont8x8", f8);
  writeArray(out, "kFont8x14", f14);
  writeArray(out, "kFont8x16", f16);
  std::fprintf(out, "}  // namespace\n");
  std::fprintf(out, "std::span<const std::uint8_t> biosFont8x8() { return kFont8x8; }\n");
  std::fprintf(out, "std::span<const std::uint8_t> biosFont8x14() { return kFont8x14; }\n");
  std::fprintf(out, "std::span<const std::uint8_t> biosFont8x16() { return kFont8x16; }\n");
  std::fprintf(out, "}  // namespace intro::hw\n");
  return std::fclose(out) == 0 ? 0 : 1;
}

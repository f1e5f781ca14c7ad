#include "inspect/show_extractor.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "description/field_table.h"
#include "description/indexed_png.h"
#include "description/mml_tune.h"
#include "description/script_file.h"
#include "description/show_builder.h"
#include "description/show_description.h"
#include "description/show_lint.h"
#include "files/output_folder.h"
#include "files/printable.h"
#include "media/refresh_image.h"
#include "payload/payload_builder.h"

namespace intro::inspect {

description::IndexedImage fontSheet(std::span<const std::uint8_t> font, int height) {
  description::IndexedImage sheet;
  sheet.width = 128;
  sheet.height = 16 * height;
  sheet.colours = 2;
  sheet.palette[3] = sheet.palette[4] = sheet.palette[5] = 255;
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0);
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < height; ++r) {
      const std::size_t at = static_cast<std::size_t>(g) * height + r;
      const std::uint8_t bits = at < font.size() ? font[at] : 0;
      for (int x = 0; x < 8; ++x)
        if (bits & (0x80 >> x))
          sheet.pixels[static_cast<std::size_t>((g / 16) * height + r) * 128 + (g % 16) * 8 + x] =
              1;
    }
  return sheet;
}

namespace {

std::string modeText(std::uint8_t m) {
  return m == 0 ? "up" : m == 1 ? "down" : m == 2 ? "off" : std::to_string(m);
}

std::string fieldValues(const payload::PayloadImage& image, const description::NamedField& f) {
  std::string s;
  for (std::size_t i = 0; i < f.elements(); ++i) {
    if (i) s += ", ";
    if (f.type == description::ElementType::U16)
      s += std::to_string(image.u16(f.field, i));
    else if (f.type == description::ElementType::I8)
      s += std::to_string(image.i8(f.field, i));
    else
      s += std::to_string(image.u8(f.field, i));
  }
  return s;
}

// "bytes" lines for every byte of `want` that `have` lacks, 32 bytes a line at most.
std::string byteLines(const payload::PayloadImage& have, const payload::PayloadImage& want) {
  std::string out;
  for (const description::ByteArea& area : description::byteAreas()) {
    std::size_t i = 0;
    while (i < area.size) {
      if (have.bytes[area.start + i] == want.bytes[area.start + i]) {
        ++i;
        continue;
      }
      // A run of up to 32 bytes, carried on over short stretches of equal bytes.
      std::size_t end = i + 1, lastDiff = i;
      while (end < area.size && end - i < 32 && end - lastDiff <= 4) {
        if (have.bytes[area.start + end] != want.bytes[area.start + end]) lastDiff = end;
        ++end;
      }
      out += "bytes " + area.name + "+" + std::to_string(i) + " =";
      for (std::size_t k = i; k <= lastDiff; ++k) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", want.bytes[area.start + k]);
        out += hex;
      }
      out += "\n";
      i = lastDiff + 1;
    }
  }
  return out;
}

}  // namespace

ExtractResult extractShow(const payload::PayloadImage& image, const std::filesystem::path& dir,
                          const std::string& showName, bool force,
                          const files::OutputFolder::Announcement& announce) {
  std::vector<std::string> written;
  auto fail = [](std::string e) { return ExtractResult(std::move(e)); };
  // Into a folder of the author's only when asked to, and then only the files written here are
  // replaced; everything lands together at the end or not at all.
  std::error_code ec;
  if (!force && std::filesystem::is_directory(dir, ec) && !std::filesystem::is_empty(dir, ec))
    return fail(files::printable(dir.string()) +
                ": is not empty (--force replaces the files that extract writes there)");
  files::OutputFolder out;
  if (auto e = out.open(dir.string(), force, true); !e.empty()) return fail(e);
  const std::filesystem::path staging = out.stagingPath();
  auto add = [&](const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string e = out.add(name, bytes);
    if (e.empty()) written.push_back(name);
    return e;
  };
  auto addText = [&](const std::string& name, const std::string& text) {
    return add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  };
  auto addPng = [&](const std::string& name, const description::IndexedImage& png) {
    std::vector<std::uint8_t> bytes;
    if (auto e = description::encodeIndexedPng(png, bytes); !e.empty())
      return files::printable((dir / name).string()) + ": " + e;
    return add(name, bytes);
  };

  // The picture, its palette as 8-bit values (as the DAC shows them: the low 6 bits).
  description::IndexedImage picture;
  picture.width = payload::kScreenWidth;
  picture.height = payload::kScreenHeight;
  picture.colours = 256;
  const auto palette = image.picturePalette();
  for (std::size_t i = 0; i < palette.size(); ++i)
    picture.palette[i] = media::dacTo8Bit(palette[i]);
  picture.pixels.assign(image.picturePixels().begin(), image.picturePixels().end());
  if (auto e = addPng("picture.png", picture); !e.empty()) return fail(e);
  if (auto e =
          addText("script.txt", description::scriptToText(image.span(payload::field::scriptText)));
      !e.empty())
    return fail(e);
  if (auto e = addText("tune.mml", description::notesToMml(payload::tuneNotesOf(image)));
      !e.empty())
    return fail(e);

  std::string files = "picture = picture.png\nscript = script.txt\ntune = tune.mml\n";
  for (int k = 0; k < payload::kBankFonts; ++k) {
    const auto font = image.fontBank().subspan(static_cast<std::size_t>(k) * payload::kBankFontSize,
                                               payload::kBankFontSize);
    if (std::all_of(font.begin(), font.end(), [](std::uint8_t b) { return b == 0; })) continue;
    const int used = image.u16(payload::field::fontHeights, static_cast<std::size_t>(k) + 3);
    const int height = used >= 1 && used <= 16 ? used : 16;
    const std::string name = "bank-font-" + std::to_string(k) + ".png";
    if (auto e = addPng(name, fontSheet(font, height)); !e.empty()) return fail(e);
    files += "bankFont " + std::to_string(k) + " = " + name + "\n";
  }

  std::ostringstream d;
  d << "# Show description of " << files::printable(showName) << ", written by intro extract.\n"
    << "# `intro build " << kDescriptionFileName
    << " -o show.bin` makes the same payload again.\n\n"
    << files << "\n# Effects\n";
  d << "startEffect = " << int(image.u8(payload::field::startEffect)) << "    # "
    << description::startEffectWords(image.u8(payload::field::startEffect)) << "\n"
    << "entranceEffect = " << int(image.u8(payload::field::entranceEffect)) << "    # "
    << description::entranceWords(image.u8(payload::field::entranceEffect)) << "\n"
    << "exitEffect = " << int(image.u8(payload::field::exitEffect)) << "    # "
    << description::exitWords(image.u8(payload::field::exitEffect)) << "\n";
  d << "\n# Palette-cycling slots\n";
  for (int s = 0; s < 16; ++s)
    d << "slot " << s << " = first " << int(image.u8(payload::field::cycleFirst, s)) << ", last "
      << int(image.u8(payload::field::cycleLast, s)) << ", delay "
      << int(image.i8(payload::field::cycleDelay, s)) << ", mode "
      << modeText(image.u8(payload::field::cycleMode, s)) << ", counter "
      << int(image.i8(payload::field::cycleCounter, s)) << "\n";
  d << "\n# Band, text and tune\n";
  for (const char* name :
       {"bandRow", "bandTop", "bandBottom", "bandLeft", "bandRight", "bounceMode", "scrollStep",
        "fontNumber", "doubleHeight", "maskColours", "musicOn"})
    d << name << " = " << fieldValues(image, *description::findNamedField(name)) << "\n";
  std::string text = d.str();

  // A script that the builder refuses (its end marker is never reached, with the payload's own
  // patternLengths, which a later line may bring in) stays for reading; the bytes lines below
  // carry what it holds.
  auto build = [&](std::string& t) {
    auto built = description::buildShow(t, staging, kDescriptionFileName);
    const auto* e = std::get_if<description::BuildError>(&built);
    const std::string line = "script = script.txt\n";
    const std::size_t at = t.find(line);
    if (!e || at == std::string::npos) return built;
    t.replace(at, line.size(), "# script = script.txt    (not built from: " + e->message + ")\n");
    return description::buildShow(t, staging, kDescriptionFileName);
  };
  auto built = build(text);
  if (auto* e = std::get_if<description::BuildError>(&built)) return fail("extract: " + e->text());

  std::string others;
  for (const description::NamedField& f : description::namedFields()) {
    if (f.type == description::ElementType::Bytes || f.elements() > 16) continue;
    const auto have = std::get<payload::PayloadImage>(built).span(f.field);
    const auto want = image.span(f.field);
    if (!std::equal(have.begin(), have.end(), want.begin()))
      others += std::string(f.name) + " = " + fieldValues(image, f) + "\n";
  }
  if (!others.empty()) {
    text += "\n# Other fields that differ from what a description starts from\n" + others;
    built = build(text);
    if (auto* e = std::get_if<description::BuildError>(&built))
      return fail("extract: " + e->text());
  }
  const std::string bytes = byteLines(std::get<payload::PayloadImage>(built), image);
  if (!bytes.empty()) {
    text += "\n# Bytes that the settings and files above do not carry\n" + bytes;
    built = build(text);
    if (auto* e = std::get_if<description::BuildError>(&built))
      return fail("extract: " + e->text());
  }
  if (std::get<payload::PayloadImage>(built).bytes != image.bytes)
    return fail("extract: the description does not give back the same payload (a fault in intro)");
  // A payload with faults (a script typo, a value outside its limits) still builds from its
  // description as it is, but says so.
  if (description::lintShow(text, staging, kDescriptionFileName).hasErrors())
    text += "\n# `intro check " + std::string(kDescriptionFileName) +
            "` finds faults that the payload has; `intro build` reports them and\n"
            "# builds it as it is. Remove this line once they are mended.\nbuildAnyway = yes\n";
  if (auto e = addText(kDescriptionFileName, text); !e.empty()) return fail(e);
  if (auto e = out.commit(announce); !e.empty()) return fail(e);
  return written;
}

}  // namespace intro::inspect

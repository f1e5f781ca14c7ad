#include "inspect/show_info.h"

#include <concepts>
#include <cstdio>
#include <string_view>
#include <vector>

#include "description/mml_tune.h"
#include "description/script_reading.h"
#include "description/show_description.h"
#include "payload/payload_builder.h"

namespace intro::inspect {

namespace {

// The little of std::ostringstream that info needs: the iostreams would more than double the
// size of the web page's WebAssembly, which describes shows with this same code.
class TextOut {
 public:
  TextOut& operator<<(std::string_view s) {
    text_ += s;
    return *this;
  }
  TextOut& operator<<(char c) {
    text_ += c;
    return *this;
  }
  TextOut& operator<<(std::integral auto v) {
    text_ += std::to_string(v);
    return *this;
  }
  std::string str() const { return text_; }

 private:
  std::string text_;
};

struct Effect {
  const char* key;
  payload::DataField field;
  std::string (*words)(std::uint8_t setting);
};
constexpr Effect kEffects[] = {
    {"startEffect", payload::field::startEffect, description::startEffectWords},
    {"entranceEffect", payload::field::entranceEffect, description::entranceWords},
    {"exitEffect", payload::field::exitEffect, description::exitWords}};

std::string effectName(const payload::PayloadImage& image, const Effect& e) {
  return e.words(image.u8(e.field));
}

std::string bounceWords(std::uint8_t m) {
  return m == 0 ? "moving down" : m == 4 ? "standing still" : "moving up";
}

std::string fontWords(const payload::PayloadImage& image, int n) {
  const int source = image.u16(payload::field::fontSources, static_cast<std::size_t>(n) % 8) & 0xFF;
  const int height = image.u16(payload::field::fontHeights, static_cast<std::size_t>(n) % 8);
  if (source == 0)
    return "bank font " + std::to_string(n - 3) + ", " + std::to_string(height) + " rows";
  const char* bios = source == 3 ? "8x8" : source == 2 ? "8x14" : source == 6 ? "8x16" : nullptr;
  return (bios ? std::string("BIOS ") + bios : "BIOS selector " + std::to_string(source)) + ", " +
         std::to_string(height) + " rows";
}

std::string slotMode(std::uint8_t m) { return m == 1 ? "down" : m == 2 ? "off" : "up"; }

struct BankFont {
  int glyphsDrawn = 0;      // glyphs with at least one set bit
  int glyphRows = 16;       // rows a glyph: the height of the font number that uses it
  std::vector<int> usedBy;  // font numbers whose glyphs come from it
};

std::vector<BankFont> bankFonts(const payload::PayloadImage& image) {
  std::vector<BankFont> out(payload::kBankFonts);
  const auto bank = image.fontBank();
  for (int k = 0; k < payload::kBankFonts; ++k) {
    const auto n = static_cast<std::size_t>(k + 3);
    if ((image.u16(payload::field::fontSources, n) & 0xFF) == 0) {
      out[k].usedBy.push_back(k + 3);
      const int h = image.u16(payload::field::fontHeights, n);
      if (h >= 1 && h <= 16) out[k].glyphRows = h;
    }
    const int h = out[k].glyphRows;
    for (int g = 0; g < 256; ++g) {
      bool any = false;
      for (int r = 0; r < h; ++r) any |= bank[k * payload::kBankFontSize + g * h + r] != 0;
      out[k].glyphsDrawn += any;
    }
  }
  return out;
}

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string itemKind(description::ScriptItemKind k) {
  switch (k) {
    case description::ScriptItemKind::Character:
      return "text";
    case description::ScriptItemKind::Command:
      return "command";
    case description::ScriptItemKind::Ignored:
      return "ignored";
    case description::ScriptItemKind::EndMarker:
      return "end";
    case description::ScriptItemKind::RanOff:
      return "ran-off";
  }
  return "?";
}

// Runs of characters joined into one text item, for listing.
struct ListedItem {
  description::ScriptItemKind kind;
  std::size_t pos;
  std::string raw;   // the script bytes, escaped
  std::string text;  // characters drawn (text items), words (commands)
  const description::ScriptItem* item = nullptr;
};

std::vector<ListedItem> listScript(const payload::PayloadImage& image,
                                   const description::ScriptReading& reading) {
  const auto script = image.span(payload::field::scriptText);
  std::vector<ListedItem> out;
  for (const description::ScriptItem& it : reading.items) {
    const auto raw = it.pos < script.size()
                         ? script.subspan(it.pos, std::min(it.length, script.size() - it.pos))
                         : std::span<const std::uint8_t>();
    if (it.kind == description::ScriptItemKind::Character) {
      if (out.empty() || out.back().kind != description::ScriptItemKind::Character)
        out.push_back({it.kind, it.pos, "", "", nullptr});
      out.back().raw += description::escapeScriptBytes(raw);
      out.back().text += static_cast<char>(it.character);
      continue;
    }
    ListedItem l{it.kind, it.pos, description::escapeScriptBytes(raw), "", &it};
    if (it.kind == description::ScriptItemKind::Command)
      l.text = it.name + ": " + description::describeCommand(it);
    if (it.kind == description::ScriptItemKind::Ignored)
      l.text = it.name + " is no command: dropped";
    if (it.kind == description::ScriptItemKind::EndMarker)
      l.text = "end marker: the script starts again";
    if (it.kind == description::ScriptItemKind::RanOff)
      l.text = "no end marker before the end of the script";
    out.push_back(std::move(l));
  }
  return out;
}

std::string fixed1(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", v);
  return s;
}

}  // namespace

std::string showInfoText(const payload::PayloadImage& image, const std::string& name) {
  TextOut o;
  o << name << "\n\nEffects\n";
  for (const Effect& e : kEffects)
    o << "  " << e.key << " " << int(image.u8(e.field)) << ": " << effectName(image, e) << "\n";
  o << "\nPalette-cycling slots (first-last, delay in frames, direction, counter)\n";
  for (int s = 0; s < 16; ++s)
    o << "  " << (s < 10 ? " " : "") << s << ": " << int(image.u8(payload::field::cycleFirst, s))
      << "-" << int(image.u8(payload::field::cycleLast, s)) << ", delay "
      << int(image.i8(payload::field::cycleDelay, s)) << ", "
      << slotMode(image.u8(payload::field::cycleMode, s)) << " (mode "
      << int(image.u8(payload::field::cycleMode, s)) << "), counter "
      << int(image.i8(payload::field::cycleCounter, s)) << "\n";
  o << "\nBand\n  row " << image.u16(payload::field::bandRow) << ", bounce between rows "
    << image.u16(payload::field::bandTop) << " and " << image.u16(payload::field::bandBottom)
    << ", columns " << image.u16(payload::field::bandLeft) << " to "
    << image.u16(payload::field::bandRight) << " (not included), "
    << bounceWords(image.u8(payload::field::bounceMode)) << " (bounce mode "
    << int(image.u8(payload::field::bounceMode)) << ")\n  masked colours:";
  bool anyMask = false;
  for (int i = 0; i < 8; ++i)  // in the order show.txt's maskColours gives them
    if (image.u16(payload::field::maskColours, i) < 256)
      o << " " << image.u16(payload::field::maskColours, i), anyMask = true;
  o << (anyMask ? "" : " none") << "\n";
  o << "\nScroller\n  font " << int(image.u8(payload::field::fontNumber)) << " ("
    << fontWords(image, image.u8(payload::field::fontNumber)) << ")"
    << (image.u8(payload::field::doubleHeight) ? " at double height" : "") << ", step "
    << image.u16(payload::field::scrollStep) << " pixels a frame, music "
    << (image.u8(payload::field::musicOn) ? "on" : "off") << " at the start\n";
  const auto notes = payload::tuneNotesOf(image);
  o << "\nTune\n  " << image.u16(payload::field::tuneNoteCount) << " notes, "
    << fixed1(description::tuneSeconds(notes)) << " seconds a pass\n";
  o << "\nFont bank\n";
  const auto fonts = bankFonts(image);
  for (int k = 0; k < payload::kBankFonts; ++k) {
    o << "  bank font " << k << ": "
      << (fonts[k].glyphsDrawn ? std::to_string(fonts[k].glyphsDrawn) + " glyphs drawn of " +
                                     std::to_string(fonts[k].glyphRows) + " rows"
                               : "empty");
    o << (fonts[k].usedBy.empty() ? ", used by no font number"
                                  : ", font number " + std::to_string(fonts[k].usedBy[0]))
      << "\n";
  }
  const auto reading = description::readScript(image.span(payload::field::scriptText),
                                               image.span(payload::field::patternLengths));
  o << "\nScript (byte: text or command)\n";
  for (const ListedItem& l : listScript(image, reading)) {
    char pos[16];
    std::snprintf(pos, sizeof pos, "%6zu  ", l.pos);
    if (l.kind == description::ScriptItemKind::Character)
      o << pos << "\"" << l.raw << "\"\n";
    else
      o << pos << l.raw << (l.raw.empty() ? "" : "  ") << l.text << "\n";
  }
  return o.str();
}

std::string showInfoJson(const payload::PayloadImage& image, const std::string& name) {
  TextOut o;
  o << "{\"show\":" << jsonString(name) << ",\"effects\":{";
  bool first = true;
  for (const Effect& e : kEffects) {
    o << (first ? "" : ",") << "\"" << e.key << "\":{\"value\":" << int(image.u8(e.field))
      << ",\"name\":" << jsonString(effectName(image, e)) << "}";
    first = false;
  }
  o << "},\"slots\":[";
  for (int s = 0; s < 16; ++s)
    o << (s ? "," : "") << "{\"first\":" << int(image.u8(payload::field::cycleFirst, s))
      << ",\"last\":" << int(image.u8(payload::field::cycleLast, s))
      << ",\"delay\":" << int(image.i8(payload::field::cycleDelay, s))
      << ",\"mode\":" << int(image.u8(payload::field::cycleMode, s)) << ",\"direction\":\""
      << slotMode(image.u8(payload::field::cycleMode, s)) << "\""
      << ",\"counter\":" << int(image.i8(payload::field::cycleCounter, s)) << "}";
  o << "],\"band\":{\"row\":" << image.u16(payload::field::bandRow)
    << ",\"top\":" << image.u16(payload::field::bandTop)
    << ",\"bottom\":" << image.u16(payload::field::bandBottom)
    << ",\"left\":" << image.u16(payload::field::bandLeft)
    << ",\"right\":" << image.u16(payload::field::bandRight)
    << ",\"bounceMode\":" << int(image.u8(payload::field::bounceMode)) << ",\"maskColours\":[";
  for (int i = 0; i < 8; ++i) o << (i ? "," : "") << image.u16(payload::field::maskColours, i);
  o << "]},\"scroller\":{\"fontNumber\":" << int(image.u8(payload::field::fontNumber))
    << ",\"doubleHeight\":" << int(image.u8(payload::field::doubleHeight))
    << ",\"scrollStep\":" << image.u16(payload::field::scrollStep)
    << ",\"musicOn\":" << int(image.u8(payload::field::musicOn)) << "}";
  const auto notes = payload::tuneNotesOf(image);
  o << ",\"tune\":{\"notes\":" << image.u16(payload::field::tuneNoteCount)
    << ",\"seconds\":" << fixed1(description::tuneSeconds(notes)) << "},\"bankFonts\":[";
  const auto fonts = bankFonts(image);
  for (int k = 0; k < payload::kBankFonts; ++k)
    o << (k ? "," : "") << "{\"font\":" << k << ",\"glyphsDrawn\":" << fonts[k].glyphsDrawn
      << ",\"usedByFontNumber\":"
      << (fonts[k].usedBy.empty() ? "null" : std::to_string(fonts[k].usedBy[0])) << "}";
  const auto reading = description::readScript(image.span(payload::field::scriptText),
                                               image.span(payload::field::patternLengths));
  o << "],\"script\":{\"endMarkerReached\":" << (reading.endMarkerReached ? "true" : "false")
    << ",\"items\":[";
  first = true;
  for (const ListedItem& l : listScript(image, reading)) {
    o << (first ? "" : ",") << "{\"at\":" << l.pos << ",\"kind\":\"" << itemKind(l.kind) << "\"";
    if (l.kind == description::ScriptItemKind::Character) {
      o << ",\"text\":" << jsonString(l.text);
    } else if (l.item) {
      o << ",\"source\":" << jsonString(l.raw);
      if (!l.item->name.empty()) o << ",\"command\":" << jsonString(l.item->name);
      if (l.kind == description::ScriptItemKind::Command) {
        o << ",\"arguments\":[";
        for (std::size_t i = 0; i < l.item->arguments.size(); ++i)
          o << (i ? "," : "") << l.item->arguments[i].value;
        o << "],\"meaning\":" << jsonString(description::describeCommand(*l.item));
      }
    }
    o << "}";
    first = false;
  }
  o << "]}}\n";
  return o.str();
}

}  // namespace intro::inspect

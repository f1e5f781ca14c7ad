#include "description/show_checker.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "description/script_reading.h"
#include "effects/effect_tables.h"

namespace intro::tools {

namespace {

std::string hex4(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%04X", v & 0xFFFF);
  return s;
}

std::string fieldWhere(const char* name, DataField f) {
  return std::string(name) + " (data offset " + hex4(f.offset) + ")";
}

class Checker {
 public:
  explicit Checker(const PayloadImage& image) : image_(image) {}

  std::vector<Finding> run() {
    effects();
    tune();
    fontTables();
    palette();
    script();
    return findings_;
  }

 private:
  void add(std::string where, std::string what, std::size_t scriptPos = Finding::kNoScriptPos) {
    if (scriptPos == Finding::kNoScriptPos) scriptPos = commandPos_;
    if (seen_.insert(where + "\n" + what).second)
      findings_.push_back({std::move(where), std::move(what), scriptPos});
  }

  // The settings against the player's tables: a value outside them plays as row 0.
  void effects() {
    auto range = [&](const char* name, DataField f, int count, std::string extra) {
      const int v = image_.i8(f);
      if (v < 0 || v >= count)
        add(fieldWhere(name, f), std::to_string(v) + " (read as a signed byte) is outside 0 to " +
                                     std::to_string(count - 1) + extra);
    };
    range("startEffect", field::startEffect, static_cast<int>(effects::kStartEffects.size()), "");
    int entrances = 0;
    while (entrances < static_cast<int>(effects::kPictureTransitions.size()) &&
           effects::kPictureTransitions[static_cast<std::size_t>(entrances)].mayBeEntrance())
      ++entrances;
    const int entrance = image_.i8(field::entranceEffect);
    range("entranceEffect", field::entranceEffect, entrances,
          entrance >= entrances && entrance < static_cast<int>(effects::kPictureTransitions.size())
              ? ": transition " + std::to_string(entrance) +
                    " as the entrance runs frames before the font is set up"
              : "");
    range("exitEffect", field::exitEffect, static_cast<int>(effects::kPictureTransitions.size()),
          "");
  }

  void tune() {
    const unsigned count = image_.u16(field::tuneNoteCount);
    if (count > kMaxNotes)
      add(fieldWhere("tuneNoteCount", field::tuneNoteCount),
          std::to_string(count) + " notes; the tune holds at most 2491");
    for (unsigned k = 0; k < count && k < kMaxNotes; ++k) {
      const std::size_t p = field::tuneNotes.pos() + 4 * k;
      const unsigned octave = image_.bytes[p], art = image_.bytes[p + 1] & 0x0F;
      const unsigned length = image_.bytes[p + 2] | (image_.bytes[p + 3] << 8);
      const std::string where = "tune note " + std::to_string(k);
      if (octave > 8) add(where, "octave " + std::to_string(octave) + " is outside 0 to 8");
      if (art > 10) add(where, "articulation index " + std::to_string(art) + " is outside 0 to 10");
      if (length >= 12288)
        add(where, "length " + std::to_string(length) +
                       " is 12288 or more (the note would last more than 255 ticks)");
    }
  }

  void fontTables() {
    for (int n = 0; n < 3; ++n)
      if ((image_.u16(field::fontSources, n) & 0xFF) == 0)
        add(fieldWhere("fontSources", field::fontSources),
            "entry " + std::to_string(n) +
                " takes the font bank, which only font numbers 3 to 7 "
                "can use");
    for (int n = 3; n < 8; ++n)
      if ((image_.u16(field::fontSources, n) & 0xFF) == 0 && image_.u16(field::fontHeights, n) > 16)
        add(fieldWhere("fontHeights", field::fontHeights),
            "font " + std::to_string(n) + " comes from the bank with " +
                std::to_string(image_.u16(field::fontHeights, n)) +
                " rows a glyph; a bank font holds at most 16");
    for (unsigned step : {2u, 4u, 8u}) {
      const unsigned words = image_.wordAtDataOffset(field::moveWordsByStep.offset + step);
      if (words != (328 - step) / 2)
        add(fieldWhere("moveWordsByStep", field::moveWordsByStep),
            "gives " + std::to_string(words) + " words for a step of " + std::to_string(step) +
                "; the band needs " + std::to_string((328 - step) / 2));
    }
  }

  void palette() {
    static constexpr const char* kNames[3] = {"red", "green", "blue"};
    const auto pal = image_.picturePalette();
    for (int c = 0; c < 256; ++c) {
      std::string what;
      for (int k = 0; k < 3; ++k)
        if (pal[3 * c + k] > 63)
          what += (what.empty() ? "" : ", ") + std::string(kNames[k]) + " " +
                  std::to_string(pal[3 * c + k]);
      if (!what.empty()) add("picturePalette colour " + std::to_string(c), what + " above 63");
    }
  }

  // What the commands change, as it stands between two glyphs.
  struct State {
    unsigned font, doubleHeight, step, left, right, top, bottom, bounce;
    int glyphTop = -1;  // -1: as initFont sets it
    std::string glyphWhere, columnsWhere, rowsWhere;
    // Where in the script the command that last set them starts.
    std::size_t glyphPos = Finding::kNoScriptPos, columnsPos = Finding::kNoScriptPos,
                rowsPos = Finding::kNoScriptPos;
  };

  void checkGlyph(const State& s) {
    const unsigned base = image_.u16(field::fontHeights, s.font % 8);
    const unsigned height = s.doubleHeight ? 2 * base : base;
    if (height < 1 || height > 32) {
      add(s.glyphWhere,
          "font " + std::to_string(s.font % 8) + (s.doubleHeight ? " at double height" : "") +
              " gives glyphs of " + std::to_string(height) + " rows; they must be 1 to 32",
          s.glyphPos);
    } else if (s.glyphTop >= 0 && static_cast<unsigned>(s.glyphTop) + height > 32) {
      add(s.glyphWhere,
          "glyph top " + std::to_string(s.glyphTop) + " + glyph height " + std::to_string(height) +
              " is more than 32",
          s.glyphPos);
    }
    if (s.step != 2 && s.step != 4 && s.step != 8)
      add(s.glyphWhere, "scroll step " + std::to_string(s.step) + " is not 2, 4 or 8", s.glyphPos);
  }

  void checkBand(const State& s) {
    if (!(s.left < s.right && s.right <= 320))
      add(s.columnsWhere,
          "band columns " + std::to_string(s.left) + " to " + std::to_string(s.right) +
              ": the left must be less than the right, which is at most 320",
          s.columnsPos);
    const unsigned row = image_.u16(field::bandRow);
    const bool moving = (s.bounce & 0xFF) != 4;
    if (!moving) return;
    const bool up = (s.bounce & 0xFF) != 0;
    if (s.bottom > 166)
      add(s.rowsWhere,
          "a moving band turns above row " + std::to_string(s.bottom) +
              "; at most 166 keeps it on the picture (rows up to 165)",
          s.rowsPos);
    if (row == 0 && (up || s.bottom <= 1))
      add(s.rowsWhere, "the band at row 0 moves up and leaves the picture", s.rowsPos);
  }

  std::string scriptWhere(const ScriptItem& item) {
    // An item that ran off the script's end is shown up to the end.
    const auto script = image_.span(field::scriptText);
    const std::size_t pos = std::min(item.pos, script.size());
    const std::size_t shown = std::min({item.length, script.size() - pos, std::size_t{40}});
    return "script byte " + std::to_string(item.pos) + " " +
           escapeScriptBytes(script.subspan(pos, shown));
  }

  void script() {
    const std::string stored = "stored settings";
    const unsigned font = image_.u8(field::fontNumber);
    if (font > 7)
      add(fieldWhere("fontNumber", field::fontNumber), std::to_string(font) + " is outside 0 to 7");
    const unsigned row = image_.u16(field::bandRow);
    if (row > 165)
      add(fieldWhere("bandRow", field::bandRow),
          std::to_string(row) + " puts the band's window below the picture (rows 0 to 165)");
    const unsigned first = (image_.u16(field::textPos) + 1) & 0xFFFF;
    if (first >= kScriptSize)
      add(fieldWhere("textPos", field::textPos),
          "the first read would take byte " + std::to_string(first) + ", past the script's 7000");

    State s{font,
            image_.u8(field::doubleHeight),
            image_.u16(field::scrollStep),
            image_.u16(field::bandLeft),
            image_.u16(field::bandRight),
            image_.u16(field::bandTop),
            image_.u16(field::bandBottom),
            image_.u8(field::bounceMode),
            -1,
            "fontNumber, doubleHeight, scrollStep, fontHeights",
            "bandLeft, bandRight",
            "bandRow, bandTop, bandBottom, bounceMode",
            Finding::kNoScriptPos,
            Finding::kNoScriptPos,
            Finding::kNoScriptPos};
    checkGlyph(s);
    checkBand(s);

    const auto reading =
        readScript(image_.span(field::scriptText), image_.span(field::patternLengths));
    if (!reading.endMarkerReached)
      add(fieldWhere("scriptText", field::scriptText),
          "the script reader never meets an end marker \"[END]\" in its 7000 bytes");
    // Two passes: the second starts from what the first left.
    for (int pass = 0; pass < 2; ++pass) {
      for (const ScriptItem& item : reading.items) {
        if (item.kind == ScriptItemKind::Command) {
          commandPos_ = item.pos;
          command(item, s);
          commandPos_ = Finding::kNoScriptPos;
        } else if (item.kind == ScriptItemKind::Character ||
                   item.kind == ScriptItemKind::EndMarker) {
          checkGlyph(s);
          checkBand(s);
        }
      }
    }
  }

  void command(const ScriptItem& c, State& s) {
    const std::string where = scriptWhere(c);
    for (const ScriptArgument& a : c.arguments)
      if (a.fieldBytes > 4)
        add(where, "a number of " + std::to_string(a.fieldBytes) +
                       " bytes; the reader holds at most 4 in front of its \",\" or \"]\"");
    auto arg = [&](std::size_t i) -> unsigned {
      return i < c.arguments.size() ? c.arguments[i].value : 0;
    };
    const std::string& n = c.name;
    if (n[0] == 'C' && arg(0) > 15)
      add(where, "slot " + std::to_string(arg(0)) + " is outside 0 to 15");
    if ((n == "Ti" || n == "Tg") && arg(0) > 8)
      add(where, "pattern " + std::to_string(arg(0)) + " is outside 0 to 8");
    if (n == "Tg" && arg(0) <= 8 && image_.u8(field::patternLengths, arg(0)) == 0)
      add(where, "pattern " + std::to_string(arg(0)) + " has a colour count of 0 (patternLengths)");
    if (n == "Pc")
      for (std::size_t i = 1; i <= 3; ++i)
        if ((arg(i) & 0xFF) > 63)
          add(where, "colour component " + std::to_string(arg(i) & 0xFF) + " is above 63");
    if (n == "Pr" && (arg(1) < 1 || arg(0) + arg(1) > 256))
      add(where, "colours " + std::to_string(arg(0)) + " and " + std::to_string(arg(1)) +
                     " onward: the count must be at least 1 and first + count at most 256");
    if (n == "Tf") {
      if ((arg(0) & 0xFF) > 7)
        add(where, "font " + std::to_string(arg(0) & 0xFF) + " is outside 0 to 7");
      s.font = arg(0) & 0xFF;
      s.glyphTop = -1;
      s.glyphWhere = where;
      s.glyphPos = c.pos;
      const unsigned f = s.font % 8;
      if ((image_.u16(field::fontSources, f) & 0xFF) == 0 && image_.u16(field::fontHeights, f) > 16)
        add(where, "font " + std::to_string(f) + " comes from the bank with more than 16 rows");
    } else if (n == "Td") {
      s.doubleHeight = arg(0) & 0xFF;
      s.glyphTop = -1;
      s.glyphWhere = where;
      s.glyphPos = c.pos;
    } else if (n == "Ts") {
      if (arg(0) > 3) add(where, "scroll speed " + std::to_string(arg(0)) + " is outside 0 to 3");
      const unsigned step = 2 * (arg(0) + 1);
      s.step = step == 6 ? 8 : step;
      s.glyphTop = -1;
      s.glyphWhere = where;
      s.glyphPos = c.pos;
    } else if (n == "Tv") {
      s.glyphTop = static_cast<int>(arg(0));
      s.glyphWhere = where;
      s.glyphPos = c.pos;
    } else if (n == "Tl" || n == "Tr") {
      (n == "Tl" ? s.left : s.right) = arg(0);
      s.columnsWhere = where;
      s.columnsPos = c.pos;
    } else if (n == "Tt" || n == "Tb" || n == "Tw") {
      if (n == "Tt") s.top = arg(0);
      if (n == "Tb") s.bottom = arg(0);
      if (n == "Tw")
        s.bounce = (arg(0) & 0xFF) == 3 ? ((s.bounce % 2 == 0) ? 1 : 0) : (arg(0) & 0xFF);
      s.rowsWhere = where;
      s.rowsPos = c.pos;
    }
  }

  const PayloadImage& image_;
  std::size_t commandPos_ = Finding::kNoScriptPos;  // the command being checked
  std::vector<Finding> findings_;
  std::set<std::string> seen_;
};

}  // namespace

std::vector<Finding> checkShow(const PayloadImage& image) { return Checker(image).run(); }

}  // namespace intro::tools

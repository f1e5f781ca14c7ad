#include "description/show_checker.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "description/script_reading.h"
#include "effects/effect_tables.h"
#include "scroller/script_language.h"

namespace intro::description {

namespace {

std::string hex4(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%04X", v & 0xFFFF);
  return s;
}

std::string fieldWhere(const char* name, payload::DataField f) {
  return std::string(name) + " (data offset " + hex4(f.offset) + ")";
}

class Checker {
 public:
  explicit Checker(const payload::PayloadImage& image) : image_(image) {}

  std::vector<Finding> run() {
    effects();
    tune();
    fontTables();
    palette();
    script();
    return findings_;
  }

 private:
  void add(std::string where, std::string what, std::size_t scriptPos = Finding::kNoScriptPos,
           std::vector<std::string> settings = {}) {
    if (scriptPos == Finding::kNoScriptPos) scriptPos = commandPos_;
    if (scriptPos != Finding::kNoScriptPos) settings.clear();
    if (seen_.insert(where + "\n" + what).second)
      findings_.push_back({std::move(where), std::move(what), scriptPos, std::move(settings)});
  }
  void addField(const char* name, payload::DataField f, std::string what) {
    add(fieldWhere(name, f), std::move(what), Finding::kNoScriptPos, {name});
  }

  // The settings against the player's tables: a value outside them plays as row 0.
  void effects() {
    auto range = [&](const char* name, payload::DataField f, int count, std::string extra) {
      const int v = image_.i8(f);
      if (v < 0 || v >= count)
        addField(name, f,
                 std::to_string(v) + " (read as a signed byte) is outside 0 to " +
                     std::to_string(count - 1) + extra);
    };
    range("startEffect", payload::field::startEffect,
          static_cast<int>(effects::kStartEffects.size()), "");
    int entrances = 0;
    while (entrances < static_cast<int>(effects::kPictureTransitions.size()) &&
           effects::kPictureTransitions[static_cast<std::size_t>(entrances)].mayBeEntrance())
      ++entrances;
    const int entrance = image_.i8(payload::field::entranceEffect);
    range("entranceEffect", payload::field::entranceEffect, entrances,
          entrance >= entrances && entrance < static_cast<int>(effects::kPictureTransitions.size())
              ? ": transition " + std::to_string(entrance) +
                    " as the entrance runs frames before the font is set up"
              : "");
    range("exitEffect", payload::field::exitEffect,
          static_cast<int>(effects::kPictureTransitions.size()), "");
  }

  void tune() {
    const unsigned count = image_.u16(payload::field::tuneNoteCount);
    if (count > payload::kMaxNotes)
      addField("tuneNoteCount", payload::field::tuneNoteCount,
               std::to_string(count) + " notes; the tune holds at most 2491");
    for (unsigned k = 0; k < count && k < payload::kMaxNotes; ++k) {
      const std::size_t p = payload::field::tuneNotes.pos() + 4 * k;
      const unsigned octave = image_.bytes[p], art = image_.bytes[p + 1] & 0x0F;
      const unsigned length = image_.bytes[p + 2] | (image_.bytes[p + 3] << 8);
      const std::string where = "tune note " + std::to_string(k);
      auto note = [&](std::string what) {
        add(where, std::move(what), Finding::kNoScriptPos, {"tune", "tuneNotes"});
        findings_.back().tuneNote = static_cast<int>(k);
      };
      if (octave > 8) note("octave " + std::to_string(octave) + " is outside 0 to 8");
      if (art > 10) note("articulation index " + std::to_string(art) + " is outside 0 to 10");
      if (length >= 12288)
        note("length " + std::to_string(length) +
             " is 12288 or more (the note would last more than 255 ticks)");
    }
  }

  void fontTables() {
    for (int n = 0; n < 3; ++n)
      if ((image_.u16(payload::field::fontSources, n) & 0xFF) == 0)
        addField("fontSources", payload::field::fontSources,
                 "entry " + std::to_string(n) +
                     " takes the font bank, which only font numbers 3 to 7 "
                     "can use");
    for (int n = 3; n < 8; ++n)
      if ((image_.u16(payload::field::fontSources, n) & 0xFF) == 0 &&
          image_.u16(payload::field::fontHeights, n) > 16)
        addField("fontHeights", payload::field::fontHeights,
                 "font " + std::to_string(n) + " comes from the bank with " +
                     std::to_string(image_.u16(payload::field::fontHeights, n)) +
                     " rows a glyph; a bank font holds at most 16");
    for (unsigned step : {2u, 4u, 8u}) {
      const unsigned words = image_.wordAtDataOffset(payload::field::moveWordsByStep.offset + step);
      if (words != (328 - step) / 2)
        addField("moveWordsByStep", payload::field::moveWordsByStep,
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
      if (!what.empty())
        add("picturePalette colour " + std::to_string(c), what + " above 63", Finding::kNoScriptPos,
            {"picture", "picturePalette"});
    }
  }

  // What set a value last: a script command, or (no position) the stored settings.
  struct Origin {
    std::string where;  // the command as the finding names it
    std::size_t pos = Finding::kNoScriptPos;
    int order = 0;  // commands met before it, and it
    bool stored() const { return pos == Finding::kNoScriptPos; }
  };
  static const Origin& later(const Origin& a, const Origin& b) {
    return a.order >= b.order ? a : b;
  }

  // A finding at what set the value: the command, or the stored settings named (the most telling
  // first).
  void addAt(const Origin& o, std::vector<std::string> settings, std::string what) {
    if (!o.stored()) return add(o.where, std::move(what), o.pos);
    std::string where;
    for (const std::string& s : settings) where += (where.empty() ? "" : ", ") + s;
    add(where, std::move(what), Finding::kNoScriptPos, std::move(settings));
  }

  // What the commands change, as it stands between two glyphs, and what set each part last.
  struct State {
    unsigned font = 0, doubleHeight = 0, step = 0, left = 0, right = 0, top = 0, bottom = 0,
             bounce = 0;
    int glyphTop = -1;  // -1: as initFont sets it
    Origin glyph, stepSet, glyphTopSet, columns, bottomSet, bounceSet;
  };

  void checkGlyph(const State& s) {
    const unsigned font = s.font % 8;
    const unsigned base = image_.u16(payload::field::fontHeights, font);
    const unsigned height = s.doubleHeight ? 2 * base : base;
    // The glyph's height comes from the font number, the font's height (a bank font's sheet) and
    // double height; the one that makes it too high first.
    std::vector<std::string> heightSettings = {"fontNumber", "fontHeights", "doubleHeight"};
    if (font >= 3)
      heightSettings.insert(heightSettings.begin() + 1, "bankFont " + std::to_string(font - 3));
    if (s.doubleHeight && base >= 1 && base <= 32) {
      heightSettings.erase(heightSettings.end() - 1);
      heightSettings.insert(heightSettings.begin(), "doubleHeight");
    }
    if (height < 1 || height > 32) {
      addAt(s.glyph, heightSettings,
            "font " + std::to_string(font) + (s.doubleHeight ? " at double height" : "") +
                " gives glyphs of " + std::to_string(height) + " rows; they must be 1 to 32");
    } else if (s.glyphTop >= 0 && static_cast<unsigned>(s.glyphTop) + height > 32) {
      addAt(s.glyphTopSet, {},
            "glyph top " + std::to_string(s.glyphTop) + " + glyph height " +
                std::to_string(height) + " is more than 32");
    }
    if (s.step != 2 && s.step != 4 && s.step != 8)
      addAt(s.stepSet, {"scrollStep"},
            "scroll step " + std::to_string(s.step) + " is not 2, 4 or 8");
  }

  void checkBand(const State& s) {
    if (!(s.left < s.right && s.right <= 320))
      addAt(s.columns,
            {s.right > 320 ? "bandRight" : "bandLeft", s.right > 320 ? "bandLeft" : "bandRight"},
            "band columns " + std::to_string(s.left) + " to " + std::to_string(s.right) +
                ": the left must be less than the right, which is at most 320");
    const unsigned row = image_.u16(payload::field::bandRow);
    const bool moving = (s.bounce & 0xFF) != 4;
    if (!moving) return;
    const bool up = (s.bounce & 0xFF) != 0;
    if (s.bottom > 166)
      addAt(later(s.bottomSet, s.bounceSet), {"bandBottom", "bounceMode"},
            "a moving band turns above row " + std::to_string(s.bottom) +
                "; at most 166 keeps it on the picture (rows up to 165)");
    if (row == 0 && (up || s.bottom <= 1))
      addAt(s.bounceSet, {"bandRow", "bounceMode", "bandBottom"},
            "the band at row 0 moves up and leaves the picture");
  }

  std::string scriptWhere(const ScriptItem& item) {
    // An item that ran off the script's end is shown up to the end.
    const auto script = image_.span(payload::field::scriptText);
    const std::size_t pos = std::min(item.pos, script.size());
    const std::size_t shown = std::min({item.length, script.size() - pos, std::size_t{40}});
    return "script byte " + std::to_string(item.pos) + " " +
           escapeScriptBytes(script.subspan(pos, shown));
  }

  void script() {
    const unsigned font = image_.u8(payload::field::fontNumber);
    if (font > 7)
      addField("fontNumber", payload::field::fontNumber,
               std::to_string(font) + " is outside 0 to 7");
    const unsigned row = image_.u16(payload::field::bandRow);
    if (row > 165)
      addField("bandRow", payload::field::bandRow,
               std::to_string(row) + " puts the band's window below the picture (rows 0 to 165)");
    const unsigned first = (image_.u16(payload::field::textPos) + 1) & 0xFFFF;
    if (first >= payload::kScriptSize)
      addField(
          "textPos", payload::field::textPos,
          "the first read would take byte " + std::to_string(first) + ", past the script's 7000");

    State s;
    s.font = font;
    s.doubleHeight = image_.u8(payload::field::doubleHeight);
    s.step = image_.u16(payload::field::scrollStep);
    s.left = image_.u16(payload::field::bandLeft);
    s.right = image_.u16(payload::field::bandRight);
    s.top = image_.u16(payload::field::bandTop);
    s.bottom = image_.u16(payload::field::bandBottom);
    s.bounce = image_.u8(payload::field::bounceMode);
    checkGlyph(s);
    checkBand(s);

    const auto reading = readScript(image_.span(payload::field::scriptText),
                                    image_.span(payload::field::patternLengths));
    if (!reading.endMarkerReached)
      addField("scriptText", payload::field::scriptText,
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
    if (n == "Tg" && arg(0) <= 8 && image_.u8(payload::field::patternLengths, arg(0)) == 0)
      add(where, "pattern " + std::to_string(arg(0)) + " has a colour count of 0 (patternLengths)");
    if (n == "Pc")
      for (std::size_t i = 1; i <= 3; ++i)
        if ((arg(i) & 0xFF) > 63)
          add(where, "colour component " + std::to_string(arg(i) & 0xFF) + " is above 63");
    if (n == "Pr" && (arg(1) < 1 || arg(0) + arg(1) > 256))
      add(where, "colours " + std::to_string(arg(0)) + " and " + std::to_string(arg(1)) +
                     " onward: the count must be at least 1 and first + count at most 256");
    const Origin here{where, c.pos, ++commandsMet_};
    if (n == "Tf") {
      if ((arg(0) & 0xFF) > 7)
        add(where, "font " + std::to_string(arg(0) & 0xFF) + " is outside 0 to 7");
      s.font = arg(0) & 0xFF;
      s.glyphTop = -1;
      s.glyph = here;
      const unsigned f = s.font % 8;
      if ((image_.u16(payload::field::fontSources, f) & 0xFF) == 0 &&
          image_.u16(payload::field::fontHeights, f) > 16)
        add(where, "font " + std::to_string(f) + " comes from the bank with more than 16 rows");
    } else if (n == "Td") {
      s.doubleHeight = arg(0) & 0xFF;
      s.glyphTop = -1;
      s.glyph = here;
    } else if (n == "Ts") {
      if (arg(0) > 3) add(where, "scroll speed " + std::to_string(arg(0)) + " is outside 0 to 3");
      s.step = scroller::scrollStepFor(static_cast<std::uint16_t>(arg(0)));
      s.glyphTop = -1;
      s.stepSet = here;
    } else if (n == "Tv") {
      s.glyphTop = static_cast<int>(arg(0));
      s.glyphTopSet = here;
    } else if (n == "Tl" || n == "Tr") {
      (n == "Tl" ? s.left : s.right) = arg(0);
      s.columns = here;
    } else if (n == "Tt" || n == "Tb") {
      (n == "Tt" ? s.top : s.bottom) = arg(0);
      s.bottomSet = here;
    } else if (n == "Tw") {
      s.bounce = (arg(0) & 0xFF) == 3 ? ((s.bounce % 2 == 0) ? 1 : 0) : (arg(0) & 0xFF);
      s.bounceSet = here;
    }
  }

  const payload::PayloadImage& image_;
  std::size_t commandPos_ = Finding::kNoScriptPos;  // the command being checked
  int commandsMet_ = 0;
  std::vector<Finding> findings_;
  std::set<std::string> seen_;
};

}  // namespace

std::vector<Finding> checkShow(const payload::PayloadImage& image) { return Checker(image).run(); }

}  // namespace intro::description

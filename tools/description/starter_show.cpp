#include "description/starter_show.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "description/indexed_png.h"
#include "effects/effect_tables.h"
#include "files/printable.h"

namespace intro::description {

namespace {

// The picture's colours: what the script and show.txt name.
constexpr int kWhite = 1, kSun = 8;
constexpr int kSkyFirst = 16, kSkyColours = 32;    // the sky, dark blue at the top to orange
constexpr int kSeaFirst = 48, kSeaColours = 16;    // the sea: slot 0 rolls these
constexpr int kTextFirst = 64, kTextColours = 40;  // the letters' rainbow ([Ti 1,64]): slot 1
constexpr int kHorizon = 120;

void setColour(IndexedImage& img, int index, double r, double g, double b) {
  auto to8 = [](double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  img.palette[static_cast<std::size_t>(3 * index)] = to8(r);
  img.palette[static_cast<std::size_t>(3 * index + 1)] = to8(g);
  img.palette[static_cast<std::size_t>(3 * index + 2)] = to8(b);
}

IndexedImage starterPicture() {
  IndexedImage img;
  img.width = 320;
  img.height = 200;
  img.colours = 256;
  setColour(img, kWhite, 1, 1, 1);
  setColour(img, kSun, 1, 0.95, 0.6);
  for (int i = 0; i < kSkyColours; ++i) {
    const double t = i / double(kSkyColours - 1);
    setColour(img, kSkyFirst + i, 0.05 + 0.9 * t, 0.05 + 0.45 * t, 0.35 - 0.15 * t);
  }
  for (int i = 0; i < kSeaColours; ++i) {
    // A wave: light at its crest, dark in its trough, so that rolling the colours moves it.
    const double crest = 0.5 + 0.5 * std::cos(2 * 3.14159265358979 * i / kSeaColours);
    setColour(img, kSeaFirst + i, 0.05 + 0.2 * crest, 0.2 + 0.3 * crest, 0.45 + 0.4 * crest);
  }
  for (int i = 0; i < kTextColours; ++i) {
    const double h = 6.0 * i / (kTextColours - 1);  // around the colour wheel once
    const double r = std::clamp(std::abs(h - 3) - 1, 0.0, 1.0);
    const double g = std::clamp(2 - std::abs(h - 2), 0.0, 1.0);
    const double b = std::clamp(2 - std::abs(h - 4), 0.0, 1.0);
    setColour(img, kTextFirst + i, 0.3 + 0.7 * r, 0.3 + 0.7 * g, 0.3 + 0.7 * b);
  }
  img.pixels.assign(320 * 200, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int c;
      if (y < kHorizon) {
        c = kSkyFirst + y * kSkyColours / kHorizon;
        const double dx = x - 230, dy = y - 100;
        if (dx * dx + dy * dy < 24 * 24) c = kSun;
      } else {
        c = kSeaFirst + ((x / 6 + (y - kHorizon) * 3) % kSeaColours);
      }
      img.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(c);
    }
  return img;
}

constexpr const char* kScript =
    R"(# The script: the text that scrolls through the band, with commands in [brackets].
# A line that starts with "#" is a comment. Line breaks only lay the text out, so a space the
# text needs is written at the start of the next line. docs/authoring.md lists every command.
#
# [Tf 2] the 8x16 font; [Ti 1,64] the letters' colours from 64 on, one a row (cycling slot 1
# rolls them); [M 1] the tune plays.
[Tf 2][Ti 1,64][M 1]          Hello! This is my first show.
# [Tw 0] sets the band moving down; it bounces between bandTop and bandBottom (show.txt).
     [Tw 0]The band bounces up and down...
# [Tm ...] eight mask colours: the text passes behind colour 8, the sun; 300 is no colour.
     [Tm 8,300,300,300,300,300,300,300]and passes behind the sun.
# [Tc 1] every letter white; [Ts 0] slow scrolling, [Ts 1] the usual speed.
     [Tc 1][Ts 0]Slowly now...     [Ts 1][Ti 1,64]and back to speed.
# [Tw 4] the band stands still; [Sw 100] the show stands still for 100 hundredths of a second.
     [Tw 4]A pause...[Sw 100]     and on it goes.
# The end marker: the script starts again from the top, the settings as they are.
          [END]
)";

constexpr const char* kTune =
    R"(' The tune, in BASIC's PLAY notation: T tempo (quarter notes a minute), O octave (O3 starts
' at middle C), L the length of notes written without one (8: an eighth), letters the notes,
' P a pause, MN normal notes (ML joins them, MS makes them short), > and < an octave up or down.
' T136 plays as written: the player counts whole timer ticks, and at T136 a quarter note is
' exactly 8 of them (docs/authoring.md has the table).
T136 O3 L8 MN
C E G > C < G E C P8
D F A > D < A F D P8
E G B > E < B G E P4
L4 C E G > C2 P2
)";

constexpr std::string_view kDescriptionTemplate =
    R"(# The show description: what `intro build` makes the show from. One setting a line; "#" starts
# a comment. A setting left out keeps the default written beside it, which does nothing.
# Play it with `intro show.txt` (add --watch to see every change at once), check it with
# `intro check show.txt`, make a show file with `intro build show.txt -o myshow.bin`.
# docs/authoring.md explains every key.

# The files, beside this one.
picture = picture.png     # 320 x 200, a palette PNG of up to 256 colours
script = script.txt       # the scrolling text and its commands (default: just [END])
tune = tune.mml           # the PC-speaker tune (default: none)
# bankFont 0 = font.png   # a font sheet, 128 wide, 16 x 16 glyphs: font number 3 (0 to 4: 3 to 7)

@EFFECTS@
# Cycling slots 0 to 15: each rolls a range of palette colours. Default: all off.
slot 0 = first 48, last 63, delay 4, mode up      # the sea's waves
slot 1 = first 64, last 103, delay 2, mode down   # the letters' rainbow
# slot 2 = first 16, last 47, delay 0, mode up, counter 0   # delay in frames (0: every frame)

# The band the text scrolls in: 34 rows, at bandRow; it bounces between the rows below
# bandTop and above bandBottom once [Tw 0] sets it moving.
bandRow = 60              # default 80 (0 to 165)
bandTop = 20              # default 0
bandBottom = 100          # default 165 (at most 166)
# bandLeft = 0            # first column drawn (default 0)
# bandRight = 320         # first column not drawn (default 320)
# bounceMode = 4          # 0 moving down, 4 still (default), 1 moving up
# scrollStep = 4          # pixels a frame: 2, 4 (default) or 8
# fontNumber = 0          # 0 BIOS 8x8 (default), 1 8x14, 2 8x16, 3 to 7 bank fonts or 8x16
# doubleHeight = 0        # 1: letters twice as high
# maskColours = 277, 277, 277, 277, 277, 277, 277, 277   # text passes behind these; 256 or more: none
# musicOn = 0             # 1: the tune plays from the start (default 0: only after [M 1])
)";

// One setting's line with what it does, after comment lines that list every value it takes,
// wrapped to the description's width.
std::string effectLines(std::string_view key, int value, std::string_view what,
                        const std::vector<std::string>& values) {
  std::string out, line = "# " + std::string(key) + ": " + std::string(what) + ".";
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string item = " " + values[i] + (i + 1 < values.size() ? "," : ".");
    if (line.size() + item.size() > 99) out += line + "\n", line = "#  ";
    line += item;
  }
  std::string setting = std::string(key) + " = " + std::to_string(value);
  setting.resize(std::max<std::size_t>(setting.size() + 1, 26), ' ');
  return out + line + "\n" + setting + "# " + values[static_cast<std::size_t>(value)] + "\n";
}

// The effects' lines, in the words of the player's tables.
std::string effectsSection() {
  std::vector<std::string> start, entrance, exit;
  for (const auto& e : effects::kStartEffects)
    start.push_back(std::to_string(e.number) + " " + std::string(e.words));
  for (const auto& t : effects::kPictureTransitions) {
    if (t.mayBeEntrance())
      entrance.push_back(std::to_string(t.number) + " " + std::string(t.entrance));
    exit.push_back(std::to_string(t.number) + " " + std::string(t.exit));
  }
  for (auto* values : {&start, &entrance, &exit}) values->front() += " (default)";
  return "# Effects.\n" +
         effectLines("startEffect", 2, "what happens to the DOS prompt before the picture", start) +
         effectLines("entranceEffect", 9, "how the picture comes", entrance) +
         effectLines("exitEffect", 10, "how it goes at a key", exit);
}

std::string starterDescription() {
  std::string text(kDescriptionTemplate);
  const std::string mark = "@EFFECTS@\n";
  return text.replace(text.find(mark), mark.size(), effectsSection());
}

}  // namespace

StarterResult writeStarterShow(const std::filesystem::path& dir,
                               const files::OutputFolder::Announcement& announce) {
  std::error_code ec;
  if (std::filesystem::exists(dir, ec) &&
      (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)))
    return files::printable(dir.string()) +
           ": already exists and is not an empty folder; name a new one";
  files::OutputFolder out;
  if (auto e = out.open(dir.string(), false, true); !e.empty()) return e;
  std::vector<std::uint8_t> picture;
  if (auto e = encodeIndexedPng(starterPicture(), picture); !e.empty())
    return files::printable((dir / "picture.png").string()) + ": " + e;
  const std::string description = starterDescription();
  auto bytes = [](std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  for (auto [name, body] :
       {std::pair<const char*, std::span<const std::uint8_t>>{"picture.png", picture},
        {"script.txt", bytes(kScript)},
        {"tune.mml", bytes(kTune)},
        {"show.txt", bytes(description)}})
    if (auto e = out.add(name, body); !e.empty()) return e;
  if (auto e = out.commit(announce); !e.empty()) return e;
  return std::vector<std::string>{"picture.png", "script.txt", "tune.mml", "show.txt"};
}

}  // namespace intro::description

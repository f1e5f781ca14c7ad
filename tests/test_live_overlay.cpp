// What the live window says over the picture: the overlay's lines and their times, and how they
// are drawn in the BIOS font. No display is needed.
#include <gtest/gtest.h>

#include <algorithm>

#include "hw/bios_fonts.h"
#include "live/overlay.h"
#include "live/overlay_image.h"

namespace intro::live {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

std::vector<std::string> texts(const Overlay& o) {
  std::vector<std::string> out;
  for (const auto& line : o.cornerLines()) out.push_back(line.text);
  return out;
}

TEST(LiveOverlay, ANoteLastsItsTimeAndTheStateAndFaultStay) {
  Overlay o;
  EXPECT_TRUE(o.empty());
  o.setState("Paused");
  o.setFault("script.txt:1:7: error");
  o.showLine("Volume 55 %", 10 * kSecond, 2 * kSecond);
  EXPECT_TRUE(o.update(10 * kSecond));
  EXPECT_EQ(texts(o), (std::vector<std::string>{"Paused", "script.txt:1:7: error", "Volume 55 %"}));
  EXPECT_EQ(o.nextChange_ns(), 12 * kSecond);
  EXPECT_FALSE(o.update(11 * kSecond));  // nothing changed
  EXPECT_TRUE(o.update(12 * kSecond));   // the note's time is over
  EXPECT_EQ(texts(o), (std::vector<std::string>{"Paused", "script.txt:1:7: error"}));
  EXPECT_EQ(o.nextChange_ns(), Overlay::kNever);
  o.setState("");
  o.setFault("");
  EXPECT_TRUE(o.update(13 * kSecond));
  EXPECT_TRUE(o.empty());
}

TEST(LiveOverlay, ANewNoteTakesThePlaceOfTheOldAndControlBytesAreWrittenOut) {
  Overlay o;
  o.showLine("Saved a.png", 0);
  o.showLine("Saved b\x1b[31m.png", kSecond);
  EXPECT_EQ(texts(o), (std::vector<std::string>{"Saved b\\x1B[31m.png"}));
  EXPECT_EQ(o.nextChange_ns(), kSecond + Overlay::kNoteDuration_ns);
}

TEST(LiveOverlay, HelpTogglesAndFitsTheSmallestWindow) {
  Overlay o;
  o.toggleHelp();
  EXPECT_TRUE(o.helpShown());
  EXPECT_FALSE(o.empty());
  o.toggleHelp();
  EXPECT_TRUE(o.empty());
  for (const auto& line : Overlay::helpLines()) EXPECT_LE(line.size(), 38u) << line;
}

TEST(LiveOverlayImage, TextIsInCodePage437) {
  EXPECT_EQ(toCodePage437("Volume 50 %"), "Volume 50 %");
  EXPECT_EQ(toCodePage437("caf\xc3\xa9 \xc3\x84"), "caf\x82 \x8e");  // é, Ä
  EXPECT_EQ(toCodePage437("\xe2\x96\x88"), "\xdb");                  // full block
  EXPECT_EQ(toCodePage437("\xe4\xb8\xad \xff"), "? ?");              // no such character; not UTF-8
}

TEST(LiveOverlayImage, TextGrowsWithThePictureInWholeSteps) {
  struct Case {
    PictureSize picture;
    OverlayTextSize size;
  };
  for (const Case& c :
       {Case{{320, 240}, {8, 1}}, Case{{640, 480}, {16, 1}}, Case{{960, 720}, {16, 1}},
        Case{{1440, 1080}, {16, 2}}, Case{{2880, 2160}, {16, 3}}, Case{{400, 1080}, {16, 1}}})
    EXPECT_EQ(overlayTextSize(c.picture), c.size) << c.picture.width << "x" << c.picture.height;
}

TEST(LiveOverlayImage, TheCornerBoxShowsTheGlyphsOfTheBiosFont) {
  Overlay o;
  o.setState("A");
  OverlayPainter painter;
  const auto& boxes = painter.paint(o, {100, 50, 320, 240});  // the 8x8 font, 1:1
  ASSERT_EQ(boxes.size(), 1u);
  const OverlayBox& box = boxes[0];
  EXPECT_EQ(box.place, (PictureRect{108, 58, 16, 16}));  // one glyph and half a glyph's margin
  const auto glyph = hw::biosFont8x8().subspan('A' * 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t pixel = box.argb[static_cast<std::size_t>((y + 4) * 16 + x + 4)];
      const bool ink = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
      EXPECT_EQ(pixel >> 24, ink ? 0xFFu : 0xC0u) << x << "," << y;
    }
  const auto version = painter.paintedVersion();
  painter.paint(o, {100, 50, 320, 240});
  EXPECT_EQ(painter.paintedVersion(), version);  // nothing changed, nothing painted again
  o.toggleHelp();
  EXPECT_EQ(painter.paint(o, {100, 50, 320, 240}).size(), 2u);
  EXPECT_NE(painter.paintedVersion(), version);
}

TEST(LiveOverlayImage, BlendingMixesByAlphaAndStaysInsideTheWindow) {
  OverlayBox box{{-1, 0, 3, 1}, {0xFF112233, 0x80FFFFFF, 0x00ABCDEF}};
  std::vector<std::uint32_t> window{0x000000, 0x204060};
  blendOverlayBox(box, window.data(), 2, {2, 1});
  EXPECT_EQ(window[0], 0x808080u);  // half white over black; the box's first pixel is cut off
  EXPECT_EQ(window[1], 0x204060u);  // alpha 0 leaves the window as it was
}

}  // namespace
}  // namespace intro::live

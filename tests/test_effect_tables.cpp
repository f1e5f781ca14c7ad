// The tables of effects say what each effect does: the words are what a run shows, checked on the
// refreshes of each effect (test_guide_tables.cpp holds the guide's tables to the same words).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "effects/effect_tables.h"
#include "payload/payload_builder.h"
#include "recording_host.h"

namespace intro {
namespace {

using testing::RecordedRefresh;
using testing::seconds;
using testing::TestRun;

constexpr int kWidth = 320, kHeight = 200;

// A picture with no pixel of colour 0 and a colour 0 that is not black; nothing cycles, the band
// shows no letters, so every pixel on the screen is the picture's or one a transition drew.
payload::PayloadImage testShow(int start, int entrance, int exit) {
  payload::PayloadImage image = payload::makeTestPatternPayload();
  auto pixels = image.picturePixels();
  for (std::size_t p = 0; p < pixels.size(); ++p)
    if (pixels[p] == 0) pixels[p] = static_cast<std::uint8_t>(1 + p % 255);
  auto palette = image.picturePalette();
  palette[0] = 20, palette[1] = 30, palette[2] = 40;
  for (int s = 0; s < 16; ++s) payload::setCycleSlot(image, s, 21, 21, 21, 2, 0);
  payload::setEffects(image, static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(entrance),
                      static_cast<std::uint8_t>(exit));
  return image;
}

bool allZero(const std::vector<std::uint8_t>& v) {
  return std::all_of(v.begin(), v.end(), [](std::uint8_t b) { return b == 0; });
}

// Which pixels a transition has drawn, in a refresh: the picture's at the entrance, colour 0 at
// the exit.
using Drawn = std::function<bool(const RecordedRefresh&, std::size_t pixel)>;

bool rowDrawn(const RecordedRefresh& r, int row, bool all, const Drawn& drawn) {
  for (int x = 0; x < kWidth; ++x)
    if (drawn(r, static_cast<std::size_t>(row * kWidth + x)) != all) return false;
  return true;
}
bool columnDrawn(const RecordedRefresh& r, int column, bool all, const Drawn& drawn) {
  for (int y = 0; y < kHeight; ++y)
    if (drawn(r, static_cast<std::size_t>(y * kWidth + column)) != all) return false;
  return true;
}

// A wipe's direction in words: the rows or columns it draws first and those it draws last.
struct Direction {
  const char* words;
  bool rows;
  std::vector<int> first, last;
};
const std::vector<Direction>& directions() {
  static const std::vector<Direction> d = {
      {"rows from the bottom up", true, {199}, {0}},
      {"rows from the top down", true, {0}, {199}},
      {"columns from the right", false, {319}, {0}},
      {"columns from the left", false, {0}, {319}},
      {"rows from the edges to the middle", true, {0, 199}, {99, 100}},
      {"rows from the middle to the edges", true, {99, 100}, {0, 199}},
      {"columns from the edges to the middle", false, {0, 319}, {159, 160}},
      {"columns from the middle to the edges", false, {159, 160}, {0, 319}},
  };
  return d;
}

// Some refresh shows the first rows or columns drawn whole and the last not begun.
bool wipesInDirection(const std::vector<const RecordedRefresh*>& refreshes, const Direction& d,
                      const Drawn& drawn) {
  return std::any_of(refreshes.begin(), refreshes.end(), [&](const RecordedRefresh* r) {
    auto line = [&](int n, bool all) {
      return d.rows ? rowDrawn(*r, n, all, drawn) : columnDrawn(*r, n, all, drawn);
    };
    return std::all_of(d.first.begin(), d.first.end(), [&](int n) { return line(n, true); }) &&
           std::all_of(d.last.begin(), d.last.end(), [&](int n) { return line(n, false); });
  });
}

const Direction* directionIn(std::string_view words) {
  for (const Direction& d : directions())
    if (words.find(d.words) != std::string_view::npos) return &d;
  return nullptr;
}

struct EffectRun {
  explicit EffectRun(const payload::PayloadImage& image)
      : picture(image), run(image, {seconds(2)}, true) {
    run.go();
    for (const auto& k : run.host.keys)
      if (k.event == hw::KeyEvent::Read) keyRead_ns = k.t_ns;
    for (const auto& r : run.host.refreshes) {
      if (r.mode == hw::VideoMode::Graphics && r.start_ns < keyRead_ns) entrance.push_back(&r);
      if (r.mode == hw::VideoMode::Graphics && r.start_ns >= keyRead_ns) exit.push_back(&r);
      if (r.mode == hw::VideoMode::Text && r.end_ns < keyRead_ns) text.push_back(&r);
    }
  }
  bool showsPicture(const RecordedRefresh& r) const {
    return std::equal(r.frame.begin(), r.frame.end(), picture.picturePixels().begin()) &&
           std::equal(r.dac.begin(), r.dac.end(), picture.picturePalette().begin());
  }
  payload::PayloadImage picture;
  TestRun run;
  hw::Nanos keyRead_ns = 0;
  std::vector<const RecordedRefresh*> text, entrance, exit;
};

TEST(EffectTables, EveryEntranceDoesWhatItsWordsSay) {
  for (const auto& t : effects::kPictureTransitions) {
    if (!t.mayBeEntrance()) continue;
    SCOPED_TRACE(std::to_string(t.number) + ": " + std::string(t.entrance));
    EffectRun r(testShow(0, t.number, 0));
    ASSERT_FALSE(r.entrance.empty());
    EXPECT_TRUE(std::any_of(r.entrance.begin(), r.entrance.end(), [&](const RecordedRefresh* f) {
      return r.showsPicture(*f);
    })) << "the whole picture is shown once it has come";
    const Drawn drawn = [&](const RecordedRefresh& f, std::size_t p) {
      return f.frame[p] == r.picture.picturePixels()[p];
    };
    if (t.entrance == "at once") {
      for (const RecordedRefresh* f : r.entrance)
        EXPECT_TRUE(f->blank || allZero(f->frame) ||
                    std::equal(f->frame.begin(), f->frame.end(), r.picture.picturePixels().begin()))
            << "refresh " << f->n << " shows a part of the picture";
    } else if (t.entrance == "fade in from black") {
      const auto black = std::find_if(r.entrance.begin(), r.entrance.end(),
                                      [](const RecordedRefresh* f) { return allZero(f->dac); });
      const auto shown = std::find_if(r.entrance.begin(), r.entrance.end(),
                                      [&](const RecordedRefresh* f) { return r.showsPicture(*f); });
      EXPECT_LT(black, shown) << "the fade starts from black";
    } else {
      const Direction* d = directionIn(t.entrance);
      ASSERT_NE(d, nullptr) << "no check for these words";
      EXPECT_TRUE(wipesInDirection(r.entrance, *d, drawn));
    }
  }
}

TEST(EffectTables, EveryExitDoesWhatItsWordsSay) {
  for (const auto& t : effects::kPictureTransitions) {
    SCOPED_TRACE(std::to_string(t.number) + ": " + std::string(t.exit));
    EffectRun r(testShow(0, 0, t.number));
    ASSERT_FALSE(r.exit.empty());
    const RecordedRefresh& last = *r.exit.back();
    const Drawn drawn = [](const RecordedRefresh& f, std::size_t p) { return f.frame[p] == 0; };
    const std::string_view words = t.exit;
    if (words.find("colour 0") != std::string_view::npos) {
      EXPECT_TRUE(allZero(last.frame)) << "the screen ends in colour 0";
      EXPECT_TRUE(
          std::equal(last.dac.begin(), last.dac.begin() + 3, r.picture.picturePalette().begin()))
          << "colour 0 of the picture's palette, not black";
    }
    if (words == "the screen goes dark at once") {
      for (const RecordedRefresh* f : r.exit) EXPECT_TRUE(f->blank) << "refresh " << f->n;
    } else if (words.find("turns black, then fades in") != std::string_view::npos) {
      EXPECT_TRUE(std::any_of(r.exit.begin(), r.exit.end(), [](const RecordedRefresh* f) {
        return allZero(f->dac);
      })) << "the screen turns black first";
    } else if (words.find("fade to black") != std::string_view::npos) {
      EXPECT_TRUE(allZero(last.dac)) << "the screen ends black";
      EXPECT_FALSE(allZero(last.frame)) << "the picture stays, in black";
    } else {
      const Direction* d = directionIn(words);
      ASSERT_NE(d, nullptr) << "no check for these words";
      EXPECT_TRUE(wipesInDirection(r.exit, *d, drawn));
    }
  }
}

// The character generator's bytes of a text-mode refresh (after the 4,000 screen bytes).
std::vector<std::uint8_t> fontPlane(const RecordedRefresh& r) {
  return {r.frame.begin() + 4000, r.frame.end()};
}

TEST(EffectTables, EveryStartEffectDoesWhatItsWordsSay) {
  for (const auto& e : effects::kStartEffects) {
    SCOPED_TRACE(std::to_string(e.number) + ": " + std::string(e.words));
    EffectRun r(testShow(e.number, 0, 0));
    const std::string_view words = e.words;
    if (words == "nothing") {
      EXPECT_TRUE(r.text.empty()) << "the picture's mode comes at once";
      continue;
    }
    ASSERT_GE(r.text.size(), 2u);
    const RecordedRefresh& first = *r.text.front();
    const RecordedRefresh& last = *r.text.back();
    if (words.find("fade to black") != std::string_view::npos) {
      EXPECT_TRUE(allZero(last.dac)) << "every colour ends black";
      EXPECT_EQ(first.frame, last.frame) << "the characters stay";
    } else if (words.find("slide out to the") != std::string_view::npos) {
      const bool right = words.find("right") != std::string_view::npos;
      auto moved = [&](int pixels) {
        std::vector<std::uint8_t> plane = fontPlane(first);
        for (auto& b : plane) b = static_cast<std::uint8_t>(right ? b >> pixels : b << pixels);
        return plane;
      };
      // Step by step every pattern is its first shape moved one more pixel that way; the
      // picture's mode comes as the last step blanks them.
      EXPECT_TRUE(std::any_of(r.text.begin(), r.text.end(),
                              [&](const RecordedRefresh* f) { return fontPlane(*f) == moved(1); }));
      EXPECT_EQ(fontPlane(last), moved(7));
    } else {
      ADD_FAILURE() << "no check for these words";
    }
  }
}

}  // namespace
}  // namespace intro

// The built-in show: well formed, every script command in use, cycling ranges that the picture
// shows, and a tune that plays for a while.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "builtin_show/builtin_show.h"
#include "description/script_reading.h"
#include "description/show_checker.h"

namespace intro {
namespace {

TEST(BuiltinShow, CheckFindsNothing) {
  const auto findings = description::checkShow(builtin_show::builtinShow());
  for (const auto& f : findings) ADD_FAILURE() << f.where << ": " << f.what;
}

TEST(BuiltinShow, ScriptUsesEveryCommand) {
  const auto reading =
      description::readScript(builtin_show::builtinShow().span(payload::field::scriptText),
                              builtin_show::builtinShow().span(payload::field::patternLengths));
  ASSERT_TRUE(reading.endMarkerReached);
  std::set<std::string> met;
  for (const auto& item : reading.items) {
    EXPECT_NE(item.kind, description::ScriptItemKind::Ignored) << "at byte " << item.pos;
    if (item.kind == description::ScriptItemKind::Command) met.insert(item.name);
  }
  std::set<std::string> all = {"M"};
  for (char group : std::string_view("CPTS"))
    for (char sub : description::subLetters(group)) all.insert(std::string{group, sub});
  for (const auto& c : all) EXPECT_TRUE(met.count(c)) << "the script never uses " << c;
  EXPECT_EQ(all.size(), 23u);
}

TEST(BuiltinShow, EverySlotThatCyclesMovesColoursThePictureShows) {
  const payload::PayloadImage& show = builtin_show::builtinShow();
  std::set<int> shown(show.picturePixels().begin(), show.picturePixels().end());
  int cycling = 0;
  for (int s = 0; s < 16; ++s) {
    if (show.u8(payload::field::cycleMode, s) == 2) continue;
    ++cycling;
    const int first = show.u8(payload::field::cycleFirst, s),
              last = show.u8(payload::field::cycleLast, s);
    int used = 0;
    for (int c = first; c <= last; ++c) used += static_cast<int>(shown.count(c));
    // The text's own colours (slot over the rainbow) need not stand in the picture.
    if (first == 16) continue;
    EXPECT_GE(used, (last - first + 1) / 2) << "slot " << s << " rotates colours the picture "
                                            << "hardly shows";
  }
  EXPECT_GE(cycling, 6);
}

TEST(BuiltinShow, TuneAndPaletteWithinTheirLimits) {
  const payload::PayloadImage& show = builtin_show::builtinShow();
  EXPECT_GT(show.u16(payload::field::tuneNoteCount), 100);
  for (std::uint8_t v : show.picturePalette()) EXPECT_LE(v, 63);
}

}  // namespace
}  // namespace intro

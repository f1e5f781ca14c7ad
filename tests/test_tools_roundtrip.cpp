// extract then build gives back the same payload, byte for byte, whatever the payload holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "builtin_show/builtin_show.h"
#include "description/show_builder.h"
#include "inspect/show_extractor.h"
#include "payload/payload_builder.h"
#include "test_folder.h"

namespace intro::description {
namespace {

namespace fs = std::filesystem;

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = intro::testing::testFolder("intro-roundtrip");
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Extracts, builds from the description and compares; returns the description's text.
  void expectSame(const payload::PayloadImage& image, const std::string& label) {
    const fs::path dir = dir_ / label;
    const auto extracted = inspect::extractShow(image, dir, label);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(extracted))
        << label << ": " << std::get<std::string>(extracted);
    auto built = description::buildShowFile(dir / inspect::kDescriptionFileName);
    ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(built))
        << label << ": " << std::get<description::BuildError>(built).text();
    const auto& again = std::get<payload::PayloadImage>(built);
    for (std::size_t i = 0; i < payload::kPayloadSize; ++i)
      ASSERT_EQ(again.bytes[i], image.bytes[i]) << label << ": first difference at byte " << i;
  }
  fs::path dir_;
};

TEST_F(RoundTrip, BuiltinShow) { expectSame(builtin_show::builtinShow(), "builtin"); }

TEST_F(RoundTrip, ShippedAndTestPattern) {
  expectSame(payload::makeShippedPayload(), "shipped");
  expectSame(payload::makeTestPatternPayload(), "pattern");
}

TEST_F(RoundTrip, ArbitraryBytesInEveryField) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    payload::PayloadImage image;
    for (auto& b : image.bytes) b = static_cast<std::uint8_t>(random());
    expectSame(image, "random-" + std::to_string(seed));
  }
}

// Payloads that a builder input could not say directly: each needs the description's other
// means (a script left out, raw bytes, a tune longer than the file's notes).
TEST_F(RoundTrip, PayloadsTheFilesCannotCarry) {
  struct Case {
    const char* label;
    void (*change)(payload::PayloadImage&);
  };
  const Case cases[] = {
      {"no-end-marker",
       [](payload::PayloadImage& p) { payload::setScript(p, "text that never ends"); }},
      {"end-marker-unreachable",
       [](payload::PayloadImage& p) { payload::setScript(p, "[[END] and more"); }},
      {"script-bytes-after-end",
       [](payload::PayloadImage& p) {
         payload::setScript(p, "A[END]");
         p.setU8(payload::field::scriptText, 0x7F, 6999);
       }},
      {"palette-above-63", [](payload::PayloadImage& p) { p.picturePalette()[5] = 200; }},
      {"note-count-past-the-tune",
       [](payload::PayloadImage& p) { p.setU16(payload::field::tuneNoteCount, 60000); }},
      {"odd-notes",
       [](payload::PayloadImage& p) {
         const payload::NoteBytes notes[] = {{9, 0xD3, 50000}, {3, 0x0F, 47}, {8, 0xCA, 12287}};
         payload::setTune(p, notes);
       }},
      {"bank-font-and-heights",
       [](payload::PayloadImage& p) {
         std::vector<std::uint8_t> font(payload::kBankFontSize);
         for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 7);
         payload::setBankFont(p, 2, font);
         p.setU16(payload::field::fontHeights, 8,
                  5);  // bank font 2 is used at 8 rows: half of it spare
       }},
      {"signed-slot-fields",
       [](payload::PayloadImage& p) { payload::setCycleSlot(p, 4, 250, 5, -3, 77, -128); }},
  };
  for (const Case& c : cases) {
    payload::PayloadImage image = payload::makeTestPatternPayload();
    c.change(image);
    expectSame(image, c.label);
  }
}

}  // namespace
}  // namespace intro::description

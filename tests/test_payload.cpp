// The payload image: field positions, the shipped tables, and reading show files.
#include <gtest/gtest.h>

#include <variant>

#include "payload/layout.h"
#include "payload/payload_builder.h"
#include "payload/payload_file.h"

namespace intro {
namespace {

TEST(PayloadLayout, FieldsStandAtTheirDataOffsets) {
  // Given the data-offset rule, the first byte of the block is data offset 0x000A.
  EXPECT_EQ(payload::imagePos(0x000A), 0u);
  EXPECT_EQ(payload::field::startEffect.pos(), 0x61A2u - 10);
  EXPECT_EQ(payload::field::scriptText.pos() + payload::kScriptSize,
            payload::field::numberBuffer.pos());
  EXPECT_EQ(payload::kFontBankStart, 43216u);
  EXPECT_EQ(payload::kPictureBlockStart, 63696u);
  // In a shipped program file the font bank is at 0xBB0A and the picture block at 0x10B0A.
  EXPECT_EQ(payload::kShippedPayloadStart + payload::kFontBankStart, 0xBB0Au);
  EXPECT_EQ(payload::kShippedPayloadStart + payload::kPictureBlockStart, 0x10B0Au);
}

TEST(ShippedPayload, TablesAndSettingsAsShipped) {
  const payload::PayloadImage p = payload::makeShippedPayload();
  EXPECT_EQ(p.u16(payload::field::semitoneRatio, 9), 16817);
  EXPECT_EQ(p.u16(payload::field::octaveBase, 3), 262);
  EXPECT_EQ(p.u16(payload::field::articulationTenths, 2), 8);
  EXPECT_EQ(p.u16(payload::field::noteIndex), 0xFFFF);
  EXPECT_EQ(p.u16(payload::field::textPos), 0xFFFF);
  EXPECT_EQ(p.u16(payload::field::scrolledSinceGlyph), 8);
  EXPECT_EQ(p.u16(payload::field::bandRow), 80);
  EXPECT_EQ(p.u16(payload::field::bandBottom), 165);
  EXPECT_EQ(p.u16(payload::field::bandRight), 319);
  EXPECT_EQ(p.u8(payload::field::bounceMode), 4);
  EXPECT_EQ(p.u16(payload::field::maskColours, 7), 277);
  EXPECT_EQ(p.u8(payload::field::cycleFirst, 0), 112);
  EXPECT_EQ(p.u8(payload::field::cycleLast, 0), 143);
  EXPECT_EQ(p.u8(payload::field::cycleMode, 5), 2);
  EXPECT_EQ(p.u8(payload::field::cycleDelay, 15), 21);
  // moveWordsByStep is read at byte `scrollStep`: 2 -> 163, 4 -> 162, 8 -> 160.
  EXPECT_EQ(p.wordAtDataOffset(payload::field::moveWordsByStep.offset + 2), 163);
  EXPECT_EQ(p.wordAtDataOffset(payload::field::moveWordsByStep.offset + 4), 162);
  EXPECT_EQ(p.wordAtDataOffset(payload::field::moveWordsByStep.offset + 8), 160);
  const std::uint8_t script[] = {'[', 'E', 'N', 'D', ']', 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.u8(payload::field::scriptText, i), script[i]);
  const std::uint8_t open[] = {2, 4, 4, 7, 5, 0, 6, 4, 4, 2};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.u8(payload::field::fontPlaneOpen, i), open[i]);
}

TEST(ShippedPayload, ColourPatternsFollowTheirRulesAndFillTheirArea) {
  const payload::PayloadImage p = payload::makeShippedPayload();
  // Stored in the order 1, 0, 3, 2, 4 to 8, filling 0x588C to 0x618B.
  EXPECT_EQ(p.u16(payload::field::patternOffsets, 1), 0x588C);
  EXPECT_EQ(p.u16(payload::field::patternOffsets, 0), 0x598C);
  for (int pat = 0; pat < 9; ++pat) {
    const std::uint16_t base = p.u16(payload::field::patternOffsets, pat);
    std::uint8_t highest = 0;
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 8; ++c) {
        const std::uint8_t v = p.byteAtDataOffset(base + 8u * r + c);
        highest = std::max(highest, v);
        ASSERT_EQ(v, payload::colourPatternValue(pat, r, c)) << "pattern " << pat;
      }
    const int length = p.u8(payload::field::patternLengths, pat);
    EXPECT_EQ(pat < 4 ? highest + 1 : highest, length) << "pattern " << pat;
  }
  // The diamond: 0 at the four centre positions, 18 at the corners.
  EXPECT_EQ(payload::colourPatternValue(8, 15, 3), 0);
  EXPECT_EQ(payload::colourPatternValue(8, 16, 4), 0);
  EXPECT_EQ(payload::colourPatternValue(8, 0, 0), 18);
  EXPECT_EQ(payload::colourPatternValue(8, 31, 7), 18);
}

TEST(PayloadFile, AcceptsABareImageAndAProgramFile) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  std::vector<std::uint8_t> bare(p.bytes.begin(), p.bytes.end());
  auto a = payload::payloadFromBytes(bare);
  ASSERT_TRUE(std::holds_alternative<payload::LoadedPayload>(a));
  EXPECT_EQ(std::get<payload::LoadedPayload>(a).image.bytes, p.bytes);

  std::vector<std::uint8_t> program(payload::kShippedProgramSize, 0x90);
  program[0] = 'M';
  program[1] = 'Z';
  std::copy(p.bytes.begin(), p.bytes.end(), program.begin() + payload::kShippedPayloadStart);
  ASSERT_EQ(program.size(), payload::kShippedProgramSize);
  auto b = payload::payloadFromBytes(program);
  ASSERT_TRUE(std::holds_alternative<payload::LoadedPayload>(b));
  EXPECT_EQ(std::get<payload::LoadedPayload>(b).form, payload::PayloadForm::ProgramFile);
  EXPECT_EQ(std::get<payload::LoadedPayload>(b).payloadStart, payload::kShippedPayloadStart);
  EXPECT_EQ(std::get<payload::LoadedPayload>(b).image.bytes, p.bytes);
}

TEST(PayloadFile, AProgramFileMayBeginWithEitherSignature) {
  payload::PayloadImage p = payload::makeTestPatternPayload();
  for (const char* signature : {"MZ", "ZM"}) {
    std::vector<std::uint8_t> program(payload::kPayloadSize + 600, 0x90);
    program[0] = static_cast<std::uint8_t>(signature[0]);
    program[1] = static_cast<std::uint8_t>(signature[1]);
    std::copy(p.bytes.begin(), p.bytes.end(), program.begin() + 600);
    auto r = payload::payloadFromBytes(program);
    ASSERT_TRUE(std::holds_alternative<payload::LoadedPayload>(r)) << signature;
    EXPECT_EQ(std::get<payload::LoadedPayload>(r).form, payload::PayloadForm::ProgramFile)
        << signature;
    EXPECT_EQ(std::get<payload::LoadedPayload>(r).image.bytes, p.bytes) << signature;
  }
  // "MM" and "ZZ" are no signature: a file of that size is refused.
  for (const char* other : {"MM", "ZZ"}) {
    std::vector<std::uint8_t> bytes(payload::kPayloadSize + 600, 0);
    bytes[0] = static_cast<std::uint8_t>(other[0]);
    bytes[1] = static_cast<std::uint8_t>(other[1]);
    EXPECT_TRUE(std::holds_alternative<payload::LoadError>(payload::payloadFromBytes(bytes)))
        << other;
  }
}

TEST(PayloadFile, RefusesEverythingElse) {
  struct Case {
    const char* name;
    std::size_t size;
    bool mz;
  };
  const Case cases[] = {{"empty", 0, false},
                        {"one byte short", payload::kPayloadSize - 1, false},
                        {"one byte long", payload::kPayloadSize + 1, false},
                        {"program file too small", 1000, true},
                        {"program file no longer than a payload", payload::kPayloadSize - 1, true}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(c.size, 0);
    if (c.mz) {
      bytes[0] = 'M';
      bytes[1] = 'Z';
    }
    auto r = payload::payloadFromBytes(bytes);
    ASSERT_TRUE(std::holds_alternative<payload::LoadError>(r)) << c.name;
    EXPECT_FALSE(std::get<payload::LoadError>(r).message.empty()) << c.name;
  }
}

TEST(PayloadFile, AnImageOfExactlyThePayloadSizeIsBareEvenWhenItStartsWithMZ) {
  std::vector<std::uint8_t> bytes(payload::kPayloadSize, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  auto r = payload::payloadFromBytes(bytes);
  ASSERT_TRUE(std::holds_alternative<payload::LoadedPayload>(r));
  EXPECT_EQ(std::get<payload::LoadedPayload>(r).form, payload::PayloadForm::Image);
  EXPECT_EQ(std::get<payload::LoadedPayload>(r).image.bytes[0], 'M');
}

TEST(PayloadFile, MissingFileAndDirectoryAreRefused) {
  EXPECT_TRUE(
      std::holds_alternative<payload::LoadError>(payload::loadPayloadFile("/no/such/show.bin")));
  EXPECT_TRUE(std::holds_alternative<payload::LoadError>(payload::loadPayloadFile("/tmp")));
}

TEST(PayloadImage, IndexesWrapInsideTheirField) {
  payload::PayloadImage p;
  p.setU8(payload::field::cycleFirst, 7, 16 + 3);  // slot 19 is slot 3 of 16
  EXPECT_EQ(p.u8(payload::field::cycleFirst, 3), 7);
  EXPECT_EQ(p.byteAtDataOffset(0xFFFF), 0);  // past the image
  EXPECT_EQ(p.byteAtDataOffset(0x0009), 0);  // before the data block
}

}  // namespace
}  // namespace intro

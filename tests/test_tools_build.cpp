// `intro build`: a description and its files make the payload; every bad input is refused with
// the file and line.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "description/indexed_png.h"
#include "description/show_builder.h"
#include "inspect/show_extractor.h"
#include "inspect/show_info.h"
#include "media/refresh_image.h"
#include "payload/payload_builder.h"
#include "payload/payload_file.h"
#include "test_folder.h"

namespace intro::description {
namespace {

namespace fs = std::filesystem;

class Build : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = intro::testing::testFolder("intro-build");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("script.txt", "Hello[END]\n");
    write("tune.mml", "T136 O3 A B > C\n");
    picture("picture.png", 320, 200);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void picture(const std::string& name, int w, int h) {
    IndexedImage img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (int i = 0; i < w * h; ++i) img.pixels[i] = static_cast<std::uint8_t>(i % 7);
    for (int i = 0; i < 768; ++i) img.palette[i] = static_cast<std::uint8_t>(i * 5);
    ASSERT_EQ(description::writeIndexedPng((dir_ / name).string(), img), "");
  }
  // An RGB picture of 320 x 200 with `colours` different colours.
  void rgbPicture(const std::string& name, int colours) {
    std::vector<std::uint8_t> rgb(320 * 200 * 3, 0);
    for (int i = 0; i < 320 * 200; ++i) {
      const int c = i % colours;
      rgb[3 * i] = static_cast<std::uint8_t>(c & 0xFF);
      rgb[3 * i + 1] = static_cast<std::uint8_t>(c >> 8);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 320;
    image.height = 200;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(
        png_image_write_to_file(&image, (dir_ / name).string().c_str(), 0, rgb.data(), 0, nullptr));
  }
  std::variant<payload::PayloadImage, description::BuildError> build(
      const std::string& description) {
    write("show.txt", description);
    return description::buildShowFile(dir_ / "show.txt");
  }
  fs::path dir_;
};

TEST_F(Build, MakesThePayloadFromItsParts) {
  auto built = build(
      "picture = picture.png\nscript = script.txt\ntune = tune.mml\n"
      "startEffect = 3\nentranceEffect = 4 # a comment\nexitEffect = 5\n"
      "slot 2 = first 10, last 20, delay -3, mode down, counter 4\n"
      "maskColours = 7\nbandRow = 0x20\nbytes WorkBuffer+2 = 0A ff\n");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(built))
      << std::get<description::BuildError>(built).text();
  const auto& p = std::get<payload::PayloadImage>(built);
  EXPECT_EQ(p.u8(payload::field::startEffect), 3);
  EXPECT_EQ(p.u8(payload::field::entranceEffect), 4);
  EXPECT_EQ(p.u8(payload::field::exitEffect), 5);
  EXPECT_EQ(p.u8(payload::field::cycleFirst, 2), 10);
  EXPECT_EQ(p.u8(payload::field::cycleLast, 2), 20);
  EXPECT_EQ(p.i8(payload::field::cycleDelay, 2), -3);
  EXPECT_EQ(p.u8(payload::field::cycleMode, 2), 1);
  EXPECT_EQ(p.i8(payload::field::cycleCounter, 2), 4);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.u16(payload::field::maskColours, i), 7);
  EXPECT_EQ(p.u16(payload::field::bandRow), 0x20);
  EXPECT_EQ(p.u8(payload::field::WorkBuffer, 2), 0x0A);
  EXPECT_EQ(p.u8(payload::field::WorkBuffer, 3), 0xFF);
  EXPECT_EQ(p.u16(payload::field::tuneNoteCount), 3);
  EXPECT_EQ(p.u8(payload::field::scriptText, 0), 'H');
  EXPECT_EQ(p.u8(payload::field::scriptText, 10), 0);  // the line break is layout, not script
  // 8-bit palette values back to the DAC's 6 bits; the pixels as they are.
  for (int i = 0; i < 768; ++i)
    EXPECT_EQ(p.picturePalette()[i], description::dacFrom8Bit(static_cast<std::uint8_t>(i * 5)));
  EXPECT_EQ(p.picturePixels()[320 * 199 + 319], (320 * 199 + 319) % 7);
  // What the description does not name keeps the shipped value.
  EXPECT_EQ(p.u16(payload::field::textPos), 0xFFFF);
  EXPECT_EQ(p.u16(payload::field::scrollStep), 4);
}

TEST_F(Build, SixBitValuesSurviveTheEightBitPalette) {
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(description::dacFrom8Bit(media::dacTo8Bit(static_cast<std::uint8_t>(v))), v);
}

TEST_F(Build, RefusesBadInputWithFileAndLine) {
  picture("small.png", 320, 199);
  rgbPicture("many.png", 257);
  rgbPicture("enough.png", 256);
  write("noend.txt", "Hello\n");
  write("eaten.txt", "[[END]\n");
  write("long.txt", std::string(7001, 'x') + "[END]");
  write("badscript.txt", "ok\nok\tno[END]");
  std::string many;
  for (int i = 0; i < 2492; ++i) many += "C";
  write("many.mml", many);
  write("bad.mml", "A\nB\nO12\n");
  write("badlater.mml", "A O\n\nC\n");
  struct Case {
    std::string_view description;
    const char* file;  // the error names this file
    int line;
    const char* says;
    int column = -1;  // -1: not looked at
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"picture = small.png\n", "small.png", 0, "320 x 200"},
      {"picture = many.png\n", "many.png", 0, "the picture has no palette"},
      {"picture = missing.png\n", "missing.png", 0, "no such file"},
      {"picture = script.txt\n", "script.txt", 0, "not a PNG"},
      {"script = noend.txt\n", "noend.txt", 0, "no end marker"},
      {"script = eaten.txt\n", "eaten.txt", 0, "never reaches"},
      {"script = long.txt\n", "long.txt", 0, "at most 7000"},
      {"script = badscript.txt\n", "badscript.txt", 2, "not printable"},
      {"tune = many.mml\n", "many.mml", 1, "2491"},
      {"tune = bad.mml\n", "bad.mml", 3, "octave 12", 1},
      {"tune = badlater.mml\n", "badlater.mml", 1, "octave needs a number"},
      {"\n\nbandRow = 1\n bandrow = 2\n", "show.txt", 4,
       "unknown setting \"bandrow\"; did you mean bandRow?", 2},
      {"scrolStep = 4\n", "show.txt", 1, "did you mean scrollStep?", 1},
      {"bankfont 2 = x.png\n", "show.txt", 1, "\"bankfont 2\"; did you mean bankFont 2?"},
      {"colour = 3\n", "show.txt", 1, "unknown setting"},
      {"bandRow = 1\nbandRow = 2\n", "show.txt", 2, "set twice (first on line 1)", 1},
      {"bandRow =  65536\n", "show.txt", 1, "0 to 65535", 12},
      {"maskColours = 1, 2\n", "show.txt", 1, "takes 8 values"},
      {"cycleDelay = -129\n", "show.txt", 1, "-128 to 255"},
      {"slot 16 = first 1\n", "show.txt", 1, "0 to 15"},
      {"slot 1 = speed 3\n", "show.txt", 1, "slot 1: unknown \"speed\""},
      {"slot 1 = frist 3, last 4\n", "show.txt", 1, "unknown \"frist\"; did you mean first?"},
      {"slot 4 = first 224, last 300\n", "show.txt", 1, "slot 4: last 300 is outside 0 to 255"},
      {"slot 4 = first 2, last 3, delay -200\n", "show.txt", 1,
       "delay -200 is outside -128 to 255"},
      {"slot 4 = first 2, last 3, mode sideways\n", "show.txt", 1,
       "mode takes up, down, off or 0 to 255, not \"sideways\""},
      {"slot 4 = last 3\n", "show.txt", 1, "needs its colours"},
      {"bytes picturePalette+767 = 01 02\n", "show.txt", 1, "only 768 bytes"},
      {"bytes nowhere = 01\n", "show.txt", 1, "unknown field"},
      {"bytes WorkBuffer = 1FF\n", "show.txt", 1, "not a byte"},
      {"startEffect 3\n", "show.txt", 1, "name = value"},
      {"bankFont 5 = x.png\n", "show.txt", 1, "0 to 4"},
      {"bankFont 0 = picture.png\n", "picture.png", 0, "font sheet"},
      // One setting has one spelling, and a number is an optional minus and digits.
      {"slot 0 = first 1, last 2\nslot 00 = first 3, last 4\n", "show.txt", 2, "set twice"},
      {"slot 0 = first 1, last 2\nslot  0 = first 3, last 4\n", "show.txt", 2, "set twice"},
      {"bankFont 1 = a.png\nbankFont 01 = b.png\n", "show.txt", 2, "set twice (first on line 1)"},
      {"bandRow = --5\n", "show.txt", 1, "not a number"},
      {"bandRow = +5\n", "show.txt", 1, "not a number"},
      {"bandRow = 0x\n", "show.txt", 1, "not a number"},
      {"bandRow = 0x-5\n", "show.txt", 1, "not a number"},
      {"slot 1 = first --1, last 2\n", "show.txt", 1, "slot 1"},
      // Every end of line ends a line: a lone CR (a comment first) and CR LF as LF does.
      {"# a comment\rbandRow = 1\rbandRow = 2\r", "show.txt", 3, "set twice (first on line 2)"},
      {"bandRow = 1\r\nbandRow = 2\r\n", "show.txt", 2, "set twice (first on line 1)"},
      // A control byte in a setting (a NUL would cut the file name short) is refused.
      {"picture = picture.png\0x.png\n"sv, "show.txt", 1, "control byte (\\x00)"},
      {"bandRow = 1\x1b[31m\n", "show.txt", 1, "control byte (\\x1B)"},
  };
  for (const Case& c : cases) {
    auto built = build(std::string(c.description));
    ASSERT_TRUE(std::holds_alternative<description::BuildError>(built)) << c.description;
    const description::BuildError& e = std::get<description::BuildError>(built);
    EXPECT_EQ(fs::path(e.file).filename().string(), c.file) << c.description << e.text();
    EXPECT_EQ(e.line, c.line) << c.description << e.text();
    EXPECT_NE(e.message.find(c.says), std::string::npos) << c.description << e.text();
    if (c.column >= 0) {
      EXPECT_EQ(e.column, c.column) << c.description << e.text();
    }
  }
  // The column of a control byte is the byte's own.
  auto nul = build(std::string("picture = picture.png\0x.png\n"sv));
  ASSERT_TRUE(std::holds_alternative<description::BuildError>(nul));
  EXPECT_EQ(std::get<description::BuildError>(nul).column, 22);
  // An RGB picture is refused even with few colours: renumbering them would make the cycling
  // slots and colour commands name other colours. The message says how to mend it.
  auto built = build("picture = enough.png\n");
  ASSERT_TRUE(std::holds_alternative<description::BuildError>(built));
  const std::string why = std::get<description::BuildError>(built).text();
  EXPECT_NE(why.find("enough.png: the picture has no palette"), std::string::npos) << why;
  EXPECT_NE(why.find("indexed PNG"), std::string::npos) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos);
}

// A description reads the same with any end of line, and names files beside it or above it.
TEST_F(Build, EveryEndOfLineAndAFolderAboveReadAlike) {
  const auto lf = build("picture = picture.png\nbandRow = 81\nslot 2 = first 3, last 9\n");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(lf))
      << std::get<description::BuildError>(lf).text();
  for (const char* text : {"# CR\rpicture = picture.png\rbandRow = 81\rslot 2 = first 3, last 9",
                           "picture = picture.png\r\nbandRow = 081\r\nslot 02 = first 3, last 9"}) {
    const auto other = build(text);
    ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(other))
        << std::get<description::BuildError>(other).text();
    EXPECT_EQ(std::get<payload::PayloadImage>(other).bytes,
              std::get<payload::PayloadImage>(lf).bytes);
  }
  fs::create_directories(dir_ / "sub");
  write("sub/show.txt", "picture = ../picture.png\nbandRow = 81\nslot 2 = first 3, last 9\n");
  const auto above = buildShowFile(dir_ / "sub" / "show.txt");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(above))
      << std::get<description::BuildError>(above).text();
  EXPECT_EQ(std::get<payload::PayloadImage>(above).bytes,
            std::get<payload::PayloadImage>(lf).bytes);
}

TEST_F(Build, KeysLeftOutDoNothing) {
  auto built = build("picture = picture.png\nslot 3 = first 16, last 31\n");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(built))
      << std::get<description::BuildError>(built).text();
  const auto& p = std::get<payload::PayloadImage>(built);
  for (int s = 0; s < 16; ++s) {
    if (s == 3) continue;
    EXPECT_EQ(p.u8(payload::field::cycleMode, s), 2) << "slot " << s << " is off";
  }
  // A slot line that names only its colours cycles them up on every frame.
  EXPECT_EQ(p.u8(payload::field::cycleFirst, 3), 16);
  EXPECT_EQ(p.u8(payload::field::cycleLast, 3), 31);
  EXPECT_EQ(p.u8(payload::field::cycleMode, 3), 0);
  EXPECT_EQ(p.i8(payload::field::cycleDelay, 3), 0);
  for (int i = 0; i < 8; ++i)
    EXPECT_GE(p.u16(payload::field::maskColours, i), 256) << "nothing masked";
  EXPECT_EQ(p.u16(payload::field::bandLeft), 0);
  EXPECT_EQ(p.u16(payload::field::bandRight), 320);
  EXPECT_EQ(p.u8(payload::field::startEffect), 0);
  EXPECT_EQ(p.u8(payload::field::entranceEffect), 0);
  EXPECT_EQ(p.u8(payload::field::exitEffect), 0);
  EXPECT_EQ(p.u8(payload::field::musicOn), 0);
  // A slot line without its colours is refused rather than guessed.
  auto partial = build("slot 2 = delay 3\n");
  ASSERT_TRUE(std::holds_alternative<description::BuildError>(partial));
  EXPECT_NE(std::get<description::BuildError>(partial).message.find("first N, last N"),
            std::string::npos);
}

TEST_F(Build, ABankFontSheetIsItsFontAtItsHeight) {
  IndexedImage sheet;
  sheet.width = 128;
  sheet.height = 8 * 16;
  sheet.colours = 2;
  sheet.palette[3] = sheet.palette[4] = sheet.palette[5] = 255;
  sheet.pixels.assign(128 * 128, 1);
  ASSERT_EQ(description::writeIndexedPng((dir_ / "font8.png").string(), sheet), "");
  auto built = build("bankFont 2 = font8.png\n");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(built))
      << std::get<description::BuildError>(built).text();
  const auto& p = std::get<payload::PayloadImage>(built);
  EXPECT_EQ(p.u16(payload::field::fontSources, 5) & 0xFF, 0) << "font 5 takes bank font 2";
  EXPECT_EQ(p.u16(payload::field::fontHeights, 5), 8);
  EXPECT_EQ(p.u16(payload::field::fontSources, 3), 6) << "the other fonts stay as they were";
  // What the description says itself holds.
  auto own = build("bankFont 2 = font8.png\nfontHeights = 8, 14, 16, 16, 16, 16, 16, 16\n");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(own))
      << std::get<description::BuildError>(own).text();
  EXPECT_EQ(std::get<payload::PayloadImage>(own).u16(payload::field::fontHeights, 5), 16);
  EXPECT_EQ(std::get<payload::PayloadImage>(own).u16(payload::field::fontSources, 5) & 0xFF, 0);
  // info counts the sheet's 256 glyphs at its own height.
  const std::string info = inspect::showInfoText(std::get<payload::PayloadImage>(built), "show");
  EXPECT_NE(info.find("bank font 2: 256 glyphs drawn of 8 rows, font number 5"), std::string::npos)
      << info;
}

TEST_F(Build, InfoListsMaskColoursInTheDescriptionsOrder) {
  auto built = build("maskColours = 5, 300, 7, 300, 300, 300, 300, 9\n");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(built))
      << std::get<description::BuildError>(built).text();
  const std::string info = inspect::showInfoText(std::get<payload::PayloadImage>(built), "show");
  EXPECT_NE(info.find("masked colours: 5 7 9\n"), std::string::npos) << info;
}

TEST_F(Build, AcceptsAByteOrderMark) {
  auto built = build(
      "\xEF\xBB\xBF"
      "bandRow = 12\n");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(built))
      << std::get<description::BuildError>(built).text();
  EXPECT_EQ(std::get<payload::PayloadImage>(built).u16(payload::field::bandRow), 12);
}

TEST_F(Build, BankFontSheetsReadBack) {
  std::vector<std::uint8_t> font(payload::kBankFontSize);
  for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 37 + 1);
  ASSERT_EQ(
      description::writeIndexedPng((dir_ / "font.png").string(), inspect::fontSheet(font, 16)), "");
  auto built = build("bankFont 3 = font.png\n");
  ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(built))
      << std::get<description::BuildError>(built).text();
  const auto bank = std::get<payload::PayloadImage>(built).fontBank();
  for (std::size_t i = 0; i < payload::kBankFontSize; ++i)
    ASSERT_EQ(bank[3 * payload::kBankFontSize + i], font[i]) << i;
  EXPECT_EQ(bank[0], 0);
}

// A font sheet need not have a palette, and an RGB or grey sheet may have any number of colours
// (an anti-aliased one has thousands): each pixel is set when it is light, at least half of white.
TEST_F(Build, AnRgbFontSheetOfManyColoursIsReadAsLightAndDark) {
  struct Case {
    int format;  // PNG_FORMAT_RGB or PNG_FORMAT_GRAY
    int channels;
  };
  for (const Case c : {Case{PNG_FORMAT_RGB, 3}, Case{PNG_FORMAT_GRAY, 1}}) {
    std::vector<std::uint8_t> pixels(128 * 128 * c.channels);
    std::vector<int> light(128 * 128);
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        const int i = y * 128 + x;
        const int v[3] = {(x * 2 + y) & 0xFF, (y * 2 + x * 7) & 0xFF, (x * y) & 0xFF};
        int sum = 0;
        for (int k = 0; k < c.channels; ++k) {
          pixels[i * c.channels + k] = static_cast<std::uint8_t>(v[k]);
          sum += v[k];
        }
        if (c.channels == 1) sum *= 3;
        light[i] = sum >= kLightSum;
      }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 128;
    image.height = 128;
    image.format = static_cast<png_uint_32>(c.format);
    ASSERT_TRUE(png_image_write_to_file(&image, (dir_ / "aa.png").string().c_str(), 0,
                                        pixels.data(), 0, nullptr));
    auto built = build("bankFont 1 = aa.png\n");
    ASSERT_TRUE(std::holds_alternative<payload::PayloadImage>(built))
        << std::get<description::BuildError>(built).text();
    const auto bank = std::get<payload::PayloadImage>(built).fontBank();
    for (int g = 0; g < 256; ++g) {
      for (int r = 0; r < 8; ++r) {
        int bits = 0;
        for (int x = 0; x < 8; ++x)
          if (light[((g / 16) * 8 + r) * 128 + (g % 16) * 8 + x]) bits |= 0x80 >> x;
        ASSERT_EQ(bank[payload::kBankFontSize + g * 8 + r], bits)
            << "channels " << c.channels << " glyph " << g << " row " << r;
      }
    }
  }
}

TEST_F(Build, IntoAProgramFileLeavesTheProgramAsItWas) {
  std::vector<char> program(payload::kShippedProgramSize, 'p');
  program[0] = 'M';
  program[1] = 'Z';
  std::ofstream(dir_ / "SHOW.EXE", std::ios::binary).write(program.data(), program.size());
  payload::PayloadImage image = payload::makeTestPatternPayload();
  ASSERT_EQ(description::writeIntoProgram(dir_ / "SHOW.EXE", image, dir_ / "NEW.EXE"), "");
  auto loaded = payload::loadPayloadFile((dir_ / "NEW.EXE").string());
  ASSERT_TRUE(std::holds_alternative<payload::LoadedPayload>(loaded));
  EXPECT_EQ(std::get<payload::LoadedPayload>(loaded).payloadStart, payload::kShippedPayloadStart);
  EXPECT_EQ(std::get<payload::LoadedPayload>(loaded).image.bytes, image.bytes);
  EXPECT_EQ(fs::file_size(dir_ / "SHOW.EXE"), payload::kShippedProgramSize);
  std::ifstream in(dir_ / "SHOW.EXE", std::ios::binary);
  std::vector<char> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, program);
  // The program itself is never the output, and a bare image is no program.
  EXPECT_NE(description::writeIntoProgram(dir_ / "SHOW.EXE", image, dir_ / "SHOW.EXE"), "");
  std::ofstream(dir_ / "bare.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.bytes.data()), payload::kPayloadSize);
  EXPECT_NE(
      description::writeIntoProgram(dir_ / "bare.bin", image, dir_ / "x.exe").find("not a program"),
      std::string::npos);
}

}  // namespace
}  // namespace intro::description

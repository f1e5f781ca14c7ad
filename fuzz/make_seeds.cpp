// Writes the seed corpora of the fuzz targets: the builder's payloads and the built-in show for
// the whole show, scripts that use every command for the script reader, and show files of the
// forms the loader meets. Usage: intro_fuzz_seeds CORPUS_DIR (it writes CORPUS_DIR/<target>/).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "builtin_show/builtin_show.h"
#include "fuzz/fuzz_targets.h"
#include "inspect/show_extractor.h"
#include "media/gif_encoder.h"
#include "payload/payload_builder.h"

namespace {

using namespace intro;
using Bytes = std::vector<std::uint8_t>;

bool write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

Bytes imageBytes(const payload::PayloadImage& image) {
  return {image.bytes.begin(), image.bytes.end()};
}

// A script-target input (see script_target.cpp): frames byte, field writes, script.
struct FieldWrite {
  std::uint8_t fieldIndex;  // into the data block's fields in stored order
  std::uint16_t pos;
  std::uint8_t value;
};
Bytes scriptInput(std::uint8_t framesByte, std::vector<FieldWrite> writes,
                  std::string_view script) {
  Bytes in{framesByte, static_cast<std::uint8_t>(writes.size())};
  for (const FieldWrite& w : writes)
    in.insert(in.end(), {w.fieldIndex, static_cast<std::uint8_t>(w.pos & 0xFF),
                         static_cast<std::uint8_t>(w.pos >> 8), w.value});
  in.insert(in.end(), script.begin(), script.end());
  return in;
}

std::uint8_t fieldIndex(payload::DataField f) {
  for (std::size_t i = 0; i < std::size(payload::field::kAll); ++i)
    if (payload::field::kAll[i].offset == f.offset) return static_cast<std::uint8_t>(i);
  return 0;
}

constexpr std::string_view kEveryCommand =
    "[Cc 3,16,31,0,2][Cs 1,5][Cd 1,1][Cf 1,10][Cl 1,20][Cc 4,200,10,0,0][Cc 5,7,7,1,1]"
    "[M 2][Pc 5,63,0,0][Pr 0,256][Pr 250,10]"
    "[Tf 1]A[Td 1]B[Ts 0]C[Tc 5]D[Ti 4,250]E[Tg 2,1,2,3,4,5,6,7,8]F[Tw 3]G[Tl 10]H[Tr 300]"
    "[Tt 5][Tb 150][Tm 1,2,3,4,5,6,7,8][Tv 3]I[Ts 2][Tw 0]J[Tf 4][Sb 0]K[Sb 1][Sw 5]L"
    "[M 0][M 1][Ts 1][Td 0][Tf 2][Tm 277,277,277,277,277,277,277,277]"
    "[[EX[ENX[ENDX[EN]M[Xy[Tq 1]z[M1]a[Cs 1, 5][Tf 1,][Tc 12345678]b[END]";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: intro_fuzz_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  bool ok = true;
  auto put = [&](const char* target, const char* name, const Bytes& bytes) {
    std::filesystem::create_directories(root / target);
    ok = write(root / target / name, bytes) && ok;
  };

  // The whole show.
  put("whole_payload", "shipped.bin", imageBytes(payload::makeShippedPayload()));
  put("whole_payload", "builtin_show.bin", imageBytes(builtin_show::builtinShow()));
  {
    payload::PayloadImage p = payload::makeTestPatternPayload();
    payload::setEffects(p, 3, 7, 9);
    payload::setScript(p, kEveryCommand);
    const payload::NoteBytes notes[] = {
        {3, 0xA2, 480}, {4, 0x10, 100}, {2, 0x00, 48}, {5, 0xC0, 12287}};
    payload::setTune(p, notes);
    p.setU8(payload::field::musicOn, 1);
    Bytes bytes = imageBytes(p);
    bytes.push_back(40);  // the key at 4 s, after the entrance
    put("whole_payload", "every_command.bin", bytes);
  }

  // The script reader.
  put("script", "every_command", scriptInput(255, {}, kEveryCommand));
  put("script", "builtin_show", scriptInput(64, {}, "[Ti 1,112]intro -- a show player  [END]"));
  put("script", "no_end_marker", scriptInput(32, {}, "[Tc 9]no end marker [Sw 1"));
  put("script", "odd_settings",
      scriptInput(128,
                  {{fieldIndex(payload::field::bandRow), 0, 200},
                   {fieldIndex(payload::field::bounceMode), 0, 1},
                   {fieldIndex(payload::field::fontNumber), 0, 11},
                   {fieldIndex(payload::field::fontSources), 8, 0},
                   {fieldIndex(payload::field::scrollStep), 0, 7},
                   {fieldIndex(payload::field::glyphTop), 1, 0x80},
                   {fieldIndex(payload::field::textPos), 0, 0x50}},
                  "[Tc 3][Tf 3][Tv 40]x[Tr 999][Tl 400]y[Ts 9][END]"));

  // The show-file loader.
  const Bytes image = imageBytes(payload::makeShippedPayload());
  Bytes program{'M', 'Z'};
  program.resize(0x123A);
  program.insert(program.end(), image.begin(), image.end());
  put("payload_file", "image.bin", image);
  put("payload_file", "program.exe", program);
  put("payload_file", "short_program.exe", Bytes{'M', 'Z', 0x90, 0x00});
  put("payload_file", "text.txt", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'h', 'o', 'w', '\n'});

  // The show tools.
  auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  {
    // The files a description may name, and the description that extract writes for them.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "intro-fuzz-seeds";
    inspect::extractShow(fuzz::toolFixtureShow(), dir, "seed");
    auto file = [&](const char* name) {
      std::ifstream in(dir / name, std::ios::binary);
      return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    put("show_description", "extracted", file("show.txt"));
    put("picture_png", "picture", file("picture.png"));
    put("picture_png", "font_sheet", file("bank-font-0.png"));
    std::filesystem::remove_all(dir);
  }
  put("show_description", "every_kind_of_line",
      text("# a show\npicture = picture.png\nscript = script.txt\n"
           "tune = tune.mml\nslot 3 = first 16, last 31, delay 2, mode up\n"
           "bandRow = 80\ncycleDelay = 5\nmaskColours = 1, 2, 3, 4, 5, 6, 7, 8\n"
           "bytes WorkBuffer+16 = 01 02\nstartEffect = 1\n"
           "bankFont 0 = bank-font-0.png\n"));
  put("script_text", "escapes", text("[Ti 1,112]hello \\ world\\x0A\n[Tc 5]\\xFF[END]"));
  put("script_bytes", "every_command", text(kEveryCommand));
  put("tune_text", "every_element",
      text("T120 L4 O3 CDEFGAB > C4. P8 MS C#8 D-16 N37 Q3 E:100 @3,162,480\n"
           "' a comment\nML A2.. < R16 MN L8 T255 B+ MF MB O8 B O0 C"));
  put("note_bytes", "three_notes",
      Bytes{3, 0xA2, 0xE0, 0x01, 0, 0x00, 0x30, 0x00, 8, 0xCA, 0xFF, 0x2F});
  put("script_reading", "every_command", text(kEveryCommand));
  put("extract_build", "shipped", imageBytes(payload::makeShippedPayload()));
  {
    Bytes gifFile;
    std::array<std::uint8_t, 768> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i);
    const std::uint8_t pixels[4 * 3] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    media::gif::appendHeader(gifFile, 4, 3);
    media::gif::appendFrame(gifFile, {0, 0, 4, 3}, pixels, palette, 5);
    media::gif::appendFrame(gifFile, {1, 1, 2, 2}, pixels, palette, 7);
    media::gif::appendTrailer(gifFile);
    put("gif_file", "two_frames", gifFile);
  }

  if (!ok) std::fprintf(stderr, "intro_fuzz_seeds: could not write every seed under %s\n", argv[1]);
  return ok ? 0 : 1;
}

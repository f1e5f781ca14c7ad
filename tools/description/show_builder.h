// `intro build`: a payload image from a show description (show_description.h) and the files it
// names.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "description/script_file.h"
#include "payload/payload_image.h"

namespace intro::description {

struct BuildError {
  std::string file;
  int line = 0;  // 0 when the error is about the file as a whole
  std::string message;
  int column = 0;            // 0 when the error is about the line as a whole
  std::string text() const;  // "file:line:column: message"
};

// Text for one line on standard error: control characters written as \xHH.
std::string oneLine(const std::string& text);

// What a build read, for checking the author's files and for watching them.
struct BuildSources {
  std::vector<std::filesystem::path> files;     // the description and every file it names
  std::map<std::string, TextPosition> keys;     // where each key's value stands ("slot 3")
  std::filesystem::path scriptFile;             // empty when no script is named
  std::string scriptText;                       // the script file's text
  std::vector<std::uint8_t> script;             // the script's bytes as the file gives them
  std::vector<TextPosition> scriptPositions;    // where each script byte stands in that file
  std::filesystem::path tuneFile;               // empty when no tune is named
  std::vector<TextPosition> tuneNotePositions;  // where each of its notes stands
  std::vector<TextError> tuneErrors;            // every fault of the tune file
  int pictureColours = 256;                     // palette entries of the picture file
  std::array<int, payload::kBankFonts>
      bankFontHeights{};     // rows a glyph of each sheet; 0 without one
  bool buildAnyway = false;  // the description says "buildAnyway = yes"
};

// Files named in the text are found relative to baseDir; descriptionName names the text in errors.
// With `sources`, also what the build read (filled as far as the build got).
std::variant<payload::PayloadImage, BuildError> buildShow(std::string_view text,
                                                          const std::filesystem::path& baseDir,
                                                          const std::string& descriptionName,
                                                          BuildSources* sources = nullptr);
std::variant<payload::PayloadImage, BuildError> buildShowFile(
    const std::filesystem::path& description, BuildSources* sources = nullptr);

// What a description starts from before its lines: the shipped tables with nothing switched on,
// so that a key left out does nothing: no start effect, the picture shown and taken away at once,
// every cycling slot off, no mask colour, the band drawn over the whole width, the tune off.
payload::PayloadImage makeNeutralPayload();

// The picture of a PNG: 320 x 200, at most 256 colours, 8-bit components taken to 6 bits.
// `paletteColours` receives the number of palette entries the file has.
std::variant<payload::PayloadImage, BuildError> withPicture(payload::PayloadImage image,
                                                            const std::filesystem::path& png,
                                                            int* paletteColours = nullptr);

// A 6-bit DAC component from an 8-bit one (the inverse of scaling 0..63 up to 0..255).
constexpr std::uint8_t dacFrom8Bit(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 63 + 127) / 255);
}

// A whole file's text, or what went wrong reading it (at line 0: the file as a whole). Read as
// files/input_file.h reads every input; larger files are refused unread.
inline constexpr std::uint64_t kMaxTextFileBytes = 16u << 20;
std::variant<std::string, TextError> readTextFile(const std::filesystem::path& path);

// A program file: `program`'s bytes with its last 128,464 bytes replaced by the image, written to
// `out` (files/output_file.h: never the program itself or another input; an existing file only
// with force). Returns an error message, empty on success.
std::string writeIntoProgram(const std::filesystem::path& program,
                             const payload::PayloadImage& image, const std::filesystem::path& out,
                             bool force = false);

}  // namespace intro::description

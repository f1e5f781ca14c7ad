// The show tools' inputs, one fuzz target each:
//   show_description  a show description, built against a folder of good picture, script, tune
//                     and font files (toolFixtureShow's), and the result checked
//   script_text       script text, parsed; what it gives comes back unchanged through
//                     scriptToText
//   script_bytes      script bytes, written as text and parsed back to the same bytes
//   tune_text         tune text (MML), parsed; what it gives comes back unchanged through
//                     notesToMml
//   note_bytes        notes (4 bytes each), written as MML and parsed back to the same bytes
//   picture_png       a PNG file, read as a picture
//   script_reading    script bytes, read by the tools' script reading, which meets the same
//                     characters and the same end as the player's own script reader
//   extract_build     a payload (cut or padded with zeros; up to 8 bytes are the seed of a random
//                     payload), checked, extracted and built again byte for byte
//   gif_file          a GIF file, read by the strict reader the renderer's tests use
// Errors are one line each, as the tools print them.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "description/indexed_png.h"
#include "description/mml_tune.h"
#include "description/script_file.h"
#include "description/script_reading.h"
#include "description/show_builder.h"
#include "description/show_checker.h"
#include "fuzz/fuzz_targets.h"
#include "inspect/show_extractor.h"
#include "media/gif_reader.h"
#include "payload/payload_builder.h"
#include "scroller/script_reader.h"

namespace intro::fuzz {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool oneLine(const std::string& s) {
  return !s.empty() && s.find_first_of("\r\n") == std::string::npos;
}

std::string_view asText(Input body) {
  return {reinterpret_cast<const char*>(body.data()), body.size()};
}

bool writeFile(const fs::path& path, Input bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A folder of its own for this process, made once with the good files of an extracted show
// (picture, script, tune, fonts and show.txt) for descriptions to name, and removed at exit.
struct WorkFolder {
  fs::path dir = fs::temp_directory_path() / ("intro-fuzz-tools-" + std::to_string(getpid()));
  WorkFolder() {
    fs::create_directories(dir);
    inspect::extractShow(toolFixtureShow(), dir / "good", "fuzz");
  }
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
const fs::path& workFolder() {
  static const WorkFolder folder;
  return folder.dir;
}

Bytes withoutTrailingZeros(Bytes b) {
  while (!b.empty() && b.back() == 0) b.pop_back();
  return b;
}

Finding scriptBytesRoundTrip(const Bytes& bytes) {
  const std::string text = description::scriptToText(bytes);
  const auto again = description::parseScriptText(text);
  if (const auto* error = std::get_if<description::TextError>(&again))
    return "scriptToText wrote text that does not parse: line " + std::to_string(error->line) +
           ": " + error->message;
  if (withoutTrailingZeros(std::get<Bytes>(again)) != withoutTrailingZeros(bytes))
    return "script bytes changed through scriptToText and back";
  return {};
}

Finding notesRoundTrip(const std::vector<payload::NoteBytes>& notes) {
  const std::string text = description::notesToMml(notes);
  const auto again = description::parseMmlTune(text);
  if (const auto* error = std::get_if<description::TextError>(&again))
    return "notesToMml wrote a tune that does not parse: " + error->message;
  const auto& back = std::get<std::vector<payload::NoteBytes>>(again);
  const bool same =
      std::equal(notes.begin(), notes.end(), back.begin(), back.end(),
                 [](const payload::NoteBytes& a, const payload::NoteBytes& b) {
                   return a.octave == b.octave && a.tone == b.tone && a.length == b.length;
                 });
  return same ? "" : "notes changed through notesToMml and back";
}

// A command as a reader met it: its name and its arguments, bytes cut to their low 8 bits.
struct ReadCommand {
  std::string name;
  std::vector<std::uint16_t> arguments;
  bool operator==(const ReadCommand&) const = default;
};

// The characters and commands the player's script reader yields on one pass, and whether the
// pass ran off the end of the script; nothing when its commands pause longer than the limit.
struct PlayerPass : context::ShowObserver {
  void commandRead(std::string_view name, std::span<const std::uint16_t> arguments) override {
    commands.push_back({std::string(name), {arguments.begin(), arguments.end()}});
  }
  std::vector<std::uint8_t> characters;
  std::vector<ReadCommand> commands;
  bool ranOff = false;
};
std::optional<PlayerPass> playerPass(const payload::PayloadImage& payload) {
  payload::PayloadImage image = payload;
  hw::NullHost host;
  hw::VirtualPC pc(host);
  PlayerPass pass;
  context::ShowContext ctx{image, pc, &pass};
  pc.setTimeLimit(60 * hw::kNanosPerSecond);
  try {
    pc.setVideoMode(0x13);
    for (;;) {
      const scroller::ScriptChar c = scroller::processCommands(ctx, scroller::readScriptChar(ctx));
      if (c.end) break;
      pass.characters.push_back(c.ch);
    }
  } catch (const hw::RunStopped&) {
    return std::nullopt;
  }
  pass.ranOff = scroller::readPastScriptEnd(ctx);
  return pass;
}

}  // namespace

payload::PayloadImage toolFixtureShow() {
  payload::PayloadImage show = payload::makeTestPatternPayload();
  std::array<std::uint8_t, payload::kBankFontSize> font{};
  for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 13);
  payload::setBankFont(show, 0, font);
  return show;
}

Finding fuzzShowDescription(Input body) {
  const auto built = description::buildShow(asText(body), workFolder() / "good", "show.txt");
  if (const auto* error = std::get_if<description::BuildError>(&built))
    return oneLine(error->text()) ? "" : "a build error of more than one line: " + error->text();
  description::checkShow(std::get<payload::PayloadImage>(built));
  return {};
}

Finding fuzzScriptText(Input body) {
  const auto parsed = description::parseScriptText(asText(body));
  if (const auto* error = std::get_if<description::TextError>(&parsed))
    return oneLine(error->message) ? "" : "a script error of more than one line";
  return scriptBytesRoundTrip(std::get<Bytes>(parsed));
}

Finding fuzzTuneText(Input body) {
  const auto parsed = description::parseMmlTune(asText(body));
  if (const auto* error = std::get_if<description::TextError>(&parsed))
    return oneLine(error->message) ? "" : "a tune error of more than one line";
  return notesRoundTrip(std::get<std::vector<payload::NoteBytes>>(parsed));
}

Finding fuzzNoteBytes(Input body) {
  std::vector<payload::NoteBytes> notes;
  for (std::size_t i = 0; i + 4 <= body.size() && notes.size() < payload::kMaxNotes; i += 4)
    notes.push_back(
        {body[i], body[i + 1], static_cast<std::uint16_t>(body[i + 2] | body[i + 3] << 8)});
  return notesRoundTrip(notes);
}

Finding fuzzPicturePng(Input body) {
  const fs::path path = workFolder() / "input.png";
  if (!writeFile(path, body)) return {};
  const auto read = description::readPng(path.string());
  if (auto* why = std::get_if<std::string>(&read))
    return oneLine(*why) ? "" : "a PNG error of more than one line";
  const auto& image = std::get<media::PngImage>(read);
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return "a PNG read with the wrong pixel count";
  if (image.colours < 1 || image.colours > 256)
    return "a PNG read with " + std::to_string(image.colours) + " colours";
  description::withPicture(payload::makeShippedPayload(), path);
  return {};
}

Finding fuzzScriptReading(Input body) {
  payload::PayloadImage image = payload::makeShippedPayload();
  const auto script = image.span(payload::field::scriptText);
  std::fill(script.begin(), script.end(), 0);
  std::copy_n(body.begin(), std::min(body.size(), script.size()), script.begin());
  const description::ScriptReading reading =
      description::readScript(script, image.span(payload::field::patternLengths));
  std::vector<std::uint8_t> characters;
  std::vector<ReadCommand> commands;
  bool ranOff = false;
  for (const description::ScriptItem& item : reading.items) {
    if (item.kind == description::ScriptItemKind::Character) characters.push_back(item.character);
    if (item.kind == description::ScriptItemKind::RanOff) ranOff = true;
    if (item.kind != description::ScriptItemKind::Command) continue;
    ReadCommand c{item.name, {}};
    for (std::size_t i = 0; i < item.arguments.size(); ++i)
      c.arguments.push_back(description::argumentIsByte(item.name, i)
                                ? item.arguments[i].value & 0xFF
                                : item.arguments[i].value);
    commands.push_back(std::move(c));
  }
  auto player = playerPass(image);
  if (!player) return {};
  if (characters != player->characters)
    return "the tools read " + std::to_string(characters.size()) + " characters, the player " +
           std::to_string(player->characters.size()) + " (or others)";
  if (ranOff != player->ranOff || reading.endMarkerReached == player->ranOff)
    return "the tools and the player disagree about the end of the script";
  // A command cut off by the script's end: the tools stop reading its arguments there, the
  // player reads "]" for each one it still takes; only its name is compared.
  if (ranOff && !commands.empty() && commands.size() == player->commands.size()) {
    commands.back().arguments.clear();
    player->commands.back().arguments.clear();
  }
  if (commands != player->commands) {
    std::size_t i = 0;
    while (i < commands.size() && i < player->commands.size() && commands[i] == player->commands[i])
      ++i;
    return "the tools and the player read command " + std::to_string(i) + " differently (" +
           (i < commands.size() ? commands[i].name : "none") + " against " +
           (i < player->commands.size() ? player->commands[i].name : "none") + ")";
  }
  return {};
}

payload::PayloadImage randomPayload(std::uint64_t seed) {
  std::uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
  auto next = [&state] {  // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<std::uint8_t>((state * 0x2545F4914F6CDD1Du) >> 56);
  };
  payload::PayloadImage payload;
  if (seed % 2 == 0) {  // any bytes at all
    for (auto& b : payload.bytes) b = next();
    return payload;
  }
  // A shipped payload with random tables and settings, and a script of random commands that
  // ends with an end marker, so that the script's reading depends on the tables.
  payload = payload::makeShippedPayload();
  for (const payload::DataField f :
       {payload::field::patternLengths, payload::field::fontHeights, payload::field::fontSources,
        payload::field::moveWordsByStep, payload::field::patternOffsets})
    for (auto& b : payload.span(f)) b = next();
  static constexpr char kPieces[][6] = {"[Tg", "[Ti", "[Cc", "[Pr", "[Tf", "[Ts", "[S", "[M",
                                        ",",   "]",   "1",   "12",  "300", "A",   "[[", "[END]"};
  std::string script;
  while (script.size() < 200) script += kPieces[next() % 16];
  script += "[END]";
  const auto text = payload.span(payload::field::scriptText);
  std::fill(text.begin(), text.end(), 0);
  std::copy(script.begin(), script.end(), text.begin());
  return payload;
}

Finding fuzzExtractAndBuild(Input body) {
  payload::PayloadImage payload{};
  std::copy_n(body.begin(), std::min(body.size(), payload::kPayloadSize), payload.bytes.begin());
  // A short input is the seed of a random payload, so that the search also starts from payloads
  // that no corpus file resembles.
  if (body.size() <= 8) {
    std::uint64_t seed = 0;
    for (const std::uint8_t b : body) seed = seed << 8 | b;
    payload = randomPayload(seed);
  }
  description::checkShow(payload);
  const fs::path dir = workFolder() / "extracted";
  std::error_code ec;
  fs::remove_all(dir, ec);
  const auto extracted = inspect::extractShow(payload, dir, "fuzz");
  if (auto* error = std::get_if<std::string>(&extracted)) return "extract failed: " + *error;
  const auto built = description::buildShowFile(dir / inspect::kDescriptionFileName);
  if (const auto* error = std::get_if<description::BuildError>(&built))
    return "the extracted show does not build: " + error->text();
  const auto& again = std::get<payload::PayloadImage>(built);
  const auto diff = std::mismatch(payload.bytes.begin(), payload.bytes.end(), again.bytes.begin());
  if (diff.first != payload.bytes.end())
    return "extract and build changed payload byte " +
           std::to_string(diff.first - payload.bytes.begin());
  return {};
}

Finding fuzzGifFile(Input body) {
  media::GifInfo info;
  const std::string error = media::readGif(body, info, [](const media::GifFrameView&) {});
  return error.empty() || oneLine(error) ? "" : "a GIF error of more than one line";
}

Finding fuzzScriptBytes(Input body) { return scriptBytesRoundTrip({body.begin(), body.end()}); }

}  // namespace intro::fuzz

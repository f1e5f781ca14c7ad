#include "description/show_builder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>
#include <vector>

#include "description/description_text.h"
#include "description/field_table.h"
#include "description/indexed_png.h"
#include "description/mml_tune.h"
#include "description/script_file.h"
#include "description/script_reading.h"
#include "description/show_description.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/printable.h"
#include "payload/payload_builder.h"
#include "payload/payload_file.h"
#include "text/nearest_name.h"

namespace intro::description {

// An error is one line on standard error: control characters that a description or a file name
// brought into it (a carriage return, a tab) are written as \xHH.
std::string oneLine(const std::string& text) { return files::printable(text); }

std::string BuildError::text() const {
  std::string where = file;
  if (line > 0) where += ":" + std::to_string(line);
  if (line > 0 && column > 0) where += ":" + std::to_string(column);
  return files::printable(where + ": " + message);
}

std::variant<std::string, TextError> readTextFile(const std::filesystem::path& path) {
  auto read = files::readFile(path.string(), kMaxTextFileBytes);
  if (auto* error = std::get_if<files::ReadError>(&read))
    return TextError{0, error->tooLarge
                            ? "is far too large (" + std::to_string(error->size) +
                                  " bytes; a description, a script or a tune has at most " +
                                  std::to_string(kMaxTextFileBytes) + ")"
                            : error->reason};
  const auto& bytes = std::get<std::vector<std::uint8_t>>(read);
  return std::string(bytes.begin(), bytes.end());
}

namespace {

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t p = s.find(sep, start);
    out.push_back(trim(s.substr(start, p == std::string_view::npos ? s.npos : p - start)));
    if (p == std::string_view::npos) return out;
    start = p + 1;
  }
}

class Builder {
 public:
  Builder(const std::filesystem::path& baseDir, std::string name, BuildSources& sources)
      : baseDir_(baseDir), name_(std::move(name)), sources_(sources) {}

  std::optional<BuildError> run(std::string_view text) {
    text = withoutByteOrderMark(text);
    image_ = makeNeutralPayload();
    struct Deferred {
      std::string key, value;
      int line;
    };
    std::vector<Deferred> files, bytes;
    std::map<std::string, int> seen;
    for (const DescriptionLine& read : descriptionLines(text)) {
      const int lineNo = read.number;
      const std::string raw(read.text);
      const std::string line = trim(raw.substr(0, raw.find('#')));
      if (const std::size_t at = controlByteIn(raw.substr(0, raw.find('#')));
          at != std::string::npos)
        return BuildError{name_, lineNo,
                          "a control byte (" + files::printable(raw.substr(at, 1)) +
                              ") in a setting; a description is plain text",
                          static_cast<int>(at) + 1};
      if (line.empty()) continue;
      // An error in a line's value is at the value; one in its key at the line's start.
      const std::size_t keyAt = raw.find_first_not_of(" \t");
      const std::size_t valueAt = raw.find_first_not_of(" \t", raw.find('=') + 1);
      columns_[lineNo] = {static_cast<int>(keyAt) + 1,
                          valueAt == std::string::npos || raw.find('=') == std::string::npos
                              ? static_cast<int>(keyAt) + 1
                              : static_cast<int>(valueAt) + 1};
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) return keyError(lineNo, "expected \"name = value\"");
      const std::string key = canonicalKey(line.substr(0, eq));
      const std::string value = trim(line.substr(eq + 1));
      const std::string keyWord = key.substr(0, key.find(' '));
      if (keyWord != "bytes") {
        auto [it, fresh] = seen.emplace(key, lineNo);
        if (!fresh)
          return keyError(lineNo, "\"" + key + "\" is set twice (first on line " +
                                      std::to_string(it->second) + ")");
        sources_.keys[key] = {lineNo, columns_[lineNo].second};
      }
      if (keyWord == "picture" || keyWord == "script" || keyWord == "tune" ||
          keyWord == "bankFont") {
        files.push_back({key, value, lineNo});
      } else if (keyWord == "bytes") {
        bytes.push_back({key, value, lineNo});
      } else if (key == "buildAnyway") {
        if (value != "yes" && value != "no")
          return error(lineNo, "buildAnyway is \"yes\" or \"no\"");
        sources_.buildAnyway = value == "yes";
      } else if (keyWord == "slot") {
        if (auto e = slot(key, value, lineNo)) return e;
      } else if (auto e = namedField(key, value, lineNo)) {
        return e;
      }
    }
    for (const Deferred& d : files)
      if (auto e = file(d.key, d.value, d.line)) {
        if (e->file != name_)
          e->message += " (named on line " + std::to_string(d.line) + " of " + name_ + ")";
        return e;
      }
    useBankFonts();
    for (const Deferred& d : bytes)
      if (auto e = byteLine(d.key, d.value, d.line)) return e;
    // Last, because Tg's argument count comes from patternLengths, which any line may set.
    if (script_)
      if (auto e = scriptEndProblem()) {
        e->message += " (named on line " + std::to_string(script_->line) + " of " + name_ + ")";
        return e;
      }
    return std::nullopt;
  }

  payload::PayloadImage image_;

 private:
  // An error in the value of a line of the description, or in its key.
  BuildError error(int line, std::string message) const {
    const auto c = columns_.find(line);
    return {name_, line, std::move(message), c == columns_.end() ? 0 : c->second.second};
  }
  BuildError keyError(int line, std::string message) const {
    const auto c = columns_.find(line);
    return {name_, line, std::move(message), c == columns_.end() ? 0 : c->second.first};
  }
  BuildError fileError(const std::filesystem::path& p, int line, std::string message) const {
    return {p.string(), line, std::move(message)};
  }

  std::optional<BuildError> namedField(const std::string& key, const std::string& value, int line) {
    const auto f = findNamedField(key);
    if (!f) return keyError(line, "unknown setting \"" + key + "\"" + didYouMean(key));
    const auto items = split(value, ',');
    const std::size_t n = f->elements();
    if (items.size() != 1 && items.size() != n)
      return error(line, key + " takes " + std::to_string(n) + " values (or one for all), not " +
                             std::to_string(items.size()));
    const long lo = f->type == ElementType::I8 ? -128 : 0;
    const long hi = f->type == ElementType::U16 ? 65535 : 255;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& item = items[items.size() == 1 ? 0 : i];
      const auto v = parseNumber(item);
      if (!v || *v < lo || *v > hi)
        return error(line, key + ": \"" + item + "\" is not a number from " + std::to_string(lo) +
                               " to " + std::to_string(hi));
      if (f->type == ElementType::U16)
        image_.setU16(f->field, static_cast<std::uint16_t>(*v), i);
      else
        image_.setU8(f->field, static_cast<std::uint8_t>(*v & 0xFF), i);
    }
    return std::nullopt;
  }

  // "; did you mean bandRow?" for a key that is a typo of one (the number of "bankfont 0" kept).
  static std::string didYouMean(const std::string& key) {
    std::vector<std::string> keys = {"picture", "script", "tune",       "bankFont",
                                     "slot",    "bytes",  "buildAnyway"};
    for (const NamedField& f : namedFields()) keys.emplace_back(f.name);
    const std::size_t space = key.find(' ');
    const std::string near = text::nearestName(key.substr(0, space), keys);
    if (near.empty()) return "";
    return "; did you mean " + near + (space == std::string::npos ? "" : key.substr(space)) + "?";
  }

  // A bank font given as a sheet is the font of its number (bank font k is font k + 3), at the
  // sheet's glyph height, unless the description sets fontSources or fontHeights itself.
  void useBankFonts() {
    for (int k = 0; k < payload::kBankFonts; ++k) {
      const int h = sources_.bankFontHeights[static_cast<std::size_t>(k)];
      if (h == 0) continue;
      const auto n = static_cast<std::size_t>(k + 3);
      if (!sources_.keys.count("fontSources")) image_.setU16(payload::field::fontSources, 0, n);
      if (!sources_.keys.count("fontHeights"))
        image_.setU16(payload::field::fontHeights, static_cast<std::uint16_t>(h), n);
    }
  }

  // A slot line names its colours; the mode is up and the delay and counter 0 unless it says.
  std::optional<BuildError> slot(const std::string& key, const std::string& value, int line) {
    const auto number = parseNumber(trim(key.substr(4)));
    if (!number || *number < 0 || *number > 15) return error(line, "slots are numbered 0 to 15");
    const int s = static_cast<int>(*number);
    image_.setU8(payload::field::cycleMode, 0, s);
    image_.setU8(payload::field::cycleDelay, 0, s);
    image_.setU8(payload::field::cycleCounter, 0, s);
    static const std::vector<std::string> kParts = {"first", "last", "delay", "mode", "counter"};
    const std::string slotName = "slot " + std::to_string(s) + ": ";
    bool first = false, last = false;
    for (const std::string& item : split(value, ',')) {
      const std::size_t space = item.find(' ');
      const std::string what = item.substr(0, space);
      const std::string arg = space == std::string::npos ? "" : trim(item.substr(space));
      if (what.empty()) continue;  // "slot 4 =" has its colours missing (below)
      if (std::find(kParts.begin(), kParts.end(), what) == kParts.end()) {
        const std::string near = text::nearestName(what, kParts);
        return error(line, slotName + "unknown \"" + what + "\"" +
                               (near.empty() ? "" : "; did you mean " + near + "?") +
                               " (a slot takes first N, last N, delay N, mode up|down|off|N, "
                               "counter N)");
      }
      std::optional<long> v = parseNumber(arg);
      if (what == "mode") {
        if (arg == "up")
          v = 0;
        else if (arg == "down")
          v = 1;
        else if (arg == "off")
          v = 2;
      }
      // The values each part may take: delay and counter are signed bytes, written either way.
      const long lo = what == "delay" || what == "counter" ? -128 : 0;
      const std::string range =
          (what == "mode" ? "up, down, off or " : "") + std::to_string(lo) + " to 255";
      if (!v) return error(line, slotName + what + " takes " + range + ", not \"" + arg + "\"");
      if (*v < lo || *v > 255)
        return error(line, slotName + what + " " + std::to_string(*v) + " is outside " + range);
      const auto b = static_cast<std::uint8_t>(*v & 0xFF);
      first |= what == "first";
      last |= what == "last";
      if (what == "first")
        image_.setU8(payload::field::cycleFirst, b, s);
      else if (what == "last")
        image_.setU8(payload::field::cycleLast, b, s);
      else if (what == "delay")
        image_.setU8(payload::field::cycleDelay, b, s);
      else if (what == "mode")
        image_.setU8(payload::field::cycleMode, b, s);
      else
        image_.setU8(payload::field::cycleCounter, b, s);
    }
    if (!first || !last)
      return error(line, "slot " + std::to_string(s) +
                             " needs its colours: first N, last N (then delay N, mode "
                             "up|down|off|N, counter N if they are not 0, up, 0)");
    return std::nullopt;
  }

  std::optional<BuildError> file(const std::string& key, const std::string& value, int line) {
    if (value.empty()) return error(line, key + " needs a file name");
    const std::filesystem::path path = baseDir_ / value;
    sources_.files.push_back(path);
    if (key == "picture") {
      auto result = withPicture(image_, path, &sources_.pictureColours);
      if (auto* e = std::get_if<BuildError>(&result)) return *e;
      image_ = std::get<payload::PayloadImage>(result);
      return std::nullopt;
    }
    if (key.rfind("bankFont", 0) == 0) return bankFont(key, path, line);
    const auto file = readTextFile(path);
    if (auto* e = std::get_if<TextError>(&file)) return fileError(path, e->line, e->message);
    const std::string& body = std::get<std::string>(file);
    if (key == "script") {
      sources_.scriptFile = path;
      sources_.scriptText = body;
      auto bytes = parseScriptText(body, &sources_.scriptPositions);
      if (auto* e = std::get_if<TextError>(&bytes))
        return BuildError{path.string(), e->line, e->message, e->column};
      const auto& script = std::get<std::vector<std::uint8_t>>(bytes);
      sources_.script = script;
      if (script.size() > payload::kScriptSize)
        return fileError(
            path, 0,
            "the script has " + std::to_string(script.size()) + " bytes; it holds at most 7000");
      std::vector<std::uint8_t> full(payload::kScriptSize, 0);
      std::copy(script.begin(), script.end(), full.begin());
      std::copy(full.begin(), full.end(), image_.span(payload::field::scriptText).begin());
      script_ = ScriptFile{path, std::move(full), line};
      return std::nullopt;
    }
    if (key == "tune") {
      sources_.tuneFile = path;
      TuneReading tune = readMmlTune(withoutByteOrderMark(body));
      sources_.tuneNotePositions = tune.notePositions;
      sources_.tuneErrors = tune.errors;
      if (!tune.errors.empty()) {
        const TextError& e = tune.errors.front();
        return BuildError{path.string(), e.line, e.message, e.column};
      }
      payload::setTune(image_, tune.notes);
      return std::nullopt;
    }
    return error(line, "unknown setting \"" + key + "\"");
  }

  std::optional<BuildError> bankFont(const std::string& key, const std::filesystem::path& path,
                                     int line) {
    const auto k = parseNumber(trim(key.substr(8)));
    if (!k || *k < 0 || *k >= payload::kBankFonts)
      return error(line, "bank fonts are numbered 0 to 4");
    auto png = readPng(path.string(), PngColours::LightOrDark, kFontSheetLimits);
    if (auto* why = std::get_if<std::string>(&png)) return fileError(path, 0, *why);
    const IndexedImage& img = std::get<IndexedImage>(png);
    const int h = img.height / 16;
    if (img.width != 128 || img.height % 16 != 0 || h < 1 || h > 16)
      return fileError(path, 0,
                       std::string(kFontSheetLimits.rule) + "; this one is " +
                           std::to_string(img.width) + " x " + std::to_string(img.height));
    std::vector<std::uint8_t> font(payload::kBankFontSize, 0);
    for (int g = 0; g < 256; ++g) {
      for (int r = 0; r < h; ++r) {
        std::uint8_t bits = 0;
        for (int x = 0; x < 8; ++x) {
          const int px = (g % 16) * 8 + x, py = (g / 16) * h + r;
          const std::uint8_t i = img.pixels[static_cast<std::size_t>(py) * img.width + px];
          const int light = img.palette[3 * i] + img.palette[3 * i + 1] + img.palette[3 * i + 2];
          if (light >= kLightSum) bits |= static_cast<std::uint8_t>(0x80 >> x);
        }
        font[static_cast<std::size_t>(g) * h + r] = bits;
      }
    }
    payload::setBankFont(image_, static_cast<int>(*k), font);
    sources_.bankFontHeights[static_cast<std::size_t>(*k)] = h;
    return std::nullopt;
  }

  std::optional<BuildError> byteLine(const std::string& key, const std::string& value, int line) {
    const std::string where = trim(key.substr(5));
    const std::size_t plus = where.find('+');
    const auto area = findByteArea(trim(where.substr(0, plus)));
    if (!area) return error(line, "bytes: unknown field \"" + where.substr(0, plus) + "\"");
    std::optional<long> offset = 0L;
    if (plus != std::string::npos) offset = parseNumber(trim(where.substr(plus + 1)));
    if (!offset || *offset < 0) return error(line, "bytes: the offset must be a number");
    std::vector<std::uint8_t> data;
    std::istringstream s(value);
    for (std::string hex; s >> hex;) {
      unsigned v = 0;
      auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
      if (ec != std::errc() || p != hex.data() + hex.size() || v > 255 || hex.size() > 2)
        return error(line, "bytes: \"" + hex + "\" is not a byte in hexadecimal");
      data.push_back(static_cast<std::uint8_t>(v));
    }
    if (static_cast<std::size_t>(*offset) + data.size() > area->size)
      return error(line,
                   "bytes: " + area->name + " has only " + std::to_string(area->size) + " bytes");
    std::copy(data.begin(), data.end(), image_.bytes.begin() + area->start + *offset);
    return std::nullopt;
  }

  // Whether the script file's reader reaches its end marker with the payload's patternLengths.
  std::optional<BuildError> scriptEndProblem() const {
    const auto reading = readScript(script_->bytes, image_.span(payload::field::patternLengths));
    if (reading.endMarkerReached) return std::nullopt;
    const std::string where(script_->bytes.begin(), script_->bytes.end());
    return fileError(script_->path, 0,
                     where.find("[END]") == std::string::npos
                         ? "the script has no end marker \"[END]\""
                         : "the script reader never reaches its end marker \"[END]\" (a "
                           "command or \"[[\" in front of it takes it apart)");
  }

  struct ScriptFile {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    int line;  // of the description
  };
  std::optional<ScriptFile> script_;
  std::map<int, std::pair<int, int>> columns_;  // each line's key and value columns
  std::filesystem::path baseDir_;
  std::string name_;
  BuildSources& sources_;
};

}  // namespace

payload::PayloadImage makeNeutralPayload() {
  payload::PayloadImage image = payload::makeShippedPayload();
  payload::setEffects(image, 0, 0, 0);
  for (int s = 0; s < 16; ++s) payload::setCycleSlot(image, s, 0, 0, 0, 2);
  image.setU16(payload::field::bandRight, payload::kScreenWidth);
  return image;
}

std::variant<payload::PayloadImage, BuildError> withPicture(payload::PayloadImage image,
                                                            const std::filesystem::path& png,
                                                            int* paletteColours) {
  // A picture without a palette is refused below whatever its colours; read as light and dark it
  // is never refused for having too many, which would send its author the wrong way.
  auto read = readPng(png.string(), PngColours::LightOrDark, kPictureLimits);
  if (auto* why = std::get_if<std::string>(&read)) return BuildError{png.string(), 0, *why};
  const IndexedImage& img = std::get<IndexedImage>(read);
  if (!img.paletted)
    return BuildError{png.string(), 0,
                      "the picture has no palette (it is RGB or greyscale); the cycling slots and "
                      "colour commands name palette indexes, so save it as an indexed PNG of up to "
                      "256 colours (GIMP: Image > Mode > Indexed; ImageMagick: -colors 256 "
                      "PNG8:picture.png)"};
  if (paletteColours) *paletteColours = img.colours;
  if (img.width != payload::kScreenWidth || img.height != payload::kScreenHeight)
    return BuildError{png.string(), 0,
                      std::string(kPictureLimits.rule) + "; this one is " +
                          std::to_string(img.width) + " x " + std::to_string(img.height)};
  std::array<std::uint8_t, payload::kPicturePaletteSize> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = dacFrom8Bit(img.palette[i]);
  payload::setPicture(image, palette, img.pixels);
  return image;
}

std::variant<payload::PayloadImage, BuildError> buildShow(std::string_view text,
                                                          const std::filesystem::path& baseDir,
                                                          const std::string& descriptionName,
                                                          BuildSources* sources) {
  BuildSources unused;
  Builder b(baseDir, descriptionName, sources ? *sources : unused);
  if (auto e = b.run(text)) return *e;
  return b.image_;
}

std::variant<payload::PayloadImage, BuildError> buildShowFile(
    const std::filesystem::path& description, BuildSources* sources) {
  if (sources) sources->files.push_back(description);
  const auto file = readTextFile(description);
  if (auto* e = std::get_if<TextError>(&file))
    return BuildError{description.string(), e->line, e->message};
  return buildShow(std::get<std::string>(file), description.parent_path(), description.string(),
                   sources);
}

std::string writeIntoProgram(const std::filesystem::path& program,
                             const payload::PayloadImage& image, const std::filesystem::path& out,
                             bool force) {
  const std::string name = files::printable(program.string());
  auto read = files::readFile(program.string(), payload::kMaxShowFileBytes);
  if (auto* e = std::get_if<files::ReadError>(&read))
    return name + ": " +
           (e->tooLarge ? "is far too large to be a program file with a show" : e->reason);
  auto& bytes = std::get<std::vector<std::uint8_t>>(read);
  auto loaded = payload::payloadFromBytes(bytes);
  if (auto* e = std::get_if<payload::LoadError>(&loaded)) return name + ": " + e->message;
  if (std::get<payload::LoadedPayload>(loaded).form != payload::PayloadForm::ProgramFile)
    return name + ": is a payload image, not a program file";
  std::copy(image.bytes.begin(), image.bytes.end(),
            bytes.end() - static_cast<std::ptrdiff_t>(payload::kPayloadSize));
  return files::writeFile(out.string(), bytes, force);
}

}  // namespace intro::description

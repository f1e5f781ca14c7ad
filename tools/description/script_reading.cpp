#include "description/script_reading.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "scroller/script_language.h"

namespace intro::description {

namespace {

class ByteSource {
 public:
  explicit ByteSource(std::span<const std::uint8_t> script) : script_(script) {}
  // Past the last byte the player reads "]"; a pass that gets there has no end marker.
  std::uint8_t read() {
    const std::size_t p = next_++;
    if (p >= script_.size()) {
      ranOff_ = true;
      return ']';
    }
    return script_[p];
  }
  void giveBack() { --next_; }
  std::size_t next() const { return next_; }
  bool ranOff() const { return ranOff_; }

 private:
  std::span<const std::uint8_t> script_;
  std::size_t next_ = 0;
  bool ranOff_ = false;
};

bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

ScriptArgument readNumber(ByteSource& in) {
  constexpr std::size_t kBufferBytes = 5;  // numberBuffer, terminator included
  ScriptArgument arg;
  arg.pos = in.next();
  std::uint8_t buffer[kBufferBytes] = {};
  std::size_t stored = 0;
  buffer[stored++] = in.read();  // the first byte never ends the field
  arg.fieldBytes = 1;
  std::uint8_t b;
  while (true) {
    b = in.read();
    if (stored < kBufferBytes) buffer[stored++] = b;
    if (b == ',' || b == ']') break;
    ++arg.fieldBytes;
  }
  if (b == ']') in.giveBack();
  for (std::size_t i = 0; i < stored && isDigit(buffer[i]); ++i)
    arg.value = static_cast<std::uint16_t>(arg.value * 10 + (buffer[i] - '0'));
  return arg;
}

}  // namespace

namespace {

// The command's entry in the player's table, if it is one.
const scroller::ScriptCommand* entryOf(std::string_view command) {
  for (const scroller::ScriptCommand& c : scroller::kCommands)
    if (c.name == command) return &c;
  return nullptr;
}

}  // namespace

std::string_view subLetters(char group) {
  // The sub-letters of a group stand together in the table, in their list's order.
  static const auto kLists = [] {
    std::array<std::string, 5> lists;
    for (const scroller::ScriptCommand& c : scroller::kCommands)
      if (c.letter() != '\0')
        lists[std::string_view(scroller::kGroupLetters).find(c.group())] += c.letter();
    return lists;
  }();
  const std::size_t g = std::string_view(scroller::kGroupLetters).find(group);
  return g == std::string_view::npos ? std::string_view() : std::string_view(kLists[g]);
}

int fixedArgumentCount(std::string_view command) {
  const scroller::ScriptCommand* entry = entryOf(command);
  return entry ? static_cast<int>(entry->arguments.size()) : 0;
}

bool argumentIsByte(std::string_view command, std::size_t i) {
  const scroller::ScriptCommand* entry = entryOf(command);
  if (!entry) return false;
  if (i < entry->arguments.size())
    return entry->arguments[i].width == scroller::ArgumentWidth::Byte;
  return entry->coloursFollow;  // Tg's colours
}

std::string_view argumentName(std::string_view command, std::size_t i) {
  const scroller::ScriptCommand* entry = entryOf(command);
  if (!entry) return {};
  if (i < entry->arguments.size()) return entry->arguments[i].name;
  return entry->coloursFollow ? "colour" : std::string_view();
}

ScriptReading readScript(std::span<const std::uint8_t> script,
                         std::span<const std::uint8_t> patternLengths) {
  ScriptReading out;
  ByteSource in(script);
  auto emit = [&](ScriptItemKind kind, std::size_t start, std::uint8_t ch = 0) {
    ScriptItem item;
    item.kind = kind;
    item.pos = start;
    item.length = in.next() - start;
    item.character = ch;
    out.items.push_back(std::move(item));
  };
  // One processCommands call per round; each takes at least one byte, so a pass ends.
  while (!in.ranOff()) {
    std::size_t start = in.next();
    std::uint8_t ch = in.read();
    while (!in.ranOff()) {
      if (ch != '[') {
        emit(ScriptItemKind::Character, start, ch);
        break;
      }
      const std::uint8_t b = in.read();
      if (b == '[') {
        emit(ScriptItemKind::Character, start, '[');
        break;
      }
      if (b == 'E') {
        // A partial end marker yields the first byte that differs.
        std::uint8_t c = 'E';
        bool whole = true;
        for (char want : {'N', 'D', ']'})
          if ((c = in.read()) != want) {
            whole = false;
            break;
          }
        if (!whole) {
          emit(ScriptItemKind::Character, start, c);
          break;
        }
        if (in.ranOff()) break;
        emit(ScriptItemKind::EndMarker, start);
        out.endMarkerReached = true;
        return out;
      }
      if (!scroller::isGroupLetter(b)) {
        emit(ScriptItemKind::Character, start, b);
        break;
      }
      const std::uint8_t sub = in.read();
      ScriptItem item;
      item.pos = start;
      const int index = scroller::findCommand(b, sub);
      if (index < 0) {
        item.name = {static_cast<char>(b), static_cast<char>(sub)};
        item.kind = ScriptItemKind::Ignored;
        item.length = in.next() - start;
        out.items.push_back(std::move(item));
        start = in.next();
        ch = in.read();
        continue;
      }
      const scroller::ScriptCommand& entry = scroller::kCommands[static_cast<std::size_t>(index)];
      item.name = entry.name;
      if (entry.letter() != '\0') in.read();  // the separator
      item.kind = ScriptItemKind::Command;
      std::size_t count = entry.arguments.size();
      for (std::size_t i = 0; i < count && !in.ranOff(); ++i) {
        item.arguments.push_back(readNumber(in));
        if (entry.coloursFollow && i == 0)
          count += patternLengths.empty()
                       ? 0
                       : patternLengths[item.arguments[0].value % patternLengths.size()];
      }
      in.read();  // the closing "]"
      item.length = in.next() - start;
      out.items.push_back(std::move(item));
      start = in.next();
      ch = in.read();
    }
  }
  ScriptItem ran;
  ran.kind = ScriptItemKind::RanOff;
  ran.pos = script.size();
  out.items.push_back(ran);
  return out;
}

namespace {

std::string arg(const ScriptItem& c, std::size_t i) {
  return i < c.arguments.size() ? std::to_string(c.arguments[i].value) : "?";
}
unsigned argValue(const ScriptItem& c, std::size_t i) {
  return i < c.arguments.size() ? c.arguments[i].value : 0;
}
std::string byteArg(const ScriptItem& c, std::size_t i) {
  return std::to_string(argValue(c, i) & 0xFF);
}

std::string modeWords(unsigned m) {
  m &= 0xFF;
  if (m == 1) return "rotating down";
  if (m == 2) return "off";
  return "rotating up";
}

std::string bounceWords(unsigned m) {
  m &= 0xFF;
  if (m == 0) return "moving down";
  if (m == 3) return "swap direction (a still band starts moving up)";
  if (m == 4) return "standing still";
  return "moving up";
}

}  // namespace

namespace {

// A slot's pace in frames: a delay of 0 or 1, or one read as negative (128 to 255), steps every
// frame.
std::string everyFrames(unsigned delay) {
  delay &= 0xFF;
  return delay <= 1 || delay >= 128 ? "every frame" : "every " + std::to_string(delay) + " frames";
}

using Describer = std::string (*)(const ScriptItem& c);
struct CommandWords {
  std::string_view name;
  Describer describe;
};

// One line in words for each command of the player's table.
constexpr CommandWords kCommandWords[] = {
    {"Cc",
     [](const ScriptItem& c) {
       return "slot " + arg(c, 0) + ": colours " + byteArg(c, 1) + " to " + byteArg(c, 2) + ", " +
              modeWords(argValue(c, 3)) + ", " + everyFrames(argValue(c, 4));
     }},
    {"Cs",
     [](const ScriptItem& c) { return "slot " + arg(c, 0) + ": " + everyFrames(argValue(c, 1)); }},
    {"Cd",
     [](const ScriptItem& c) { return "slot " + arg(c, 0) + ": " + modeWords(argValue(c, 1)); }},
    {"Cf",
     [](const ScriptItem& c) { return "slot " + arg(c, 0) + ": first colour " + byteArg(c, 1); }},
    {"Cl",
     [](const ScriptItem& c) { return "slot " + arg(c, 0) + ": last colour " + byteArg(c, 1); }},
    {"M",
     [](const ScriptItem& c) -> std::string {
       const unsigned v = argValue(c, 0) & 0xFF;
       return v == 2 ? "tune from the start" : v == 0 ? "tune off" : "tune on";
     }},
    {"Pc",
     [](const ScriptItem& c) {
       return "colour " + byteArg(c, 0) + " = (" + byteArg(c, 1) + ", " + byteArg(c, 2) + ", " +
              byteArg(c, 3) + ")";
     }},
    {"Pr",
     [](const ScriptItem& c) {
       return "colours " + arg(c, 0) + " to " +
              std::to_string(argValue(c, 0) + argValue(c, 1) - 1) + " back to the picture's";
     }},
    {"Tf", [](const ScriptItem& c) { return "font " + byteArg(c, 0); }},
    {"Td",
     [](const ScriptItem& c) -> std::string {
       return (argValue(c, 0) & 0xFF) ? "double height" : "normal height";
     }},
    {"Ts",
     [](const ScriptItem& c) {
       return "scroll " +
              std::to_string(scroller::scrollStepFor(static_cast<std::uint16_t>(argValue(c, 0)))) +
              " pixels a frame";
     }},
    {"Tc", [](const ScriptItem& c) { return "letters in colour " + byteArg(c, 0); }},
    {"Ti",
     [](const ScriptItem& c) {
       return "colours " + byteArg(c, 1) + " upward through pattern " + arg(c, 0);
     }},
    {"Tg",
     [](const ScriptItem& c) {
       std::string s = "colours";
       for (std::size_t i = 1; i < c.arguments.size(); ++i) s += " " + byteArg(c, i);
       return s + " through pattern " + arg(c, 0);
     }},
    {"Tw", [](const ScriptItem& c) { return "band " + bounceWords(argValue(c, 0)); }},
    {"Tl", [](const ScriptItem& c) { return "band drawn from column " + arg(c, 0); }},
    {"Tr",
     [](const ScriptItem& c) {
       return "band drawn up to column " + arg(c, 0) + " (not included)";
     }},
    {"Tt", [](const ScriptItem& c) { return "bounce turns below row " + arg(c, 0); }},
    {"Tb", [](const ScriptItem& c) { return "bounce turns above row " + arg(c, 0); }},
    {"Tm",
     [](const ScriptItem& c) {
       std::string s;
       for (std::size_t i = 0; i < c.arguments.size(); ++i)
         if (c.arguments[i].value < 256) s += (s.empty() ? "" : " ") + arg(c, i);
       return s.empty() ? std::string("nothing masked") : "text passes behind colours " + s;
     }},
    {"Tv", [](const ScriptItem& c) { return "glyph starts below band row " + arg(c, 0); }},
    {"Sb",
     [](const ScriptItem& c) -> std::string {
       return (argValue(c, 0) & 0xFF) == 0 ? "screen off" : "screen on";
     }},
    {"Sw", [](const ScriptItem& c) { return "pause " + arg(c, 0) + " hundredths of a second"; }},
};

constexpr bool everyCommandHasWords() {
  for (const scroller::ScriptCommand& c : scroller::kCommands)
    if (std::none_of(std::begin(kCommandWords), std::end(kCommandWords),
                     [&](const CommandWords& w) { return w.name == c.name; }))
      return false;
#ifndef INTRO_NO_CONSTANT_NULL_TESTS  // see scroller/script_language.h
  for (const CommandWords& w : kCommandWords)
    if (w.describe == nullptr) return false;
#endif
  return true;
}
static_assert(everyCommandHasWords(), "every command of the player's table has its words");

}  // namespace

std::string describeCommand(const ScriptItem& c) {
  for (const CommandWords& w : kCommandWords)
    if (w.name == c.name) return w.describe(c);
  return c.name;
}

std::string escapeScriptBytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

}  // namespace intro::description

#include "scroller/script_reader.h"

#include "scroller/script_language.h"

namespace intro::scroller {

namespace {

constexpr std::uint8_t kOpenBracket = '[';
constexpr std::uint8_t kCloseBracket = ']';
constexpr std::uint8_t kComma = ',';
// The end marker after its "[": "[END]".
constexpr std::uint8_t kEndMarkerRest[] = {'E', 'N', 'D', kCloseBracket};

bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// A command's arguments, by its entry in kCommands; gives how many were read into args.
std::size_t readArguments(context::ShowContext& ctx, const ScriptCommand& entry,
                          std::array<std::uint16_t, kMaxArguments>& args) {
  std::size_t n = 0;
  auto read = [&](ArgumentWidth width) {
    const std::uint16_t v = readNumber(ctx);
    args[n++] = width == ArgumentWidth::Byte ? static_cast<std::uint8_t>(v) : v;
  };
  for (const CommandArgument& a : entry.arguments) read(a.width);
  if (entry.coloursFollow) {
    const int colours = ctx.image.u8(payload::field::patternLengths, args[0]);
    for (int i = 0; i < colours; ++i) read(ArgumentWidth::Byte);
  }
  return n;
}

}  // namespace

// A script without an end marker: a read past the last byte of scriptText (textPos 7,000 or
// more) gives "]", which closes any number or command being read there, and the reader then
// reports the end marker, so the script starts again from its first byte.
std::uint8_t readScriptChar(context::ShowContext& ctx) {
  const auto pos = static_cast<std::uint16_t>(ctx.image.u16(payload::field::textPos) + 1);
  ctx.image.setU16(payload::field::textPos, pos);
  return pos < payload::kScriptSize ? ctx.image.u8(payload::field::scriptText, pos) : kCloseBracket;
}

bool readPastScriptEnd(const context::ShowContext& ctx) {
  return ctx.image.u16(payload::field::textPos) >= payload::kScriptSize;
}

LetterMatch findLetter(std::uint8_t letter, const char* list) {
  for (int i = 0; list[i] != '\0'; ++i)
    if (static_cast<std::uint8_t>(list[i]) == letter) return {true, i};
  return {};
}

// A field longer than numberBuffer's five bytes is read whole, to its "," or "]"; bytes beyond
// the fifth are dropped, so the value comes from the first five bytes alone.
std::uint16_t readNumber(context::ShowContext& ctx) {
  constexpr std::size_t kBufferBytes = payload::field::numberBuffer.size;
  std::uint8_t b = readScriptChar(ctx);  // the first byte never ends the field
  ctx.image.setU8(payload::field::numberBuffer, b, 0);
  std::size_t stored = 1;
  do {
    b = readScriptChar(ctx);
    if (stored < kBufferBytes) ctx.image.setU8(payload::field::numberBuffer, b, stored++);
  } while (b != kComma && b != kCloseBracket);
  if (b == kCloseBracket) {
    // Given back: read again by the command's closing read or as the next argument's first byte.
    ctx.image.setU16(payload::field::textPos,
                     static_cast<std::uint16_t>(ctx.image.u16(payload::field::textPos) - 1));
  }
  return parseNumber(ctx);
}

std::uint16_t parseNumber(const context::ShowContext& ctx) {
  std::uint16_t value = 0;
  // Digits run at most to the buffer's end (five digits and no terminator in it: the rest of
  // the field was dropped).
  for (std::size_t i = 0; i < payload::field::numberBuffer.size; ++i) {
    const std::uint8_t b = ctx.image.u8(payload::field::numberBuffer, i);
    if (!isDigit(b)) break;
    value = static_cast<std::uint16_t>(value * 10 + (b - '0'));
  }
  return value;
}

ScriptChar processCommands(context::ShowContext& ctx, std::uint8_t ch) {
  // Every character handed back is checked against the script's end (see readScriptChar).
  auto give = [&ctx](std::uint8_t c) {
    return readPastScriptEnd(ctx) ? ScriptChar{0, true} : ScriptChar{c, false};
  };
  for (;;) {
    if (ch != kOpenBracket) return give(ch);
    const std::uint8_t b = readScriptChar(ctx);
    if (b == kOpenBracket) return give(kOpenBracket);  // "[[" is one "["
    if (b == kEndMarkerRest[0]) {  // a partial end marker yields the first byte that differs
      for (std::size_t i = 1; i < sizeof kEndMarkerRest; ++i) {
        const std::uint8_t next = readScriptChar(ctx);
        if (next != kEndMarkerRest[i]) return give(next);
      }
      return {0, true};
    }
    if (!isGroupLetter(b)) return give(b);         // the "[" is dropped
    const std::uint8_t sub = readScriptChar(ctx);  // the sub-letter, or M's separator
    // A sub-letter that is not in its group drops the "[", the group and itself.
    if (const int index = findCommand(b, sub); index >= 0) {
      const ScriptCommand& entry = kCommands[static_cast<std::size_t>(index)];
      if (entry.letter() != '\0') readScriptChar(ctx);  // the separator, not looked at
      std::array<std::uint16_t, kMaxArguments> args;
      const std::span<const std::uint16_t> given(args.data(), readArguments(ctx, entry, args));
      if (ctx.observer) ctx.observer->commandRead(entry.name, given);
      entry.operation(ctx, given);
      readScriptChar(ctx);  // the closing "]"
    }
    ch = readScriptChar(ctx);  // commands may stand back to back
  }
}

}  // namespace intro::scroller

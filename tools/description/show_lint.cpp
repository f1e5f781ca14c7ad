#include "description/show_lint.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "description/field_table.h"
#include "description/script_reading.h"
#include "description/show_checker.h"
#include "payload/payload_builder.h"
#include "scroller/script_language.h"
#include "text/nearest_name.h"

namespace intro::description {

std::string LintMessage::text() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line);
  if (column > 0) s += ":" + std::to_string(column);
  s += level == LintLevel::Error ? ": error: " : ": warning: ";
  if (!command.empty()) s += command + ": ";
  return oneLine(s + message);
}

bool LintResult::hasErrors() const {
  return std::any_of(messages.begin(), messages.end(),
                     [](const LintMessage& m) { return m.level == LintLevel::Error; });
}

bool LintResult::hasWarnings() const {
  return std::any_of(messages.begin(), messages.end(),
                     [](const LintMessage& m) { return m.level == LintLevel::Warning; });
}

namespace {

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// An argument's name in words ("first-colour" is "first colour").
std::string argumentWords(std::string_view command, std::size_t i) {
  std::string s(argumentName(command, i));
  std::replace(s.begin(), s.end(), '-', ' ');
  return s;
}

// The colours a slot's range covers: from first upward, modulo 256, to last (all 256 when they
// are equal but one, which a rotation leaves in place; for "is any used" that makes no difference).
std::vector<int> slotColours(int first, int last) {
  std::vector<int> out;
  for (int c = first;; c = (c + 1) & 0xFF) {
    out.push_back(c);
    if (c == last || out.size() == 256) return out;
  }
}

class Linter {
 public:
  Linter(LintResult& result, std::string name) : r_(result), name_(std::move(name)) {}

  void run(std::variant<payload::PayloadImage, BuildError> built) {
    const BuildSources& src = r_.sources;
    const auto* image = std::get_if<payload::PayloadImage>(&built);
    const payload::PayloadImage tables = image ? *image : payload::makeShippedPayload();
    if (!src.scriptFile.empty()) commentWarnings();
    if (!src.scriptFile.empty() && !src.script.empty()) script(tables);
    if (auto* e = std::get_if<BuildError>(&built)) {
      // The script lint has said where the end marker was lost, with the command.
      const bool said = endMarkerLost_ && e->file == src.scriptFile.string() && e->line == 0;
      // The tune's reader names every fault, not only the first that stopped the build.
      if (!src.tuneErrors.empty() && e->file == src.tuneFile.string()) {
        for (const TextError& t : src.tuneErrors)
          add(LintLevel::Error, e->file, {t.line, t.column}, "", t.message);
      } else if (!said) {
        add(LintLevel::Error, e->file, {e->line, e->column}, "", e->message);
      }
      return;
    }
    r_.image = *image;
    checkerFindings(*image);
    noTextColourWarning(*image);
    bankFontWarnings(*image);
    colourWarnings(*image);
    tuneWarning(*image);
    tuneNeverPlaysWarning(*image);
  }

 private:
  // ---- where things are ----

  TextPosition at(std::size_t pos) const {
    const auto& p = r_.sources.scriptPositions;
    if (pos < p.size()) return p[pos];
    if (p.empty()) return {1, 1};
    return {p.back().line, p.back().column + 1};  // past the last byte: just after it
  }

  std::uint8_t byte(std::size_t pos) const {
    return pos < script_.size() ? script_[pos] : static_cast<std::uint8_t>(']');
  }

  std::string bytesAt(std::size_t pos, std::size_t length) const {
    if (pos >= script_.size()) return {};
    length = std::min(length, script_.size() - pos);
    constexpr std::size_t kShown = 32;
    const std::string s =
        escapeScriptBytes(std::span(script_).subspan(pos, std::min(length, kShown)));
    return length > kShown ? s + "..." : s;
  }

  // The item as written: at least up to the "]" that the author meant to close it.
  std::string commandText(const ScriptItem& item) const {
    std::size_t end = item.pos + item.length;
    if (item.kind != ScriptItemKind::Character || byte(item.pos) == '[') {
      std::size_t close = item.pos;
      while (close < script_.size() && script_[close] != ']') ++close;
      end = std::max(end, close + 1);
    }
    return bytesAt(item.pos, end - item.pos);
  }

  void add(LintLevel level, const std::string& file, TextPosition where, std::string command,
           std::string message) {
    r_.messages.push_back(
        {level, file, where.line, where.column, std::move(command), std::move(message)});
  }

  void scriptError(const ScriptItem& item, std::string message) {
    add(LintLevel::Error, r_.sources.scriptFile.string(), at(item.pos), commandText(item),
        std::move(message));
    errorPositions_.insert(item.pos);
  }

  void scriptWarning(const ScriptItem& item, std::string message) {
    add(LintLevel::Warning, r_.sources.scriptFile.string(), at(item.pos), commandText(item),
        std::move(message));
  }

  // A message at the value of the description's line that sets key (the file as a whole when
  // no line does).
  void descriptionMessage(LintLevel level, const std::string& key, std::string message) {
    const auto line = r_.sources.keys.find(key);
    add(level, name_, line == r_.sources.keys.end() ? TextPosition{} : line->second, "",
        std::move(message));
  }

  // ---- the script ----

  void script(const payload::PayloadImage& tables) {
    script_ = r_.sources.script;
    std::vector<std::uint8_t> full(std::max(script_.size(), payload::kScriptSize), 0);
    std::copy(script_.begin(), script_.end(), full.begin());
    const auto reading = readScript(full, tables.span(payload::field::patternLengths));
    for (const ScriptItem& item : reading.items) {
      switch (item.kind) {
        case ScriptItemKind::Character:
          if (byte(item.pos) == '[' && !(item.length == 2 && item.character == '['))
            droppedBracket(item);
          break;
        case ScriptItemKind::Ignored:
          scriptError(item, inQuotes(item.name) + " is no command" + didYouMean(item.name) +
                                ": the " + item.name.substr(0, 1) + " commands are " +
                                groupCommands(item.name[0]) + "; \"[" + item.name +
                                "\" is dropped and what follows is drawn");
          break;
        case ScriptItemKind::Command:
          command(item);
          break;
        case ScriptItemKind::EndMarker:
          break;
        case ScriptItemKind::RanOff:
          endMarkerNotReached(reading);
          break;
      }
      if (item.kind == ScriptItemKind::Command) commands_.push_back(item);
      if (item.kind == ScriptItemKind::Character && !firstCharacter_) firstCharacter_ = item.pos;
    }
  }

  // " (did you mean Tc?)" for the letters of a command mistyped ("TC", "tc").
  static std::string didYouMean(const std::string& letters) {
    std::vector<std::string> names;
    for (const scroller::ScriptCommand& c : scroller::kCommands) names.emplace_back(c.name);
    const std::string near = text::nearestName(letters, names);
    return near.empty() ? "" : " (did you mean " + near + "?)";
  }

  static std::string groupCommands(char group) {
    std::string s;
    const auto letters = subLetters(group);
    for (std::size_t i = 0; i < letters.size(); ++i)
      s += (i ? (i + 1 == letters.size() ? " and " : ", ") : "") + std::string(1, group) +
           letters[i];
    return s;
  }

  void droppedBracket(const ScriptItem& item) {
    const std::uint8_t b = byte(item.pos + 1);
    if (b == 'E') {
      const std::string dropped = bytesAt(item.pos, item.length - 1);
      scriptError(item,
                  "an end marker taken apart: the end marker is exactly \"[END]\"; here the "
                  "reader drops " +
                      inQuotes(dropped) + " and draws " +
                      inQuotes(bytesAt(item.pos + item.length - 1, 1)));
      return;
    }
    const std::string shown = bytesAt(item.pos + 1, 1);
    std::string why;
    if (b == ' ')
      why = "a command's letters follow \"[\" at once, with no space";
    else if (std::isalpha(b))
      why = inQuotes("[" + shown) + " is no command" + didYouMean(bytesAt(item.pos + 1, 2)) +
            ": commands start with [C, [M, [P, [T or [S, in capitals";
    else
      why = inQuotes("[" + shown) + " starts no command";
    scriptError(item, why +
                          "; the \"[\" is dropped and what follows drawn as text (\"[[\" draws "
                          "a \"[\")");
  }

  // One error per command, the first that applies, in reading order.
  void command(const ScriptItem& c) {
    const std::string& n = c.name;
    const std::size_t expected = c.arguments.size();  // what the reader took, Tg's colours too
    const std::size_t fixed = static_cast<std::size_t>(fixedArgumentCount(n));
    auto argumentList = [&] {
      std::string s;
      for (std::size_t i = 0; i < fixed; ++i) s += (i ? ", " : "") + argumentWords(n, i);
      if (n == "Tg") s += ", then the pattern's colours";
      return s;
    };
    const std::string takes =
        inQuotes(n) + " takes " +
        (n == "Tg" ? std::string("a pattern and its colours")
                   : std::to_string(fixed) + (fixed == 1 ? " argument (" : " arguments (") +
                         argumentList() + ")");
    // The separator: one byte of any value, skipped; a "]", "," or digit there is a typo.
    const std::size_t sepPos = c.pos + (n == "M" ? 2 : 3);
    const std::uint8_t sep = byte(sepPos);
    if (sep == ']' || sep == ',' || std::isdigit(sep)) {
      scriptError(c, sep == ']' ? takes +
                                      "; with none, the reader takes the \"]\" as the "
                                      "separator and reads the text after it as the argument"
                                : "no separator after " + inQuotes(n) + ": the reader skips " +
                                      inQuotes(bytesAt(sepPos, 1)) +
                                      " as the separator and reads the argument from the byte "
                                      "after it (write a space)");
      return;
    }
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      const ScriptArgument& a = c.arguments[i];
      const std::string field = bytesAt(a.pos, a.fieldBytes);
      const std::string what = "the " + argumentWords(n, i);
      const std::uint8_t first = byte(a.pos);
      if (first == ']') {
        scriptError(c, takes + "; " + std::to_string(i) +
                           " given, so the reader takes the \"]\" "
                           "as the start of the next and reads on into the text");
        return;
      }
      if (first == ',') {
        scriptError(c, "an empty field for " + what +
                           ": the reader takes its \",\" as the "
                           "field's first byte and reads on into the "
                           "next field");
        return;
      }
      const bool digitsOnly =
          a.fieldBytes > 0 &&
          std::all_of(
              script_.begin() + static_cast<std::ptrdiff_t>(std::min(a.pos, script_.size())),
              script_.begin() +
                  static_cast<std::ptrdiff_t>(std::min(a.pos + a.fieldBytes, script_.size())),
              [](std::uint8_t b) { return std::isdigit(b); });
      const bool swallows =
          field.find('[') != std::string::npos || a.pos + a.fieldBytes > script_.size();
      if (swallows) {
        scriptError(c, "the field for " + what + " runs on into the text (" + inQuotes(field) +
                           "): a \"]\" or \",\" is missing");
        return;
      }
      if (!digitsOnly) {
        scriptError(c, inQuotes(field) + " is not a number (" + what +
                           "); the reader takes it as " + std::to_string(a.value) +
                           (first == ' ' ? " (no spaces in or between arguments)" : ""));
        return;
      }
      if (a.fieldBytes > 4) {
        scriptError(c, inQuotes(field) + " has more than 4 digits; the reader holds 4 (0 to 9999)");
        return;
      }
      if (argumentIsByte(n, i) && a.value > 255) {
        scriptError(c, std::to_string(a.value) + " does not fit in " + what +
                           ", a byte: the reader uses " + std::to_string(a.value & 0xFF) +
                           " (0 to 255)");
        return;
      }
    }
    // Too many arguments: the closing read took the first byte of the surplus.
    const std::size_t closing = c.pos + c.length - 1;
    if (byte(closing) != ']' && expected > 0) {
      std::size_t end = closing;
      while (end < script_.size() && script_[end] != ']') ++end;
      scriptError(c, takes + "; the reader ends the command after " + std::to_string(expected) +
                         " and draws " + inQuotes(bytesAt(closing + 1, end - closing)) +
                         " as text");
    }
  }

  void endMarkerNotReached(const ScriptReading& reading) {
    endMarkerLost_ = true;
    const std::string text(script_.begin(), script_.end());
    const std::size_t marker = text.find("[END]");
    if (marker == std::string::npos) {
      std::string why;
      if (endMarkerCommentLine_ > 0)
        why = "; the one on line " + std::to_string(endMarkerCommentLine_) +
              " is in a comment (the line starts with \"#\")";
      add(LintLevel::Error, r_.sources.scriptFile.string(), at(script_.size()), "",
          "the script has no end marker \"[END]\"" + why);
      return;
    }
    for (const ScriptItem& item : reading.items) {
      if (!(item.pos <= marker && marker < item.pos + item.length)) continue;
      const TextPosition m = at(marker);
      const std::string where =
          " the end marker on line " + std::to_string(m.line) + ":" + std::to_string(m.column);
      scriptError(item, (item.kind == ScriptItemKind::Command
                             ? "the command reads on over" + where
                             : inQuotes(bytesAt(item.pos, item.length)) + " takes apart" + where) +
                            ", so the reader never reaches it");
      return;
    }
    add(LintLevel::Error, r_.sources.scriptFile.string(), at(marker), "",
        "the script reader never reaches its end marker \"[END]\"");
  }

  // ---- what `check` finds in the built payload ----

  // A fault that one cause leads to at many places (a setting that every font command meets) is
  // said once, at the first, with how many more there are.
  void checkerFindings(const payload::PayloadImage& image) {
    std::map<std::string, std::pair<std::size_t, std::vector<TextPosition>>> said;
    auto once = [&](const std::string& file, TextPosition where, std::string command,
                    const std::string& message) {
      auto [it, fresh] =
          said.try_emplace(file + "\n" + message, r_.messages.size(), std::vector<TextPosition>{});
      if (fresh)
        add(LintLevel::Error, file, where, std::move(command), message);
      else
        it->second.second.push_back(where);
    };
    for (const Finding& f : checkShow(image)) {
      if (f.scriptPos != Finding::kNoScriptPos && !r_.sources.scriptFile.empty()) {
        if (errorPositions_.count(f.scriptPos)) continue;  // said already, in the author's words
        const auto item = std::find_if(commands_.begin(), commands_.end(),
                                       [&](const ScriptItem& c) { return c.pos == f.scriptPos; });
        once(r_.sources.scriptFile.string(), at(f.scriptPos),
             item == commands_.end() ? "" : commandText(*item), f.what);
        continue;
      }
      // A note's fault is at its place in the tune file.
      const auto& notes = r_.sources.tuneNotePositions;
      if (f.tuneNote >= 0 && static_cast<std::size_t>(f.tuneNote) < notes.size()) {
        once(r_.sources.tuneFile.string(), notes[static_cast<std::size_t>(f.tuneNote)], "",
             f.where + ": " + f.what);
        continue;
      }
      // A setting's fault is at the line that sets it (the first of its settings that a line
      // sets), named as the author wrote it, without the payload's offsets.
      const auto set =
          std::find_if(f.settings.begin(), f.settings.end(),
                       [&](const std::string& k) { return r_.sources.keys.count(k) > 0; });
      std::string what = f.where.substr(0, f.where.find(" (data offset"));
      if (set != f.settings.end()) what = *set;
      const auto line =
          set == f.settings.end() ? r_.sources.keys.end() : r_.sources.keys.find(*set);
      once(name_, line == r_.sources.keys.end() ? TextPosition{} : line->second, "",
           what + ": " + f.what);
    }
    for (const auto& [key, entry] : said) {
      const auto& [index, more] = entry;
      if (more.empty()) continue;
      std::string lines;
      for (std::size_t i = 0; i < more.size() && i < 5; ++i)
        lines +=
            (i ? ", " : "") + std::to_string(more[i].line) + ":" + std::to_string(more[i].column);
      r_.messages[index].message += " (and " + std::to_string(more.size()) + " more place" +
                                    (more.size() == 1 ? "" : "s") + ": " + lines +
                                    (more.size() > 5 ? ", ..." : "") + ")";
    }
  }

  // ---- warnings ----

  // A "#" that starts a line makes the line a comment. Comments are written "# ..."; a "#" with
  // text right after it, below a line of text or in front of commands, looks like script that the
  // author meant to show ("#1 in the charts!").
  void commentWarnings() {
    const std::string_view text = withoutByteOrderMark(r_.sources.scriptText);
    bool textBefore = false;
    int line = 0;
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view body = text.substr(start, end - start);
      if (body.ends_with('\r')) body.remove_suffix(1);
      ++line;
      const bool comment = body.starts_with('#');
      if (comment && endMarkerCommentLine_ == 0 && body.find("[END]") != std::string_view::npos)
        endMarkerCommentLine_ = line;
      if (comment && body.size() > 1 && body[1] != ' ' && body[1] != '#' && body[1] != '\t') {
        const bool brackets = body.find('[') != std::string_view::npos;
        if (textBefore || brackets)
          add(LintLevel::Warning, r_.sources.scriptFile.string(), {line, 1}, "",
              inQuotes(body.substr(0, std::min<std::size_t>(body.size(), 32))) +
                  (body.size() > 32 ? "..." : "") +
                  ": the line starts with \"#\", so it is a comment and not drawn" +
                  (brackets ? ", its commands not read" : "") +
                  "; to draw a \"#\" at the start of a line write \"\\x23\", and write "
                  "comments as \"# ...\"");
      }
      if (!comment) textBefore = !body.empty();
      start = end + 1;
    }
  }

  // Every letter colour starts as 0, which is transparent: without a colour command (or
  // cellColours in the description) no letter is ever drawn.
  void noTextColourWarning(const payload::PayloadImage& image) {
    if (r_.sources.scriptFile.empty()) return;
    for (const ScriptItem& c : commands_)
      if (c.name == "Tc" || c.name == "Ti" || c.name == "Tg") return;
    const auto cells = image.span(payload::field::cellColours);
    if (std::any_of(cells.begin(), cells.end(), [](std::uint8_t b) { return b != 0; })) return;
    if (!firstCharacter_) return;  // nothing to draw
    add(LintLevel::Warning, r_.sources.scriptFile.string(), at(*firstCharacter_), "",
        "no [Tc], [Ti] or [Tg] command gives the letters a colour, and every letter colour starts "
        "as 0, which is transparent: no text is drawn (put [Tc 15] or [Ti 1,64] in front of the "
        "text)");
  }

  void bankFontWarnings(const payload::PayloadImage& image) {
    for (int k = 0; k < payload::kBankFonts; ++k) {
      const int height = r_.sources.bankFontHeights[static_cast<std::size_t>(k)];
      if (height == 0) continue;
      const int n = k + 3;
      const std::string key = "bankFont " + std::to_string(k);
      // Drawn dark on light, a sheet's glyphs are taken as blocks with the letters cut out: most
      // of a font's pixels are background.
      const auto glyphs =
          image.fontBank().subspan(static_cast<std::size_t>(k) * payload::kBankFontSize,
                                   static_cast<std::size_t>(256 * height));
      std::size_t set = 0;
      for (std::uint8_t row : glyphs) set += static_cast<std::size_t>(std::popcount(row));
      if (2 * set > 8 * glyphs.size())
        descriptionMessage(LintLevel::Warning, key,
                           "most of the sheet is light, and light pixels are the glyphs' pixels: "
                           "its letters come out dark in light blocks; draw light glyphs on a "
                           "dark background (or invert the sheet)");
      const unsigned source =
          image.u16(payload::field::fontSources, static_cast<std::size_t>(n)) & 0xFF;
      if (source != 0) {
        descriptionMessage(LintLevel::Warning, key,
                           "no font number uses bank font " + std::to_string(k) + ": font " +
                               std::to_string(n) + " takes the BIOS font of selector " +
                               std::to_string(source) + " (fontSources entry " + std::to_string(n) +
                               " must be 0 for the bank)");
        continue;
      }
      bool selected = image.u8(payload::field::fontNumber) == n;
      for (const ScriptItem& c : commands_)
        selected |= c.name == "Tf" && !c.arguments.empty() && (c.arguments[0].value & 0xFF) == n;
      if (!selected)
        descriptionMessage(LintLevel::Warning, key,
                           "bank font " + std::to_string(k) + " is font " + std::to_string(n) +
                               ", which neither fontNumber nor a [Tf " + std::to_string(n) +
                               "] command selects");
    }
  }

  // The player plays whole timer ticks: a note whose length falls between two is cut short (or,
  // below one tick, drawn out), so the tune runs faster than written. One warning for the tune,
  // at its first such note.
  void tuneWarning(const payload::PayloadImage& image) {
    const auto& positions = r_.sources.tuneNotePositions;
    if (r_.sources.tuneFile.empty()) return;
    const auto notes = payload::tuneNotesOf(image);
    int count = 0;
    std::size_t first = 0;
    double firstExact = 0;
    unsigned firstPlayed = 0;
    for (std::size_t k = 0; k < notes.size(); ++k) {
      const double exact = notes[k].length / 48.0;
      const unsigned played = std::max(1u, notes[k].length / 48u);
      if (exact > 0 && std::abs(played - exact) / exact > 0.02) {
        if (count++ == 0) first = k, firstExact = exact, firstPlayed = played;
      }
    }
    if (count == 0) return;
    char what[200];
    const double change = (firstExact / firstPlayed - 1) * 100;
    std::snprintf(what, sizeof what,
                  "the player plays whole timer ticks, so %d note%s of the tune play%s off %s "
                  "time; the first, %.2f ticks long, plays %u (%.0f %% %s)",
                  count, count == 1 ? "" : "s", count == 1 ? "s" : "", count == 1 ? "its" : "their",
                  firstExact, firstPlayed, std::abs(change), change > 0 ? "fast" : "slow");
    add(LintLevel::Warning, r_.sources.tuneFile.string(),
        first < positions.size() ? positions[first] : TextPosition{}, "",
        std::string(what) +
            "; at T68, T91 or T136 every value down to sixteenths plays as "
            "written (docs/authoring.md, \"Tempo and timer ticks\")");
  }

  // A tune that musicOn does not start and no [M] command switches on never sounds (a script
  // may stop the tune with [M 0] but forget the [M 1] that starts it).
  void tuneNeverPlaysWarning(const payload::PayloadImage& image) {
    if (r_.sources.tuneFile.empty() || image.u8(payload::field::musicOn) != 0) return;
    if (payload::tuneNotesOf(image).empty()) return;
    for (const ScriptItem& c : commands_)
      if (c.name == "M" && (c.arguments.empty() || (c.arguments[0].value & 0xFF) != 0)) return;
    descriptionMessage(LintLevel::Warning, "tune",
                       "the tune never plays: musicOn is 0 and no [M 1] or [M 2] in the script "
                       "starts it");
  }

  // A slot's delay is a signed byte: 128 to 255 read as negative, which steps every frame.
  static std::string delayWarning(unsigned delay) {
    if (delay < 128) return "";
    return "a delay of " + std::to_string(delay) + " is read as " +
           std::to_string(static_cast<int>(delay) - 256) +
           " and steps every frame, as 0 and 1 do; the slowest is 127 (a step every 3.6 s)";
  }

  void colourWarnings(const payload::PayloadImage& image) {
    std::array<bool, 256> inPicture{}, inText{}, setByPc{};
    for (std::uint8_t p : image.picturePixels()) inPicture[p] = true;
    auto arg = [](const ScriptItem& c, std::size_t i) -> unsigned {
      return i < c.arguments.size() ? c.arguments[i].value : 0;
    };
    for (const ScriptItem& c : commands_) {
      if (c.name == "Tc") inText[arg(c, 0) & 0xFF] = true;
      if (c.name == "Ti") {
        const unsigned p = arg(c, 0) % 9;
        for (unsigned k = 0; k <= image.u8(payload::field::patternLengths, p); ++k)
          inText[(arg(c, 1) + k) & 0xFF] = true;
      }
      if (c.name == "Tg")
        for (std::size_t i = 1; i < c.arguments.size(); ++i) inText[arg(c, i) & 0xFF] = true;
      if (c.name == "Pc") setByPc[arg(c, 0) & 0xFF] = true;
    }
    auto anyUsed = [&](int first, int last) {
      for (int colour : slotColours(first, last))
        if (inPicture[static_cast<std::size_t>(colour)] || inText[static_cast<std::size_t>(colour)])
          return true;
      return false;
    };
    for (int s = 0; s < 16; ++s) {
      const std::string key = "slot " + std::to_string(s);
      if (!r_.sources.keys.count(key) || image.u8(payload::field::cycleMode, s) == 2) continue;
      if (const std::string pace = delayWarning(image.u8(payload::field::cycleDelay, s));
          !pace.empty())
        descriptionMessage(LintLevel::Warning, key, "slot " + std::to_string(s) + ": " + pace);
      const int first = image.u8(payload::field::cycleFirst, s),
                last = image.u8(payload::field::cycleLast, s);
      if (!anyUsed(first, last))
        descriptionMessage(LintLevel::Warning, key,
                           "slot " + std::to_string(s) + " cycles colours " +
                               std::to_string(first) + " to " + std::to_string(last) +
                               ", which neither the picture nor the text uses");
    }
    if (r_.sources.keys.count("maskColours"))
      for (int i = 0; i < 8; ++i) {
        const unsigned m = image.u16(payload::field::maskColours, static_cast<std::size_t>(i));
        if (m < 256 && !inPicture[m])
          descriptionMessage(LintLevel::Warning, "maskColours",
                             "mask colour " + std::to_string(m) +
                                 " is in no pixel of the picture, so it hides nothing");
      }
    const int paletteColours = r_.sources.pictureColours;
    for (const ScriptItem& c : commands_) {
      if (errorPositions_.count(c.pos)) continue;
      if (c.name == "Cc" && (arg(c, 3) & 0xFF) != 2 &&
          !anyUsed(static_cast<int>(arg(c, 1) & 0xFF), static_cast<int>(arg(c, 2) & 0xFF)))
        scriptWarning(c, "the slot cycles colours " + std::to_string(arg(c, 1) & 0xFF) + " to " +
                             std::to_string(arg(c, 2) & 0xFF) +
                             ", which neither the picture nor the text uses");
      if (c.name == "Cs" || (c.name == "Cc" && (arg(c, 3) & 0xFF) != 2))
        if (const std::string pace = delayWarning(arg(c, c.name == "Cs" ? 1 : 4) & 0xFF);
            !pace.empty())
          scriptWarning(c, pace);
      if (c.name == "Tm")
        for (std::size_t i = 0; i < c.arguments.size(); ++i)
          if (arg(c, i) < 256 && !inPicture[arg(c, i)])
            scriptWarning(c, "mask colour " + std::to_string(arg(c, i)) +
                                 " is in no pixel of the picture, so it hides nothing");
      if (c.name == "Pc" && !inPicture[arg(c, 0) & 0xFF] && !inText[arg(c, 0) & 0xFF])
        scriptWarning(c, "colour " + std::to_string(arg(c, 0) & 0xFF) +
                             " is neither in the picture nor in the text");
      if (c.name == "Tc" && (arg(c, 0) & 0xFF) == 0)
        scriptWarning(c, "colour 0 is transparent: the letters are not drawn");
      std::vector<unsigned> letters;
      if (c.name == "Tc") letters.push_back(arg(c, 0) & 0xFF);
      if (c.name == "Tg")
        for (std::size_t i = 1; i < c.arguments.size(); ++i) letters.push_back(arg(c, i) & 0xFF);
      for (unsigned colour : letters)
        if (static_cast<int>(colour) >= paletteColours && !setByPc[colour]) {
          scriptWarning(c, "the picture's palette has " + std::to_string(paletteColours) +
                               " colours, so colour " + std::to_string(colour) +
                               " is black unless a Pc command sets it");
          break;
        }
    }
  }

  LintResult& r_;
  std::string name_;
  std::vector<std::uint8_t> script_;
  std::vector<ScriptItem> commands_;
  std::optional<std::size_t> firstCharacter_;  // where the first character to draw starts
  std::set<std::size_t> errorPositions_;
  bool endMarkerLost_ = false;
  int endMarkerCommentLine_ = 0;  // the first comment line that holds "[END]"
};

}  // namespace

LintResult lintShow(std::string_view text, const std::filesystem::path& baseDir,
                    const std::string& name) {
  LintResult result;
  auto built = buildShow(text, baseDir, name, &result.sources);
  Linter(result, name).run(std::move(built));
  return result;
}

LintResult lintDescription(const std::filesystem::path& description) {
  LintResult result;
  auto built = buildShowFile(description, &result.sources);
  Linter(result, description.string()).run(std::move(built));
  return result;
}

}  // namespace intro::description

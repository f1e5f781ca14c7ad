#include "description/mml_tune.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>

namespace intro::description {

namespace {

constexpr int kMinTempo = 32, kMaxTempo = 255, kMaxValue = 64, kMaxDots = 3;
constexpr int kMaxOctave = 8;
constexpr std::uint32_t kMaxLength48 = 12287;  // 255 ticks: the tick count fits in 8 bits
// Articulation index for MN, ML and MS (the tenths that sound are 10 minus the index): BASIC's
// normal 7/8 and staccato 3/4 taken to the nearest tenths the player has.
constexpr int kNormal = 1, kLegato = 0, kStaccato = 3;
// Semitone of each note letter A to G.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

class MmlReader {
 public:
  explicit MmlReader(std::string_view text) : text_(text) {}

  TuneReading read() {
    // A text that is not a tune at all (a picture named by mistake) is not read to its end.
    constexpr std::size_t kMostFaults = 100;
    while (true) {
      skipBlanks();
      if (atEnd()) return std::move(reading_);
      // A fault is reported at the command it is in, even when the command's number would be
      // looked for on a later line.
      const TextPosition here{line_, static_cast<int>(pos_ - lineStart_) + 1};
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
      std::string problem;
      if (!command(c, problem)) {
        if (reading_.errors.size() + 1 == kMostFaults) {
          problem +=
              " (and the rest of the tune is not read: " + std::to_string(kMostFaults) + " faults)";
          reading_.errors.push_back({here.line, problem, here.column});
          return std::move(reading_);
        }
        reading_.errors.push_back({here.line, problem, here.column});
        if (stop_) return std::move(reading_);
      }
      reading_.notePositions.resize(reading_.notes.size(), here);
    }
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const {
    return atEnd() ? '\0'
                   : static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
  }
  void skipBlanks() {
    while (!atEnd()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        lineStart_ = ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == ';') {
        ++pos_;
      } else if (c == '\'') {
        while (!atEnd() && text_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }
  // A decimal number right here; false when there is none.
  bool number(long& value) {
    skipBlanks();
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > 1000000) value = 1000000;
    }
    return true;
  }
  int dots() {
    int n = 0;
    skipBlanks();
    while (peek() == '.') {
      ++pos_;
      ++n;
      skipBlanks();
    }
    return n;
  }
  bool numberIn(const char* what, long lo, long hi, long& value, std::string& problem) {
    if (!number(value)) {
      problem = std::string(what) + " needs a number";
      return false;
    }
    if (value < lo || value > hi) {
      problem = std::string(what) + " " + std::to_string(value) + " is outside " +
                std::to_string(lo) + " to " + std::to_string(hi);
      return false;
    }
    return true;
  }
  // The length of the note being read: ":N", or an optional value with dots.
  bool length(std::uint32_t& len48, std::string& problem) {
    long n = defaultValue_;
    int d = defaultDots_;
    long v;
    if (number(v)) {
      if (v < 1 || v > kMaxValue) {
        problem = "note length " + std::to_string(v) + " is outside 1 to 64";
        return false;
      }
      n = v;
      d = 0;
    }
    d += dots();
    if (d > kMaxDots) {
      problem = "more than " + std::to_string(kMaxDots) + " dots";
      return false;
    }
    len48 = mmlLength48(tempo_, static_cast<int>(n), d);
    skipBlanks();
    if (peek() == ':') {
      ++pos_;
      if (!numberIn("a length in 48ths of a tick", 0, 65535, v, problem)) return false;
      len48 = static_cast<std::uint32_t>(v);
      return true;
    }
    if (len48 > kMaxLength48) {
      problem = "the note lasts longer than 255 timer ticks (about 14 seconds)";
      return false;
    }
    return true;
  }
  bool tuneFull(std::string& problem) {
    if (reading_.notes.size() < static_cast<std::size_t>(payload::kMaxNotes)) return false;
    problem = "more than " + std::to_string(payload::kMaxNotes) + " notes (the most a tune holds)";
    stop_ = true;
    return true;
  }
  bool add(int semitone, int octave, std::string& problem) {
    if (tuneFull(problem)) return false;
    std::uint32_t len48;
    if (!length(len48, problem)) return false;
    if (octave < 0 || octave > kMaxOctave) {
      problem = "the note falls outside octaves 0 to 8";
      return false;
    }
    payload::NoteBytes n;
    n.octave = static_cast<std::uint8_t>(octave);
    n.tone = static_cast<std::uint8_t>(((semitone < 0 ? 0 : semitone + 1) << 4) | articulation_);
    n.length = static_cast<std::uint16_t>(len48);
    reading_.notes.push_back(n);
    return true;
  }

  bool command(char c, std::string& problem) {
    long v;
    if (c >= 'A' && c <= 'G') {
      int semitone = kLetterSemitone[c - 'A'];
      int octave = octave_;
      // A "#" is the sharp only right after its letter: after a blank it is a comment mistyped.
      const bool sharp = peek() == '#';
      skipBlanks();
      if (sharp || peek() == '+') {
        ++pos_;
        if (++semitone == 12) semitone = 0, ++octave;
      } else if (peek() == '-') {
        ++pos_;
        if (--semitone < 0) semitone = 11, --octave;
      }
      return add(semitone, octave, problem);
    }
    switch (c) {
      case 'N':
        if (!numberIn("N", 0, 12 * (kMaxOctave + 1), v, problem)) return false;
        return v == 0
                   ? add(-1, octave_, problem)
                   : add(static_cast<int>((v - 1) % 12), static_cast<int>((v - 1) / 12), problem);
      case 'P':
      case 'R':
        return add(-1, octave_, problem);
      case 'O':
        if (!numberIn("octave", 0, kMaxOctave, v, problem)) return false;
        octave_ = static_cast<int>(v);
        return true;
      case '>':
        if (octave_ == kMaxOctave) return (problem = "> above octave 8", false);
        ++octave_;
        return true;
      case '<':
        if (octave_ == 0) return (problem = "< below octave 0", false);
        --octave_;
        return true;
      case 'T':
        if (!numberIn("tempo", kMinTempo, kMaxTempo, v, problem)) return false;
        tempo_ = static_cast<int>(v);
        return true;
      case 'L':
        if (!numberIn("L", 1, kMaxValue, v, problem)) return false;
        defaultValue_ = static_cast<int>(v);
        defaultDots_ = dots();
        return true;
      case 'Q':
        if (!numberIn("Q", 0, 15, v, problem)) return false;
        articulation_ = static_cast<int>(v);
        return true;
      case 'M': {
        skipBlanks();
        const char m = peek();
        ++pos_;
        if (m == 'N')
          articulation_ = kNormal;
        else if (m == 'L')
          articulation_ = kLegato;
        else if (m == 'S')
          articulation_ = kStaccato;
        else if (m != 'F' && m != 'B')
          return (problem = "M is followed by N, L, S, F or B", false);
        return true;
      }
      case '@': {
        long o, t, len;
        if (!numberIn("@ octave", 0, 255, o, problem)) return false;
        skipBlanks();
        if (peek() != ',') return (problem = "@ takes octave,tone,length", false);
        ++pos_;
        if (!numberIn("@ tone", 0, 255, t, problem)) return false;
        skipBlanks();
        if (peek() != ',') return (problem = "@ takes octave,tone,length", false);
        ++pos_;
        if (!numberIn("@ length", 0, 65535, len, problem)) return false;
        if (tuneFull(problem)) return false;
        reading_.notes.push_back({static_cast<std::uint8_t>(o), static_cast<std::uint8_t>(t),
                                  static_cast<std::uint16_t>(len)});
        return true;
      }
      case '#':
      case '/':
        // The comment of a show description or of C: the tune's comment character is "'". The
        // rest of the line is taken as the comment it was meant to be.
        while (!atEnd() && text_[pos_] != '\n') ++pos_;
        problem = std::string("\"") + c +
                  "\" is not a tune command; a comment starts with \"'\" and runs to the end of "
                  "the line";
        return false;
      default:
        problem = std::string("\"") + c + "\" is not a tune command";
        return false;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0, lineStart_ = 0;
  int line_ = 1;
  int tempo_ = 120, octave_ = 4, defaultValue_ = 4, defaultDots_ = 0, articulation_ = kNormal;
  bool stop_ = false;  // the tune is full: nothing more is read
  TuneReading reading_;
};

struct NoteValue {
  int n, dots;
  bool operator==(const NoteValue&) const = default;
};

// The lengths an author writes at a tempo: whole to 64th notes with up to two dots, and triplets,
// the plainest way of writing each first.
std::map<std::uint32_t, NoteValue> valuesAt(int tempo) {
  std::map<std::uint32_t, NoteValue> out;
  for (int d = 0; d <= 2; ++d)
    for (int n : {4, 8, 2, 16, 1, 32, 64}) out.emplace(mmlLength48(tempo, n, d), NoteValue{n, d});
  for (int n : {12, 6, 24, 3, 48}) out.emplace(mmlLength48(tempo, n, 0), NoteValue{n, 0});
  return out;
}

}  // namespace

std::uint32_t mmlLength48(int tempo, int n, int dots) {
  // A whole note lasts 240 / tempo seconds; a tick is 65,536 / 1,193,180 s; dots add halves.
  const std::uint64_t num = 240ull * 48 * 1193180 * ((2ull << dots) - 1);
  const std::uint64_t den = static_cast<std::uint64_t>(tempo) * n * 65536 * (1ull << dots);
  return static_cast<std::uint32_t>((num + den / 2) / den);
}

TuneReading readMmlTune(std::string_view text) { return MmlReader(text).read(); }

std::variant<std::vector<payload::NoteBytes>, TextError> parseMmlTune(std::string_view text) {
  TuneReading r = readMmlTune(text);
  if (!r.errors.empty()) return r.errors.front();
  return std::move(r.notes);
}

std::string notesToMml(std::span<const payload::NoteBytes> notes) {
  // The tempo at which the most notes have a value an author writes, and among those the one that
  // writes them shortest (a quarter note needs no number).
  int tempo = 120;
  std::size_t bestMatched = 0, bestCharacters = 0;
  for (int t = kMinTempo; t <= kMaxTempo; ++t) {
    const auto values = valuesAt(t);
    std::size_t matched = 0, characters = 0;
    for (const payload::NoteBytes& n : notes) {
      const auto v = values.find(n.length);
      if (v == values.end()) continue;
      ++matched;
      characters += static_cast<std::size_t>(v->second.dots) + (v->second.n == 4   ? 0
                                                                : v->second.n < 10 ? 1
                                                                                   : 2);
    }
    if (matched > bestMatched ||
        (matched == bestMatched && matched > 0 && characters < bestCharacters))
      bestMatched = matched, bestCharacters = characters, tempo = t;
  }
  const auto values = valuesAt(tempo);
  auto valueOf = [&](const payload::NoteBytes& n) -> std::optional<NoteValue> {
    const auto v = values.find(n.length);
    return v == values.end() ? std::nullopt : std::optional(v->second);
  };
  // What a letter can write: octaves 0 to 8 and a place in the octave (or a rest); anything else
  // is written as stored, with "@".
  auto plain = [](const payload::NoteBytes& n) {
    return n.octave <= kMaxOctave && (n.tone >> 4) <= 12;
  };
  auto valueText = [](NoteValue v) {
    return std::to_string(v.n) + std::string(static_cast<std::size_t>(v.dots), '.');
  };
  auto articulationText = [](int art) {
    return art == kNormal     ? std::string("MN")
           : art == kLegato   ? std::string("ML")
           : art == kStaccato ? std::string("MS")
                              : "Q" + std::to_string(art);
  };
  static constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};

  // It starts at the first plain note's octave, articulation and value.
  int octave = 4, articulation = kNormal;
  NoteValue length{4, 0};
  const auto first = std::find_if(notes.begin(), notes.end(), plain);
  if (first != notes.end()) {
    octave = first->octave;
    articulation = first->tone & 0x0F;
    if (const auto v = valueOf(*first)) length = *v;
  }
  std::string out = "' " + std::to_string(notes.size()) + " notes\nT" + std::to_string(tempo) +
                    " O" + std::to_string(octave) + " L" + valueText(length) + " " +
                    articulationText(articulation) + "\n";
  std::string line;
  auto put = [&](const std::string& s) {
    if (line.size() + s.size() > 72) out += line + "\n", line.clear();
    line += (line.empty() ? "" : " ") + s;
  };
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const payload::NoteBytes& n = notes[i];
    if (!plain(n)) {
      put("@" + std::to_string(n.octave) + "," + std::to_string(n.tone) + "," +
          std::to_string(n.length));
      continue;
    }
    const int high = n.tone >> 4, art = n.tone & 0x0F;
    if (art != articulation) put(articulationText(articulation = art));
    if (n.octave != octave) {
      const int step = n.octave - octave;
      put(step == 1 ? ">" : step == -1 ? "<" : "O" + std::to_string(n.octave));
      octave = n.octave;
    }
    std::string s = high == 0 ? "P" : kNames[high - 1];
    const auto v = valueOf(n);
    if (!v) {
      // A length no value writes, in 48ths of a tick.
      s += ":" + std::to_string(n.length);
    } else if (!(*v == length)) {
      // A run of notes of another value changes the length that goes without saying.
      const bool run = i + 2 < notes.size() && plain(notes[i + 1]) && plain(notes[i + 2]) &&
                       valueOf(notes[i + 1]) == v && valueOf(notes[i + 2]) == v;
      if (run) {
        put("L" + valueText(length = *v));
      } else {
        // A number of its own; the dots of the length that goes without saying do not add.
        s += std::to_string(v->n) + std::string(static_cast<std::size_t>(v->dots), '.');
      }
    }
    put(s);
    // Rests end phrases: a line ends after one once it is long enough.
    if (high == 0 && line.size() >= 48) out += line + "\n", line.clear();
  }
  if (!line.empty()) out += line + "\n";
  return out;
}

double tuneSeconds(std::span<const payload::NoteBytes> notes) {
  std::uint64_t ticks = 0;
  for (const payload::NoteBytes& n : notes) ticks += std::max<std::uint64_t>(1, n.length / 48);
  return static_cast<double>(ticks) * 65536.0 / 1193180.0;
}

}  // namespace intro::description

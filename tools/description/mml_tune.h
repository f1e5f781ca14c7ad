// Tunes as text in the music macro language of BASIC's PLAY statement, the notation people already
// write for the PC speaker:
//
//   O0..O8 octave (O3 starts with middle C, as in BASIC), > and < one octave up or down
//   C D E F G A B, then # or + (sharp) or - (flat), then a length 1..64 and dots: a note
//   N0..N108 a note by number (N1 is C of octave 0; N0 is a rest)
//   P or R, then a length and dots: a rest
//   L1..L64 the length of notes written without one; T32..T255 quarter notes a minute
//   MN normal (9 tenths sound), ML legato (all of it), MS staccato (7 tenths); MF, MB are ignored
//   ' starts a comment that runs to the end of the line; spaces and line breaks do not matter
//
// Two additions make any stored tune writable: Q0..Q15 picks the articulation index itself
// (0 sounds the whole note, 10 none of it), and ":N" after a note or rest gives its length in
// 48ths of a timer tick instead of its musical value; "@octave,tone,length" is one note exactly
// as stored. A note's length is its musical value at the tempo, rounded to the nearest 48th of a
// tick (the player plays whole ticks: at T136 a quarter note is 8 ticks).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "description/script_file.h"
#include "payload/payload_builder.h"

namespace intro::description {

// A reading of a tune's text: its notes, where each stands, and every fault, in the text's order.
// After a fault the reader goes on with the next command (after a "#" that stands for "'", with the
// next line), so that one run names them all.
struct TuneReading {
  std::vector<payload::NoteBytes> notes;
  std::vector<TextPosition> notePositions;  // where each note's command starts
  std::vector<TextError> errors;            // each with its line and column
};
TuneReading readMmlTune(std::string_view text);

// The notes, or the first fault.
std::variant<std::vector<payload::NoteBytes>, TextError> parseMmlTune(std::string_view text);

// The notes as such text, parsed back to the same notes byte for byte.
std::string notesToMml(std::span<const payload::NoteBytes> notes);

// Length in 48ths of a tick of a note of value 1/n with the given dots at a tempo.
std::uint32_t mmlLength48(int tempo, int n, int dots);

// How long the player takes for the notes: each lasts length / 48 ticks, at least one.
double tuneSeconds(std::span<const payload::NoteBytes> notes);

}  // namespace intro::description

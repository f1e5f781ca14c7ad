// The fuzz targets as plain functions: each takes one input of any length and any bytes, runs it
// through a part of the player and says which expectation failed, if any. The libFuzzer
// executables (libfuzzer_main.cpp) abort on a failed expectation; the regression test replays
// saved inputs through the same functions in the ordinary build.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "payload/payload_image.h"

namespace intro::fuzz {

using Input = std::span<const std::uint8_t>;

// What an entry found: empty when every expectation held, else one line saying what went wrong.
using Finding = std::string;

// The whole show: the input (cut or padded with zeros to 128,464 bytes) is the payload, run from
// the start screen through the shut-down with one keystroke. A byte after the payload, if any,
// gives the keystroke's time in tenths of a second (default 0.5 s).
Finding fuzzWholePayload(Input input);

// The script reader and its commands: a few writes to any field of the data block, then the
// script (see script_target.cpp for the layout), run frame by frame on a show already started.
Finding fuzzScript(Input input);

// The show-file loader on a file of any length and contents.
Finding fuzzPayloadFile(Input input);

// The show tools' parsers and writers (see tool_targets.cpp for what each checks).
Finding fuzzShowDescription(Input input);
Finding fuzzScriptText(Input input);
Finding fuzzScriptBytes(Input input);
Finding fuzzTuneText(Input input);
Finding fuzzNoteBytes(Input input);
Finding fuzzPicturePng(Input input);
Finding fuzzScriptReading(Input input);
Finding fuzzExtractAndBuild(Input input);
Finding fuzzGifFile(Input input);
// A payload made from a seed: even seeds any bytes, odd ones a shipped payload with random tables
// and a random script of commands (fuzzExtractAndBuild takes an input of up to 8 bytes as one).
payload::PayloadImage randomPayload(std::uint64_t seed);
// The show whose extracted files (picture.png, script.txt, tune.mml, bank-font-0.png) the
// descriptions of fuzzShowDescription may name.
payload::PayloadImage toolFixtureShow();

struct FuzzTarget {
  const char* name;  // also the folder of its corpus and regressions
  Finding (*entry)(Input);
};

// Every target, by name.
std::span<const FuzzTarget> fuzzTargets();
const FuzzTarget* findFuzzTarget(std::string_view name);

}  // namespace intro::fuzz

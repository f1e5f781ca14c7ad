// One render: what to run, what to write, and the run that all output kinds share. The command
// line fills the job (cli/render_command.cpp); each output kind gives back an outcome.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/loaded_show.h"
#include "contract/outcome.h"
#include "contract/scheduled_holds.h"
#include "driver/show_run.h"
#include "files/output_file.h"
#include "render/frame_size.h"
#include "render/render_host.h"
#include "render/snapshot_plan.h"

namespace intro::render {

enum class OutputKind { Png, Gif, Wav, Mp4, Mkv, Webm };

// The kind that OUT's extension names (any letter case), if any.
std::optional<OutputKind> outputKindOf(const std::string& path);

struct RenderJob {
  const contract::LoadedShow* show = nullptr;
  std::string outPath;
  OutputKind kind = OutputKind::Gif;
  bool force = false;
  ProgressSink progress;  // the progress line; empty: none
  FrameSizeChoice frame;
  int fps = 0;  // video: output frames a second; 0: one frame per refresh
  sound::SpeakerFilter speakerFilter = sound::SpeakerFilter::Cone;
  std::vector<hw::Nanos> keyTimes;
  std::vector<hw::Nanos> pauseTimes;  // presses of the Pause key
  contract::ScheduledHolds holds;     // holds of the whole player (Alt+Pause)
  std::optional<std::uint64_t> keyAfterScriptEnds;
  hw::Nanos limit_ns = 0;  // of the show's virtual time
  SnapshotPlan snapshots;
};

struct RunOutcome {
  driver::RunResult result;
  bool interrupted = false;  // Ctrl+C or a termination request
  bool limitReached = false;
  hw::Nanos end_ns = 0;  // where the output ends on its timeline: the show's exit, or the limit
};

// Where the output ends at the latest: the limit on the output's timeline.
hw::Nanos outputLimit_ns(const RenderJob& job);

// Runs the job's show with host until it exits, the limit passes or the host stops it.
RunOutcome runForRender(const RenderJob& job, RenderHost& host);

// The outcome of a run whose output was written: Ok when the show ended, RunLimit when the limit
// stopped it first.
contract::Outcome writtenOutcome(const RenderJob& job, const RunOutcome& outcome);
// Ends a run whose writer has finished (writerOk false: its last writes failed): puts OUT in its
// place and gives writtenOutcome, or says what went wrong.
contract::Outcome commitOutput(const RenderJob& job, files::OutputFile& out, bool writerOk,
                               const RunOutcome& outcome);
// The outcome of an interrupted render (nothing was written).
contract::Outcome interruptedOutcome();

contract::Outcome renderSnapshots(const RenderJob& job);
contract::Outcome renderGif(const RenderJob& job);
contract::Outcome renderWav(const RenderJob& job);
contract::Outcome renderVideo(const RenderJob& job);

}  // namespace intro::render

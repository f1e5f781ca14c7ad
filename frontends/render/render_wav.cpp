// `intro render -o OUT.wav`: the speaker's sound over the whole run, 48 kHz.
#include "files/output_file.h"
#include "media/wav_writer.h"
#include "render/render_job.h"
#include "sound/speaker_synth.h"

namespace intro::render {

contract::Outcome renderWav(const RenderJob& job) {
  files::OutputFile out;
  if (auto error = out.open(job.outPath, job.force); !error.empty()) {
    return contract::badInput(error);
  }
  ProgressLine progress(job.progress);
  RenderHost host(contract::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds,
                  &progress);
  sound::SpeakerSynth synth(48000, job.speakerFilter);
  media::WavWriter wav(out.file(), synth.sampleRate());
  host.onSamples(&synth, [&](std::span<const float> samples) { wav.append(samples); });
  RenderSignalGuard guard;
  const RunOutcome outcome = runForRender(job, host);
  progress.clear();
  if (outcome.interrupted) return interruptedOutcome();
  host.finishSound(outcome.end_ns);
  return commitOutput(job, out, wav.finish(), outcome);
}

}  // namespace intro::render

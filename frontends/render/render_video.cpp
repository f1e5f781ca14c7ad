// `intro render -o OUT.mp4|.mkv|.webm`: picture and sound together, encoded by the ffmpeg program.
// By default every refresh is one video frame, at the display's own rate of 25,175,000 /
// (800 x 449) Hz, so picture and sound stay in step for any length; with --fps N each frame shows
// the refresh on screen at its time.
//
// The work goes to several ffmpeg processes at once, in a scratch folder beside the output. A
// run without pictures or sound finds where the run ends (runs are deterministic, so every run
// is the same show); then one run renders the sound into an ffmpeg of its own while the picture's
// stretches are encoded by others (render/video_stretch.h), and a last ffmpeg joins the
// stretches and the sound without re-encoding. The sound's own encoder matters: ffmpeg encodes
// sound on the thread that hands the picture's frames to the video encoder, which then waits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "files/output_file.h"
#include "files/scratch_folder.h"
#include "media/wav_writer.h"
#include "render/child_process.h"
#include "render/render_job.h"
#include "render/video_stretch.h"
#include "sound/speaker_synth.h"
#include "workers/usable_processors.h"
#include "workers/worker_pool.h"

namespace intro::render {

namespace {

// Container and codecs: H.264 and AAC in MP4 (plays nearly everywhere), H.264 and lossless FLAC
// in Matroska, VP9 and Opus in WebM. The stretches and the encoded sound are files of the same
// container.
//
// H.264 goes without its deblocking filter, which would smooth the block edges that here are the
// pictures' own pixel edges (the file is smaller without it, and sharper), with 4 x 4 transforms
// only (sharp edges take them better: smaller again, and closer), and without B-frames, which cost
// a tenth to a quarter of the encoder's time for 5 % fewer bytes: docs/performance.md.
struct VideoFormat {
  const char* extension;
  const char* container;
  std::vector<std::string> picture;  // the picture's codec options
  std::vector<std::string> sound;
};

VideoFormat formatOf(OutputKind kind) {
  // clang-format off
  switch (kind) {
    case OutputKind::Mkv:
      return {".mkv", "matroska",
              {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16",
               "-x264-params", "no-deblock=1:bframes=0:no-8x8dct=1", "-pix_fmt", "yuv420p"},
              {"-c:a", "flac"}};
    case OutputKind::Webm:
      return {".webm", "webm",
              {"-c:v", "libvpx-vp9", "-crf", "24", "-b:v", "0", "-row-mt", "1",
               "-deadline", "good", "-cpu-used", "4", "-pix_fmt", "yuv420p"},
              {"-c:a", "libopus", "-b:a", "128k"}};
    default:
      return {".mp4", "mp4",
              {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
               "-x264-params", "no-deblock=1:bframes=0:no-8x8dct=1", "-pix_fmt", "yuv420p"},
              {"-c:a", "aac", "-b:a", "160k"}};
  }
  // clang-format on
}

// Where the run ends, from a run that makes neither pictures nor sound (milliseconds for minutes of
// a show): the stretches are cut from it.
RunOutcome findEnd(const RenderJob& job) {
  RenderHost host(contract::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds);
  return runForRender(job, host);
}

// The sound of the whole run, encoded as it is made: its samples go to an ffmpeg of its own
// through a pipe. Returns an empty string or what went wrong; gives up once abandoned is set.
std::string encodeSound(const RenderJob& job, const VideoFormat& format, const std::string& ffmpeg,
                        const std::string& path, const std::atomic<bool>& abandoned) {
  constexpr int kRate_hz = 48000;
  // clang-format off
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats",
      "-f", "s16le", "-ar", std::to_string(kRate_hz), "-ac", "1", "-i", "pipe:0",
      "-map", "0:a", "-fflags", "+bitexact", "-map_metadata", "-1"};
  // clang-format on
  args.insert(args.end(), format.sound.begin(), format.sound.end());
  args.insert(args.end(), {"-f", format.container, "-y", "file:" + path});
  ChildProcess encoder;
  if (auto error = encoder.start(ffmpeg, args); !error.empty()) return error;
  RenderHost host(contract::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds);
  sound::SpeakerSynth synth(kRate_hz, job.speakerFilter);
  std::vector<std::uint8_t> pcm;
  bool taken = true;
  host.onSamples(&synth, [&](std::span<const float> samples) {
    if (!taken) return;
    media::toPcm16(samples, pcm);
    if (abandoned.load(std::memory_order_relaxed) || !encoder.write(pcm.data(), pcm.size())) {
      taken = false;
      host.stop();
    }
  });
  const RunOutcome outcome = runForRender(job, host);
  if (outcome.interrupted || abandoned.load()) {
    encoder.kill();
    return {};
  }
  if (taken) host.finishSound(outcome.end_ns);
  // An encoder that failed also stops taking the sound: its exit status says more.
  const int status = encoder.finish();
  if (status != 0)
    return job.outPath + ": " + encoder.failure("ffmpeg failed on the sound", status);
  if (!taken) return job.outPath + ": ffmpeg stopped taking the sound";
  return {};
}

// The list of stretches that ffmpeg's concat reader joins. Each stretch's length is given, so
// that the frames after it keep their exact times (the reader would take the container's,
// rounded to milliseconds).
std::string stretchList(const std::vector<VideoStretch>& stretches,
                        const std::vector<StretchOutcome>& outcomes, int fps) {
  std::string list = "ffconcat version 1.0\n";
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (outcomes[i].frames == 0) continue;
    const std::int64_t t_us = videoDuration_us(outcomes[i].frames, fps);
    char duration[48];
    std::snprintf(duration, sizeof duration, "duration %lld.%06lld\n",
                  static_cast<long long>(t_us / 1'000'000),
                  static_cast<long long>(t_us % 1'000'000));
    // The names are the scratch folder's own: plain, and relative to the list.
    const auto slash = stretches[i].path.rfind('/');
    list += "file " + stretches[i].path.substr(slash + 1) + "\n" + duration;
  }
  return list;
}

bool writeScratchFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

// Runs program with args to its end. Returns an empty string or what went wrong.
std::string runToEnd(const std::string& program, const std::vector<std::string>& args,
                     const std::string& what) {
  ChildProcess child;
  if (auto error = child.start(program, args); !error.empty()) return error;
  const int status = child.finish();
  if (status != 0) return what + ": " + child.failure("ffmpeg failed", status);
  return {};
}

}  // namespace

contract::Outcome renderVideo(const RenderJob& job) {
  const VideoFormat format = formatOf(job.kind);
  const std::string ext = format.extension;
  const auto ffmpeg = findProgram("ffmpeg");
  if (!ffmpeg) {
    return contract::badInput(
        "ffmpeg is not installed (or not on PATH): it is needed to write " + ext +
        " video (on Debian: apt-get install ffmpeg); .gif, .png and .wav renders "
        "need nothing else");
  }
  files::OutputFile video;
  if (auto error = video.open(job.outPath, job.force); !error.empty()) {
    return contract::badInput(error);
  }
  if (video.isStream()) {  // the encoder writes a file of its own beside the target
    return contract::badInput(job.outPath +
                              ": video is written to a file, not to a pipe or a terminal");
  }
  files::ScratchFolder scratch;
  if (auto error = scratch.open(job.outPath); !error.empty()) return contract::badInput(error);

  RenderSignalGuard guard;
  const RunOutcome run = findEnd(job);
  if (run.interrupted) return interruptedOutcome();
  std::atomic<bool> abandoned{false};  // set on the first failure: the others stop

  // The sound's encoder, beside the picture's, on the worker pool.
  workers::WorkerPool& pool = workers::WorkerPool::shared();
  const std::string soundPath = scratch.file(std::string("sound") + ext);
  auto sound = pool.submit([&] {
    std::string e = encodeSound(job, format, *ffmpeg, soundPath, abandoned);
    if (!e.empty()) abandoned = true;
    return e;
  });

  // The picture, in stretches of about equal length encoded at once. Neither the cuts nor the
  // encoders' threads follow the processors, so the video is the same bytes on any machine (with
  // the same ffmpeg); on two processors four encoders side by side take no longer than one of
  // two threads (the sound's encoder beside them), and fill each other's quiet starts and ends.
  const std::int64_t expectedFrames = videoFramesUntil(run.end_ns, job.fps);
  const int count = videoStretchCount(expectedFrames);
  std::vector<VideoStretch> stretches(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto& s = stretches[static_cast<std::size_t>(i)];
    s.firstFrame = expectedFrames * i / count;
    if (i + 1 < count) s.endFrame = expectedFrames * (i + 1) / count;
    s.path = scratch.file("picture-" + std::to_string(i) + ext);
  }
  StretchEncoder encoder{*ffmpeg, format.picture, std::max(2, workers::usableProcessors() / count)};
  encoder.arguments.insert(
      encoder.arguments.end(),
      {"-threads", std::to_string(kStretchEncoderThreads), "-f", format.container});
  std::atomic<std::int64_t> framesMade{0};
  std::vector<workers::WorkerPool::Job<StretchOutcome>> running;
  for (const auto& stretch : stretches) {
    running.push_back(pool.submit([&, &s = stretch] {
      StretchOutcome o = encodeStretch(job, s, encoder, abandoned, framesMade);
      if (!o.error.empty()) abandoned = true;
      return o;
    }));
  }
  ProgressLine progress(job.progress);
  progress.setEnd(run.end_ns);
  std::vector<StretchOutcome> outcomes;
  for (auto& r : running) {
    while (!r.endsWithin(std::chrono::milliseconds(100))) {
      const std::int64_t frames = framesMade.load();
      progress.setFrames(frames);
      progress.update(
          expectedFrames > 0 ? std::min(run.end_ns, run.end_ns * frames / expectedFrames) : 0,
          frames);
    }
    outcomes.push_back(r.get());
  }
  const std::string soundError = sound.get();
  progress.clear();
  if (RenderSignalGuard::interrupted()) return interruptedOutcome();
  std::string error;
  for (const auto& o : outcomes)
    if (error.empty()) error = o.error;
  if (error.empty()) error = soundError;
  if (error.empty() &&
      std::none_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.frames > 0; }))
    error = job.outPath + ": not written: the run ended before its first refresh";
  if (!error.empty()) return contract::badInput(error);

  // The stretches and the sound, joined into the file as they are.
  const std::string listPath = scratch.file("pictures.ffconcat");
  const std::string list = stretchList(stretches, outcomes, job.fps);
  if (!writeScratchFile(listPath, list))
    return contract::badInput(job.outPath + ": the list of stretches could not be written");
  // clang-format off
  std::vector<std::string> joinArgs = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-nostdin",
      "-f", "concat", "-i", "file:" + listPath,
      "-i", "file:" + soundPath,
      "-map", "0:v", "-map", "1:a", "-c", "copy", "-fflags", "+bitexact", "-map_metadata", "-1"};
  // clang-format on
  if (job.kind == OutputKind::Mp4) joinArgs.insert(joinArgs.end(), {"-movflags", "+faststart"});
  joinArgs.insert(joinArgs.end(), {"-f", format.container, "-y", "file:" + video.tempPath()});
  error = runToEnd(*ffmpeg, joinArgs, job.outPath);
  if (error.empty()) error = video.commit();
  if (!error.empty()) return contract::badInput(error);
  return writtenOutcome(job, run);
}

}  // namespace intro::render

// `intro render -o OUT.mp4|.mkv|.webm`: picture and sound together, encoded by the ffmpeg program.
// By default every refresh is one video frame, at the display's own rate of 25,175,000 /
// (800 x 449) Hz, so picture and sound stay in step for any length; with --fps N each frame shows
// the refresh on screen at its time.
//
// The work goes to several ffmpeg processes at once, in a scratch folder beside the output:
// the sound is rendered first, by a run without pictures (runs are deterministic, so every run is
// the same show), and encoded by one ffmpeg while the picture's stretches are encoded by others
// (render/video_stretch.h); a last ffmpeg joins the stretches and the sound without re-encoding.
// An encoder of its own for the sound matters: ffmpeg encodes sound on the thread that hands
// the picture's frames to the video encoder, which then waits.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include "files/output_file.h"
#include "files/scratch_folder.h"
#include "media/wav_writer.h"
#include "render/child_process.h"
#include "render/render_job.h"
#include "render/video_stretch.h"
#include "sound/speaker_synth.h"

namespace intro::render {

namespace {

const char* extensionOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::Mkv:
      return ".mkv";
    case OutputKind::Webm:
      return ".webm";
    default:
      return ".mp4";
  }
}

// Container and codecs: H.264 and AAC in MP4 (plays nearly everywhere), H.264 and lossless FLAC
// in Matroska, VP9 and Opus in WebM. The stretches and the encoded sound are files of the same
// container.
const char* containerOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::Mkv:
      return "matroska";
    case OutputKind::Webm:
      return "webm";
    default:
      return "mp4";
  }
}

// H.264 without its deblocking filter, which would smooth the block edges that here are the
// pictures' own pixel edges (the file is smaller without it, and sharper), and without B-frames,
// which cost a sixth of the encoder's time for 5 % fewer bytes: docs/performance.md.
std::vector<std::string> pictureEncoderArguments(OutputKind kind, int threads) {
  std::vector<std::string> args;
  // clang-format off
  switch (kind) {
    case OutputKind::Mkv:
      args = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16",
              "-x264-params", "no-deblock=1:bframes=0", "-pix_fmt", "yuv420p"};
      break;
    case OutputKind::Webm:
      args = {"-c:v", "libvpx-vp9", "-crf", "24", "-b:v", "0", "-row-mt", "1",
              "-deadline", "good", "-cpu-used", "4", "-pix_fmt", "yuv420p"};
      break;
    default:
      args = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
              "-x264-params", "no-deblock=1:bframes=0", "-pix_fmt", "yuv420p"};
  }
  // clang-format on
  args.insert(args.end(), {"-threads", std::to_string(threads), "-f", containerOf(kind)});
  return args;
}

std::vector<std::string> soundEncoderArguments(OutputKind kind) {
  std::vector<std::string> args;
  switch (kind) {
    case OutputKind::Mkv:
      args = {"-c:a", "flac"};
      break;
    case OutputKind::Webm:
      args = {"-c:a", "libopus", "-b:a", "128k"};
      break;
    default:
      args = {"-c:a", "aac", "-b:a", "160k"};
  }
  args.insert(args.end(), {"-f", containerOf(kind)});
  return args;
}

// The processors this process may run on (taskset and cgroup cpusets give fewer than the
// machine has).
int usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Pass 1: the sound of the whole run into a WAV file.
bool renderSoundTrack(const RenderJob& job, const std::string& path, RunOutcome& outcome) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) return false;
  RenderHost host(hw::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds);
  sound::SpeakerSynth synth(48000, job.speakerFilter);
  media::WavWriter wav(file.get(), synth.sampleRate());
  host.onSamples(&synth, [&](std::span<const float> samples) { wav.append(samples); });
  outcome = runForRender(job, host);
  if (outcome.interrupted) return false;
  host.finishSound(outcome.end_ns);
  return wav.finish() && std::fflush(file.get()) == 0;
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
  if (status != 0) return what + ": ffmpeg failed (exit status " + std::to_string(status) + ")";
  return {};
}

}  // namespace

frontend::Outcome renderVideo(const RenderJob& job) {
  const std::string ext = extensionOf(job.kind);
  const auto ffmpeg = findProgram("ffmpeg");
  if (!ffmpeg) {
    return frontend::badInput(
        "ffmpeg is not installed (or not on PATH): it is needed to write " + ext +
        " video (on Debian: apt-get install ffmpeg); .gif, .png and .wav renders "
        "need nothing else");
  }
  files::OutputFile video;
  if (auto error = video.open(job.outPath, job.force); !error.empty()) {
    return frontend::badInput(error);
  }
  if (video.isStream()) {  // the encoder writes a file of its own beside the target
    return frontend::badInput(job.outPath +
                              ": video is written to a file, not to a pipe or a terminal");
  }
  files::ScratchFolder scratch;
  if (auto error = scratch.open(job.outPath); !error.empty()) return frontend::badInput(error);

  InterruptGuard guard;
  const std::string wavPath = scratch.file("sound.wav");
  RunOutcome soundRun;
  if (!renderSoundTrack(job, wavPath, soundRun)) {
    if (soundRun.interrupted) return interruptedOutcome();
    return frontend::badInput(job.outPath + ": the sound track could not be written");
  }

  // The sound's encoder, beside the picture's.
  const std::string soundPath = scratch.file(std::string("sound") + ext);
  // clang-format off
  std::vector<std::string> soundArgs = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-nostdin",
      "-i", "file:" + wavPath,
      "-map", "0:a", "-fflags", "+bitexact", "-map_metadata", "-1"};
  // clang-format on
  for (auto& a : soundEncoderArguments(job.kind)) soundArgs.push_back(std::move(a));
  soundArgs.insert(soundArgs.end(), {"-y", "file:" + soundPath});
  ChildProcess soundEncoder;
  if (auto error = soundEncoder.start(*ffmpeg, soundArgs); !error.empty())
    return frontend::badInput(error);

  // The picture, in stretches of about equal length encoded at once.
  const std::int64_t expectedFrames = videoFramesUntil(soundRun.end_ns, job.fps);
  const int processors = usableProcessors();
  const int count = videoStretchCount(processors, expectedFrames);
  std::vector<VideoStretch> stretches(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto& s = stretches[static_cast<std::size_t>(i)];
    s.firstFrame = expectedFrames * i / count;
    if (i + 1 < count) s.endFrame = expectedFrames * (i + 1) / count;
    s.path = scratch.file("picture-" + std::to_string(i) + ext);
  }
  const StretchEncoder encoder{*ffmpeg,
                               pictureEncoderArguments(job.kind, std::max(1, processors / count))};
  std::atomic<bool> abandoned{false};
  std::atomic<std::int64_t> framesMade{0};
  std::vector<std::future<StretchOutcome>> running;
  for (const auto& stretch : stretches) {
    // Where no thread can be started, the stretch is encoded when its outcome is asked for.
    running.push_back(std::async(std::launch::async | std::launch::deferred, [&, &s = stretch] {
      StretchOutcome o = encodeStretch(job, s, encoder, abandoned, framesMade);
      if (!o.error.empty()) abandoned = true;  // the others stop: the file will not be made
      return o;
    }));
  }
  ProgressLine progress(job.quiet);
  progress.setEnd(soundRun.end_ns);
  std::vector<StretchOutcome> outcomes;
  for (auto& r : running) {
    while (r.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
      const std::int64_t frames = framesMade.load();
      progress.setFrames(frames);
      progress.update(expectedFrames > 0
                          ? std::min(soundRun.end_ns, soundRun.end_ns * frames / expectedFrames)
                          : 0,
                      frames);
    }
    outcomes.push_back(r.get());
  }
  progress.clear();
  if (InterruptGuard::interrupted()) {
    soundEncoder.kill();
    return interruptedOutcome();
  }
  std::string error;
  for (const auto& o : outcomes)
    if (error.empty()) error = o.error;
  const int soundStatus = soundEncoder.finish();
  if (error.empty() && soundStatus != 0)
    error = job.outPath + ": ffmpeg failed on the sound (exit status " +
            std::to_string(soundStatus) + ")";
  if (error.empty() &&
      std::none_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.frames > 0; }))
    error = job.outPath + ": not written: the run ended before its first refresh";
  if (!error.empty()) return frontend::badInput(error);

  // The stretches and the sound, joined into the file as they are.
  const std::string listPath = scratch.file("pictures.ffconcat");
  const std::string list = stretchList(stretches, outcomes, job.fps);
  if (!writeScratchFile(listPath, list))
    return frontend::badInput(job.outPath + ": the list of stretches could not be written");
  // clang-format off
  std::vector<std::string> joinArgs = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-nostdin",
      "-f", "concat", "-i", "file:" + listPath,
      "-i", "file:" + soundPath,
      "-map", "0:v", "-map", "1:a", "-c", "copy", "-fflags", "+bitexact", "-map_metadata", "-1"};
  // clang-format on
  if (job.kind == OutputKind::Mp4) joinArgs.insert(joinArgs.end(), {"-movflags", "+faststart"});
  joinArgs.insert(joinArgs.end(), {"-f", containerOf(job.kind), "-y", "file:" + video.tempPath()});
  error = runToEnd(*ffmpeg, joinArgs, job.outPath);
  if (error.empty()) error = video.commit();
  if (!error.empty()) return frontend::badInput(error);
  return writtenOutcome(job, soundRun);
}

}  // namespace intro::render

// `intro render -o OUT.mp4|.mkv|.webm`: picture and sound together, encoded by the ffmpeg program.
// By default every refresh is one video frame, at the display's own rate of 25,175,000 /
// (800 x 449) Hz, so picture and sound stay in step for any length; with --fps N each frame shows
// the refresh on screen at its time. The sound is rendered first, by a run without
// pictures (runs are deterministic, so both runs are the same show), into a temporary WAV file
// that ffmpeg reads beside the frames it is sent through a pipe.
#include <algorithm>
#include <memory>

#include "files/output_file.h"
#include "media/frame_scaler.h"
#include "media/in_order_jobs.h"
#include "media/refresh_image.h"
#include "media/video_frame.h"
#include "media/wav_writer.h"
#include "render/child_process.h"
#include "render/render_job.h"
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
// in Matroska, VP9 and Opus in WebM.
std::vector<std::string> encoderArguments(OutputKind kind) {
  // clang-format off
  switch (kind) {
    case OutputKind::Mkv:
      return {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-pix_fmt", "yuv420p",
              "-c:a", "flac",
              "-f", "matroska"};
    case OutputKind::Webm:
      return {"-c:v", "libvpx-vp9", "-crf", "24", "-b:v", "0", "-row-mt", "1",
              "-deadline", "good", "-cpu-used", "4", "-pix_fmt", "yuv420p",
              "-c:a", "libopus", "-b:a", "128k",
              "-f", "webm"};
    default:
      return {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
              "-c:a", "aac", "-b:a", "160k",
              "-movflags", "+faststart", "-f", "mp4"};
  }
  // clang-format on
}

// Pass 1: the sound of the whole run into a temporary WAV file.
bool renderSoundTrack(const RenderJob& job, files::OutputFile& wavFile, RunOutcome& outcome) {
  RenderHost host(hw::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds);
  sound::SpeakerSynth synth(48000, job.speakerFilter);
  media::WavWriter wav(wavFile.file(), synth.sampleRate());
  host.onSamples(&synth, [&](std::span<const float> samples) { wav.append(samples); });
  outcome = runForRender(job, host);
  if (outcome.interrupted) return false;
  host.finishSound(outcome.end_ns);
  return wav.finish() && std::fflush(wavFile.file()) == 0;
}

// How many output frames at fps fall before t_ns: frame k stands at k / fps seconds.
std::int64_t framesBefore(hw::Nanos t_ns, int fps) {
  return (std::max<hw::Nanos>(t_ns, 0) * fps + hw::kNanosPerSecond - 1) / hw::kNanosPerSecond;
}

// A picture waiting to be converted, and how many frames in a row show it.
struct PendingFrame {
  media::IndexedImage picture;
  std::shared_ptr<const media::NearestScaler> scaler;
  std::int64_t copies = 0;
};

struct ConvertedFrame {
  std::vector<std::uint8_t> yuv;
  std::int64_t copies = 0;
};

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
  files::OutputFile video, sound;
  for (files::OutputFile* f : {&video, &sound}) {
    if (auto error = f->open(job.outPath, job.force); !error.empty()) {
      return frontend::badInput(error);
    }
    if (f->isStream()) {  // the encoder writes a file of its own beside the target
      return frontend::badInput(job.outPath +
                                ": video is written to a file, not to a pipe or a terminal");
    }
  }

  InterruptGuard guard;
  RunOutcome soundRun;
  if (!renderSoundTrack(job, sound, soundRun)) {
    if (soundRun.interrupted) return interruptedOutcome();
    return frontend::badInput(job.outPath + ": the sound track could not be written");
  }

  ProgressLine progress(job.quiet);
  progress.setEnd(soundRun.end_ns);  // both runs are the same show
  RenderHost host(hw::ScheduledKeys(job.keyTimes, job.pauseTimes), job.keyAfterScriptEnds,
                  &progress);
  ChildProcess encoder;
  std::string error;
  FrameSize size;
  bool started = false;
  std::vector<std::shared_ptr<const media::NearestScaler>> scalers;  // one for each source size
  auto scalerFor = [&](const media::IndexedImage& p) {
    for (const auto& s : scalers)
      if (s->srcWidth() == p.width && s->srcHeight() == p.height) return s;
    scalers.push_back(
        std::make_shared<media::NearestScaler>(p.width, p.height, size.width, size.height));
    return scalers.back();
  };
  // Frames are converted on worker threads and go to ffmpeg in order; a picture that stays is
  // converted once and sent once for each frame that shows it.
  media::InOrderJobs<ConvertedFrame> converter;
  std::int64_t framesMade = 0;
  auto send = [&](ConvertedFrame frame) {
    for (std::int64_t i = 0; i < frame.copies && error.empty(); ++i)
      if (!encoder.write(frame.yuv.data(), frame.yuv.size())) {
        error = job.outPath + ": ffmpeg stopped taking frames";
        host.stop();
      }
  };
  PendingFrame pending;
  auto convertPending = [&] {
    if (pending.copies == 0) return;
    converter.run(
        [p = std::move(pending)] {
          ConvertedFrame f{{}, p.copies};
          media::indexedToYuv420(p.picture, *p.scaler, f.yuv);
          return f;
        },
        send);
    pending = {};
  };
  media::IndexedImage picture;
  host.onRefresh([&](const hw::RefreshView& view) {
    if (!error.empty()) return;
    const std::int64_t copies =
        job.fps > 0 ? framesBefore(view.end_ns, job.fps) - framesBefore(view.start_ns, job.fps) : 1;
    if (copies == 0) return;
    media::refreshToIndexed(view, picture);
    if (!started) {  // the first refresh fixes the size when each mode keeps its own
      started = true;
      size = frameSizeFor(job.frame, picture.width, picture.height);
      if (size.width % 2 || size.height % 2) {
        error = job.outPath + ": video needs an even width and height, not " +
                std::to_string(size.width) + "x" + std::to_string(size.height);
        host.stop();
        return;
      }
      // Paths go as file: URLs, so that no part of a file name is read as a protocol.
      const std::string frameSize = std::to_string(size.width) + "x" + std::to_string(size.height);
      const std::string rate =
          job.fps > 0 ? std::to_string(job.fps) : "125875/1796";  // 25,175,000 / 359,200 reduced
      // clang-format off
      std::vector<std::string> args = {
          "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats",
          "-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size", frameSize,
          "-framerate", rate,
          "-i", "pipe:0",
          "-i", "file:" + sound.tempPath(),
          "-map", "0:v", "-map", "1:a", "-fflags", "+bitexact", "-map_metadata", "-1"};
      // clang-format on
      for (auto& a : encoderArguments(job.kind)) args.push_back(std::move(a));
      args.insert(args.end(), {"-y", "file:" + video.tempPath()});
      error = encoder.start(*ffmpeg, args);
      if (!error.empty()) {
        host.stop();
        return;
      }
    }
    framesMade += copies;
    progress.setFrames(framesMade);
    if (pending.copies > 0 && pending.picture.width == picture.width &&
        pending.picture.height == picture.height && pending.picture.palette == picture.palette &&
        pending.picture.pixels == picture.pixels) {
      pending.copies += copies;
      return;
    }
    convertPending();
    pending.picture = picture;
    pending.scaler = scalerFor(picture);
    pending.copies = copies;
  });
  const RunOutcome outcome = runForRender(job, host);
  if (error.empty() && !outcome.interrupted) convertPending();
  converter.finish(send);
  progress.clear();
  if (outcome.interrupted) {
    encoder.kill();
    return interruptedOutcome();
  }
  const int status = encoder.finish();
  if (error.empty() && status != 0)
    error = job.outPath + ": ffmpeg failed (exit status " + std::to_string(status) + ")";
  if (error.empty() && !started)
    error = job.outPath + ": not written: the run ended before its first refresh";
  if (error.empty()) error = video.commit();
  if (!error.empty()) {
    return frontend::badInput(error);
  }
  return writtenOutcome(job, outcome);
}

}  // namespace intro::render

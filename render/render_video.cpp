// `intro render -o OUT.mp4|.mkv|.webm`: picture and sound together, encoded by the ffmpeg program.
// Every refresh is one video frame, at the display's own rate of 25,175,000 / (800 x 449) Hz, so
// picture and sound stay in step for any length. The sound is rendered first, by a run without
// pictures (runs are deterministic, so both runs are the same show), into a temporary WAV file
// that ffmpeg reads beside the frames it is sent through a pipe.
#include <memory>

#include "media/frame_scaler.h"
#include "media/refresh_image.h"
#include "media/wav_writer.h"
#include "render/child_process.h"
#include "render/output_file.h"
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
      return {"-c:v", "libx264", "-preset", "medium", "-crf", "16", "-pix_fmt", "yuv420p",
              "-c:a", "flac",
              "-f", "matroska"};
    case OutputKind::Webm:
      return {"-c:v", "libvpx-vp9", "-crf", "24", "-b:v", "0", "-row-mt", "1",
              "-deadline", "good", "-cpu-used", "4", "-pix_fmt", "yuv420p",
              "-c:a", "libopus", "-b:a", "128k",
              "-f", "webm"};
    default:
      return {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
              "-c:a", "aac", "-b:a", "160k",
              "-movflags", "+faststart", "-f", "mp4"};
  }
  // clang-format on
}

// Pass 1: the sound of the whole run into a temporary WAV file.
bool renderSoundTrack(const RenderJob& job, OutputFile& wavFile, RunOutcome& outcome) {
  RenderHost host(hw::ScheduledKeys(job.keyTimes), job.keyAfterScriptEnds);
  sound::SpeakerSynth synth(48000);
  media::WavWriter wav(wavFile.file(), synth.sampleRate());
  host.onSamples(&synth, [&](std::span<const float> samples) { wav.append(samples); });
  outcome = runForRender(job, host);
  if (outcome.interrupted) return false;
  host.finishSound(outcome.end_ns);
  return wav.finish() && std::fflush(wavFile.file()) == 0;
}

}  // namespace

int renderVideo(const RenderJob& job) {
  const std::string ext = extensionOf(job.kind);
  const auto ffmpeg = findProgram("ffmpeg");
  if (!ffmpeg) {
    cli::reportError("ffmpeg is not installed (or not on PATH): it is needed to write " + ext +
                     " video (on Debian: apt-get install ffmpeg); .gif, .png and .wav renders "
                     "need nothing else");
    return cli::kExitBadInput;
  }
  OutputFile video, sound;
  for (OutputFile* f : {&video, &sound})
    if (auto error = f->open(job.outPath, job.force); !error.empty()) {
      cli::reportError(error);
      return cli::kExitBadInput;
    }

  InterruptGuard guard;
  RunOutcome soundRun;
  if (!renderSoundTrack(job, sound, soundRun)) {
    if (soundRun.interrupted) return reportInterrupted();
    cli::reportError(job.outPath + ": the sound track could not be written");
    return cli::kExitBadInput;
  }

  ProgressLine progress(job.quiet);
  RenderHost host(hw::ScheduledKeys(job.keyTimes), job.keyAfterScriptEnds, &progress);
  ChildProcess encoder;
  std::string error;
  media::IndexedImage picture;
  std::unique_ptr<media::NearestScaler> scaler;
  FrameSize size;
  std::vector<std::uint8_t> scaled, rgb;
  host.onRefresh([&](const hw::RefreshView& view) {
    if (!error.empty()) return;
    media::refreshToIndexed(view, picture);
    if (!scaler) {  // the first refresh fixes the size when each mode keeps its own
      size = frameSizeFor(job.frame, picture.width, picture.height);
      if (size.width % 2 || size.height % 2) {
        error = job.outPath + ": video needs an even width and height, not " +
                std::to_string(size.width) + "x" + std::to_string(size.height);
        host.stop();
        return;
      }
      // Paths go as file: URLs, so that no part of a file name is read as a protocol.
      const std::string frameSize = std::to_string(size.width) + "x" + std::to_string(size.height);
      // clang-format off
      std::vector<std::string> args = {
          "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats",
          "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", frameSize,
          "-framerate", "125875/1796",  // 25,175,000 / 359,200 reduced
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
    if (!scaler || scaler->srcWidth() != picture.width || scaler->srcHeight() != picture.height)
      scaler = std::make_unique<media::NearestScaler>(picture.width, picture.height, size.width,
                                                      size.height);
    const std::size_t pixels = static_cast<std::size_t>(size.width) * size.height;
    scaled.resize(pixels);
    rgb.resize(3 * pixels);
    scaler->scale(picture.pixels.data(), {0, 0, size.width, size.height}, scaled.data());
    for (std::size_t i = 0; i < pixels; ++i)
      for (int c = 0; c < 3; ++c) rgb[3 * i + c] = picture.palette[3u * scaled[i] + c];
    if (!encoder.write(rgb.data(), rgb.size())) {
      error = job.outPath + ": ffmpeg stopped taking frames";
      host.stop();
    }
  });
  const RunOutcome outcome = runForRender(job, host);
  progress.clear();
  if (outcome.interrupted) {
    encoder.kill();
    return reportInterrupted();
  }
  const int status = encoder.finish();
  if (error.empty() && status != 0)
    error = job.outPath + ": ffmpeg failed (exit status " + std::to_string(status) + ")";
  if (error.empty() && !scaler)
    error = job.outPath + ": not written: the run ended before its first refresh";
  if (error.empty()) error = video.commit();
  if (!error.empty()) {
    cli::reportError(error);
    return cli::kExitBadInput;
  }
  return reportWritten(job, outcome);
}

}  // namespace intro::render

#include "live/drawing_probe.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "live/drawing_memory.h"
#include "live/quiet_stderr.h"

namespace intro::live {

std::string softwareRasteriserOf(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return "an unknown renderer";
  if (std::strcmp(info.name, "software") == 0) return "SDL's software renderer";
  if (std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"})
    if (name && std::strstr(name, soft)) return std::string("OpenGL in software (") + soft + ")";
  return {};
}

namespace {

// Whether SDL's renderer would run on a real graphics processor. Called in a process of its own.
bool graphicsProcessorAvailable() {
  // The question compiles no shaders worth keeping: Mesa writes no cache for it.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  if (!probe) return false;
  bool available = false;
  if (SDL_Renderer* r = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED)) {
    available = softwareRasteriserOf(r).empty();
    SDL_DestroyRenderer(r);
  }
  SDL_DestroyWindow(probe);
  return available;
}

// A driver that hangs is given this long before the CPU path is taken.
constexpr auto kProbeTimeLimit = std::chrono::seconds(5);

}  // namespace

DrawingPath probeDrawingPath() {
  const pid_t child = fork();
  if (child < 0) return DrawingPath::Cpu;
  if (child == 0) {
    QuietStandardError quiet;
    const bool available = graphicsProcessorAvailable();
    _exit(available ? 0 : 1);  // no cleanup: nothing of this process is kept
  }
  const auto giveUp = std::chrono::steady_clock::now() + kProbeTimeLimit;
  int status = 0;
  while (true) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0) return DrawingPath::Cpu;
    if (std::chrono::steady_clock::now() > giveUp) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return DrawingPath::Cpu;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DrawingPath::GraphicsProcessor
                                                       : DrawingPath::Cpu;
}

DrawingPath automaticDrawingPath() {
  const std::string file = drawingMemoryFile();
  if (file.empty()) return probeDrawingPath();
  const std::string key = displayKey();
  const std::optional<bool> remembered = rememberedGraphicsProcessor(file, key);
  // The question in a grandchild, which init takes over: the player neither waits for it nor
  // leaves a zombie, and it holds none of the player's files (a pipe reading the player's output
  // ends with the player).
  if (const pid_t child = fork(); child == 0) {
    if (fork() == 0) {
      const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
      for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
      closefrom(3);
      alarm(static_cast<unsigned>(kProbeTimeLimit.count()));  // a driver that hangs is ended
      const bool available = graphicsProcessorAvailable();
      if (available != remembered) rememberGraphicsProcessor(file, key, available);
      _exit(0);  // no cleanup: nothing of this process is kept
    }
    _exit(0);
  } else if (child > 0) {
    waitpid(child, nullptr, 0);
  }
  return remembered.value_or(false) ? DrawingPath::GraphicsProcessor : DrawingPath::Cpu;
}

}  // namespace intro::live

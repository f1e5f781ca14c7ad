#include "live/window_view.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "live/display_wait.h"
#include "live/live_clock.h"
#include "live/sharp_scaler.h"

namespace intro::live {

struct WindowView::Impl {
  WindowOptions options;
  SDL_Window* window = nullptr;
  std::unique_ptr<DisplayWait> displayWait;
  bool fullScreen = false;
  std::int64_t pointerMoved_ns = 0;
  bool pointerShown = true;

  // Graphics-processor path.
  SDL_Renderer* renderer = nullptr;
  bool vsync = false;
  SDL_Texture* source = nullptr;      // the refresh 1:1
  std::vector<std::uint32_t> pixels;  // its pixels, for the texture
  PictureSize sourceSize;
  SDL_Texture* prescaled = nullptr;  // its whole-multiple enlargement, for sharp scaling
  PictureSize prescaledSize;

  // CPU path.
  SDL_Surface* surface = nullptr;  // the window's, as last drawn
  PictureSize surfaceSize;
  PictureRect laidOut;  // where the picture was last put
  SharpScaler scaler;
  ScalingPlan scalerPlan;
  std::vector<std::uint32_t> converted;  // for window surfaces that are not 0x00RRGGBB

  ~Impl() {
    if (prescaled) SDL_DestroyTexture(prescaled);
    if (source) SDL_DestroyTexture(source);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  PictureRect layout(PictureSize output, PictureSize picture) const {
    return fitPicture(output, displayShape(picture, options.aspectCorrect));
  }

  // ---- graphics processor ----

  bool ensureTexture(SDL_Texture*& t, PictureSize& have, PictureSize want, int access) {
    if (t && have == want) return true;
    if (t) SDL_DestroyTexture(t);
    t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, want.width, want.height);
    have = want;
    return t != nullptr;
  }

  std::optional<media::RgbImage> drawWithRenderer(const SourcePicture& picture, bool capture) {
    if (!ensureTexture(source, sourceSize, picture.size, SDL_TEXTUREACCESS_STREAMING))
      return std::nullopt;
    toPixels(picture, pixels);
    SDL_UpdateTexture(source, nullptr, pixels.data(), picture.size.width * 4);
    PictureSize output;
    SDL_GetRendererOutputSize(renderer, &output.width, &output.height);
    const PictureRect r = layout(output, picture.size);
    const SDL_Rect rect{r.x, r.y, r.width, r.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const ScalingPlan plan = planScaling(picture.size, {r.width, r.height}, options.filtering);
    if (plan.kind == ScalingKind::SharpLinear && SDL_RenderTargetSupported(renderer) &&
        ensureTexture(prescaled, prescaledSize, plan.prescaled, SDL_TEXTUREACCESS_TARGET)) {
      SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
      SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
      SDL_SetRenderTarget(renderer, prescaled);
      SDL_RenderCopy(renderer, source, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderCopy(renderer, prescaled, nullptr, &rect);
    } else {
      // Nearest, --filtering, or a renderer that cannot draw into a texture (then linear).
      SDL_SetTextureScaleMode(
          source, plan.kind == ScalingKind::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      SDL_RenderCopy(renderer, source, nullptr, &rect);
    }
    std::optional<media::RgbImage> shot;
    if (capture) {
      media::RgbImage drawn{r.width, r.height, {}};
      drawn.rgb.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3);
      if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGB24, drawn.rgb.data(),
                               r.width * 3) == 0)
        shot = std::move(drawn);
    }
    SDL_RenderPresent(renderer);
    return shot;
  }

  // ---- CPU ----

  std::optional<media::RgbImage> drawOnSurface(const SourcePicture& picture, bool capture) {
    SDL_Surface* s = SDL_GetWindowSurface(window);  // made anew after a resize
    if (!s) return std::nullopt;
    const PictureSize output{s->w, s->h};
    const PictureRect r = layout(output, picture.size);
    const ScalingPlan plan = planScaling(picture.size, {r.width, r.height}, options.filtering);
    if (!(scaler.source() == picture.size) ||
        !(scaler.output() == PictureSize{r.width, r.height}) || plan.kind != scalerPlan.kind ||
        !(plan.prescaled == scalerPlan.prescaled)) {
      scaler = SharpScaler(picture.size, {r.width, r.height}, plan);
      scalerPlan = plan;
    }
    // The scaler draws only what differs from what the surface shows, unless the surface is new.
    const bool wholeWindow = s != surface || !(output == surfaceSize) || !(r == laidOut);

    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    if (wholeWindow) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888 ||
                        s->format->format == SDL_PIXELFORMAT_ARGB8888;
    auto* base = static_cast<std::uint8_t*>(s->pixels) +
                 static_cast<std::ptrdiff_t>(r.y) * s->pitch +
                 static_cast<std::ptrdiff_t>(r.x) * s->format->BytesPerPixel;
    PictureRect drawn;
    if (direct) {
      drawn =
          scaler.draw(picture, reinterpret_cast<std::uint32_t*>(base), s->pitch / 4, wholeWindow);
    } else {
      converted.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
      drawn = scaler.draw(picture, converted.data(), r.width, wholeWindow);
      if (drawn.height > 0)
        SDL_ConvertPixels(
            drawn.width, drawn.height, SDL_PIXELFORMAT_RGB888,
            converted.data() + static_cast<std::ptrdiff_t>(drawn.y) * r.width + drawn.x,
            r.width * 4, s->format->format,
            base + drawn.y * s->pitch + drawn.x * s->format->BytesPerPixel, s->pitch);
    }
    std::optional<media::RgbImage> shot;
    if (capture) {
      media::RgbImage frame{r.width, r.height, {}};
      frame.rgb.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3);
      if (SDL_ConvertPixels(r.width, r.height, s->format->format, base, s->pitch,
                            SDL_PIXELFORMAT_RGB24, frame.rgb.data(), r.width * 3) == 0)
        shot = std::move(frame);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    const SDL_Rect changed{r.x + drawn.x, r.y + drawn.y, drawn.width, drawn.height};
    if (wholeWindow)
      SDL_UpdateWindowSurface(window);
    else if (changed.h > 0)
      SDL_UpdateWindowSurfaceRects(window, &changed, 1);
    surface = s;
    surfaceSize = output;
    laidOut = r;
    return shot;
  }
};

std::unique_ptr<WindowView> WindowView::open(const WindowOptions& options, std::string& why) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  if (impl->options.drawing == DrawingPath::Automatic) impl->options.drawing = DrawingPath::Cpu;
  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = defaultScale({usable.w, usable.h}, options.aspectCorrect);
  }
  const PictureSize base = baseWindowSize(options.aspectCorrect);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->fullScreen = options.fullScreen;
  impl->pointerMoved_ns = LiveClock::steadyNow_ns();
  impl->window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       base.width * scale, base.height * scale, flags);
  if (!impl->window) {
    why = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, base.width / 2, base.height / 2);
  if (impl->options.drawing == DrawingPath::GraphicsProcessor) {
    const Uint32 vsyncFlag = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, vsyncFlag);
    if (!impl->renderer) {
      why = SDL_GetError();
      return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(impl->renderer, &info);
    impl->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  } else if (SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"),  // the surface, not a texture
             !SDL_GetWindowSurface(impl->window)) {
    why = SDL_GetError();
    return nullptr;
  }
  impl->displayWait = std::make_unique<DisplayWait>(impl->window);
  return std::unique_ptr<WindowView>(new WindowView(std::move(impl)));
}

WindowView::WindowView(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowView::~WindowView() = default;

std::optional<media::RgbImage> WindowView::show(const SourcePicture& picture, bool capture) {
  if (picture.size.width <= 0 || picture.size.height <= 0) return std::nullopt;
  return impl_->renderer ? impl_->drawWithRenderer(picture, capture)
                         : impl_->drawOnSurface(picture, capture);
}

void WindowView::toggleFullScreen() {
  impl_->fullScreen = !impl_->fullScreen;
  SDL_SetWindowFullscreen(impl_->window, impl_->fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void WindowView::setTitle(const std::string& title) {
  SDL_SetWindowTitle(impl_->window, title.c_str());
}

void WindowView::pointerMoved(std::int64_t now_ns) {
  impl_->pointerMoved_ns = now_ns;
  updatePointer(now_ns);
}

void WindowView::updatePointer(std::int64_t now_ns) {
  const bool show = !impl_->fullScreen && now_ns - impl_->pointerMoved_ns < kPointerIdle_ns;
  if (show == impl_->pointerShown) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  impl_->pointerShown = show;
}

void WindowView::invalidate() { impl_->laidOut = {}; }

bool WindowView::visible() const {
  return (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

bool WindowView::synchronisedToDisplay() const { return impl_->vsync; }

DrawingPath WindowView::drawingPath() const { return impl_->options.drawing; }

double WindowView::displayRefresh_hz() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void WindowView::sleepUntil(std::int64_t until_ns) { impl_->displayWait->sleepUntil(until_ns); }

bool WindowView::eventsMayWait() { return impl_->displayWait->eventsMayWait(); }

}  // namespace intro::live

#include "live/window_view.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "files/printable.h"
#include "live/display_lost.h"
#include "live/display_wait.h"
#include "live/drawing_probe.h"
#include "live/live_clock.h"
#include "live/overlay_image.h"
#include "live/sharp_scaler.h"
#include "live/window_frame.h"
#include "live/x11_band_presenter.h"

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
  std::vector<SDL_Texture*> overlayTextures;  // one per overlay box, as last painted
  std::uint64_t overlayTexturesVersion = 0;

  // CPU path.
  SDL_Surface* surface = nullptr;  // the window's, as last drawn
  PictureSize surfaceSize;
  PictureRect laidOut;  // where the picture was last put
  SharpScaler scaler;
  ScalingPlan scalerPlan;
  std::vector<std::uint32_t> converted;  // for window surfaces that are not 0x00RRGGBB
  // The pixels the overlay covers, as the scaler drew them, put back before the next draw so
  // that the scaler's picture of what the window shows stays true. Picture-relative places.
  std::vector<OverlayBox> underOverlay;

  OverlayPainter overlayPainter;

  // CPU path on X11: the picture drawn a band at a time, with no window-sized surface.
  std::unique_ptr<BandPresenter> bands;
  std::vector<PictureRect> overlayPlaces;  // where the overlay was drawn last (picture-relative)

  // Where the window opened, and its place and size outside full screen.
  std::optional<FrameExtents> frameExtents;
  WindowChoice choice;
  PictureRect usable;
  PictureRect windowed;
  bool placed = false;  // the window manager has put the window up
  PictureRect windowedNow() const {
    if (auto onDesktop = pictureAreaOnDesktop(window)) return *onDesktop;
    PictureRect r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.width, &r.height);
    return r;
  }

  ~Impl() {
    for (SDL_Texture* t : overlayTextures) SDL_DestroyTexture(t);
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

  // The overlay's boxes as blended textures over the picture at r.
  void drawOverlayWithRenderer(const Overlay* overlay, const PictureRect& r) {
    if (!overlay || overlay->empty()) return;
    const auto& boxes = overlayPainter.paint(*overlay, r);
    if (overlayTexturesVersion != overlayPainter.paintedVersion()) {
      for (SDL_Texture* t : overlayTextures) SDL_DestroyTexture(t);
      overlayTextures.clear();
      for (const OverlayBox& box : boxes) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              box.place.width, box.place.height);
        if (!t) continue;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(t, nullptr, box.argb.data(), box.place.width * 4);
        overlayTextures.push_back(t);
      }
      overlayTexturesVersion = overlayPainter.paintedVersion();
    }
    for (std::size_t i = 0; i < overlayTextures.size() && i < boxes.size(); ++i) {
      const SDL_Rect place{boxes[i].place.x, boxes[i].place.y, boxes[i].place.width,
                           boxes[i].place.height};
      SDL_RenderCopy(renderer, overlayTextures[i], nullptr, &place);
    }
  }

  std::optional<media::RgbImage> drawWithRenderer(const SourcePicture& picture, bool capture,
                                                  const Overlay* overlay) {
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
    drawOverlayWithRenderer(overlay, r);
    SDL_RenderPresent(renderer);
    return shot;
  }

  // ---- CPU ----

  // Puts back what the overlay covered (see underOverlay) into pixels at the picture's origin;
  // adds the places to `updated` (window coordinates).
  void restoreUnderOverlay(std::uint32_t* origin, std::ptrdiff_t pitch, const PictureRect& r,
                           std::vector<SDL_Rect>& updated) {
    for (const OverlayBox& saved : underOverlay) {
      for (int y = 0; y < saved.place.height; ++y)
        std::memcpy(origin + (saved.place.y + y) * pitch + saved.place.x,
                    saved.argb.data() + static_cast<std::ptrdiff_t>(y) * saved.place.width,
                    static_cast<std::size_t>(saved.place.width) * 4);
      updated.push_back(
          {r.x + saved.place.x, r.y + saved.place.y, saved.place.width, saved.place.height});
    }
    underOverlay.clear();
  }

  // Keeps what the overlay's boxes will cover, then blends them over the picture at r (pixels at
  // the picture's origin); adds their places to `updated`.
  void blendOverlay(const Overlay* overlay, std::uint32_t* origin, std::ptrdiff_t pitch,
                    const PictureRect& r, std::vector<SDL_Rect>& updated) {
    if (!overlay || overlay->empty()) return;
    for (OverlayBox box : overlayPainter.paint(*overlay, {0, 0, r.width, r.height})) {
      // Cut to the picture, in which the saved pixels are kept.
      const int x0 = std::max(box.place.x, 0), y0 = std::max(box.place.y, 0);
      const int x1 = std::min(box.place.x + box.place.width, r.width);
      const int y1 = std::min(box.place.y + box.place.height, r.height);
      if (x0 >= x1 || y0 >= y1) continue;
      OverlayBox saved{{x0, y0, x1 - x0, y1 - y0}, {}};
      saved.argb.resize(static_cast<std::size_t>(saved.place.width) * saved.place.height);
      for (int y = y0; y < y1; ++y)
        std::memcpy(saved.argb.data() + static_cast<std::ptrdiff_t>(y - y0) * saved.place.width,
                    origin + y * pitch + x0, static_cast<std::size_t>(x1 - x0) * 4);
      blendOverlayBox(box, origin, pitch, {r.width, r.height});
      updated.push_back({r.x + x0, r.y + y0, x1 - x0, y1 - y0});
      underOverlay.push_back(std::move(saved));
    }
  }

  // The scaler for this picture and this part of the window, made anew only when either changed.
  void fitScaler(PictureSize picture, PictureSize out) {
    const ScalingPlan plan = planScaling(picture, out, options.filtering);
    if (!(scaler.source() == picture) || !(scaler.output() == out) ||
        plan.kind != scalerPlan.kind || !(plan.prescaled == scalerPlan.prescaled)) {
      scaler = SharpScaler(picture, out, plan);
      scalerPlan = plan;
    }
  }

  std::optional<media::RgbImage> drawInBands(const SourcePicture& picture, bool capture,
                                             const Overlay* overlay) {
    PictureSize output;
    SDL_GetWindowSize(window, &output.width, &output.height);
    const PictureRect r = layout(output, picture.size);
    fitScaler(picture.size, {r.width, r.height});
    const bool wholeWindow = !(output == surfaceSize) || !(r == laidOut);
    // What the overlay covered, and what it covers now, is drawn again under it.
    static const std::vector<OverlayBox> kNoBoxes;
    const std::vector<OverlayBox>& boxes =
        overlay && !overlay->empty() ? overlayPainter.paint(*overlay, {0, 0, r.width, r.height})
                                     : kNoBoxes;
    for (const PictureRect& place : overlayPlaces) scaler.redraw(place);
    overlayPlaces.clear();
    for (const OverlayBox& box : boxes) {
      scaler.redraw(box.place);
      overlayPlaces.push_back(box.place);
    }
    if (!scaler.prepare(picture, wholeWindow || capture)) return std::nullopt;
    std::optional<media::RgbImage> shot;
    if (capture) {
      shot.emplace();
      shot->width = r.width;
      shot->height = r.height;
      shot->rgb.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3);
    }
    bands->present(scaler, picture, r, output, wholeWindow, boxes, shot ? &*shot : nullptr);
    surfaceSize = output;
    laidOut = r;
    return shot;
  }

  std::optional<media::RgbImage> drawOnSurface(const SourcePicture& picture, bool capture,
                                               const Overlay* overlay) {
    SDL_Surface* s = SDL_GetWindowSurface(window);  // made anew after a resize
    if (!s) return std::nullopt;
    const PictureSize output{s->w, s->h};
    const PictureRect r = layout(output, picture.size);
    fitScaler(picture.size, {r.width, r.height});
    // The scaler draws only what differs from what the surface shows, unless the surface is new.
    const bool wholeWindow = s != surface || !(output == surfaceSize) || !(r == laidOut);
    if (wholeWindow) underOverlay.clear();

    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    if (wholeWindow) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888 ||
                        s->format->format == SDL_PIXELFORMAT_ARGB8888;
    auto* base = static_cast<std::uint8_t*>(s->pixels) +
                 static_cast<std::ptrdiff_t>(r.y) * s->pitch +
                 static_cast<std::ptrdiff_t>(r.x) * s->format->BytesPerPixel;
    // The 0x00RRGGBB pixels the scaler draws into: the surface's own, or a copy to convert.
    if (!direct)
      converted.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    std::uint32_t* drawTo = direct ? reinterpret_cast<std::uint32_t*>(base) : converted.data();
    const std::ptrdiff_t pitch = direct ? s->pitch / 4 : r.width;
    std::vector<SDL_Rect> updated;
    restoreUnderOverlay(drawTo, pitch, r, updated);
    const PictureRect drawn = scaler.draw(picture, drawTo, pitch, wholeWindow);
    if (drawn.height > 0)
      updated.push_back({r.x + drawn.x, r.y + drawn.y, drawn.width, drawn.height});
    std::optional<media::RgbImage> shot;
    if (capture) {
      media::RgbImage frame{r.width, r.height, {}};
      frame.rgb.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3);
      if (SDL_ConvertPixels(r.width, r.height, SDL_PIXELFORMAT_RGB888, drawTo,
                            static_cast<int>(pitch) * 4, SDL_PIXELFORMAT_RGB24, frame.rgb.data(),
                            r.width * 3) == 0)
        shot = std::move(frame);
    }
    blendOverlay(overlay, drawTo, pitch, r, updated);
    if (!direct)
      for (const SDL_Rect& u : updated) {
        const int x = u.x - r.x, y = u.y - r.y;
        SDL_ConvertPixels(u.w, u.h, SDL_PIXELFORMAT_RGB888, drawTo + y * pitch + x, r.width * 4,
                          s->format->format, base + y * s->pitch + x * s->format->BytesPerPixel,
                          s->pitch);
      }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (wholeWindow)
      SDL_UpdateWindowSurface(window);
    else if (!updated.empty())
      SDL_UpdateWindowSurfaceRects(window, updated.data(), static_cast<int>(updated.size()));
    surface = s;
    surfaceSize = output;
    laidOut = r;
    return shot;
  }
};

namespace {

// The usable area (the screen less panels) of the display that holds the remembered window's
// middle, or of the first display.
PictureRect usableArea(const std::optional<PictureRect>& remembered) {
  SDL_Rect first{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &first);
  for (int i = 0; remembered && i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    const SDL_Point middle{remembered->x + remembered->width / 2,
                           remembered->y + remembered->height / 2};
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && SDL_PointInRect(&middle, &r))
      return {r.x, r.y, r.w, r.h};
  }
  return {first.x, first.y, first.w, first.h};
}

}  // namespace

std::variant<std::unique_ptr<WindowView>, std::string> WindowView::open(
    const WindowOptions& options) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  if (impl->options.drawing == DrawingPath::Automatic) impl->options.drawing = DrawingPath::Cpu;
  const PictureSize base = baseWindowSize(options.aspectCorrect);
  impl->pointerMoved_ns = LiveClock::steadyNow_ns();
  // Hidden until its size and place are chosen, which needs the window manager's frame.
  impl->window = SDL_CreateWindow(
      files::printable(options.title).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
      base.width, base.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!impl->window) {
    return std::string(SDL_GetError());
  }
  // The renderer first: with OpenGL, SDL makes the window anew for it.
  if (impl->options.drawing == DrawingPath::GraphicsProcessor) {
    const Uint32 vsyncFlag = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, vsyncFlag);
    if (!impl->renderer) {
      return std::string(SDL_GetError());
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(impl->renderer, &info);
    impl->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  const PictureRect usable = usableArea(options.place);
  impl->frameExtents = askFrameExtents(impl->window);
  impl->choice = chooseWindow(usable, impl->frameExtents.value_or(kGuessedFrame),
                              options.aspectCorrect, options.scale, options.place);
  impl->usable = usable;
  const PictureRect& w = impl->choice.window;
  SDL_SetWindowSize(impl->window, w.width, w.height);
  // SDL takes a position for the picture area's and gives the window manager the frame's; a
  // manager such as Openbox takes the position of a window not yet shown for its picture area's,
  // so the frame is added here (windowChanged puts right a manager that does otherwise).
  const FrameExtents known = impl->frameExtents.value_or(FrameExtents{});
  SDL_SetWindowPosition(impl->window, w.x + known.left, w.y + known.top);
  SDL_SetWindowMinimumSize(impl->window, base.width / 2, base.height / 2);
  impl->windowed = w;
  SDL_ShowWindow(impl->window);
  if (options.fullScreen) {
    SDL_SetWindowFullscreen(impl->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    impl->fullScreen = true;
  }
  if (!impl->renderer) impl->bands = BandPresenter::open(impl->window);
  if (!impl->renderer && !impl->bands &&
      (SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"),  // the surface
       !SDL_GetWindowSurface(impl->window))) {
    return std::string(SDL_GetError());
  }
  impl->displayWait = std::make_unique<DisplayWait>(impl->window);
  return std::unique_ptr<WindowView>(new WindowView(std::move(impl)));
}

WindowView::WindowView(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowView::~WindowView() = default;

std::optional<media::RgbImage> WindowView::show(const SourcePicture& picture, bool capture,
                                                const Overlay* overlay) {
  if (picture.size.width <= 0 || picture.size.height <= 0) return std::nullopt;
  if (impl_->renderer) return impl_->drawWithRenderer(picture, capture, overlay);
  if (impl_->bands) return impl_->drawInBands(picture, capture, overlay);
  return impl_->drawOnSurface(picture, capture, overlay);
}

void WindowView::toggleFullScreen() {
  if (!impl_->fullScreen) impl_->windowed = impl_->windowedNow();
  impl_->fullScreen = !impl_->fullScreen;
  SDL_SetWindowFullscreen(impl_->window, impl_->fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void WindowView::setTitle(const std::string& title) {
  SDL_SetWindowTitle(impl_->window, files::printable(title).c_str());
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

void WindowView::whenDisplayLost(std::function<void()> lost) {
  live::whenDisplayLost(impl_->window, std::move(lost));
}

void WindowView::windowChanged() {
  // Window managers differ in what they take the position of a window not yet shown for (its
  // picture area or its frame; see open): when the manager has put it up elsewhere, it is moved
  // once, and a window shown takes a position as SDL means it.
  Impl& i = *impl_;
  if (i.placed || i.fullScreen) return;
  const auto at = pictureAreaOnDesktop(i.window);
  if (!at) return;
  i.placed = true;  // the first place it is seen at is the manager's, later ones the person's
  if (at->x == i.choice.window.x && at->y == i.choice.window.y) return;
  SDL_SetWindowPosition(i.window, i.choice.window.x, i.choice.window.y);
}

WindowChoice WindowView::opened() const { return impl_->choice; }
PictureSize WindowView::usableDesktop() const {
  return {impl_->usable.width, impl_->usable.height};
}

WindowView::LeftAs WindowView::leftAs() const {
  return {impl_->fullScreen ? impl_->windowed : impl_->windowedNow(), impl_->fullScreen};
}

std::string WindowView::softwareRasteriser() const {
  return impl_->renderer ? softwareRasteriserOf(impl_->renderer) : std::string();
}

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

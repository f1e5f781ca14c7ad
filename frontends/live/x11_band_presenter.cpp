#include "live/x11_band_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

// INTRO_WATCH_X11: the build links the X11 library (and its shared-memory extension).
#if defined(SDL_VIDEO_DRIVER_X11) && defined(INTRO_WATCH_X11) && defined(INTRO_X11_SHM)
#define BAND_X11 1
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "live/x11_window.h"
#else
#define BAND_X11 0
#endif

namespace intro::live {

namespace {
// The band's size in bytes: small beside a window's picture, large enough that a whole window
// takes a few dozen copies.
constexpr std::size_t kBandBytes = 512 * 1024;
}  // namespace

#if BAND_X11

struct BandPresenter::X {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  XImage* image = nullptr;  // the band
  XShmSegmentInfo shm{};
  bool shared = false;
  int bandWidth = 0, bandRows = 0;

  ~X() {
    dropImage();
    if (gc) XFreeGC(display, gc);
  }

  void dropImage() {
    if (!image) return;
    if (shared) {
      XShmDetach(display, &shm);
      XSync(display, False);
      shmdt(shm.shmaddr);
    } else {
      image->data = nullptr;  // the player's own vector
    }
    XDestroyImage(image);
    image = nullptr;
  }

  // A band `width` pixels wide; false when none can be made.
  bool ensureBand(int width, std::vector<std::uint32_t>& plain) {
    if (image && bandWidth == width) return true;
    dropImage();
    bandWidth = width;
    bandRows = std::max(1, static_cast<int>(kBandBytes / 4 / static_cast<std::size_t>(width)));
    if (XShmQueryExtension(display)) {
      image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                              static_cast<unsigned>(width), static_cast<unsigned>(bandRows));
      if (image) {
        shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * bandRows,
                           IPC_CREAT | 0600);
        shm.shmaddr = shm.shmid >= 0 ? static_cast<char*>(shmat(shm.shmid, nullptr, 0))
                                     : reinterpret_cast<char*>(-1);
        if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
          image->data = shm.shmaddr;
          shm.readOnly = False;
          // An X server on another machine cannot attach: the error is caught, not fatal.
          XSync(display, False);
          auto* old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
          const bool attached = XShmAttach(display, &shm) && (XSync(display, False), true);
          XSetErrorHandler(old);
          shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides let go
          if (attached && image->bits_per_pixel == 32) {
            shared = true;
            return true;
          }
          shmdt(shm.shmaddr);
        } else if (shm.shmid >= 0) {
          shmctl(shm.shmid, IPC_RMID, nullptr);
        }
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
      }
    }
    shared = false;
    plain.assign(static_cast<std::size_t>(width) * bandRows, 0);
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                         reinterpret_cast<char*>(plain.data()), static_cast<unsigned>(width),
                         static_cast<unsigned>(bandRows), 32, width * 4);
    return image && image->bits_per_pixel == 32;
  }

  void put(int srcX, int srcY, int dstX, int dstY, int width, int rows) {
    if (shared)
      XShmPutImage(display, window, gc, image, srcX, srcY, dstX, dstY, static_cast<unsigned>(width),
                   static_cast<unsigned>(rows), False);
    else
      XPutImage(display, window, gc, image, srcX, srcY, dstX, dstY, static_cast<unsigned>(width),
                static_cast<unsigned>(rows));
  }
};

std::unique_ptr<BandPresenter> BandPresenter::open(SDL_Window* window) {
  const auto xw = x11WindowOf(window);
  if (!xw) return nullptr;
  auto x = std::make_unique<X>();
  x->display = xw->display;
  x->window = xw->window;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x->display, x->window, &attributes)) return nullptr;
  x->visual = attributes.visual;
  x->depth = attributes.depth;
  // 0x00RRGGBB words, as the scaler draws them.
  if (!x->visual || x->visual->red_mask != 0xFF0000 || x->visual->green_mask != 0xFF00 ||
      x->visual->blue_mask != 0xFF || (x->depth != 24 && x->depth != 32))
    return nullptr;
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  if (!x->gc) return nullptr;
  XSetForeground(x->display, x->gc, 0);
  return std::unique_ptr<BandPresenter>(new BandPresenter(std::move(x)));
}

void BandPresenter::present(SharpScaler& scaler, const SourcePicture& picture, PictureRect place,
                            PictureSize window, bool whole, const std::vector<OverlayBox>& overlay,
                            media::RgbImage* capture) {
  X& x = *x_;
  if (!x.ensureBand(place.width, plain_)) return;
  if (whole) {  // the border: black, drawn by the server
    XFillRectangle(x.display, x.window, x.gc, 0, 0, static_cast<unsigned>(window.width),
                   static_cast<unsigned>(place.y));
    XFillRectangle(x.display, x.window, x.gc, 0, place.y + place.height,
                   static_cast<unsigned>(window.width),
                   static_cast<unsigned>(std::max(0, window.height - place.y - place.height)));
    XFillRectangle(x.display, x.window, x.gc, 0, place.y, static_cast<unsigned>(place.x),
                   static_cast<unsigned>(place.height));
    XFillRectangle(x.display, x.window, x.gc, place.x + place.width, place.y,
                   static_cast<unsigned>(std::max(0, window.width - place.x - place.width)),
                   static_cast<unsigned>(place.height));
  }
  auto* band = reinterpret_cast<std::uint32_t*>(x.image->data);
  const std::ptrdiff_t pitch = x.image->bytes_per_line / 4;
  bool sent = false;
  for (int y0 = 0; y0 < place.height; y0 += x.bandRows) {
    const int y1 = std::min(place.height, y0 + x.bandRows);
    // The server has copied the band sent last before it is drawn into again.
    if (sent && x.shared) XSync(x.display, False);
    sent = false;
    const PictureRect drawn = scaler.drawRows(picture, band, pitch, y0, y1, true);
    if (drawn.height <= 0) continue;
    if (capture)
      for (int y = drawn.y; y < drawn.y + drawn.height; ++y)
        for (int c = drawn.x; c < drawn.x + drawn.width; ++c) {
          const std::uint32_t p = band[(y - y0) * pitch + c];
          std::uint8_t* out =
              capture->rgb.data() + (static_cast<std::size_t>(y) * capture->width + c) * 3;
          out[0] = static_cast<std::uint8_t>(p >> 16);
          out[1] = static_cast<std::uint8_t>(p >> 8);
          out[2] = static_cast<std::uint8_t>(p);
        }
    for (const OverlayBox& box : overlay)
      blendOverlayRows(box, band, pitch, {place.width, place.height}, y0, y1);
    // drawn is in the picture's rows; the band holds row y0 first.
    x.put(drawn.x, drawn.y - y0, place.x + drawn.x, place.y + drawn.y, drawn.width, drawn.height);
    sent = true;
  }
  if (sent) XSync(x.display, False);
}

BandPresenter::~BandPresenter() = default;

#else

struct BandPresenter::X {};
std::unique_ptr<BandPresenter> BandPresenter::open(SDL_Window*) { return nullptr; }
void BandPresenter::present(SharpScaler&, const SourcePicture&, PictureRect, PictureSize, bool,
                            const std::vector<OverlayBox>&, media::RgbImage*) {}
BandPresenter::~BandPresenter() = default;

#endif

BandPresenter::BandPresenter(std::unique_ptr<X> x) : x_(std::move(x)) {}

}  // namespace intro::live

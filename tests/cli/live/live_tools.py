"""What the live window's tests ask of the X server and of PNG files, with the standard library
alone (ctypes for Xlib): decoding and comparing PNG files, a screenshot of the screen, the
pointer's shape, closing a window as a window manager's close box does.

    live_tools.py compare exact|centres LIVE.png REF.png [W H TOLERANCE]
    live_tools.py screenshot OUT.png          the whole screen, as the server shows it
    live_tools.py region PNG X Y W H          the mean colour of a region: "R G B"
    live_tools.py pointer                     "shown" or "hidden"
    live_tools.py close WINDOW
"""
import ctypes
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 3, 6), (path, depth, colour)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    bpp = {2: 3, 3: 1, 6: 4}[colour]
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line

    def pixel(x, y):
        r = rows[y]
        if colour == 3:
            i = r[x] * 3
            return tuple(palette[i:i + 3])
        return tuple(r[x * bpp:x * bpp + 3])
    return w, h, pixel


def write_png(path, w, h, rgb_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + row for row in rgb_rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def compare(mode, live_path, ref_path, *rest):
    lw, lh, live = read_png(live_path)
    rw, rh, ref = read_png(ref_path)
    if (lw, lh) != (rw, rh):
        sys.exit(f"sizes differ: window {lw}x{lh}, snapshot {rw}x{rh}")
    if mode == "exact":
        points, tolerance = [(x, y) for y in range(lh) for x in range(lw)], 0
    else:
        sw, sh, tolerance = int(rest[0]), int(rest[1]), int(rest[2])
        points = [((2 * sx + 1) * lw // (2 * sw), (2 * sy + 1) * lh // (2 * sh))
                  for sy in range(sh) for sx in range(sw)]
    bad = [(x, y, live(x, y), ref(x, y)) for x, y in points
           if max(abs(p - q) for p, q in zip(live(x, y), ref(x, y))) > tolerance]
    if bad:
        sys.exit(f"{len(bad)} of {len(points)} pixels differ, first {bad[:3]}")


def xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("no display")
    return x, d


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def screenshot(out):
    x, d = xlib()
    x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    w, h = x.XDisplayWidth(d, 0), x.XDisplayHeight(d, 0)
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    image = x.XGetImage(d, x.XDefaultRootWindow(d), 0, 0, w, h, 0xFFFFFFFF, 2).contents  # ZPixmap
    assert image.bits_per_pixel == 32, image.bits_per_pixel
    data = ctypes.string_at(image.data, image.bytes_per_line * h)
    rows = []
    for y in range(h):
        line = data[y * image.bytes_per_line:y * image.bytes_per_line + 4 * w]
        rgb = bytearray(3 * w)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]  # BGRX
        rows.append(bytes(rgb))
    write_png(out, w, h, rows)


def region(path, x0, y0, w, h):
    _, _, pixel = read_png(path)
    sums = [0, 0, 0]
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            for i, c in enumerate(pixel(x, y)):
                sums[i] += c
    print(" ".join(str(s // (w * h)) for s in sums))


def pointer():
    x, d = xlib()
    xf = ctypes.CDLL("libXfixes.so.3")

    class CursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort),
                    ("yhot", ctypes.c_ushort), ("cursor_serial", ctypes.c_ulong),
                    ("pixels", ctypes.POINTER(ctypes.c_ulong)), ("atom", ctypes.c_ulong),
                    ("name", ctypes.c_char_p)]
    xf.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    img = xf.XFixesGetCursorImage(d).contents
    shown = any((img.pixels[i] >> 24) & 0xFF for i in range(img.width * img.height))
    print("shown" if shown else "hidden")


def close(window):
    x, d = xlib()

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    e = Event()
    e.xclient.type = 33  # ClientMessage: what a window manager sends when the close box is clicked
    e.xclient.window = int(window)
    e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.xclient.format = 32
    e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(d, e.xclient.window, 0, 0, ctypes.byref(e))
    # A round trip before leaving: a server that sees the connection close together with the
    # request (a busy machine) may drop the request unread.
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XSync(d, 0)
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay(d)


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    if command == "compare":
        compare(*args)
    elif command == "screenshot":
        screenshot(args[0])
    elif command == "region":
        region(args[0], *map(int, args[1:5]))
    elif command == "pointer":
        pointer()
    elif command == "close":
        close(args[0])
    else:
        sys.exit(f"unknown command {command}")

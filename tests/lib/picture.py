"""Pictures: a capture of the window or an asset file, with pixel access in window coordinates."""

import struct
import subprocess
import time

from xclient import HarnessError

CONVERT = "/usr/bin/convert"  # /usr/local/bin/convert may be a stand-in; for failure PNGs only
MASK = (255, 0, 255)  # the colour the library does not draw


class Image:
    """An RGB picture with pixel access in window coordinates. A capture of the window keeps the
    X server's bytes (`bgrx`: blue, green, red, unused), which the screen readers compare as
    they are; `rgb` is made from them when first asked for."""

    def __init__(self, width, height, rgb=None, when=None, until=None, bgrx=None):
        self.width, self.height, self._rgb, self.bgrx = width, height, rgb, bgrx
        # The window was read at some moment between `when` and `until` (time.monotonic()).
        self.when = time.monotonic() if when is None else when
        self.until = self.when if until is None else until

    @property
    def rgb(self):
        if self._rgb is None:
            rgb = bytearray(3 * self.width * self.height)
            rgb[0::3] = self.bgrx[2::4]
            rgb[1::3] = self.bgrx[1::4]
            rgb[2::3] = self.bgrx[0::4]
            self._rgb = bytes(rgb)
        return self._rgb

    def same(self, other):
        """Both hold the very same pixels."""
        if self.bgrx is not None and other.bgrx is not None:
            return self.bgrx == other.bgrx
        return self.rgb == other.rgb

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def region(self, x, y, w, h):
        """The pixels of a rectangle, row by row, as one bytes object (clipped rows are short)."""
        rows = []
        for yy in range(max(y, 0), min(y + h, self.height)):
            a = 3 * (yy * self.width + max(x, 0))
            b = 3 * (yy * self.width + min(x + w, self.width))
            rows.append(self.rgb[a:b])
        return b"".join(rows)

    def save_png(self, path):
        ppm = b"P6 %d %d 255\n" % (self.width, self.height) + self.rgb
        subprocess.run([CONVERT, "ppm:-", path], input=ppm, check=True, capture_output=True)


def load_bmp(path):
    """Reads an uncompressed 24- or 32-bit BMP (the game's own asset files) into an Image."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise HarnessError("%s: not a BMP" % path)
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h, planes, bpp, compression = struct.unpack_from("<iiHHI", data, 18)
    if bpp not in (24, 32) or compression not in (0, 3):
        raise HarnessError("%s: %d-bit BMP, compression %d not handled" % (path, bpp, compression))
    step = bpp // 8
    stride = (w * step + 3) & ~3
    rows = []
    bottom_up = h > 0
    h = abs(h)
    for row in range(h):
        src = h - 1 - row if bottom_up else row
        line = data[offset + src * stride : offset + src * stride + w * step]
        px = bytearray(3 * w)
        px[0::3] = line[2::step]
        px[1::3] = line[1::step]
        px[2::3] = line[0::step]
        rows.append(bytes(px))
    return Image(w, h, b"".join(rows), when=0)

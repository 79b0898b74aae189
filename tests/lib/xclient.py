"""The harness's own X client: screenshots, input and window properties through Xlib and
XTest in-process (ctypes), a few milliseconds each, where a subprocess per screenshot or key
press takes far longer on a busy machine."""

import ctypes
import time


class HarnessError(Exception):
    """The harness cannot do what a test asked (a tool missing, a window gone): not a fault of
    the game, which tests report as an AssertionError."""


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the colour masks.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.c_void_p),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
    ]


class _XWMHints(ctypes.Structure):
    _fields_ = [
        ("flags", ctypes.c_long),
        ("input", ctypes.c_int),
        ("initial_state", ctypes.c_int),
        ("icon_pixmap", ctypes.c_ulong),
        ("icon_window", ctypes.c_ulong),
        ("icon_x", ctypes.c_int),
        ("icon_y", ctypes.c_int),
        ("icon_mask", ctypes.c_ulong),
        ("window_group", ctypes.c_ulong),
    ]


class _XShmSegmentInfo(ctypes.Structure):
    _fields_ = [
        ("shmseg", ctypes.c_ulong),
        ("shmid", ctypes.c_int),
        ("shmaddr", ctypes.c_void_p),
        ("readOnly", ctypes.c_int),
    ]


ICON_PIXMAP_HINT, ICON_MASK_HINT = 1 << 2, 1 << 5
IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0
ALL_PLANES, Z_PIXMAP = ctypes.c_ulong(-1).value, 2
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x11 = None
_x_errors = []


class _XErrorEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("resourceid", ctypes.c_ulong),
        ("serial", ctypes.c_ulong),
        ("error_code", ctypes.c_ubyte),
        ("request_code", ctypes.c_ubyte),
        ("minor_code", ctypes.c_ubyte),
    ]


@_ERROR_HANDLER
def _on_x_error(display, event):
    # Xlib's default handler ends the process; a window that has just gone is no reason to.
    _x_errors.append(ctypes.cast(event, ctypes.POINTER(_XErrorEvent)).contents.error_code)
    return 0


def _libs():
    """libX11, libXtst, libXext and the C library with their prototypes, loaded once."""
    global _x11
    if _x11 is None:
        x, t = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
        e, c = ctypes.CDLL("libXext.so.6"), ctypes.CDLL("libc.so.6")
        vp, ul, i, ui = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
        shm = ctypes.POINTER(_XShmSegmentInfo)
        for f, res, args in (
            (e.XShmQueryExtension, i, [vp]),
            (e.XShmCreateImage, ctypes.POINTER(_XImage), [vp, vp, ui, i, vp, shm, ui, ui]),
            (e.XShmAttach, i, [vp, shm]),
            (e.XShmDetach, i, [vp, shm]),
            (e.XShmGetImage, i, [vp, ul, ctypes.POINTER(_XImage), i, i, ul]),
            (c.shmget, i, [i, ctypes.c_size_t, i]),
            (c.shmat, vp, [i, vp, i]),
            (c.shmdt, i, [vp]),
            (c.shmctl, i, [i, i, vp]),
            (x.XDefaultScreen, i, [vp]),
            (x.XAutoRepeatOff, i, [vp]),
            (x.XDefaultVisual, vp, [vp, i]),
            (x.XDefaultDepth, i, [vp, i]),
            (x.XOpenDisplay, vp, [ctypes.c_char_p]),
            (x.XCloseDisplay, i, [vp]),
            (x.XFlush, i, [vp]),
            (x.XSync, i, [vp, i]),
            (x.XSetErrorHandler, vp, [_ERROR_HANDLER]),
            (x.XInternAtom, ul, [vp, ctypes.c_char_p, i]),
            (x.XSendEvent, i, [vp, ul, i, ctypes.c_long, ctypes.POINTER(_XEvent)]),
            (x.XGetImage, ctypes.POINTER(_XImage), [vp, ul, i, i, ui, ui, ul, i]),
            (x.XDestroyImage, i, [ctypes.POINTER(_XImage)]),
            (x.XGetPixel, ul, [ctypes.POINTER(_XImage), i, i]),
            (x.XGetWMHints, ctypes.POINTER(_XWMHints), [vp, ul]),
            (x.XFree, i, [vp]),
            (x.XDefaultRootWindow, ul, [vp]),
            (
                x.XGetGeometry,
                i,
                [
                    vp,
                    ul,
                    ctypes.POINTER(ul),
                    ctypes.POINTER(i),
                    ctypes.POINTER(i),
                    ctypes.POINTER(ui),
                    ctypes.POINTER(ui),
                    ctypes.POINTER(ui),
                    ctypes.POINTER(ui),
                ],
            ),
            (
                x.XTranslateCoordinates,
                i,
                [vp, ul, ul, i, i, ctypes.POINTER(i), ctypes.POINTER(i), ctypes.POINTER(ul)],
            ),
            (x.XStringToKeysym, ul, [ctypes.c_char_p]),
            (x.XKeysymToKeycode, ctypes.c_ubyte, [vp, ul]),
            (t.XTestFakeKeyEvent, i, [vp, ui, i, ul]),
            (t.XTestFakeButtonEvent, i, [vp, ui, i, ul]),
            (t.XTestFakeMotionEvent, i, [vp, i, i, i, ul]),
        ):
            f.restype, f.argtypes = res, args
        x.XSetErrorHandler(_on_x_error)
        _x11 = (x, t, e, c)
    return _x11


class XConnection:
    """The harness's own connection to an X display: reads windows and sends input in-process,
    in milliseconds, where a subprocess per screenshot or key press takes far longer on a busy
    machine."""

    def __init__(self, display):
        self.x, self.t, self.ext, self.libc = _libs()
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise HarnessError("cannot open display %s" % display)
        self.root = self.x.XDefaultRootWindow(self.dpy)
        # Screenshots through shared memory where the server offers it: the server copies the
        # window there, where a plain request sends every pixel through the socket, which takes
        # several times longer on a loaded machine.
        self.shared = {} if self.ext.XShmQueryExtension(self.dpy) else None

    def close(self):
        if self.dpy:
            for img, info in (self.shared or {}).values():
                self.ext.XShmDetach(self.dpy, ctypes.byref(info))
                self.x.XSync(self.dpy, 0)
                self.libc.shmdt(info.shmaddr)
                img.contents.data = None
                self.x.XDestroyImage(img)
            self.shared = None
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None

    def _shared_image(self, w, h):
        """An image of w x h in a shared memory segment attached to the server, made once; None
        where the server cannot attach one."""
        if (w, h) not in self.shared:
            screen = self.x.XDefaultScreen(self.dpy)
            info = _XShmSegmentInfo()
            img = self.ext.XShmCreateImage(
                self.dpy,
                self.x.XDefaultVisual(self.dpy, screen),
                self.x.XDefaultDepth(self.dpy, screen),
                Z_PIXMAP,
                None,
                ctypes.byref(info),
                w,
                h,
            )
            if not img:
                return None
            size = img.contents.bytes_per_line * h
            info.shmid = self.libc.shmget(IPC_PRIVATE, size, IPC_CREAT | 0o600)
            if info.shmid < 0:
                self.x.XDestroyImage(img)
                return None
            info.shmaddr = self.libc.shmat(info.shmid, None, 0)
            img.contents.data = info.shmaddr
            del _x_errors[:]
            attached = self.ext.XShmAttach(self.dpy, ctypes.byref(info))
            self.x.XSync(self.dpy, 0)
            # Removed once both have let go, whatever ends this process.
            self.libc.shmctl(info.shmid, IPC_RMID, None)
            if not attached or _x_errors:
                self.libc.shmdt(info.shmaddr)
                img.contents.data = None
                self.x.XDestroyImage(img)
                return None
            self.shared[(w, h)] = (img, info)
        return self.shared[(w, h)][0]

    def size(self, window):
        """(width, height) of a window."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x.XGetGeometry(
            self.dpy,
            window,
            ctypes.byref(root),
            ctypes.byref(x),
            ctypes.byref(y),
            ctypes.byref(w),
            ctypes.byref(h),
            ctypes.byref(border),
            ctypes.byref(depth),
        ):
            raise HarnessError("window 0x%x is not on this display" % window)
        return w.value, h.value

    def image(self, window, w, h):
        """The window's pixels as bytes, blue, green, red and an unused byte each, and the
        (when, until) of the request."""
        shared = self._shared_image(w, h) if self.shared is not None else None
        del _x_errors[:]
        when = time.monotonic()
        if shared:
            got = self.ext.XShmGetImage(self.dpy, window, shared, 0, 0, ALL_PLANES)
            img = shared if got else None
        else:
            img = self.x.XGetImage(self.dpy, window, 0, 0, w, h, ALL_PLANES, Z_PIXMAP)
        until = time.monotonic()
        if not img:
            raise HarnessError(
                "cannot read window 0x%x (X error %s): has it gone?" % (window, _x_errors or "?")
            )
        try:
            im = img.contents
            if (
                im.bits_per_pixel != 32
                or im.byte_order != 0
                or im.red_mask != 0xFF0000
                or im.green_mask != 0xFF00
                or im.blue_mask != 0xFF
            ):
                raise HarnessError(
                    "unexpected X image layout: %d bpp, byte order %d, masks "
                    "%x %x %x"
                    % (im.bits_per_pixel, im.byte_order, im.red_mask, im.green_mask, im.blue_mask)
                )
            stride = im.bytes_per_line
            data = ctypes.string_at(im.data, stride * h)
        finally:
            if img is not shared:
                self.x.XDestroyImage(img)
        if stride != 4 * w:
            data = b"".join(data[y * stride : y * stride + 4 * w] for y in range(h))
        return data, when, until

    def key(self, name, down):
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(name.encode()))
        if not code:
            raise HarnessError("no key %r on this display" % name)
        self.t.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)

    def button(self, number, down):
        self.t.XTestFakeButtonEvent(self.dpy, number, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)

    def move(self, window, x, y):
        """The pointer to (x, y) in the window's coordinates."""
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x.XTranslateCoordinates(
            self.dpy,
            window,
            self.root,
            x,
            y,
            ctypes.byref(rx),
            ctypes.byref(ry),
            ctypes.byref(child),
        ):
            raise HarnessError("window 0x%x is not on this display" % window)
        self.t.XTestFakeMotionEvent(self.dpy, -1, rx.value, ry.value, 0)
        self.x.XSync(self.dpy, 0)

    def no_key_repeat(self):
        """No key of this display repeats while it is held."""
        self.x.XAutoRepeatOff(self.dpy)
        self.x.XSync(self.dpy, 0)

    def icon(self, window):
        """(w, h, pixels) of the icon a window gives its window manager (WM_HINTS): 0xRRGGBB
        per pixel, None where its mask leaves the icon transparent; None with no icon."""
        hints = self.x.XGetWMHints(self.dpy, window)
        if not hints:
            return None
        try:
            flags = hints.contents.flags
            pixmap = hints.contents.icon_pixmap if flags & ICON_PIXMAP_HINT else 0
            mask = hints.contents.icon_mask if flags & ICON_MASK_HINT else 0
        finally:
            self.x.XFree(hints)
        if not pixmap:
            return None
        w, h = self.size(pixmap)
        colours = self.x.XGetImage(self.dpy, pixmap, 0, 0, w, h, ALL_PLANES, Z_PIXMAP)
        holes = self.x.XGetImage(self.dpy, mask, 0, 0, w, h, 1, Z_PIXMAP) if mask else None
        if not colours or (mask and not holes):
            raise HarnessError("cannot read the icon of window 0x%x" % window)
        try:
            px = [
                (
                    self.x.XGetPixel(colours, i % w, i // w) & 0xFFFFFF
                    if not holes or self.x.XGetPixel(holes, i % w, i // w)
                    else None
                )
                for i in range(w * h)
            ]
        finally:
            self.x.XDestroyImage(colours)
            if holes:
                self.x.XDestroyImage(holes)
        return w, h, px

    def delete_window(self, window):
        """What a window manager sends when the user clicks a window's close button."""
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = self.x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.data[1] = 0  # CurrentTime
        if not self.x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev)):
            raise HarnessError("XSendEvent failed")
        self.x.XFlush(self.dpy)

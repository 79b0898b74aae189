"""Chromium made a phone, a tablet or a small window through DevTools: the screen's size and
pixel ratio, a touch screen, and real touches (Input.dispatchTouchEvent) on the canvas and the
page's own keys. A TouchPage is a browser.Page that the shared player plays by touch alone."""

import time

import browser
import game
import harness

# name: (CSS width, height, device pixel ratio, a touch screen)
SIZES = {
    "phone-portrait": (412, 915, 2.625, True),
    "phone-landscape": (915, 412, 2.625, True),
    "small-phone": (375, 667, 2, True),
    "small-phone-landscape": (667, 375, 2, True),
    "tablet-portrait": (768, 1024, 2, True),
    "tablet-landscape": (1024, 768, 2, True),
    "window-640x480": (640, 480, 1, False),
    "window-1024x768": (1024, 768, 1, False),
    "desktop-1920x1080": (1920, 1080, 1, False),
}
# The page's touch keys for the player's keys.
TOUCH_KEYS = {"a": "KeyA", "d": "KeyD"}


def emulate(driver, size, insets=None, ratio=None):
    """Makes the browser's page the device `size` (a SIZES name); `insets`, where Chromium
    offers it, is the notch's safe area {top, right, bottom, left} in CSS px. Returns whether
    the insets were applied. Takes effect for the page's layout at once, for its touch screen
    at the next load. `ratio` stands for the device's own pixel ratio."""
    w, h, own, touch = SIZES[size]
    driver.execute_cdp_cmd(
        "Emulation.setDeviceMetricsOverride",
        {
            "width": w,
            "height": h,
            "deviceScaleFactor": ratio or own,
            "mobile": touch,
            "screenWidth": w,
            "screenHeight": h,
            "screenOrientation": {
                "type": "portraitPrimary" if h > w else "landscapePrimary",
                "angle": 0 if h > w else 90,
            },
        },
    )
    driver.execute_cdp_cmd(
        "Emulation.setTouchEmulationEnabled",
        {"enabled": touch, "maxTouchPoints": 5 if touch else 1},
    )
    try:
        driver.execute_cdp_cmd("Emulation.setSafeAreaInsetsOverride", {"insets": insets or {}})
        return True
    except Exception:  # a Chromium without it
        return False


def box(driver, selector):
    """[left, top, width, height, shown] of an element, in CSS px."""
    return driver.execute_script(
        "const e = document.querySelector(arguments[0]);"
        " const r = e.getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height, !e.hidden && r.width > 0];",
        selector,
    )


class TouchPage(browser.Page):
    """The page played through DevTools' input at any scale: with `fingers`, a key is a touch on
    its key on the page and a click a touch on the canvas, else the mouse is pressed there; in
    both, at the point of the game's picture, between pixels of the screen where the canvas is
    shown smaller. Touches are held apart, so that several can be down at once."""

    def __init__(self, page, fingers=True):
        self.__dict__.update(page.__dict__)
        self.fingers = fingers
        self.touches = {}  # id -> (x, y)
        self.next_id = 1

    def cdp(self, command, params):
        return self.d.execute_cdp_cmd(command, params)

    def _send(self, kind):
        points = [{"x": x, "y": y, "id": i} for i, (x, y) in self.touches.items()]
        self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def touch_down(self, x, y):
        """A finger put down at (x, y) CSS px; returns its id."""
        i, self.next_id = self.next_id, self.next_id + 1
        self.touches[i] = (x, y)
        self._send("touchStart")
        return i

    def touch_up(self, i):
        del self.touches[i]
        # Chromium lifts the fingers missing from a move; an end lifts them all.
        self._send("touchMove" if self.touches else "touchEnd")

    def instant_tap(self, x, y):
        """A finger down and up again at once, before the game can draw a frame between."""
        self.cdp(
            "Input.dispatchTouchEvent",
            {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 99}]},
        )
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def key_centre(self, key):
        x, y, w, h, shown = box(self.d, '[data-tecla="%s"]' % TOUCH_KEYS[key])
        if not shown:
            raise AssertionError("the page shows no touch key %s" % TOUCH_KEYS[key])
        return x + w / 2, y + h / 2

    def at(self, x, y):
        """The CSS point at the centre of the game's pixel (x, y), wherever the canvas is shown."""
        left, top, w, h, _ = box(self.d, "#tela")
        return left + (x + 0.5) * w / browser.W, top + (y + 0.5) * h / browser.H

    def mouse(self, kind, x, y):
        self.cdp(
            "Input.dispatchMouseEvent",
            {
                "type": kind,
                "x": x,
                "y": y,
                "button": "left",
                "buttons": int(kind != "mouseReleased"),
                "clickCount": 1,
            },
        )

    def key_down(self, key):
        if key not in TOUCH_KEYS or not self.fingers:
            return super().key_down(key)
        self.held = getattr(self, "held", {})
        self.held[key] = self.touch_down(*self.key_centre(key))

    def key_up(self, key):
        if key not in TOUCH_KEYS or not self.fingers:
            return super().key_up(key)
        self.touch_up(self.held.pop(key))

    def tap(self, key, hold=0.12, after=0.03):
        self.key_down(key)
        time.sleep(hold)
        self.key_up(key)
        time.sleep(after)

    def presser(self, x, y):
        """(down, up): a touch or the left button at the game's point (x, y), and its end."""
        where = self.at(x, y)
        if self.fingers:
            finger = []
            return (
                lambda: finger.append(self.touch_down(*where)),
                lambda: self.touch_up(finger.pop()),
            )
        self.mouse("mouseMoved", *where)
        return (
            lambda: self.mouse("mousePressed", *where),
            lambda: self.mouse("mouseReleased", *where),
        )

    def click(self, x, y, answered, what, timeout=game.ANSWER, park=None):
        """A touch or the left button at the game's point (x, y), held until answered() returns
        something."""
        down, up = self.presser(x, y)
        return self._held(down, up, answered, what, timeout)

    def frames(self):
        """How many frames the game has copied to the canvas so far."""
        return self.d.execute_script("return window.quadros || 0")

    def after_frames(self, n=3, timeout=game.ANSWER):
        """Waits until the game has drawn n more frames, so that an input has been seen."""
        start = self.frames()
        deadline = time.monotonic() + timeout
        while self.frames() < start + n:
            if time.monotonic() > deadline:
                raise harness.HarnessError("the game drew no %d frames in %gs" % (n, timeout))
            time.sleep(0.02)

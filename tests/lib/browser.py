"""The site in Debian's headless Chromium, driven through chromium-driver: a local server on
127.0.0.1 (a minimal system may have no /etc/hosts to name "localhost"), real input events
on the canvas, the canvas read back as the harness's Image, the console kept.

A Page stands where the window tests have a harness.Game, so the shared automatic player
plays the site as it plays the desktop game."""

import functools
import gzip
import http.server
import os
import shutil
import tempfile
import threading
import time

import game
import harness

# Selenium is imported when a browser starts: the tests are listed when the build is configured,
# which on a fresh machine comes before scripts/web.sh installs it.
webdriver = Service = ActionChains = By = None

CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM = "/usr/bin/chromium"
# Never --mute-audio: the sound test records what the page plays.
FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--window-size=1000,800",
]
KEY_NAMES = {"a": "a", "d": "d", "Escape": "\ue00c"}  # WebDriver's code for Escape
W, H = 800, 600

# The canvas, read the way the game wrote it, posted as RGBA rows to the test's own server (a
# busy machine takes seconds to pass a frame through chromium-driver, and the page's main
# thread, shared with the game's frames, should do no more than read it).
READ_CANVAS = """
const done = arguments[arguments.length - 1];
const c = document.getElementById('tela');
if (c.hidden || c.width !== %d || c.height !== %d) return done(false);
const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
fetch('%s', { method: 'POST', body: rgba }).then((r) => done(r.ok), () => done(false));
""" % (
    W,
    H,
    "/.quadro",
)


class Site:
    """A folder served on 127.0.0.1 by Python's own server, quietly, until stop(); the last
    frame a Page posted is in `frame`, the bytes sent so far (headers and bodies) in `sent`.

    port: the same as an earlier Site's, for the same origin (its caches, its service worker).
    down: set, the host is gone for every file (each request closed unanswered), while a page
    can still post its frames.
    compress: served as a host that compresses does: every file gzipped on the fly with
    Content-Encoding, but a .gz file sent as it is, with Content-Encoding: gzip, as many static
    hosts do with files already compressed."""

    def __init__(self, folder, compress=False, port=0):
        self.frame = None
        self.sent = 0
        self.compress = compress
        self.down = False
        handler = functools.partial(Quiet, self, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self.server.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class Counted:
    """A socket's writer that adds what it writes to the site's count."""

    def __init__(self, site, out):
        self.site, self.out = site, out

    def write(self, data):
        self.site.sent += len(data)
        return self.out.write(data)

    def __getattr__(self, name):
        return getattr(self.out, name)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, site, *args, **kwargs):
        self.site = site
        super().__init__(*args, **kwargs)

    def setup(self):
        super().setup()
        self.wfile = Counted(self.site, self.wfile)

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.site.down:
            self.close_connection = True
            return
        path = self.translate_path(self.path)
        if not self.site.compress or not os.path.isfile(path):
            return super().do_GET()
        with open(path, "rb") as f:
            body = f.read()
        if not path.endswith(".gz"):
            body = gzip.compress(body)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        self.site.frame = self.rfile.read(int(self.headers["Content-Length"]))
        self.send_response(204)
        self.end_headers()


class Browser:
    """One Chromium with a fresh profile; `env` for its processes (a sound server), `flags`
    more of its command line."""

    def __init__(self, env=None, flags=()):
        global webdriver, Service, ActionChains, By
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By

        self.profile = tempfile.mkdtemp(prefix="fila-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for f in FLAGS + list(flags) + ["--user-data-dir=" + self.profile]:
            options.add_argument(f)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(CHROMEDRIVER, env=dict(os.environ, **(env or {})))
        try:
            self.driver = webdriver.Chrome(service=service, options=options)
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.driver.set_script_timeout(30)
        self.console = []

    def open(self, site, timeout=30, url=None, while_loading=None):
        """Loads the page a Site serves (or `url`); returns a Page once the game has shown its
        first frame or the page has put up its line. while_loading(page) is called as it waits."""
        self.driver.get(url or site.url)
        page = Page(self, site)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            state = page.state()
            if state["frame"] is not None or not state["canvas"]:
                return page
            if while_loading:
                while_loading(page)
            time.sleep(0.05)
        raise harness.HarnessError("the page showed neither the game nor a line in %gs" % timeout)

    def throttle(self, kbit_per_s=None, latency_ms=0):
        """The page's network as DevTools emulates it: kbit_per_s each way after latency_ms for
        each request; None for the machine's own."""
        rate = kbit_per_s * 1000 / 8 if kbit_per_s else -1
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd(
            "Network.emulateNetworkConditions",
            {
                "offline": False,
                "latency": latency_ms,
                "downloadThroughput": rate,
                "uploadThroughput": rate,
            },
        )

    def forget_http_cache(self):
        """The browser's HTTP cache emptied, as after a while its pages are no longer fresh;
        the sites' own caches are kept."""
        self.driver.execute_cdp_cmd("Network.clearBrowserCache", {})

    def read_console(self):
        """Every console entry so far, kept in self.console."""
        self.console += self.driver.get_log("browser")
        return self.console

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """The game in the page, with the harness.Game calls the player makes."""

    def __init__(self, browser, site):
        self.b, self.d, self.site = browser, browser.driver, site
        self.shots = []
        self.started = time.monotonic()

    def state(self):
        return self.d.execute_script(
            "return {frame: window.primeiroQuadro || null, hidden: document.hidden,"
            " canvas: !document.getElementById('tela').hidden,"
            " focus: document.activeElement && document.activeElement.id};"
        )

    def notice(self):
        """The page's own line, when it shows one in place of the canvas."""
        panel = self.d.find_element(By.ID, "painel")
        return panel.find_element(By.ID, "aviso").text if panel.is_displayed() else ""

    def button(self):
        b = self.d.find_element(By.ID, "jogar")
        return b if b.is_displayed() else None

    # --- reading -----------------------------------------------------------------------
    def screenshot(self):
        when = time.monotonic()
        self.site.frame = None
        if not self.d.execute_async_script(READ_CANVAS) or self.site.frame is None:
            raise AssertionError("the canvas is not shown: the page says %r" % self.notice())
        rgba = self.site.frame
        rgb = bytearray(W * H * 3)
        for c in range(3):
            rgb[c::3] = rgba[c::4]
        shot = harness.Image(W, H, bytes(rgb), when, time.monotonic())
        self.shots = (self.shots + [shot])[-12:]
        return shot

    def running(self):
        return self.d.execute_script("return !document.getElementById('tela').hidden")

    def capture_gap(self, start, end):
        times = [start] + [s.until for s in self.shots if start < s.until < end] + [end]
        return max(b - a for a, b in zip(times, times[1:]))

    def held_back(self, start, end):
        # The tab's thread cannot be watched from here; every hold-up counts against the game.
        return 0.0

    # --- input: trusted events, as the browser makes them from a real keyboard and mouse --
    def canvas(self):
        return self.d.find_element(By.ID, "tela")

    def key_down(self, key):
        ActionChains(self.d).key_down(KEY_NAMES[key]).perform()

    def key_up(self, key):
        ActionChains(self.d).key_up(KEY_NAMES[key]).perform()

    def tap(self, key, hold=0.12, after=0.03):
        # One request for the press and the release: each costs a busy machine a good part of
        # a second, and the game sees every press and release however quick (plataforma.c).
        k = KEY_NAMES[key]
        ActionChains(self.d).key_down(k).pause(hold).key_up(k).perform()
        time.sleep(after)

    def offset(self, x, y):
        """From the canvas's centre to the game's point (x, y), in CSS px at the size the page
        shows the canvas."""
        w, h = self.d.execute_script(
            "const r = document.getElementById('tela').getBoundingClientRect();"
            " return [r.width, r.height]"
        )
        return int((x + 0.5) * w / W) - int(w / 2), int((y + 0.5) * h / H) - int(h / 2)

    def move(self, x, y):
        ActionChains(self.d).move_to_element_with_offset(
            self.canvas(), *self.offset(x, y)
        ).perform()

    # Waiting, checking and holding as the desktop game's (harness.Game): they need only
    # screenshot(), running(), ended() and let_run(). The page queues every press and release
    # for the game's passes (plataforma.c), so no time is needed around them.
    HELD, RELEASE = 0.0, 0.0
    wait_for = game.Game.wait_for
    shows = game.Game.shows
    _held = game.Game._held
    press = game.Game.press

    def let_run(self, seconds):
        time.sleep(seconds)

    def ended(self):
        return "the page ended the game (it says %r)" % self.notice()

    def click(self, x, y, answered, what, timeout=game.ANSWER, park=game.PARK):
        """The left button pressed at (x, y) on the canvas, held until answered() returns
        something, which it returns; then the pointer goes to `park`."""
        canvas = self.canvas()

        def at(chain, where):
            return chain.move_to_element_with_offset(canvas, *self.offset(*where))

        got = self._held(
            lambda: at(ActionChains(self.d), (x, y)).click_and_hold().perform(),
            lambda: ActionChains(self.d).release().perform(),
            answered,
            what,
            timeout,
        )
        if park:
            at(ActionChains(self.d), park).perform()
        return got

    def save_screenshots(self, folder, prefix):
        os.makedirs(folder, exist_ok=True)
        paths = []
        for i, shot in enumerate(self.shots):
            p = os.path.join(folder, "%s-%02d-%.2fs.png" % (prefix, i, shot.when - self.started))
            shot.save_png(p)
            paths.append(p)
        return paths

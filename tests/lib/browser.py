"""The site in a real browser, each engine behind one interface: Debian's Chromium through
chromium-driver, Firefox ESR through its own WebDriver BiDi, WebKitGTK's MiniBrowser through
WebKitWebDriver on a private Xvfb. A local server on 127.0.0.1 (a minimal system may have no
/etc/hosts to name "localhost"), real input events (WebDriver's actions, the same in every
engine), the canvas read back as the harness's Image, the console kept.

    b = browser.start("firefox", env)     # browser.missing("firefox") says why it cannot
    page = b.open(browser.Site(folder))

A Page stands where the window tests have a harness.Game (both are game.Playable), so the
shared automatic player plays the site as it plays the desktop game."""

import base64
import functools
import glob
import gzip
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse

import game
import harness
import xserver

ENGINES = ("chromium", "firefox", "webkit")
# What each engine needs on the machine (scripts/install-deps.sh web installs them).
PROGRAMS = {
    "chromium": ["/usr/bin/chromium", "/usr/bin/chromedriver"],
    "firefox": ["/usr/bin/firefox-esr"],
    "webkit": ["/usr/bin/WebKitWebDriver"]
    + (
        glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")
        or ["/usr/lib/<arch>/webkit2gtk-4.1/MiniBrowser"]
    ),
}
# What a test prints when the engine is not there; CTest counts it as skipped.
NOT_INSTALLED = "browser not installed"

KEY_NAMES = {"a": "a", "d": "d", "Escape": "\ue00c"}  # WebDriver's code for Escape
W, H = 800, 600
# What the page loads, the page first; the site's folder holds the instruments' licence and the
# icons of the manifest too, which the page itself never asks for.
SITE_FILES = [
    "index.html",
    "fila-banheiro.js",
    "fila-banheiro.wasm.gz",
    "fila-banheiro.data.gz",
    "icone.png",
    "manifest.webmanifest",
    "sw.js",
]
VIEWPORT = (1000, 800)

# The canvas, read the way the game wrote it, posted as RGBA rows to the test's own server (a
# busy machine takes seconds to pass a frame through a driver, and the page's main thread,
# shared with the game's frames, should do no more than read it).
READ_CANVAS = """
const c = document.getElementById('tela');
if (c.hidden || c.width !== %d || c.height !== %d) return false;
const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
return fetch('/.quadro', { method: 'POST', body: rgba }).then((r) => r.ok, () => false);
""" % (
    W,
    H,
)
# The page's console as the engine's driver cannot report it (WebKitWebDriver reports none):
# kept in the page from before its own script runs.
CONSOLE_IN_PAGE = """<script>
window.consoleDaPagina = [];
for (const [nivel, qual] of [['error', 'error'], ['warning', 'warn'], ['info', 'log']]) {
  const original = console[qual].bind(console);
  console[qual] = (...a) => { consoleDaPagina.push({ level: nivel, message: a.join(' ') });
                              original(...a); };
}
addEventListener('error',
                 (e) => consoleDaPagina.push({ level: 'error', message: String(e.message) }));
addEventListener('unhandledrejection',
                 (e) => consoleDaPagina.push({ level: 'error', message: String(e.reason) }));
</script>"""


def missing(engine):
    """Why `engine` cannot be started here (None when it can)."""
    absent = [p for p in PROGRAMS[engine] if not os.access(p, os.X_OK)]
    if engine != "firefox":
        try:
            import selenium  # noqa: F401
        except ImportError:
            absent.append("python3-selenium")
    return "%s: no %s" % (NOT_INSTALLED, ", ".join(absent)) if absent else None


def start(engine, env=None, flags=()):
    """A new browser of that engine with a fresh profile; `env` for its processes (a sound
    server), `flags` more of its command line. A test whose engine is missing is skipped,
    saying so."""
    why = missing(engine)
    if why:
        print("SKIPPED: %s (scripts/install-deps.sh web)" % why)
        raise unittest.SkipTest(why)
    return {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}[engine](env, flags)


class Site:
    """A folder served on 127.0.0.1 by Python's own server, quietly, until stop(); the last
    frame a Page posted is in `frame`, the bytes sent so far (headers and bodies) in `sent`.

    prelude: when set, goes into index.html before the page's own head (the page's console
    where a driver cannot report it, a fixed clock).
    port: the same as an earlier Site's, for the same origin (its caches, its service worker).
    down: set, the host is gone for every file (each request closed unanswered), while a page
    can still post its frames.
    compress: served as a host that compresses does: every file gzipped on the fly with
    Content-Encoding, but a .gz file sent as it is, with Content-Encoding: gzip, as many static
    hosts do with files already compressed."""

    def __init__(self, folder, compress=False, port=0):
        self.frame = None
        self.sent = 0
        self.prelude = ""
        self.folder = folder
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
        if self.site.prelude and self.path.split("?")[0] in ("/", "/index.html"):
            with open(os.path.join(self.site.folder, "index.html"), "rb") as f:
                page = f.read().replace(b"<head>", b"<head>" + self.site.prelude.encode(), 1)
            return self.send(page, "text/html; charset=utf-8")
        if not self.site.compress or not os.path.isfile(path):
            return super().do_GET()
        with open(path, "rb") as f:
            body = f.read()
        self.send(body if path.endswith(".gz") else gzip.compress(body), self.guess_type(path))

    def send(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        if self.site.compress:
            self.send_header("Content-Encoding", "gzip")
            body = body if body[:2] == b"\x1f\x8b" else gzip.compress(body)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        self.site.frame = self.rfile.read(int(self.headers["Content-Length"]))
        self.send_response(204)
        self.end_headers()


class ScriptError(Exception):
    pass


class Browser:
    """One browser with a fresh profile. Each engine runs the page's script (run, run_async),
    performs WebDriver input actions (perform), keeps the console (read_console) and can put
    another tab in front of the page for a while (hide_for)."""

    engine = None
    version = ""
    # The least time (s) from one canvas capture to the next: each leaves the page a frame's
    # worth of garbage (getImageData's copy and the body it posts).
    capture_interval = 0.0

    def __init__(self):
        self.console = []

    def open(self, site, timeout=30, url=None, while_loading=None):
        """Loads the page a Site serves (or `url`); returns a Page once the game has shown its
        first frame or the page has put up its line. while_loading(page) is called as it waits."""
        self.navigate(url or site.url)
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

    def read_console(self):
        """Every console entry so far, each {"level": "error", "warning" or "info",
        "message"}, kept in self.console."""
        self.console += self.new_console()
        return self.console

    def navigate(self, url):
        raise NotImplementedError

    def run(self, script):
        """The value a script's body returns, run in the page."""
        raise NotImplementedError

    def run_async(self, script):
        """The value a script's body returns, awaited when a promise."""
        raise NotImplementedError

    def perform(self, sources):
        """WebDriver input sources ({"type": "key" or "pointer", "actions": [...]}), performed
        as the engine makes events from a real keyboard and mouse (trusted events)."""
        raise NotImplementedError

    def new_console(self):
        raise NotImplementedError

    def hide_for(self, seconds):
        raise NotImplementedError

    def quit(self):
        raise NotImplementedError


class _Selenium(Browser):
    """Chromium and WebKit, each through its WebDriver and Debian's python3-selenium."""

    def __init__(self, driver):
        super().__init__()
        self.driver = driver
        self.driver.set_script_timeout(30)
        self.version = driver.capabilities.get("browserVersion", "")

    def navigate(self, url):
        self.driver.get(url)

    def run(self, script):
        return self.driver.execute_script(script)

    def run_async(self, script):
        got = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            " (async () => { %s })().then((v) => done({ v: v }), (e) => done({ e: String(e) }));"
            % script
        )
        if "e" in got:
            raise ScriptError(got["e"])
        return got.get("v")

    def perform(self, sources):
        from selenium.webdriver.remote.command import Command

        self.driver.execute(Command.W3C_ACTIONS, {"actions": sources})

    def hide_for(self, seconds):
        d = self.driver
        game_tab = d.current_window_handle
        d.switch_to.new_window("tab")
        time.sleep(seconds)
        d.close()
        d.switch_to.window(game_tab)


class Chromium(_Selenium):
    """Debian's headless Chromium through chromium-driver; cdp() sends it DevTools commands."""

    engine = "chromium"
    # Never --mute-audio: the sound test records what the page plays.
    FLAGS = [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
        "--window-size=%d,%d" % VIEWPORT,
    ]

    def __init__(self, env=None, flags=()):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.profile = tempfile.mkdtemp(prefix="fila-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = PROGRAMS["chromium"][0]
        for f in self.FLAGS + list(flags) + ["--user-data-dir=" + self.profile]:
            options.add_argument(f)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(PROGRAMS["chromium"][1], env=dict(os.environ, **(env or {})))
        try:
            super().__init__(webdriver.Chrome(service=service, options=options))
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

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

    LEVELS = {"SEVERE": "error", "WARNING": "warning"}

    def new_console(self):
        return [
            {"level": self.LEVELS.get(e["level"], "info"), "message": e["message"]}
            for e in self.driver.get_log("browser")
        ]

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


class WebKit(_Selenium):
    """WebKitGTK's MiniBrowser in its automation mode, through WebKitWebDriver, on an Xvfb of
    its own (it has no headless mode). Its console reaches no driver: the page keeps it."""

    engine = "webkit"
    # WebKitGTK 2.50 collects that garbage late: at 70 captures a second in play its web
    # process held several GB; ten a second leave the player all it needs and the process
    # within 3 GB.
    capture_interval = 0.1

    def __init__(self, env=None, flags=()):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.service import Service

        self.x = xserver.Xvfb("%dx%dx24" % VIEWPORT).__enter__()
        self.service = None
        try:
            self.service = Service(executable_path=PROGRAMS["webkit"][0], env=self.x.env(env or {}))
            self.service.start()
            options = webdriver.WebKitGTKOptions()
            options.binary_location = PROGRAMS["webkit"][1]
            for f in ["--automation"] + list(flags):
                options.add_argument(f)
            super().__init__(
                webdriver.Remote(command_executor=self.service.service_url, options=options)
            )
        except Exception:
            self._stop()
            raise

    def open(self, site, timeout=30):
        if CONSOLE_IN_PAGE not in site.prelude:
            site.prelude = CONSOLE_IN_PAGE + site.prelude
        return super().open(site, timeout)

    def new_console(self):
        try:
            return self.driver.execute_script(
                "return window.consoleDaPagina ? consoleDaPagina.splice(0) : []"
            )
        except Exception as e:  # the web process gone
            return [{"level": "error", "message": "the console cannot be read: %s" % e}]

    def _stop(self):
        if self.service:
            self.service.stop()
        self.x.__exit__(None, None, None)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self._stop()


class WebSocket:
    """The client side of a WebSocket (RFC 6455), text messages only: all that Firefox's
    WebDriver BiDi needs, with no package of its own."""

    def __init__(self, url, timeout=30):
        u = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((u.hostname, u.port), timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            (
                "GET %s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                % (u.path or "/", u.netloc, key)
            ).encode()
        )
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self._read()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise harness.HarnessError("no WebSocket at %s: %r" % (url, head[:200]))

    def _read(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise harness.HarnessError("the browser closed its WebSocket")
        return chunk

    def _take(self, n):
        while len(self.buffer) < n:
            self.buffer += self._read()
        got, self.buffer = self.buffer[:n], self.buffer[n:]
        return got

    def _frame(self, opcode, payload):
        n = len(payload)
        if n < 126:
            head = bytes([0x80 | opcode, 0x80 | n])
        elif n < 1 << 16:
            head = bytes([0x80 | opcode, 0x80 | 126]) + n.to_bytes(2, "big")
        else:
            head = bytes([0x80 | opcode, 0x80 | 127]) + n.to_bytes(8, "big")
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def send(self, text):
        self._frame(0x1, text.encode())

    def receive(self, timeout):
        """The next text message, waiting at most `timeout` seconds."""
        self.sock.settimeout(timeout)
        message = b""
        while True:
            first, second = self._take(2)
            n = second & 0x7F
            if n == 126:
                n = int.from_bytes(self._take(2), "big")
            elif n == 127:
                n = int.from_bytes(self._take(8), "big")
            payload = self._take(n)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise harness.HarnessError("the browser closed its WebSocket")
            if opcode == 0x9:
                self._frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1):
                message += payload
                if first & 0x80:
                    return message.decode()

    def close(self):
        self.sock.close()


class Firefox(Browser):
    """Debian's Firefox ESR, headless, driven through the WebDriver BiDi it serves itself on
    127.0.0.1 (no separate driver)."""

    engine = "firefox"
    # Nothing it would fetch by itself, no first-run page.
    PREFS = {
        "app.update.disabledForTesting": True,
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "browser.startup.page": 0,
        "datareporting.policy.dataSubmissionEnabled": False,
        "datareporting.healthreport.uploadEnabled": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "browser.safebrowsing.malware.enabled": False,
        "browser.safebrowsing.phishing.enabled": False,
        "browser.safebrowsing.downloads.enabled": False,
        "extensions.update.enabled": False,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "services.settings.server": "http://127.0.0.1:9/",
        "browser.newtabpage.enabled": False,
    }
    LISTENING = "WebDriver BiDi listening on "
    TIMEOUT = 60

    def __init__(self, env=None, flags=()):
        super().__init__()
        self.profile = tempfile.mkdtemp(prefix="fila-firefox-")
        self.proc = self.ws = None
        self.events = []
        self.next_id = 0
        try:
            with open(os.path.join(self.profile, "user.js"), "w") as f:
                for name, value in self.PREFS.items():
                    f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
            log = os.path.join(self.profile, "firefox.log")
            with open(log, "wb") as out:
                self.proc = subprocess.Popen(
                    [PROGRAMS["firefox"][0], "--headless", "--no-remote", "--profile"]
                    + [self.profile, "--remote-debugging-port=0"]
                    + list(flags)
                    + ["about:blank"],
                    env=dict(os.environ, **(env or {})),
                    stdin=subprocess.DEVNULL,
                    stdout=out,
                    stderr=out,
                    start_new_session=True,
                )
            self.ws = WebSocket(self._address(log) + "/session")
            got = self.command("session.new", {"capabilities": {}})
            self.version = got["capabilities"].get("browserVersion", "")
            self.command("session.subscribe", {"events": ["log.entryAdded"]})
            self.context = self.command("browsingContext.getTree", {})["contexts"][0]["context"]
            self.command(
                "browsingContext.setViewport",
                {"context": self.context, "viewport": dict(zip(("width", "height"), VIEWPORT))},
            )
        except Exception:
            self.quit()
            raise

    def _address(self, log):
        deadline = time.monotonic() + self.TIMEOUT
        while time.monotonic() < deadline:
            with open(log, errors="replace") as f:
                for line in f:
                    if line.startswith(self.LISTENING):
                        return line[len(self.LISTENING) :].strip()
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        with open(log, errors="replace") as f:
            raise harness.HarnessError("Firefox served no WebDriver BiDi: %s" % f.read()[-1500:])

    def command(self, method, params, timeout=TIMEOUT):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise harness.HarnessError("Firefox did not answer %s in %gs" % (method, timeout))
            try:
                message = json.loads(self.ws.receive(left))
            except socket.timeout:
                continue
            if message.get("type") == "event":
                self.events.append(message)
            elif message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise ScriptError("%s: %s" % (message["error"], message.get("message")))
                return message["result"]

    def navigate(self, url):
        self.command(
            "browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"}
        )

    def _call(self, function):
        got = self.command(
            "script.callFunction",
            {
                "functionDeclaration": function,
                "target": {"context": self.context},
                "awaitPromise": True,
                "resultOwnership": "none",
            },
        )
        if got["type"] == "exception":
            raise ScriptError(got["exceptionDetails"]["text"])
        return value(got["result"])

    def run(self, script):
        return self._call("function () { %s\n}" % script)

    def run_async(self, script):
        return self._call("async function () { %s\n}" % script)

    def perform(self, sources):
        self.command("input.performActions", {"context": self.context, "actions": sources})

    LEVELS = {"error": "error", "warn": "warning"}

    def new_console(self):
        self.command("session.status", {})  # takes in the events sent so far
        got = [
            {"level": self.LEVELS.get(e["params"]["level"], "info"), "message": e["params"]["text"]}
            for e in self.events
            if e["method"] == "log.entryAdded"
        ]
        self.events = []
        return got

    def hide_for(self, seconds):
        tab = self.command("browsingContext.create", {"type": "tab"})["context"]
        time.sleep(seconds)
        self.command("browsingContext.close", {"context": tab})
        self.command("browsingContext.activate", {"context": self.context})

    def quit(self):
        try:
            if self.ws:
                try:
                    self.command("browser.close", {}, timeout=10)
                except Exception:
                    pass
                self.ws.close()
        finally:
            xserver.stop(self.proc)
            shutil.rmtree(self.profile, ignore_errors=True)


def value(remote):
    """A value as WebDriver BiDi sends it, in Python."""
    kind, v = remote["type"], remote.get("value")
    if kind in ("string", "boolean"):
        return v
    if kind == "number":
        return float(v) if isinstance(v, str) else v
    if kind == "array":
        return [value(e) for e in v]
    if kind == "object":
        return {k if isinstance(k, str) else value(k): value(e) for k, e in v}
    return None


class Page(game.Playable):
    """The game in the page, with the harness.Game calls the player makes."""

    KIND = "page"

    def __init__(self, browser, site):
        super().__init__()
        self.b, self.site = browser, site
        # Chromium's and WebKit's WebDriver, for a test that needs more of the engine than the
        # interface (the phone tests' DevTools commands).
        self.d = getattr(browser, "driver", None)
        self.started = time.monotonic()
        self.last_words = ""

    def run(self, script):
        return self.b.run(script)

    def state(self):
        return self.run(
            "return {frame: window.primeiroQuadro || null, hidden: document.hidden,"
            " canvas: !document.getElementById('tela').hidden,"
            " focus: document.activeElement && document.activeElement.id};"
        )

    def notice(self):
        """The page's own line, when it shows one in place of the canvas."""
        return self.run(
            "const p = document.getElementById('painel');"
            " return p.hidden ? '' : document.getElementById('aviso').innerText;"
        )

    def button(self):
        """The text of the page's button, when it shows one."""
        return self.run(
            "const b = document.getElementById('jogar');"
            " return b.hidden || document.getElementById('painel').hidden ? null : b.innerText;"
        )

    def keep_last_words(self):
        """The page's line and console as the test left them, for a failure's report."""
        try:
            lines = ["the page's line: %r" % self.notice()] + [
                "console: %s %s" % (e["level"], e["message"][:500]) for e in self.b.read_console()
            ]
            self.last_words = "\n".join(lines)
        except Exception as e:  # a browser already gone
            self.last_words = "cannot be read: %s" % e

    def report(self):
        return self.last_words.splitlines()

    # --- reading -----------------------------------------------------------------------
    def screenshot(self):
        last = self.shots[-1].when if self.shots else 0.0
        time.sleep(max(0.0, last + self.b.capture_interval - time.monotonic()))
        when = time.monotonic()
        self.site.frame = None
        if not self.b.run_async(READ_CANVAS) or self.site.frame is None:
            raise AssertionError("the canvas is not shown: the page says %r" % self.notice())
        rgba = self.site.frame
        rgb = bytearray(W * H * 3)
        for c in range(3):
            rgb[c::3] = rgba[c::4]
        shot = harness.Image(W, H, bytes(rgb), when, time.monotonic())
        self.shots.append(shot)
        return shot

    def running(self):
        return self.run("return !document.getElementById('tela').hidden")

    def capture_gap(self, start, end):
        times = [start] + [s.until for s in self.shots if start < s.until < end] + [end]
        return max(b - a for a, b in zip(times, times[1:]))

    def held_back(self, start, end):
        # The tab's thread cannot be watched from here; every hold-up counts against the game.
        return 0.0

    # --- input: trusted events, as the browser makes them from a real keyboard and mouse --
    def _keys(self, *actions):
        self.b.perform([{"type": "key", "id": "teclado", "actions": list(actions)}])

    def key_down(self, key):
        self._keys({"type": "keyDown", "value": KEY_NAMES[key]})

    def key_up(self, key):
        self._keys({"type": "keyUp", "value": KEY_NAMES[key]})

    def tap(self, key, hold=0.12, after=0.03):
        # One request for the press and the release: each costs a busy machine a good part of
        # a second, and the game sees every press and release however quick (plataforma.c).
        k = KEY_NAMES[key]
        self._keys(
            {"type": "keyDown", "value": k},
            {"type": "pause", "duration": int(hold * 1000)},
            {"type": "keyUp", "value": k},
        )
        time.sleep(after)

    def _pointer(self, *actions):
        self.b.perform(
            [
                {
                    "type": "pointer",
                    "id": "mouse",
                    "parameters": {"pointerType": "mouse"},
                    "actions": list(actions),
                }
            ]
        )

    def _at(self, element, x=None, y=None):
        """A move of the pointer to an element's middle, or to the game's point (x, y) on the
        canvas at the size the page shows it."""
        r = self.run(
            "const r = document.getElementById('%s').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]" % element
        )
        x = r[2] / 2 if x is None else (x + 0.5) * r[2] / W
        y = r[3] / 2 if y is None else (y + 0.5) * r[3] / H
        return {
            "type": "pointerMove",
            "x": int(r[0] + x),
            "y": int(r[1] + y),
            "origin": "viewport",
            "duration": 0,
        }

    def move(self, x, y):
        self._pointer(self._at("tela", x, y))

    # The page queues every press and release for the game's passes (plataforma.c), so no
    # time is needed around them.
    HELD, RELEASE = 0.0, 0.0

    def let_run(self, seconds):
        time.sleep(seconds)

    def ended(self):
        return "the page ended the game (it says %r)" % self.notice()

    def button_down(self, x, y):
        self._pointer(self._at("tela", x, y), {"type": "pointerDown", "button": 0})

    def button_up(self):
        self._pointer({"type": "pointerUp", "button": 0})

    def click_button(self):
        """A click on the page's own button."""
        self._pointer(
            self._at("jogar"),
            {"type": "pointerDown", "button": 0},
            {"type": "pointerUp", "button": 0},
        )

"""The site scripts/web.sh builds, played in each browser engine: its files, a whole game by
the shared automatic player with its music recorded, Esc and a new game, a fault while it
runs, a damaged site, and WebKit left running for minutes."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile

import browser
import game_screen
import harness
import player
import sound
import wine

SITE = os.environ.get("WEB_SITE", "")
ZIP = os.environ.get("WEB_ZIP", "")
FILES = browser.SITE_FILES


def needs_site(test):
    if not all(os.path.isfile(os.path.join(SITE, f)) for f in FILES):
        raise harness.HarnessError("WEB_SITE (%s) must name the site scripts/web.sh builds" % SITE)


class SiteFiles(unittest.TestCase):
    def test_site_and_zip(self):
        """Relative URLs only, and the zip is the site with index.html at its root."""
        needs_site(self)
        with open(os.path.join(SITE, "index.html"), encoding="utf-8") as f:
            page = f.read()
        # The one address it names is where a page opened from a file asks to be served.
        self.assertEqual(
            re.findall(r"\w+://(?!127\.0\.0\.1:)", page), [], "index.html names another site"
        )
        for url in re.findall(r'(?:src|href)="([^"]*)"', page):
            self.assertNotRegex(url, r"^/|:", "index.html loads %s" % url)
        for name in FILES[1:]:
            self.assertIn(name, page)
        with zipfile.ZipFile(ZIP) as z:
            self.assertEqual(sorted(z.namelist()), sorted(os.listdir(SITE)))
            for name in os.listdir(SITE):
                with open(os.path.join(SITE, name), "rb") as f:
                    self.assertEqual(z.read(name), f.read(), "%s in the zip" % name)


class WebTestCase(player.ReadsScreens, harness.WatchedTestCase):
    """A test with a browser of its engine and the site served; a failing test saves the
    canvas captures and prints the page's line and console (WatchedTestCase)."""

    ARTIFACTS = "WEB_ARTIFACTS"
    engine = "chromium"

    def setUp(self):
        needs_site(self)
        self.game_dir = os.environ.get("GAME_DIR")
        self.pages = []

    def watched(self):
        return self.pages

    def serve(self, folder=SITE):
        site = browser.Site(folder)
        self.addCleanup(site.stop)
        return site

    def browser(self, env=None, flags=()):
        b = browser.start(self.engine, env, flags)
        self.addCleanup(b.quit)
        print("%s %s" % (b.engine, b.version))
        return b

    def open(self, b, site):
        page = b.open(site)
        self.pages.append(page)
        self.addCleanup(page.keep_last_words)  # before the browser goes
        return page

    def desktop_frame(self, screen, score=None):
        """The desktop game's frame of that screen, as raw RGB."""
        args = [os.environ["WEB_QUADRO"], self.game_dir, screen] + (
            [str(score)] if score is not None else []
        )
        return subprocess.run(args, capture_output=True, check=True).stdout

    def assertSameFrame(self, shot, screen, score=None):
        want = self.desktop_frame(screen, score)
        if shot.rgb == want:
            return
        diff = [i // 3 for i in range(0, len(want), 3) if shot.rgb[i : i + 3] != want[i : i + 3]]
        folder = os.environ.get("WEB_ARTIFACTS") or tempfile.gettempdir()
        path = os.path.join(folder, "%s-desktop-%s.png" % (self.id(), screen))
        os.makedirs(folder, exist_ok=True)
        harness.Image(browser.W, browser.H, want).save_png(path)
        self.fail(
            "the canvas differs from the desktop's %s frame in %d pixels, first at (%d, %d)"
            " (the desktop's: %s)" % (screen, len(diff), diff[0] % 800, diff[0] // 800, path)
        )

    def wait_button(self, g):
        deadline = time.monotonic() + player.ANSWER
        while not g.button() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertIsNotNone(g.button(), "no button after Esc; the page says %r" % g.notice())


class WholeGame(WebTestCase):
    """In Chromium; its subclasses below run it in the other engines."""

    @harness.timeout(480)
    def test_whole_game(self):
        """One browser through a whole game and the start of a second one: the page, every
        screen against the desktop's frame, a phase played with real key presses, three errors,
        game over, restart, the music recorded, Esc and "Jogar", the countdown ending in a
        hidden tab, a console without an error; last, a fault thrown inside the running game."""
        with wine.SoundServer() as sound_server:
            b = self.browser(sound_server.env())
            g = self.open(b, self.serve())

            # The page: its title, icon, one canvas at 1:1 in the middle, the game on it.
            self.assertEqual(b.run("return document.title"), "Jogo")
            self.assertEqual(
                b.run("return document.querySelector('link[rel=icon]').href"),
                b.run("return location.href") + "icone.png",
            )
            box = b.run(
                "const c = document.querySelectorAll('canvas');"
                " const r = c[0].getBoundingClientRect();"
                " return [c.length, r.width, r.height, r.left * 2 + r.width - innerWidth,"
                " r.top * 2 + r.height - innerHeight]"
            )
            self.assertEqual(box[:3], [1, 800, 600], "one canvas of 800x600 CSS pixels")
            self.assertLessEqual(max(abs(box[3]), abs(box[4])), 1, "the canvas is centred")
            p = self.player(g)
            self.assertSameFrame(p.wait_screen("instructions"), "instrucoes")

            p.click(player.IDENTITY, "identity")
            self.assertSameFrame(p.wait_screen("identity"), "identidade")
            p.click(player.BACK, "instructions")

            # The first click starts the game and the music.
            recording = os.path.join(tempfile.mkdtemp(prefix="fila-web-"), "music.raw")
            self.addCleanup(shutil.rmtree, os.path.dirname(recording), True)
            recorder = sound_server.record(recording)
            self.addCleanup(recorder.terminate)
            p.start()
            first = g.wait_for(
                lambda s: p.sc.countdown_text(s) is not None, player.ANSWER, "the countdown"
            )
            step = list(game_screen.COUNTDOWN).index(p.sc.countdown_text(first))
            self.assertSameFrame(first, "contagem%d" % step)
            p.wait_screen("play")

            # Phase 1 whole, then three errors in phase 2 (whose countdown is checked).
            p.play_phase()
            p.make_error()
            p.make_error()
            over = p.make_error()
            recorder.terminate()
            recorder.wait()
            self.assertSameFrame(over, "fim", p.score)
            level = sound.rms(recording)
            print("music while playing: RMS %.4f" % level)
            self.assertGreater(level, sound.AUDIBLE, "the page played no music")

            # Restart: the instructions again; Esc ends the game and the page offers another.
            p.click(player.BACK, "instructions")
            g.tap("Escape")
            self.wait_button(g)
            self.assertIn("Jogar", g.button())
            self.assertFalse(g.running(), "the canvas is still shown after Esc")
            after_esc = os.path.join(os.path.dirname(recording), "after.raw")
            quiet = sound_server.record(after_esc)
            time.sleep(1.5)
            quiet.terminate()
            quiet.wait()
            self.assertLess(sound.rms(after_esc), sound.AUDIBLE / 10, "music after Esc")

            g.click_button()
            self.assertSameFrame(p.wait_screen("instructions"), "instrucoes")
            self.assertEqual(g.state()["focus"], "tela", "the new game's canvas has the focus")

            # The new game's countdown ends in a tab left hidden behind another.
            p.start()
            first = g.wait_for(
                lambda s: p.sc.countdown_text(s) is not None, player.ANSWER, "the countdown"
            )
            step = list(game_screen.COUNTDOWN).index(p.sc.countdown_text(first))
            b.run(
                "window.escondida = false; document.addEventListener('visibilitychange',"
                " () => { if (document.hidden) window.escondida = true; });"
            )
            # Hidden until the countdown must be over, each of its texts lasting a second.
            b.hide_for(max(0.0, first.when + len(game_screen.COUNTDOWN) - step - time.monotonic()))
            # Where a headless browser does not hide a tab behind another, it says so.
            print("the game's tab was hidden: %s" % b.run("return window.escondida"))
            p.wait_screen("play")

            errors = [e for e in b.read_console() if e["level"] == "error"]
            self.assertEqual(errors, [], "errors in the console")

            # A fault thrown inside the running game, after its first frame (here from its
            # input queue, read at each frame), shows one line in place of the canvas: the
            # page is never left as it was with the game stopped behind it.
            # From a script of the page's own: Chromium reports no rejection of a promise that
            # code run by the driver rejects.
            b.run(
                "const s = document.createElement('script');"
                ' s.textContent = "eventos.push({get 0() {'
                " throw new Error('falha de teste'); }});\";"
                " document.body.appendChild(s);"
            )
            deadline = time.monotonic() + player.ANSWER
            while g.running() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertFalse(g.running(), "the canvas is still shown after the fault")
            self.assertEqual(g.notice(), "O jogo parou: falha de teste")
            self.assertIsNone(g.button(), "a game that faulted offers no new game")


class FirefoxGame(WholeGame):
    ctest_name, engine = "firefox", "firefox"


class WebKitGame(WholeGame):
    ctest_name, engine = "webkit", "webkit"


class WebKitSoak(WebTestCase):
    """WebKit's web process, which once died by itself under the page's frames, lives through
    the instructions screen left alone and then through whole games."""

    ctest_name, engine = "webkit", "webkit"
    IDLE, PLAYING = 120, 180

    def alive(self, b, g, what):
        """Fails unless the page that first loaded still runs the game on its canvas: a web
        process that died takes the page with it."""
        gone = None
        try:
            same, running = b.run("return window.mesmaPagina === true"), g.running()
        except Exception as e:
            gone = str(e).strip()
        when = "%s, %.0f s after the page loaded" % (what, time.monotonic() - g.started)
        self.assertIsNone(gone, "the web process died %s: %s" % (when, gone))
        self.assertTrue(same, "the page was loaded again %s (its web process died)" % when)
        self.assertTrue(running, "the game stopped %s: %r" % (when, g.notice()))

    @harness.timeout(480)
    def test_soak(self):
        b = self.browser()
        g = self.open(b, self.serve())
        b.run("window.mesmaPagina = true;")
        p = self.player(g)
        p.wait_screen("instructions")
        end = time.monotonic() + self.IDLE
        while time.monotonic() < end:
            time.sleep(5)
            self.alive(b, g, "on the instructions screen")
        self.assertEqual(self.sc.screen(g.screenshot()), "instructions")
        end, games = time.monotonic() + self.PLAYING, 0
        while time.monotonic() < end:
            p = self.player(g)
            p.start()
            p.check_countdown(p.countdown())
            p.play_phase()
            for _ in range(3):
                p.make_error()
            p.click(player.BACK, "instructions")
            games += 1
            self.alive(b, g, "after %d games" % games)
        print("%d whole games in %d s" % (games, self.PLAYING))
        errors = [e for e in b.read_console() if e["level"] == "error"]
        self.assertEqual(errors, [], "errors in the console")


class SuspendedAudio(WebTestCase):
    # Every AudioContext kept suspended, as an engine that never allows the page sound does.
    NEVER_RESUMED = """<script>
for (const nome of ['AudioContext', 'webkitAudioContext']) {
  const Original = window[nome];
  if (!Original) continue;
  window[nome] = class extends Original {
    constructor(...a) { super(...a); super.suspend(); }
    resume() { return new Promise(() => {}); }
  };
}
</script>"""

    @harness.timeout(180)
    def test_suspended_audio(self):
        """A page whose AudioContext never runs plays the game silently: the countdown and a
        whole phase go as with sound, and nothing is reported."""
        b = self.browser()
        site = self.serve()
        site.prelude = self.NEVER_RESUMED
        g = self.open(b, site)
        p = self.player(g)
        p.start()
        p.check_countdown(p.countdown())
        p.play_phase()
        self.assertEqual(b.run("return audio && audio.state"), "suspended")
        errors = [e for e in b.read_console() if e["level"] == "error"]
        self.assertEqual(errors, [], "errors in the console")


class DamagedSite(WebTestCase):
    """In Chromium; its subclasses at the end run it in the other engines."""

    CASES = [
        ("fila-banheiro.wasm.gz", "missing"),
        ("fila-banheiro.data.gz", "missing"),
        ("fila-banheiro.js", "missing"),
        ("fila-banheiro.wasm.gz", "cut"),
        ("fila-banheiro.data.gz", "cut"),
        ("fila-banheiro.wasm.gz", "changed"),
        ("fila-banheiro.data.gz", "changed"),
        ("fila-banheiro.js", "changed"),
    ]

    @harness.timeout(240)
    def test_damaged_site(self):
        """A site served with a file missing, cut short or changed shows one line naming it in
        place of the canvas."""
        root = tempfile.mkdtemp(prefix="fila-web-")
        self.addCleanup(shutil.rmtree, root, True)
        b = self.browser()
        for name, damage in self.CASES:
            with self.subTest(file=name, damage=damage):
                folder = os.path.join(root, "%s-%s" % (name, damage))
                shutil.copytree(SITE, folder)
                path = os.path.join(folder, name)
                if damage == "missing":
                    os.remove(path)
                else:
                    with open(path, "r+b") as f:
                        size = os.path.getsize(path)
                        if damage == "cut":
                            f.truncate(size // 2)
                        else:
                            f.seek(size // 2)
                            byte = f.read(1)
                            f.seek(size // 2)
                            f.write(bytes([byte[0] ^ 0x55]))
                page = self.open(b, self.serve(folder))
                line = page.notice()
                self.assertIn(name, line)
                self.assertNotIn("\n", line)
                self.assertFalse(page.running(), "the canvas is shown beside %r" % line)
                print("%s %s: %s" % (name, damage, line))


class FirefoxDamagedSite(DamagedSite):
    ctest_name, engine = "firefox", "firefox"


class WebKitDamagedSite(DamagedSite):
    ctest_name, engine = "webkit", "webkit"

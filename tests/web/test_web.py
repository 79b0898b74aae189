"""The site scripts/web.sh builds, played in headless Chromium: its files, a whole game by the
shared automatic player with its music recorded, Esc and a new game, and a damaged site."""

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
FILES = [
    "index.html",
    "fila-banheiro.js",
    "fila-banheiro.wasm.gz",
    "fila-banheiro.data.gz",
    "icone.png",
    "manifest.webmanifest",
    "sw.js",
]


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


class WebTestCase(player.PlayTestCase):
    """A test with a browser and the site served; failing tests save the canvas captures."""

    def setUp(self):
        needs_site(self)
        self.game_dir = os.environ.get("GAME_DIR")
        self.pages = []

    def serve(self, folder=SITE):
        site = browser.Site(folder)
        self.addCleanup(site.stop)
        return site

    def browser(self, env=None, flags=()):
        b = browser.Browser(env, flags)
        self.addCleanup(b.quit)
        return b

    def open(self, b, site):
        page = b.open(site)
        self.pages.append(page)
        self.addCleanup(self.keep_last_words, page)  # before the browser goes
        return page

    @staticmethod
    def keep_last_words(page):
        """The page's line and console as the test left them, for a failure's report."""
        try:
            lines = ["the page's line: %r" % page.notice()] + [
                "console: %s %s" % (e["level"], e["message"][:500]) for e in page.b.read_console()
            ]
            page.last_words = "\n".join(lines)
        except Exception as e:  # a browser already gone
            page.last_words = "cannot be read: %s" % e

    def run(self, result=None):
        result = result or self.defaultTestResult()
        before = len(result.failures) + len(result.errors)
        unittest.TestCase.run(self, result)
        if len(result.failures) + len(result.errors) > before:
            folder = os.environ.get("WEB_ARTIFACTS") or tempfile.gettempdir()
            for i, page in enumerate(self.pages):
                paths = page.save_screenshots(folder, "%s-%d" % (self.id(), i))
                print("\n[page %d] canvas captures: %s" % (i, " ".join(paths) or "(none)"))
                for line in getattr(page, "last_words", "").splitlines():
                    print("[page %d] %s" % (i, line))
        return result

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


class WholeGame(WebTestCase):
    @harness.timeout(480)
    def test_whole_game(self):
        """One browser through a whole game and the start of a second one: the page, every
        screen against the desktop's frame, a phase played with real key presses, three errors,
        game over, restart, the music recorded, Esc and "Jogar", the countdown ending in a
        hidden tab, and a console without an error."""
        with wine.SoundServer() as sound_server:
            b = self.browser(sound_server.env())
            g = self.open(b, self.serve())
            d = b.driver

            # The page: its title, icon, one canvas at 1:1 in the middle, the game on it.
            self.assertEqual(d.title, "Jogo")
            self.assertEqual(
                d.execute_script("return document.querySelector('link[rel=icon]').href"),
                g.d.current_url + "icone.png",
            )
            box = d.execute_script(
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
            deadline = time.monotonic() + player.ANSWER
            while not g.button() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertIsNotNone(g.button(), "no button after Esc; the page says %r" % g.notice())
            self.assertIn("Jogar", g.button().text)
            self.assertFalse(g.running(), "the canvas is still shown after Esc")
            after_esc = os.path.join(os.path.dirname(recording), "after.raw")
            quiet = sound_server.record(after_esc)
            time.sleep(1.5)
            quiet.terminate()
            quiet.wait()
            self.assertLess(sound.rms(after_esc), sound.AUDIBLE / 10, "music after Esc")

            g.button().click()
            self.assertSameFrame(p.wait_screen("instructions"), "instrucoes")
            self.assertEqual(g.state()["focus"], "tela", "the new game's canvas has the focus")

            # The new game's countdown ends in a tab left hidden behind another.
            p.start()
            first = g.wait_for(
                lambda s: p.sc.countdown_text(s) is not None, player.ANSWER, "the countdown"
            )
            step = list(game_screen.COUNTDOWN).index(p.sc.countdown_text(first))
            game_tab = d.current_window_handle
            d.execute_script(
                "window.escondida = false; document.addEventListener('visibilitychange',"
                " () => { if (document.hidden) window.escondida = true; });"
            )
            d.switch_to.new_window("tab")
            # Hidden until the countdown must be over, each of its texts lasting a second.
            time.sleep(max(0.0, first.when + len(game_screen.COUNTDOWN) - step - time.monotonic()))
            d.close()
            d.switch_to.window(game_tab)
            # Where headless Chromium does not hide a tab behind another, it says so.
            print("the game's tab was hidden: %s" % d.execute_script("return window.escondida"))
            p.wait_screen("play")

            errors = [e for e in b.read_console() if e["level"] == "SEVERE"]
            self.assertEqual(errors, [], "errors in the console")


class RunningFault(WebTestCase):
    @harness.timeout(120)
    def test_fault_while_running(self):
        """A fault thrown inside the running game, after its first frame (here from its input
        queue, read at each frame), shows one line in place of the canvas: the page is never
        left as it was with the game stopped behind it."""
        b = self.browser()
        g = self.open(b, self.serve())
        self.player(g).wait_screen("instructions")
        # From a script of the page's own: Chromium reports no rejection of a promise that
        # code run by the driver rejects.
        g.d.execute_script(
            "const s = document.createElement('script');"
            " s.textContent = \"eventos.push({get 0() { throw new Error('falha de teste'); }});\";"
            " document.body.appendChild(s);"
        )
        deadline = time.monotonic() + player.ANSWER
        while g.running() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertFalse(g.running(), "the canvas is still shown after the fault")
        self.assertEqual(g.notice(), "O jogo parou: falha de teste")
        self.assertIsNone(g.button(), "a game that faulted offers no new game")


class DamagedSite(WebTestCase):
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

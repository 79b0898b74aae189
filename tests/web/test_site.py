"""The site as a player on a slow network meets it: served by a host that compresses nothing
and by one that does, throttled, its progress, its manifest and icons, offline play from its
cache after one visit, a new build replacing the old whole, and the page opened from a file."""

import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time

import browser
from test_web import SITE, WebTestCase

# The network a player on a poor mobile connection has.
KBIT, LATENCY_MS = 1600, 150
# Goals: what a first visit sends before the first frame, and how soon that frame shows.
FIRST_VISIT_BYTES = 1 << 20
FIRST_FRAME_MS = 8000
WEB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web")
README = os.path.join(WEB, "..", "README.md")

# This folder's caches, each with its keys.
CACHES = """
const done = arguments[arguments.length - 1];
(async () => {
  const found = {};
  for (const name of await caches.keys()) {
    found[name] = (await (await caches.open(name)).keys()).map((r) => r.url);
  }
  return found;
})().then(done, (e) => done(String(e)));
"""
LOADING = (
    "return [document.getElementById('progresso').value,"
    " document.getElementById('progresso').hidden, document.getElementById('aviso').textContent]"
)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % path
    return struct.unpack(">II", head[16:24])


class SiteTestCase(WebTestCase):
    def copy_site(self):
        folder = os.path.join(tempfile.mkdtemp(prefix="fila site "), "site")
        self.addCleanup(shutil.rmtree, os.path.dirname(folder), True)
        shutil.copytree(SITE, folder)
        return folder

    def first_visit(self, b, site):
        """The page opened on the throttled network; its progress as sampled while it loaded."""
        b.throttle(KBIT, LATENCY_MS)
        samples = []

        def sample(page):
            samples.append(page.d.execute_script(LOADING))

        page = self.open_page(b, site, sample)
        page.sent = site.sent  # by the first frame, give or take a poll
        b.throttle(None)
        return page, samples

    def open_page(self, b, site, while_loading=None, url=None):
        page = b.open(site, 60, url, while_loading)
        self.pages.append(page)
        self.addCleanup(page.keep_last_words)  # before the browser goes
        return page

    def assertLoaded(self, page, site, samples, what):
        """The first frame soon enough, few bytes sent, the progress moving with its line."""
        frame = page.state()["frame"]
        print("%s: first frame at %.0f ms, %d bytes sent" % (what, frame or 0, page.sent))
        self.assertIsNotNone(frame, "%s: no first frame; the page says %r" % (what, page.notice()))
        self.assertLess(frame, FIRST_FRAME_MS, "%s: the first frame came late" % what)
        self.assertLessEqual(page.sent, FIRST_VISIT_BYTES, "%s: bytes sent" % what)
        shares = [s[0] for s in samples if not s[1]]
        moving = sorted(set(v for v in shares if 0 < v < 1))
        self.assertEqual(shares, sorted(shares), "%s: the bar went back" % what)
        self.assertGreaterEqual(len(moving), 3, "%s: the bar barely moved: %s" % (what, shares))
        lines = [s[2] for s in samples if 0 < s[0] < 1]
        self.assertTrue(
            all(re.fullmatch(r"Carregando .+… \d+%", line) for line in lines),
            "%s: the loading lines: %s" % (what, sorted(set(lines))),
        )

    def caches(self, page):
        return page.d.execute_async_script(CACHES)

    def wait_kept(self, page, timeout=30):
        """This build's cache, once it holds the page and the game's files and is the only one;
        its keys."""
        version, files = page.d.execute_script(
            "return [VERSAO,"
            " Object.keys(ARQUIVOS).map((n) => new URL(chave(n), location.href).href)]"
        )
        deadline = time.monotonic() + timeout
        while True:
            found = self.caches(page)
            names = list(found)
            if len(names) == 1 and names[0].endswith(" " + version):
                keys = found[names[0]]
                if set(files + [page.site.url]) <= set(keys):
                    return keys
            if time.monotonic() > deadline:
                self.fail("the site was not kept in its cache: %s" % found)
            time.sleep(0.2)

    def plays(self, page):
        p = self.player(page)
        p.wait_screen("instructions")
        p.start()
        p.wait_screen("play")


class PlainHost(SiteTestCase):
    def test_plain_host(self):
        """A host that compresses nothing, on the throttled network: at most 1 MiB before the
        first frame within 8 s, the bar and its line moving; the manifest and its icons; with
        the host gone a reload plays; a new build replaces the old whole, online and then
        offline."""
        folder = self.copy_site()
        b = self.browser()
        site = browser.Site(folder)
        self.addCleanup(site.stop)
        page, samples = self.first_visit(b, site)
        self.assertLoaded(page, site, samples, "a host that compresses nothing")
        d = b.driver

        # Installable: Chromium's own judgement, and the icons the manifest names.
        self.assertEqual(
            d.execute_cdp_cmd("Page.getInstallabilityErrors", {}), {"installabilityErrors": []}
        )
        self.assertEqual(d.execute_cdp_cmd("Page.getAppManifest", {})["errors"], [])
        with open(os.path.join(folder, "manifest.webmanifest"), encoding="utf-8") as f:
            manifest = json.load(f)
        self.assertEqual(manifest["name"], "Fila do Banheiro")
        self.assertLessEqual(len(manifest["short_name"]), 12)
        self.assertIn(manifest["display"], ("fullscreen", "standalone"))
        self.assertEqual(manifest["orientation"], "landscape")
        self.assertEqual((manifest["start_url"], manifest["scope"]), ("./", "./"))
        for key in ("theme_color", "background_color"):
            self.assertRegex(manifest[key], r"^#[0-9a-f]{6}$")
        kinds = set()
        for icon in manifest["icons"]:
            n = int(icon["sizes"].split("x")[0])
            self.assertEqual(png_size(os.path.join(folder, icon["src"])), (n, n), icon["src"])
            kinds.add((n, icon["purpose"]))
        self.assertLessEqual(
            {(192, "any"), (512, "any"), (192, "maskable"), (512, "maskable")}, kinds
        )
        apple = d.execute_script("return document.querySelector('link[rel=apple-touch-icon]').href")
        self.assertEqual(png_size(os.path.join(folder, apple[len(site.url) :])), (180, 180))

        # Offline: the host gone, and the browser's own cache too (it keeps a page only for a
        # while), a reload plays from the site's cache.
        first = self.wait_kept(page)
        site.down = True
        b.forget_http_cache()
        offline = self.open_page(b, site)
        self.assertIsNotNone(offline.state()["frame"], "offline: %r" % offline.notice())
        self.plays(offline)

        # A second build: the same game with its code changed, written by the build's own page
        # step; the next visit is that build, and so is the one after with the host gone, its
        # files alone in the cache.
        game = os.path.join(os.path.dirname(folder), "jogo")
        shutil.copytree(os.environ["WEB_GAME"], game)
        with open(os.path.join(game, "fila-banheiro.js"), "a", encoding="utf-8") as f:
            f.write("\nwindow.segundaVersao = true;\n")
        subprocess.run(
            [
                "cmake",
                "-DWEB=" + WEB,
                "-DJOGO=" + game,
                "-DSITE=" + folder,
                "-P",
                os.path.join(WEB, "Pagina.cmake"),
            ],
            check=True,
        )
        site.down = False
        for visit in ("the second build", "the second build offline"):
            page = self.open_page(b, site)
            self.assertIsNotNone(page.state()["frame"], "%s: %r" % (visit, page.notice()))
            self.assertTrue(d.execute_script("return window.segundaVersao === true"), visit)
            kept = self.wait_kept(page)
            self.assertNotEqual(kept, first)
            js = [k for k in kept if "fila-banheiro.js" in k]
            self.assertEqual(len(js), 1, kept)
            self.assertNotIn(js[0], first, "the first build's code is kept")
            site.down = True
            b.forget_http_cache()
        self.plays(page)


class CompressingHost(SiteTestCase):
    def test_compressing_host(self):
        """A host that compresses, on the throttled network: its files inflated once, the first
        frame as the desktop's; the page opened from its folder says how to serve it; and where
        the browser has no cache or service worker for the page, it loads from the network."""
        b = self.browser()
        site = browser.Site(SITE, compress=True)
        self.addCleanup(site.stop)
        page, samples = self.first_visit(b, site)
        self.assertLoaded(page, site, samples, "a host that compresses")
        self.assertSameFrame(self.player(page).wait_screen("instructions"), "instrucoes")

        # From a file: one line with the README's command for this folder.
        folder = os.path.join(os.path.dirname(SITE), "site")
        with open(README, encoding="utf-8") as f:
            command = re.search(r"^(python3 -m http\.server .*build-web/site.*)$", f.read(), re.M)[
                1
            ]
        local = self.open_page(b, None, url="file://" + os.path.join(folder, "index.html"))
        self.assertFalse(local.running())
        line = local.notice()
        self.assertIn(command.replace("build-web/site", '"%s/"' % folder), line)
        self.assertIn("servidor web", line)
        self.assertNotIn("\n", line)

        # As in a frame or a browser that allows the site neither.
        b.driver.execute_cdp_cmd(
            "Page.addScriptToEvaluateOnNewDocument",
            {
                "source": "delete Navigator.prototype.serviceWorker;"
                " delete Window.prototype.caches; delete window.caches;"
            },
        )
        bare = browser.Site(SITE)
        self.addCleanup(bare.stop)
        page = self.open_page(b, bare)
        self.assertEqual(
            page.d.execute_script("return [typeof caches, 'serviceWorker' in navigator]"),
            ["undefined", False],
        )
        self.assertIsNotNone(page.state()["frame"], "without a cache: %r" % page.notice())
        self.player(page).wait_screen("instructions")

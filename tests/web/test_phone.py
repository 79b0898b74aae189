"""The site on phones, tablets and small windows, in Chromium's device emulation with real
touches: the layout at every size, a game played by touch alone with sound from the first tap,
the hotspots at their edges at phone scale and in a small window, keys as their labels show
them, and frames at the display's pace, a hidden tab still keeping time."""

import os
import shutil
import tempfile
import time

import harness
import phone
import player
import sound
import wine
from test_web import WebTestCase

# The game's click areas, bounds inclusive, written out again as the player's positions are.
START_AREA = (271, 534, 476, 529)  # instructions: start
IDENTITY_AREA = (656, 739, 501, 584)  # instructions: identity
BACK_AREA = (656, 739, 53, 134)  # identity: back; game over: restart
MIN_KEY = 48  # CSS px: the smallest touch target a finger hits surely


def edges(area):
    """(points just inside each edge, points just outside it), each mid-edge."""
    x1, x2, y1, y2 = area
    mx, my = (x1 + x2) // 2, (y1 + y2) // 2
    return [(x1, my), (x2, my), (mx, y1), (mx, y2)], [
        (x1 - 1, my),
        (x2 + 1, my),
        (mx, y1 - 1),
        (mx, y2 + 1),
    ]


class PhoneTestCase(WebTestCase):
    def phone_page(self, b, size, fingers=True, insets=None):
        phone.emulate(b.driver, size, insets)
        return phone.TouchPage(self.open(b, self.serve()), fingers)

    def misses(self, g, where, screen):
        """A press and release at the game's point `where` leaves `screen` up."""
        down, up = g.presser(*where)
        down()
        g.after_frames(2)
        up()
        g.after_frames(3)
        seen = self.sc.screen(g.screenshot())
        self.assertEqual(seen, screen, "a press at %r, outside the hotspot, acted" % (where,))

    def check_identity_edges(self, g, p):
        """Instructions and identity: each hotspot acts at each of its edges, not a pixel
        beyond."""
        p.wait_screen("instructions")
        inside_id, outside_id = edges(IDENTITY_AREA)
        inside_back, outside_back = edges(BACK_AREA)
        for where in outside_id:
            self.misses(g, where, "instructions")
        for i, (there, back) in enumerate(zip(inside_id, inside_back)):
            p.click(there, "identity")
            if i == 0:
                for where in outside_back:
                    self.misses(g, where, "identity")
            p.click(back, "instructions")

    def check_start_edges(self, g, p):
        """Outside the start hotspot nothing starts; its far corner starts the game."""
        for where in edges(START_AREA)[1]:
            self.misses(g, where, "instructions")
        people = sum(5 * n for n in range(1, player.READY_PHASES + 1))
        p.sc.prepare_scores(range(0, 10 * people + 10, 10))
        p.click((START_AREA[1], START_AREA[3]), "countdown")

    def save_page(self, b, name):
        folder = os.environ.get("WEB_ARTIFACTS") or tempfile.gettempdir()
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "%s-%s.png" % (self.id(), name))
        b.driver.save_screenshot(path)
        return path


class Layout(PhoneTestCase):
    @harness.timeout(240)
    def test_layouts(self):
        """At every size, from a small phone to a desktop screen, upright and on its side: the
        whole canvas shows at 4:3, as large as fits (1:1 where 800x600 fits), nothing scrolls,
        the touch keys show on touch screens only, large enough, beside the canvas on its side
        and below it upright, never over it; a notch's safe area is kept clear."""
        b = self.browser()
        d = b.driver
        faults = []
        cases = [(size, None) for size in phone.SIZES] + [
            ("phone-landscape", {"left": 48, "right": 48, "top": 0, "bottom": 21})
        ]
        for size, insets in cases:
            w, h, _, touch = phone.SIZES[size]
            if not phone.emulate(d, size, insets) and insets:
                print("%s: this Chromium cannot emulate a notch's safe area" % size)
                continue
            self.open(b, self.serve())
            safe = insets or {"left": 0, "right": 0, "top": 0, "bottom": 0}
            area = (safe["left"], safe["top"], w - safe["right"], h - safe["bottom"])
            problems = self.layout_problems(d, size, area, touch)
            if problems:
                path = self.save_page(b, size + ("-notch" if insets else ""))
                faults.append(
                    "%s%s: %s (%s)"
                    % (size, " with a notch" if insets else "", "; ".join(problems), path)
                )
            print(
                "%s%s: canvas %r"
                % (size, " notch" if insets else "", [round(v) for v in phone.box(d, "#tela")[:4]])
            )
        self.assertEqual(faults, [])

    @staticmethod
    def layout_problems(d, size, area, touch):
        left, top, right, bottom = area
        problems = []
        x, y, w, h, _ = phone.box(d, "#tela")
        scroll = d.execute_script(
            "const s = document.scrollingElement;"
            " return [s.scrollWidth - innerWidth, s.scrollHeight - innerHeight]"
        )
        if max(scroll) > 0:
            problems.append("the page scrolls by %r" % scroll)
        if x < left - 0.5 or y < top - 0.5 or x + w > right + 0.5 or y + h > bottom + 0.5:
            problems.append("the canvas %r is cut by the screen %r" % ([x, y, w, h], area))
        if abs(w * 3 - h * 4) > 4:
            problems.append("the canvas is %gx%g, not 4:3" % (w, h))
        if w > 800.5:
            problems.append("the canvas is larger than 1:1 out of fullscreen")
        keys = [phone.box(d, '[data-tecla="%s"]' % k) for k in ("KeyA", "KeyD")]
        shown = [k[4] for k in keys]
        if shown != [touch, touch]:
            problems.append(
                "touch keys shown %r on a %s"
                % (shown, "touch screen" if touch else "screen without touch")
            )
        fits = min((right - left) / 800, (bottom - top) / 600) >= 1
        if not touch and fits and w < 799.5:
            problems.append("the canvas is %gx%g where 800x600 fits" % (w, h))
        if touch:
            (ax, ay, aw, ah, _), (dx, dy, dw, dh, _) = keys
            for name, (kx, ky, kw, kh, _) in zip("AD", keys):
                if min(kw, kh) < MIN_KEY:
                    problems.append("key %s is %gx%g px" % (name, kw, kh))
                if kx < left or ky < top or kx + kw > right or ky + kh > bottom:
                    problems.append("key %s is cut by the screen" % name)
                if kx < x + w and kx + kw > x and ky < y + h and ky + kh > y:
                    problems.append("key %s stands over the canvas" % name)
            landscape = (right - left) > (bottom - top)
            if landscape and not (ax + aw <= x and dx >= x + w):
                problems.append("on its side, the keys are not beside the canvas")
            if not landscape and not (ay >= y + h and dy >= y + h and ax < dx):
                problems.append("upright, the keys are not below the canvas, A left of D")
            # As large as fits: the canvas reaches the screen's edge on one side, or the keys.
            gaps = [y - top, bottom - (y + h)] if landscape else [x - left, right - (x + w)]
            if w < 799.5 and min(gaps) > 1 and not landscape:
                problems.append("the canvas could be wider: %r px left over" % gaps)
            if w < 799.5 and landscape and min(gaps) > 1 and ax + aw + 24 < x:
                problems.append("the canvas could be larger: %r px left over" % gaps)
        # No scrolling, zooming, selection or long-press menu over the game and its keys.
        styles = d.execute_script(
            "return Array.from(document.querySelectorAll('#tela, [data-tecla]'), (e) => {"
            " const s = getComputedStyle(e); return [e.id || e.dataset.tecla, s.touchAction,"
            " s.userSelect || s.webkitUserSelect]; })"
        )
        for name, touch_action, select in styles:
            if touch_action != "none" or select != "none":
                problems.append(
                    "%s lets a gesture through (touch-action %s, user-select %s)"
                    % (name, touch_action, select)
                )
        upright_phone = touch and (bottom - top) > (right - left) and (right - left) < 600
        if phone.box(d, "#girar")[4] != upright_phone:
            problems.append(
                "the line to turn the phone is %s" % ("missing" if upright_phone else "shown")
            )
        button = phone.box(d, '[data-acao="tela-cheia"]')
        if button[4] and (
            button[0] < x + w
            and button[0] + button[2] > x
            and button[1] < y + h
            and button[1] + button[3] > y
        ):
            problems.append("the fullscreen button stands over the canvas")
        return problems


class TouchGame(PhoneTestCase):
    @harness.timeout(420)
    def test_touch_game(self):
        """On a phone on its side, by touch alone: one tap starts the game and its music, phase
        1 played on the page's keys, both keys held at once, a tap that starts and ends in one
        instant, three errors, the restart, and every hotspot at its edges at phone scale."""
        with wine.SoundServer() as sound_server:
            # Chromium, as a phone's browser, allows sound only after a gesture, which the
            # start of a touch is not.
            b = self.browser(sound_server.env())
            g = self.phone_page(b, "phone-landscape")
            p = self.player(g)
            p.wait_screen("instructions")
            self.assertIsNone(
                g.d.execute_script("return audio && audio.state"), "sound before any gesture"
            )

            recording = os.path.join(tempfile.mkdtemp(prefix="fila-web-"), "music.raw")
            self.addCleanup(shutil.rmtree, os.path.dirname(recording), True)
            recorder = sound_server.record(recording)
            self.addCleanup(recorder.terminate)
            p.start()
            p.wait_screen("play")
            self.assertEqual(
                g.d.execute_script("return audio && audio.state"),
                "running",
                "the sound is not on after the first tap",
            )
            p.play_phase()
            recorder.terminate()
            recorder.wait()
            level = sound.rms(recording)
            print("music after one tap: RMS %.4f" % level)
            self.assertGreater(level, sound.AUDIBLE, "no music after the first tap")

            self.both_keys_held(g, p)
            self.instant_tap(g, p)
            p.make_error()
            p.make_error()
            p.make_error()
            for where in edges(BACK_AREA)[1][:2]:
                self.misses(g, where, "gameover")
            p.click((BACK_AREA[1], BACK_AREA[3]), "instructions")
            self.check_identity_edges(g, p)
            self.fullscreen_and_wake_lock(g)

    def fullscreen_and_wake_lock(self, g):
        """The fullscreen button makes the page fullscreen, laid out as before, the keys
        beside the canvas; the screen is kept lit while the game runs, and let go at its end."""
        d = g.d
        x, y, w, h, shown = phone.box(d, '[data-acao="tela-cheia"]')
        self.assertTrue(shown, "no fullscreen button where the browser offers it")
        finger = g.touch_down(x + w / 2, y + h / 2)
        g.touch_up(finger)
        deadline = time.monotonic() + player.ANSWER
        while not d.execute_script("return !!document.fullscreenElement"):
            self.assertLess(time.monotonic(), deadline, "the page is not fullscreen")
            time.sleep(0.05)
        g.after_frames(2)
        width, height = d.execute_script("return [innerWidth, innerHeight]")
        problems = Layout.layout_problems(d, "fullscreen", (0, 0, width, height), True)
        if problems:
            self.fail("in fullscreen: %s (%s)" % (problems, self.save_page(g.b, "fullscreen")))
        lock = "return !!(trava && trava.released === false)"
        if d.execute_script("return !!navigator.wakeLock"):
            self.assertTrue(d.execute_script(lock), "the screen may dim while the game runs")
        g.tap("Escape")
        deadline = time.monotonic() + player.ANSWER
        while g.running():
            self.assertLess(time.monotonic(), deadline, "Esc did not end the game")
            time.sleep(0.05)
        self.assertFalse(d.execute_script(lock), "the screen is kept lit after the game's end")

    def both_keys_held(self, g, p):
        """The right door's key held, then the other as well: one person goes, and nothing more
        (no error, no second person) until both are let go, the game's rule for two keys."""
        person, doors, _ = p.read_play()
        side = p.door_side(person, doors)
        other = "d" if player.KEYS[side] == "a" else "a"
        g.key_down(player.KEYS[side])
        try:
            p.score += 10
            p.left -= 1
            g.wait_for(lambda s: p.sc.shows_score(s, p.score), player.ANSWER, "the first key")
            g.key_down(other)
            g.after_frames(4)
            shot = g.screenshot()
            self.assertTrue(p.sc.shows_score(shot, p.score), "the second key sent a person too")
            self.assertEqual(p.sc.error_marks(shot), player.ERROR_MARKS[0], "it counted an error")
            self.assertTrue(
                g.d.execute_script("return document.querySelectorAll('.tecla.presa').length === 2"),
                "the page does not show both keys held",
            )
        finally:
            for k in list(getattr(g, "held", {})):
                g.key_up(k)
        g.after_frames(2)

    def instant_tap(self, g, p):
        """A touch whose start and end reach the page together still sends one person."""
        person, doors, _ = p.read_play()
        side = p.door_side(person, doors)
        p.score += 10
        p.left -= 1
        g.instant_tap(*g.key_centre(player.KEYS[side]))
        g.wait_for(lambda s: p.sc.shows_score(s, p.score), player.ANSWER, "the instant tap")
        g.after_frames(4)
        self.assertTrue(p.sc.shows_score(g.screenshot(), p.score), "one tap sent two people")


class SmallWindow(PhoneTestCase):
    @harness.timeout(300)
    def test_small_window(self):
        """A 640x480 window, as a game site's frame, with a mouse and a keyboard: the hotspots at
        their edges with the canvas shown smaller; A and D as an AZERTY or Dvorak keyboard's
        labels show them, Ctrl+D the browser's; a click on the margin leaves the keys with the
        game; frames drawn at the display's animation frames; and a phase ending by its time
        in a tab hidden behind another."""
        b = self.browser()
        g = self.phone_page(b, "window-640x480", fingers=False)
        p = self.player(g)
        d = b.driver
        self.check_identity_edges(g, p)
        self.check_start_edges(g, p)

        # Frames at the display's pace: as many as the browser's animation frames.
        counted = d.execute_async_script(
            "const done = arguments[0]; let n = 0; const q = window.quadros;"
            " const t = performance.now();"
            " (function f() { n++; if (performance.now() - t < 2000) requestAnimationFrame(f);"
            " else done([n, window.quadros - q]); })();"
        )
        print("in 2 s: %d animation frames, %d frames drawn" % tuple(counted))
        self.assertLessEqual(abs(counted[1] - counted[0]), 0.1 * counted[0] + 1, counted)

        p.wait_screen("play")
        d.execute_script(
            "window.addEventListener('keydown', (e) => { window.impedida = e.defaultPrevented; });"
        )
        # Where each layout has the letters A and D: (key, code) of the key labelled so.
        labelled = {"a": [("a", "KeyQ"), ("a", "KeyA")], "d": [("d", "KeyH"), ("d", "KeyD")]}
        for layout in (0, 1, 0):
            person, doors, _ = p.read_play()
            letter = player.KEYS[p.door_side(person, doors)]
            key, code = labelled[letter][layout]
            # Not a door: AZERTY's Q, where QWERTY has A; Ctrl+D, the browser's bookmark.
            for other, where, modifiers in (("q", "KeyA", 0), ("d", "KeyD", 2), ("a", "KeyA", 1)):
                self.key(g, "keyDown", other, where, modifiers)
                self.key(g, "keyUp", other, where, modifiers)
                if modifiers == 2:
                    self.assertFalse(d.execute_script("return window.impedida"), "Ctrl+D taken")
            g.after_frames(3)
            shot = g.screenshot()
            self.assertTrue(p.sc.shows_score(shot, p.score), "a key not labelled A or D acted")
            self.assertEqual(p.sc.error_marks(shot), player.ERROR_MARKS[0])
            p.score += 10
            p.left -= 1
            g._held(
                lambda: self.key(g, "keyDown", key, code),
                lambda: self.key(g, "keyUp", key, code),
                g.shows(lambda s: p.sc.shows_score(s, p.score)),
                "SCORE: %d from the key labelled %s at %s" % (p.score, key.upper(), code),
                player.ANSWER,
            )
            if layout == 1:
                # A click on the page's margin: the keys stay the game's.
                x, y, w, h, _ = phone.box(d, "#tela")
                g.mouse("mousePressed", x / 2, y + h / 2)
                g.mouse("mouseReleased", x / 2, y + h / 2)
                person, doors, _ = p.read_play()
                p.dispatch(person, doors)

        # The tab hidden behind another: the phase still ends by its time.
        game_tab = d.current_window_handle
        d.execute_script(
            "window.escondida = false; document.addEventListener('visibilitychange',"
            " () => { if (document.hidden) window.escondida = true; });"
        )
        hidden_at = time.monotonic()
        d.switch_to.new_window("tab")
        time.sleep(14)  # the phase's 12 s and more
        d.close()
        d.switch_to.window(game_tab)
        hidden = d.execute_script("return window.escondida")
        shot = p.wait_screen("gameover", timeout=2 if hidden else player.ANSWER)
        print(
            "the game's tab was hidden: %s; game over seen %.1f s after it was hidden"
            % (hidden, shot.until - hidden_at)
        )
        p.click((BACK_AREA[0], BACK_AREA[2]), "instructions")

    @harness.timeout(120)
    def test_in_a_frame(self):
        """In a game site's 640x480 frame of another origin: a click on the site's page around
        it takes the keys away, and the game's page says so; a click on the frame's margin
        gives them back."""
        folder = tempfile.mkdtemp(prefix="fila-web-")
        self.addCleanup(shutil.rmtree, folder, True)
        game = self.serve()
        with open(os.path.join(folder, "index.html"), "w") as f:
            f.write(
                '<!doctype html><body style="margin:0"><p id="fora">A game site</p>'
                '<iframe src="%s" width="640" height="480" style="border:0"></iframe>' % game.url
            )
        host = self.serve(folder)
        b = self.browser()
        # Chromium's own driver, for the frame: imported once it has started, as the tests are
        # listed on machines without it.
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By

        d = b.driver
        d.get(host.url)
        frame = d.find_element(By.TAG_NAME, "iframe")
        d.switch_to.frame(frame)
        deadline = time.monotonic() + 30
        while not d.execute_script("return window.primeiroQuadro"):
            self.assertLess(time.monotonic(), deadline, "the game did not start in the frame")
            time.sleep(0.05)
        line = "return [document.hasFocus(), document.getElementById('foco').hidden]"
        d.switch_to.default_content()
        ActionChains(d).click(d.find_element(By.ID, "fora")).perform()
        d.switch_to.frame(frame)
        self.assertEqual(d.execute_script(line), [False, False], "no line once the keys are gone")
        d.switch_to.default_content()
        ActionChains(d).move_to_element_with_offset(frame, -300, 0).click().perform()
        d.switch_to.frame(frame)
        self.assertEqual(d.execute_script(line), [True, True], "the margin's click: no keys")

    @staticmethod
    def key(g, kind, key, code, modifiers=0):
        """A key event as a keyboard of that layout sends it: the letter its label shows (key)
        and its place on the keyboard (code)."""
        vk = ord(code[-1]) if code.startswith("Key") else 0
        g.cdp(
            "Input.dispatchKeyEvent",
            {
                "type": kind,
                "key": key,
                "code": code,
                "modifiers": modifiers,
                "windowsVirtualKeyCode": vk,
                "text": key if kind == "keyDown" and not modifiers & 2 else "",
            },
        )

"""Reads the game's window by comparing it with the game's own asset files where the game draws
them: which screen is up, who is at the front of the queue, which door is which, the error
boxes and the texts (rendered from the game's font by the library itself, text_ink).

Every comparison is exact on the pixels that nothing drawn later can cover, so a match means
the game drew that very picture there.
"""

import os
import subprocess

import catalogo
import harness

W, H = 800, 600

PEOPLE = ("mulher", "homem", "mulherTrans", "homemTrans", "genderqueer")
# Door kind each person must take: 0 the women's, 1 the men's, None either. Like the positions
# below, an independent copy of the game's rules (src/Regras.h); tree.catalogue checks they agree.
DOOR_FOR = {"mulher": 0, "mulherTrans": 0, "homem": 1, "homemTrans": 1, "genderqueer": None}
SIGNS = {"placaH1": 1, "placaH2": 1, "placaH3": 1, "placaM1": 0, "placaM2": 0, "placaM3": 0}
WALLS = ("cor1", "cor2", "cor3")
BACKGROUNDS = {
    "instructions": "telaInstrucoes",
    "identity": "telaIdentidade",
    "countdown": "telaTransicao",
    "play": "telaJogo",
    "gameover": "telaGameOver",
}

# Where the game draws, written out again on purpose rather than read from src/Layout.h: the
# window tests check the game against this independent copy, so a slip there shows here.
PERSON_X, PERSON_Y, PERSON_STEP = 350, 300, 40
WALL_LEFT, WALL_RIGHT = (-50, 408), (482, 408)
SIGN_LEFT, SIGN_RIGHT = (285, 393), (443, 393)
ERROR_BOXES = ((570, 80), (640, 80))
SCORE_AT = (20, 80)
COUNTDOWN_AT = (480, 340)  # centre
COUNTDOWN = ("3", "2", "1", "GO")
FINAL_SCORE_AT = (550, 408)  # centre
BOTAO_AT, BOTAO2_AT = (660, 50), (660, 500)
# Room to the right of / around a text in which no other ink may appear ("SCORE: 10" must not
# pass for "SCORE: 100").
TEXT_MARGIN = 90


class Sprite:
    """An asset picture; its opaque pixels are those not of the mask colour."""

    def __init__(self, name, image):
        self.name, self.image, self.w, self.h = name, image, image.width, image.height
        self._opaque = None

    @property
    def opaque(self):
        """(dx, dy, rgb bytes) of every opaque pixel."""
        if self._opaque is None:
            self._opaque = []
            rgb, mask = self.image.rgb, bytes(harness.MASK)
            for dy in range(self.h):
                for dx in range(self.w):
                    i = 3 * (dy * self.w + dx)
                    c = rgb[i : i + 3]
                    if c != mask:
                        self._opaque.append((dx, dy, c))
        return self._opaque

    def colour(self, dx, dy):
        """The rgb bytes at (dx, dy), or None where the picture is see-through or absent."""
        if not (0 <= dx < self.w and 0 <= dy < self.h):
            return None
        i = 3 * (dy * self.w + dx)
        c = self.image.rgb[i : i + 3]
        return None if c == bytes(harness.MASK) else c

    def grid(self, step):
        """Opaque pixels on a sparse grid, in window coordinates (for full-window pictures)."""
        for y in range(step // 2, min(self.h, H), step):
            for x in range(step // 2, min(self.w, W), step):
                c = self.colour(x, y)
                if c is not None:
                    yield x, y, c

    def placed(self, x, y, flip=False):
        """Window coordinates and colours of the opaque pixels drawn at (x, y)."""
        for dx, dy, c in self.opaque:
            px = x + (self.w - 1 - dx if flip else dx)
            py = y + dy
            if 0 <= px < W and 0 <= py < H:
                yield px, py, c


class Probe:
    """A precomputed comparison: pixels and the colours they must have, as offsets and bytes in
    an RGB picture and in a capture's blue-green-red-unused bytes."""

    def __init__(self, name, pixels, cover=None):
        self.name = name
        kept = [(y * W + x, c) for x, y, c in pixels if cover is None or not cover[y * W + x]]
        self.points = [(3 * i, c) for i, c in kept]
        self.points_bgrx = [(4 * i, c[::-1]) for i, c in kept]

    def mismatches(self, shot, limit=None):
        if shot.bgrx is not None:
            data, points = shot.bgrx, self.points_bgrx
        else:
            data, points = shot.rgb, self.points
        bad = 0
        for i, c in points:
            if data[i : i + 3] != c:
                bad += 1
                if limit is not None and bad > limit:
                    break
        return bad

    def matches(self, shot):
        return bool(self.points) and self.mismatches(shot, 0) == 0


def _cover(*layers):
    """A W*H map of every pixel any of the given placed sprites may paint."""
    m = bytearray(W * H)
    for pixels in layers:
        for x, y, _ in pixels:
            m[y * W + x] = 1
    return m


def _rect(x, y, w, h):
    for yy in range(max(y, 0), min(y + h, H)):
        for xx in range(max(x, 0), min(x + w, W)):
            yield xx, yy, None


class Ink:
    def __init__(self, w, h, rows):
        self.w, self.h = w, h
        self.pixels = {
            (x, y) for y, row in enumerate(rows) for x, ch in enumerate(row) if ch == "#"
        }


class Screen:
    """Everything needed to read the game's window, built once from the game folder."""

    def __init__(self, game_dir, ink_tool):
        self.game_dir, self.ink_tool = game_dir, ink_tool
        self.s = {}
        for name in (
            list(PEOPLE)
            + list(SIGNS)
            + list(WALLS)
            + list(BACKGROUNDS.values())
            + ["botao", "botao2", "erro", "quadrado", "barra", "barraTempo"]
        ):
            path = os.path.join(game_dir, catalogo.FILE_OF[name])
            self.s[name] = Sprite(name, harness.load_bmp(path))
        self._ink = {}
        self.text_h = self.ink("0").h
        s = self.s

        # What the play frame may draw over a given layer.
        walls = [p for n in WALLS for p in s[n].placed(*WALL_LEFT)]
        walls_right = [p for n in WALLS for p in s[n].placed(*WALL_RIGHT, flip=True)]
        signs_left = [p for n in SIGNS for p in s[n].placed(*SIGN_LEFT)]
        signs_right = [p for n in SIGNS for p in s[n].placed(*SIGN_RIGHT)]
        bar = self._bar_band()
        boxes = [p for n in ("erro", "quadrado") for b in ERROR_BOXES for p in s[n].placed(*b)]
        score = list(_rect(SCORE_AT[0], SCORE_AT[1], 260 + TEXT_MARGIN, self.text_h))
        over_people = _cover(walls, walls_right, signs_left, signs_right, bar, boxes, score)
        over_left_sign = _cover(walls_right, signs_right, bar, boxes, score)
        over_right_sign = _cover(bar, boxes, score)
        # Every place in the queue that still reaches into the window.
        places = (PERSON_Y + max(s[n].h for n in PEOPLE)) // PERSON_STEP + 1
        people_column = [
            p
            for n in PEOPLE
            for i in range(places)
            for p in s[n].placed(PERSON_X, PERSON_Y - PERSON_STEP * i)
        ]
        self.play_layers = _cover(
            people_column, walls, walls_right, signs_left, signs_right, bar, boxes
        )

        self.front = {n: Probe(n, s[n].placed(PERSON_X, PERSON_Y), over_people) for n in PEOPLE}
        # The top PERSON_STEP rows of the person at place i are seen whatever stands before it.
        self.bands = []
        for i in range(6):
            y = PERSON_Y - PERSON_STEP * i
            top = {
                n: [p for p in s[n].placed(PERSON_X, y) if p[1] < y + PERSON_STEP] for n in PEOPLE
            }
            self.bands.append({n: Probe(n, top[n], over_people) for n in PEOPLE})
        self.sign_left = {n: Probe(n, s[n].placed(*SIGN_LEFT), over_left_sign) for n in SIGNS}
        self.sign_right = {n: Probe(n, s[n].placed(*SIGN_RIGHT), over_right_sign) for n in SIGNS}
        self.boxes = [
            {n: Probe(n, s[n].placed(*b), _cover(score)) for n in ("erro", "quadrado")}
            for b in ERROR_BOXES
        ]

        # Each screen: its background on a sparse grid where nothing else is drawn, plus the
        # pictures that only it shows.
        texts = {
            "countdown": _rect(COUNTDOWN_AT[0] - 200, COUNTDOWN_AT[1], 400, self.text_h),
            "gameover": _rect(FINAL_SCORE_AT[0] - 120, FINAL_SCORE_AT[1], 240, self.text_h),
            "play": list(_rect(SCORE_AT[0], SCORE_AT[1], 400, self.text_h)),
        }
        extras = {
            "instructions": [list(s["botao2"].placed(*BOTAO2_AT))],
            "identity": [list(s["botao"].placed(*BOTAO_AT))],
            "countdown": [],
            "play": [list(s["barra"].placed(0, 0))],
            "gameover": [list(s["botao"].placed(*BOTAO_AT))],
        }
        self.screens = {}
        for kind, bg in BACKGROUNDS.items():
            extra_pixels = [p for e in extras[kind] for p in e]
            cover = _cover(extra_pixels, texts.get(kind, []), _rect(780, 580, 20, 20))
            if kind == "play":
                cover = bytearray(a | b for a, b in zip(cover, self.play_layers))
            probes = [Probe(bg, s[bg].grid(7), cover)]
            probes += [Probe("extra", e) for e in extras[kind]]
            self.screens[kind] = probes
        self._check_screens_differ()
        # Built now, not at the first change of the countdown, which the tests time.
        self.ink(*COUNTDOWN)
        for t in COUNTDOWN:
            self.centred_probe(t, COUNTDOWN_AT, "telaTransicao")

    def _bar_band(self):
        # barraTempo slides right as time passes: its rows, from its first opaque column on.
        b = self.s["barraTempo"]
        rows = {}
        for dx, dy, _ in b.opaque:
            rows[dy] = min(rows.get(dy, dx), dx)
        return [
            (x, y, None) for y, x0 in rows.items() if y < H for x in range(max(x0, 0), W)
        ] + list(self.s["barra"].placed(0, 0))

    def _check_screens_differ(self):
        # Screens told apart by their backgrounds: two identical ones would make readings moot.
        names = sorted(set(BACKGROUNDS.values()))
        for i, a in enumerate(names):
            for b in names[i + 1 :]:
                if self.s[a].image.rgb == self.s[b].image.rgb:
                    raise harness.HarnessError(
                        "%s and %s are the same picture"
                        % (catalogo.FILE_OF[a], catalogo.FILE_OF[b])
                    )

    # --- texts ---------------------------------------------------------------------------
    def ink(self, *texts):
        """The pixels the font inks for each text (rendered by the library from the game's font)."""
        todo = [t for t in texts if t not in self._ink]
        if todo:
            font = os.path.join(self.game_dir, catalogo.FILE_OF["fonte"])
            out = subprocess.run(
                [self.ink_tool, font] + todo, capture_output=True, text=True, check=True
            ).stdout
            lines = out.split("\n")
            pos = 0
            for t in todo:
                w, h = map(int, lines[pos].split())
                self._ink[t] = Ink(w, h, lines[pos + 1 : pos + 1 + h])
                pos += 1 + h
        return self._ink[texts[0]] if len(texts) == 1 else [self._ink[t] for t in texts]

    def text_probe(self, text, x, y, background, left, right, cover=None):
        """Pixels from `left` to `right` on the text's rows: ink black, the rest background."""
        ink = self.ink(text)
        bg = self.s[background]
        pixels = []
        for yy in range(y, min(y + ink.h, H)):
            for xx in range(max(left, 0), min(right, W)):
                if (xx - x, yy - y) in ink.pixels:
                    pixels.append((xx, yy, b"\0\0\0"))
                else:
                    c = bg.colour(xx, yy)
                    if c is not None:
                        pixels.append((xx, yy, c))
        return Probe(text, pixels, cover)

    def prepare_scores(self, scores):
        """Makes the readers of these scores now, the font drawn by one run of the tool for all,
        so that reading them in play costs no time."""
        self.ink(*("SCORE: %d" % s for s in scores))
        for s in scores:
            self.score_probe(s)

    def score_probe(self, score):
        key = ("score", score)
        if key not in self._ink:
            x, y = SCORE_AT
            self._ink[key] = self.text_probe(
                "SCORE: %d" % score,
                x,
                y,
                "telaJogo",
                x,
                x + self.ink("SCORE: %d" % score).w + TEXT_MARGIN,
                self.play_layers,
            )
        return self._ink[key]

    def centred_probe(self, text, centre, background):
        key = ("centre", text, centre)
        if key not in self._ink:
            w = self.ink(text).w
            x = centre[0] - w // 2
            self._ink[key] = self.text_probe(
                text, x, centre[1], background, x - TEXT_MARGIN, x + w + TEXT_MARGIN
            )
        return self._ink[key]

    # --- readings ------------------------------------------------------------------------
    def screen(self, shot):
        """'instructions', 'identity', 'countdown', 'play', 'gameover', or None."""
        for kind, probes in self.screens.items():
            if all(p.matches(shot) for p in probes):
                return kind
        return None

    def is_screen(self, shot, kind):
        return all(p.matches(shot) for p in self.screens[kind])

    def front_person(self, shot):
        """The person at the front of the queue, if exactly one picture fits there."""
        fits = [n for n, p in self.front.items() if p.matches(shot)]
        return fits[0] if len(fits) == 1 else None

    def person_at(self, shot, place):
        """Who stands at `place` (0 = front), judged by their top rows; None if nobody fits."""
        fits = [n for n, p in self.bands[place].items() if p.matches(shot)]
        return fits[0] if len(fits) == 1 else None

    def doors(self, shot):
        """(left kind, right kind): 1 men's, 0 women's, or None if a sign cannot be read."""
        left = [n for n, p in self.sign_left.items() if p.matches(shot)]
        right = [n for n, p in self.sign_right.items() if p.matches(shot)]
        if len(left) != 1 or len(right) != 1:
            return None
        return SIGNS[left[0]], SIGNS[right[0]]

    def error_marks(self, shot):
        """For each error box: 'erro', 'quadrado' or None."""
        out = []
        for probes in self.boxes:
            if probes["erro"].matches(shot):
                out.append("erro")
            elif probes["quadrado"].matches(shot):
                out.append("quadrado")
            else:
                out.append(None)
        return tuple(out)

    def shows_score(self, shot, score):
        return self.score_probe(score).matches(shot)

    def countdown_text(self, shot):
        """'3', '2', '1', 'GO' or None, on the countdown screen."""
        for t in COUNTDOWN:
            if self.centred_probe(t, COUNTDOWN_AT, "telaTransicao").matches(shot):
                return t
        return None

    def shows_final_score(self, shot, score):
        return self.centred_probe(str(score), FINAL_SCORE_AT, "telaGameOver").matches(shot)

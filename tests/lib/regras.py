"""The game's rules as src/Regras.h and src/Categoria.h write them, for the Python that must
predict the game (the benchmark's player). The window tests keep their own copy of what they
check on purpose (game_screen.py, player.py)."""

import os
import re

SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
CONSTANT = re.compile(r"^constexpr int (\w+) = (-?\d+);", re.M)
RANGE = re.compile(r"\{Categoria::(\w+), (\d+), (\d+)\}")
DOOR = re.compile(r"\{Categoria::(\w+), (\w+)\}")


def read(src=SRC):
    """(the integer constants by name, [(category, first code, last code)], {category: door
    kind})."""
    text = {}
    for name in ("Regras.h", "Categoria.h"):
        with open(os.path.join(src, name), encoding="utf-8") as f:
            text[name] = f.read()
    constants = {n: int(v) for t in text.values() for n, v in CONSTANT.findall(t)}
    ranges = [(c, int(a), int(b)) for c, a, b in RANGE.findall(text["Categoria.h"])]
    doors = {c: constants[k] for c, k in DOOR.findall(text["Regras.h"])}
    if not ranges or not doors:
        raise RuntimeError("no code ranges or door rules found in " + src)
    return constants, ranges, doors


CONSTANTS, RANGES, DOORS = read()
PEOPLE_PER_PHASE = CONSTANTS["PESSOAS_POR_FASE"]
CAPACITY = CONSTANTS["CAPACIDADE_FILA"]
POINTS = CONSTANTS["PONTOS"]
CODES = CONSTANTS["CODIGOS_PESSOA"]  # person codes are 0..CODES-1
MENS = CONSTANTS["PORTA_HOMENS"]
WOMENS = CONSTANTS["PORTA_MULHERES"]
EITHER = CONSTANTS["QUALQUER_PORTA"]


def category(code):
    for name, first, last in RANGES:
        if first <= code <= last:
            return name
    return None


def door_kind(code):
    """The kind of door the person must take (MENS or WOMENS), None for either."""
    kind = DOORS[category(code)]
    return None if kind == EITHER else kind

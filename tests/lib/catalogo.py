"""The game's files as its catalogue lists them (src/Catalogo.h), for tests in Python."""

import collections
import os
import re

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "Catalogo.h")
Item = collections.namedtuple("Item", "handle file kind release")
LINE = re.compile(r'^\s*RECURSO\((\w+), "([^"]+)", ([A-Z]+), (\d+)\)')


def read(path=SOURCE):
    """Every item in load order."""
    with open(path, encoding="utf-8") as f:
        items = [Item(*m.groups()) for m in map(LINE.match, f) if m]
    if not items:
        raise RuntimeError("no RECURSO lines in " + path)
    return items


ITEMS = read()
FILES = [i.file for i in ITEMS]
FILE_OF = {i.handle: i.file for i in ITEMS}

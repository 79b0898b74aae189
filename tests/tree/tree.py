"""The files of the source tree, as the checks of the tree read them."""

import os

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def files(top=TOP):
    """Every file under `top`, relative to it and sorted. Build folders (they hold a
    CMakeCache.txt, or are the scripts' build*/ at the top, as .gitignore has them) and hidden
    folders other than .ci are not the tree's own."""
    out = []
    for root, dirs, names in os.walk(top):
        dirs[:] = sorted(
            d
            for d in dirs
            if (not d.startswith(".") or d == ".ci")
            and d != "__pycache__"
            and not os.path.exists(os.path.join(root, d, "CMakeCache.txt"))
            and not (root == top and d.startswith("build"))
        )
        for name in sorted(names):
            path = os.path.join(root, name)
            if os.path.isfile(path):
                out.append(os.path.relpath(path, top))
    return out

#!/usr/bin/env python3
"""Writes the game's 25 pictures again in other BMP encodings, to time how each one loads.

    codificacoes.py GAME_DIR OUT_DIR

OUT_DIR/<encoding>/ gets all 25 files, for encoding in (the game's own are 24-bit, uncompressed):
  bmp32     32-bit, uncompressed (the game's own colour depth: no conversion when loaded)
  bmp8      8-bit with a palette of at most 256 colours, uncompressed
  bmp8-rle  the same with run-length compression (RLE8)
The 8-bit ones are reduced to 256 colours where a picture has more (only the load cost matters
here). Prints NAME:DIR for each folder written, one per line.
"""

import os
import struct
import subprocess
import sys

from harness import CONVERT, load_bmp

PICTURES = [
    "telaTransicao",
    "telaGameOver",
    "telaJogo",
    "telaInstrucoes",
    "telaIdentidade",
    "homem",
    "mulher",
    "genderqueer",
    "homemTrans",
    "mulherTrans",
    "cor1",
    "cor2",
    "cor3",
    "placaH1",
    "placaH2",
    "placaH3",
    "placaM1",
    "placaM2",
    "placaM3",
    "botao",
    "botao2",
    "erro",
    "quadrado",
    "barra",
    "barraTempo",
]


def write_truecolour(img, path, bits):
    step = bits // 8
    stride = (img.width * step + 3) & ~3
    rows = []
    for y in range(img.height - 1, -1, -1):  # bottom-up, as BMP stores it
        line = bytearray(stride)
        src = img.rgb[3 * y * img.width : 3 * (y + 1) * img.width]
        line[2 : img.width * step : step] = src[0::3]
        line[1 : img.width * step : step] = src[1::3]
        line[0 : img.width * step : step] = src[2::3]
        rows.append(bytes(line))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack(
        "<IiiHHIIiiII", 40, img.width, img.height, 1, bits, 0, len(data), 2835, 2835, 0, 0
    )
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_paletted(src, path, rle):
    subprocess.run(
        [
            CONVERT,
            src,
            "+dither",
            "-colors",
            "256",
            "-type",
            "Palette",
            "-compress",
            "RLE" if rle else "None",
            "BMP3:" + path,
        ],
        check=True,
        capture_output=True,
    )


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    game_dir, out = sys.argv[1], sys.argv[2]
    folders = {name: os.path.join(out, name) for name in ("bmp32", "bmp8", "bmp8-rle")}
    for d in folders.values():
        os.makedirs(d, exist_ok=True)
    for name in PICTURES:
        src = os.path.join(game_dir, name + ".bmp")
        img = load_bmp(src)
        write_truecolour(img, os.path.join(folders["bmp32"], name + ".bmp"), 32)
        write_paletted(src, os.path.join(folders["bmp8"], name + ".bmp"), False)
        write_paletted(src, os.path.join(folders["bmp8-rle"], name + ".bmp"), True)
    for name, d in folders.items():
        print("%s:%s" % (name, d))


if __name__ == "__main__":
    main()

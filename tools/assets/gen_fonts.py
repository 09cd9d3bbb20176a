#!/usr/bin/env python3
"""Writes the sample fonts: the bitmap font fonts/num.fnt with its page fonts/num.png, and copies of the
installed TrueType fonts.

Run from anywhere: python3 tools/assets/gen_fonts.py
- fonts/num.fnt + num.png: digits and a few signs ("0"-"9", "+", "-", "x", ":", "/", " ") drawn from a 5 x 7
  pixel pattern scaled 4 times, white on transparent, in the text .fnt format (one kerning pair: "1" "1").
- fonts/DejaVuSans.ttf (Latin) and fonts/wqy-microhei.ttc (CJK) are copied from Debian's fonts-dejavu-core
  and fonts-wqy-microhei when installed. The copies are not kept in the repository (the CJK font is about
  5 MB); the engine finds the installed fonts itself when the copies are absent.
The output is the same on every run.
"""

import os
import shutil
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_particles import png_bytes  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FOLDER = "assets/fonts"

INSTALLED = [
    ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf"),
    ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "wqy-microhei.ttc"),
]

GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    "x": ["00000", "00000", "10001", "01010", "00100", "01010", "10001"],
    ":": ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
}
SCALE = 4
CELL_W, CELL_H = 5 * SCALE + 2, 7 * SCALE + 2
PER_ROW = 10
PAGE_W, PAGE_H = 256, 64
LINE_HEIGHT, BASE = 36, 30
ADVANCE = 5 * SCALE + 4
SPACE_ADVANCE = 12


def page_and_chars():
    pixels = [[0, 0, 0, 0] * PAGE_W for _ in range(PAGE_H)]
    chars = []
    for index, (char, pattern) in enumerate(GLYPHS.items()):
        cell_x = (index % PER_ROW) * CELL_W
        cell_y = (index // PER_ROW) * CELL_H
        for row, bits in enumerate(pattern):
            for column, bit in enumerate(bits):
                if bit != "1":
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        x = cell_x + 1 + column * SCALE + dx
                        y = cell_y + 1 + row * SCALE + dy
                        pixels[y][x * 4:x * 4 + 4] = [255, 255, 255, 255]
        chars.append((ord(char), cell_x, cell_y, CELL_W, CELL_H, 1, BASE - 7 * SCALE - 1, ADVANCE))
    chars.append((ord(" "), 0, 0, 0, 0, 0, 0, SPACE_ADVANCE))
    return png_bytes(PAGE_W, PAGE_H, pixels), chars


def fnt(chars):
    lines = [
        'info face="num" size=32 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 '
        "padding=0,0,0,0 spacing=0,0",
        f"common lineHeight={LINE_HEIGHT} base={BASE} scaleW={PAGE_W} scaleH={PAGE_H} pages=1 packed=0",
        'page id=0 file="num.png"',
        f"chars count={len(chars)}",
    ]
    for cid, x, y, w, h, xo, yo, adv in sorted(chars):
        lines.append(f"char id={cid} x={x} y={y} width={w} height={h} xoffset={xo} yoffset={yo} "
                     f"xadvance={adv} page=0 chnl=15")
    lines.append("kernings count=1")
    lines.append(f"kerning first={ord('1')} second={ord('1')} amount=-4")
    return "\n".join(lines) + "\n"


def main():
    folder = os.path.join(ROOT, FOLDER)
    os.makedirs(folder, exist_ok=True)
    page, chars = page_and_chars()
    with open(os.path.join(folder, "num.png"), "wb") as out:
        out.write(page)
    with open(os.path.join(folder, "num.fnt"), "w") as out:
        out.write(fnt(chars))
    print(f"wrote {FOLDER}/num.fnt and num.png")
    for source, name in INSTALLED:
        if os.path.exists(source):
            shutil.copyfile(source, os.path.join(folder, name))
            print(f"copied {source} to {FOLDER}/{name}")
        else:
            print(f"not installed: {source} (the engine falls back to what is installed)")


if __name__ == "__main__":
    main()

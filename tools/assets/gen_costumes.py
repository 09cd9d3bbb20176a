#!/usr/bin/env python3
"""Writes Velli's costume pictures, the costume icons and the shadow picture under assets/ (standard library only).

Run from anywhere: python3 tools/assets/gen_costumes.py
A costume picture has exactly the size of its slot's region in Velli's skeleton (gen_skeletons.py), so the
mesh slot, which takes a picture only at its region's pixel size, can be painted too. Every output is a pure
function of this file and of Velli's parts table.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_skeletons  # noqa: E402  Velli's parts and the PNG writer

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# Velli's costume files: type, number, the slots that number fills.
VELLI_CLOTHES = [
    ("cloth", 1, ["army", "armz", "body01", "legy", "legz", "shouzhuoy"]),
    ("cloth", 2, ["army", "armz", "body02", "body03", "body04", "legy", "legz"]),
    ("cloth", 3, ["army", "armz", "body01", "body03", "body04", "legy", "legz", "shouzhuoy"]),
    ("cloth", 4, ["army", "armz", "body02", "body03", "body04", "legy", "legz"]),
    ("cloth", 5, ["body01", "body03", "body04", "legy", "legz", "shouzhuoy", "shouzhuoz"]),
    ("cloth", 6, ["army", "armz", "bag", "body01", "legy", "legz"]),
    ("cloth", 7, ["army", "armz", "bag", "body01", "body03", "body04", "legy", "legz"]),
    ("cloth", 8, ["army", "armz", "body01", "legy", "legz"]),
    ("cloth", 9, ["army", "armz", "body01", "legy", "legz"]),
] + [("hat", n, ["hat", "hat01", "hat02"] if n in (4, 5, 6) else ["hat"]) for n in range(1, 10)] + [
    ("head", n, ["head"]) for n in range(1, 10)] + [
    ("item", n, ["item01"] if n in (1, 3, 7, 9) else ["item02"]) for n in range(1, 10)]
TYPES = ["hat", "head", "cloth", "item"]
ICON_SIDE = 16
SHADOW = "game/skeleton/npc/dy.png"


def costume_colour(kind, number):
    """A colour per type and number, far enough apart to tell the costumes apart on screen."""
    base = {"hat": (200, 40, 40), "head": (140, 90, 40), "cloth": (40, 120, 200), "item": (60, 170, 60)}[kind]
    return tuple((c + number * 23) % 256 for c in base) + (255,)


def write(relative, width, height, rects):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    gen_skeletons.write_png(path, width, height, rects)


def velli_costumes():
    sizes = {slot: size for slot, _, size, _, _ in gen_skeletons.VELLI_PARTS}
    for kind, number, slots in VELLI_CLOTHES:
        colour = costume_colour(kind, number)
        for slot in slots:
            w, h = sizes[slot]
            # A one-pixel darker rim so the part's outline shows.
            rim = tuple(c * 3 // 4 for c in colour[:3]) + (255,)
            write("game/p031_costume/%s/image/%s%02d_%s.png" % (kind, kind, number, slot), w, h,
                  [(0, 0, w, h, rim), (1, 1, w - 2, h - 2, colour)])


def costume_icons():
    for kind in TYPES:
        for number in range(1, 10):
            write("game/p031_costume/%s/icon/%s%02d.png" % (kind, kind, number), ICON_SIDE, ICON_SIDE,
                  [(2, 2, ICON_SIDE - 4, ICON_SIDE - 4, costume_colour(kind, number))])


def shadow():
    w, h = next(size for slot, _, size, _, _ in gen_skeletons.VELLI_PARTS if slot == "diying")
    write(SHADOW, w, h, [(4, 1, w - 8, h - 2, (0, 0, 0, 96)), (0, 2, w, h - 4, (0, 0, 0, 96))])


def main():
    velli_costumes()
    costume_icons()
    shadow()


if __name__ == "__main__":
    main()

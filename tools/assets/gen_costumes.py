#!/usr/bin/env python3
"""Writes Velli's costume pictures, the costume icons, the costume scene's buttons and the shadow picture under assets/
(standard library only).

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
# The friends' lower-case names, in character order, and the pieces of their hat and cloth boards.
FRIEND_NAMES = ["boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie"]
FRIEND_PIECES = 3
# The costume scene's buttons and board parts (gen_layouts.py places them).
SCENE = "game/p031_costume/scene/"
BUTTON_SIDE = 64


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


def friend_icons():
    for name in FRIEND_NAMES:
        for kind in ("hat", "cloth"):
            for number in range(1, FRIEND_PIECES + 1):
                write("game/p031_costume/npc/%s/icon/%s%02d.png" % (name, kind, number), ICON_SIDE, ICON_SIDE,
                      [(2, 2, ICON_SIDE - 4, ICON_SIDE - 4, costume_colour(kind, number + FRIEND_NAMES.index(name)))])


def scene_pictures():
    side = BUTTON_SIDE
    for index, name in enumerate(FRIEND_NAMES + ["velli"]):
        colour = ((60 + index * 29) % 256, (200 - index * 17) % 256, (90 + index * 41) % 256, 255)
        write(SCENE + "head_%s.png" % name, side, side, [(0, 0, side, side, (40, 40, 40, 255)),
                                                          (4, 4, side - 8, side - 8, colour)])
    for kind in TYPES:
        write(SCENE + "btn_%s.png" % kind, side, side, [(0, 0, side, side, (250, 250, 250, 255)),
                                                        (12, 12, side - 24, side - 24, costume_colour(kind, 0))])
    write(SCENE + "type_back.png", side + 12, side + 12, [(0, 0, side + 12, side + 12, (255, 220, 60, 255))])
    write(SCENE + "camera.png", side, side, [(0, 0, side, side, (70, 70, 90, 255)),
                                             (20, 22, 24, 20, (230, 230, 240, 255))])
    write(SCENE + "random.png", side, side, [(0, 0, side, side, (240, 150, 30, 255)),
                                             (24, 24, 16, 16, (255, 255, 255, 255))])
    write(SCENE + "close.png", 40, 40, [(0, 0, 40, 40, (200, 50, 50, 255)), (8, 17, 24, 6, (255, 255, 255, 255))])
    write(SCENE + "correct.png", 12, 12, [(0, 0, 12, 12, (30, 190, 60, 255))])


def shadow():
    w, h = next(size for slot, _, size, _, _ in gen_skeletons.VELLI_PARTS if slot == "diying")
    write(SHADOW, w, h, [(4, 1, w - 8, h - 2, (0, 0, 0, 96)), (0, 2, w, h - 4, (0, 0, 0, 96))])


def main():
    velli_costumes()
    costume_icons()
    friend_icons()
    scene_pictures()
    shadow()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the kite workshop's and the kite-flying scene's sample assets: the two layouts, the workshop's
pictures and the particles the two scenes play (standard library only).

Run from anywhere: python3 tools/assets/gen_kite.py
The kite shown on the main map (its side layout, pictures and tails) comes from the shared generators; its
wing and tail holders per shape match SHAPES below.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_images as I  # noqa: E402
import gen_layouts as L  # noqa: E402
import gen_particles as P  # noqa: E402

PICTURES = "game/p001_makekite/"
KITE_SIZE = (300, 360)
MATERIAL_SIZE = (320, 380)
WING_SIZE = (120, 80)
TAIL_SIZE = (60, 160)
ICON_SIZE = (150, 100)
BONE_SIZE = (20, 200)
HINT_SIZE = (60, 60)
TRAY_POS = (1240, 354)
ICON_ROWS = [470, 350, 230, 110, -10, -130]

# Per shape, in the kite layer's space (300 x 360, centre (150, 180)): bone targets (position, rotation,
# scale), wing slots and tail slots (position, x scale). The counts agree with gen_layouts.KITE_SLOTS.
SHAPES = {
    1: {"bones": [((150, 180), 0, (1, 1.7)), ((150, 180), 90, (1, 1.4))],
        "wings": [((10, 180), 1), ((290, 180), -1)],
        "tails": [((150, 5), 1)]},
    2: {"bones": [((150, 180), 0, (1, 1.7)), ((150, 240), 90, (1, 1.0)), ((150, 120), 90, (1, 1.0))],
        "wings": [((10, 180), 1), ((290, 180), -1), ((150, 340), 1)],
        "tails": [((150, 5), 1), ((100, 70), 1)]},
    3: {"bones": [((150, 180), 0, (1, 1.7)), ((150, 180), 90, (1, 1.4)), ((150, 180), 40, (1, 1.0)),
                  ((150, 180), -40, (1, 1.0))],
        "wings": [((10, 180), 1), ((290, 180), -1)],
        "tails": [((150, 5), 1), ((100, 70), 1), ((200, 70), 1)]},
    4: {"bones": [((150, 180), 0, (1, 1.7)), ((150, 180), 90, (1, 1.4))],
        "wings": [((150, 340), 1)],
        "tails": [((150, 5), 1)]},
    5: {"bones": [((150, 180), 0, (1, 1.7)), ((150, 240), 90, (1, 1.0)), ((150, 120), 90, (1, 1.0))],
        "wings": [((10, 180), 1), ((290, 180), -1)],
        "tails": []},
}

SHAPE_COLOURS = [(230, 80, 70), (80, 170, 230), (250, 200, 60), (120, 200, 90), (190, 110, 220)]
KIND_COLOURS = [(240, 90, 90), (90, 200, 120), (90, 130, 240), (250, 210, 70), (70, 210, 220), (230, 120, 200)]


# ---------------------------------------------------------------- Pictures

def opaque(rgb):
    return (rgb[0], rgb[1], rgb[2], 255)


def in_diamond(x, y, w, h):
    return abs(x + 0.5 - w / 2) / (w / 2) + abs(y + 0.5 - h / 2) / (h / 2) <= 1.0


def shape_front(number):
    colour = opaque(SHAPE_COLOURS[number - 1])
    w, h = KITE_SIZE
    return lambda x, y: colour if in_diamond(x, y, w, h) else I.CLEAR


def shape_back(number):
    # The back side: two spars and the rim, transparent in between.
    w, h = KITE_SIZE
    wood = (150, 100, 50, 255)

    def pixel(x, y):
        if not in_diamond(x, y, w, h):
            return I.CLEAR
        rim = not (8 <= x < w - 8 and 8 <= y < h - 8 and in_diamond(x - 8, y - 8, w - 16, h - 16))
        spar = abs(x - w // 2) < 5 or abs(y - h // 2) < 5
        return wood if rim or spar else I.CLEAR
    return pixel


def material(number):
    # Stripes of two tones, a different direction per material, so a cut-out shows its pattern.
    base = KIND_COLOURS[number - 1]
    light = opaque(tuple(min(255, c + 50) for c in base))
    dark = opaque(base)

    def pixel(x, y):
        band = (x + y * (number % 3 - 1)) // 20 if number % 2 else (y + x * (number % 3 - 1)) // 20
        return light if band % 2 else dark
    return pixel


def blob(size, rgb):
    colour = opaque(rgb)
    w, h = size
    return lambda x, y: colour if ((x + 0.5 - w / 2) / (w / 2)) ** 2 + ((y + 0.5 - h / 2) / (h / 2)) ** 2 <= 1 \
        else I.CLEAR


def tail(rgb):
    colour = opaque(rgb)
    w, h = TAIL_SIZE
    # A ribbon hanging from the middle of its top edge, swinging wider as it goes down.
    return lambda x, y: colour if abs(x + 0.5 - w / 2 - 18 * math.sin(y / 25.0) * (y / h)) < 7 else I.CLEAR


def icon(rgb, inner):
    w, h = ICON_SIZE
    frame = (250, 245, 230, 255)

    def pixel(x, y):
        if x < 4 or y < 4 or x >= w - 4 or y >= h - 4:
            return (120, 90, 60, 255)
        return inner(x, y) if inner(x, y) != I.CLEAR else frame
    return pixel


def background(x, y):
    if y > 520:
        return (110, 180, 90, 255)
    shade = 170 + y // 12
    return (shade - 60, shade, 255, 255)


def pictures():
    I.write(PICTURES + "bg.png", I.png_bytes(L.DESIGN[0], L.DESIGN[1], background))
    for n in range(1, 6):
        I.write(PICTURES + "main/main%02dA.png" % n, I.png_bytes(KITE_SIZE[0], KITE_SIZE[1], shape_front(n)))
        I.write(PICTURES + "main/main%02dB.png" % n, I.png_bytes(KITE_SIZE[0], KITE_SIZE[1], shape_back(n)))
    for n in range(1, 7):
        rgb = KIND_COLOURS[n - 1]
        I.write(PICTURES + "figure/image/figure%02d.png" % n,
                I.png_bytes(MATERIAL_SIZE[0], MATERIAL_SIZE[1], material(n)))
        I.write(PICTURES + "wing/image/wing%02d.png" % n, I.png_bytes(WING_SIZE[0], WING_SIZE[1], blob(WING_SIZE, rgb)))
        I.write(PICTURES + "tail/image/tail%02d.png" % n, I.png_bytes(TAIL_SIZE[0], TAIL_SIZE[1], tail(rgb)))
        small_material = material(n)
        I.write(PICTURES + "figure/icon/figureicon%02d.png" % n,
                I.png_bytes(ICON_SIZE[0], ICON_SIZE[1], icon(rgb, lambda x, y, m=small_material: m(x, y))))
        I.write(PICTURES + "wing/icon/wingicon%02d.png" % n,
                I.png_bytes(ICON_SIZE[0], ICON_SIZE[1],
                            icon(rgb, lambda x, y, r=rgb: blob(WING_SIZE, r)(x - 15, y - 10)
                                 if 15 <= x < 135 and 10 <= y < 90 else I.CLEAR)))
        I.write(PICTURES + "tail/icon/tailicon%02d.png" % n,
                I.png_bytes(ICON_SIZE[0], ICON_SIZE[1],
                            icon(rgb, lambda x, y, r=rgb: opaque(r) if abs(x - 75) < 6 and 10 <= y < 90
                                 else I.CLEAR)))
    wood = (160, 110, 60, 255)
    I.write(PICTURES + "bond.png", I.png_bytes(BONE_SIZE[0], BONE_SIZE[1],
                                               lambda x, y: wood if 5 <= x < 15 else I.CLEAR))
    # A bone's mark on the kite: a dashed outline of the bone.
    I.write(PICTURES + "bondline.png", I.png_bytes(BONE_SIZE[0], BONE_SIZE[1],
                                                   lambda x, y: (255, 255, 255, 255)
                                                   if 5 <= x < 15 and (y // 10) % 2 == 0 else I.CLEAR))
    I.write(PICTURES + "hint.png", I.png_bytes(HINT_SIZE[0], HINT_SIZE[1], blob(HINT_SIZE, (255, 255, 255))))


# ---------------------------------------------------------------- Layouts

def single(name, pos=(0, 0), **options):
    return L.panel(name, (0, 0), pos=pos, **options)


def rotated(item, degrees):
    item["RotationSkewX"] = degrees
    item["RotationSkewY"] = degrees
    return item


def kite_layer(number, bone_numbers=None, wing_numbers=None):
    """bone_numbers and wing_numbers rename the targets and slots (a layout with gaps)."""
    shape = SHAPES[number]
    bone_numbers = bone_numbers or range(1, len(shape["bones"]) + 1)
    wing_numbers = wing_numbers or range(1, len(shape["wings"]) + 1)
    children = [L.sprite("main%02dA" % number, PICTURES + "main/main%02dA.png" % number, pos=(150, 180))]
    for i, (pos, degrees, scale) in zip(bone_numbers, shape["bones"]):
        children.append(rotated(L.sprite("bonds%02d" % i, PICTURES + "bondline.png", pos=pos, scale=scale,
                                         visible=False), degrees))
    children += [single("wing%02d" % i, pos, scale=(sx, 1)) for i, (pos, sx) in zip(wing_numbers, shape["wings"])]
    children += [single("tail%02d" % i, pos, scale=(sx, 1)) for i, (pos, sx) in enumerate(shape["tails"], 1)]
    return L.panel("kite%02d" % number, KITE_SIZE, anchor=(0.5, 0.5), pos=(200 + 240 * (number - 1), 400),
                   scale=(0.6, 0.6), children=children)


def tray(name):
    items = [L.sprite("%s%02d" % (name, i), PICTURES + "%s/icon/%s%02d.png" % (name[:-4], name, i),
                      pos=(100, y)) for i, y in enumerate(ICON_ROWS, start=1)]
    scroll = L._node("ScrollViewObjectData", "icon", pos=(10, 20), Size={"X": 200, "Y": 540},
                     ScrollDirectionType="Vertical", ClipAble=True, children=items)
    return L.panel(name, (220, 580), anchor=(0.5, 0.5), pos=TRAY_POS, visible=False, alpha=0,
                   children=[scroll])


TRAYS = [("figureicon", 240), ("wingicon", 300), ("tailicon", 360)]


def makekite(fixture=False):
    """fixture: the tests' layout, where shape 3's bone targets are 1, 2 and 4 and its wing slots 1 and 3, and
    "mainIn" and "bondIn" are missing."""
    nodes = [L.sprite("bg", PICTURES + "bg.png", pos=(681.5, 384))]
    nodes += [kite_layer(n, (1, 2, 4, 5), (1, 3)) if fixture and n == 3 else kite_layer(n) for n in range(1, 6)]
    nodes.append(single("kitepos", children=[single("kite%02d" % n, (560, 400)) for n in range(1, 6)]))
    nodes.append(L.sprite("bond1", PICTURES + "bond.png", pos=(1000, 384), visible=False))
    nodes += [tray(name) for name, _ in TRAYS]

    tracks = [] if fixture else [L.track("kite%02d" % n, "Position", [(0, (x, -300)), (40, (x, 400))])
                                 for n, x in ((n, 200 + 240 * (n - 1)) for n in range(1, 6))]
    ranges = [] if fixture else [("mainIn", 0, 40)]
    for n in range(1, 6):
        start = 50 + 30 * (n - 1)
        x = 200 + 240 * (n - 1)
        tracks.append(L.track("kite%02d" % n, "Position", [(start, (x, 400)), (start + 20, (x, -300))]))
        ranges.append(("mainOut%d" % n, start, start + 20))
    if not fixture:
        tracks.append(L.track("bond1", "Position", [(200, (1000, -150)), (230, (1000, 384))]))
        ranges.append(("bondIn", 200, 230))
    for name, start in TRAYS:
        tracks.append(L.track(name, "VisibleForFrame", [(0, False), (start, True), (start + 50, False)]))
        tracks.append(L.track(name, "Alpha", [(start, 0), (start + 20, 255), (start + 30, 255), (start + 50, 0)]))
        ranges += [(name + "In", start, start + 20), (name + "Out", start + 30, start + 50)]
    document = L.layout("p001_makekite", nodes, tracks=tracks, ranges=ranges)

    # Each bone enters upright: bond1 keeps the last target's rotation otherwise.
    content = document["Content"]["Content"]
    bone_tag = next(item["ActionTag"] for item in content["ObjectData"]["Children"] if item["Name"] == "bond1")
    if not fixture:
        content["Animation"]["Timelines"].append({"ActionTag": bone_tag, "Property": "RotationSkew", "Frames": [
            {"FrameIndex": 200, "X": 0, "Y": 0}, {"FrameIndex": 230, "X": 0, "Y": 0}]})
    # Merge the two position tracks of each kite layer into one timeline.
    merged = {}
    timelines = []
    for timeline in content["Animation"]["Timelines"]:
        key = (timeline["ActionTag"], timeline["Property"])
        if key in merged:
            merged[key]["Frames"] += timeline["Frames"]
        else:
            merged[key] = timeline
            timelines.append(timeline)
    content["Animation"]["Timelines"] = timelines
    return document


def makekite_02():
    nodes = [L.sprite("bg", PICTURES + "bg.png", pos=(681.5, 384)),
             single("startNode", (350, 120), scale=(0.45, 0.45)),
             single("endNode", (1050, 120))]
    return L.layout("p001_makekite_02", nodes)


def write_layout(relative, document):
    import json
    path = os.path.join(L.ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(document, out, indent=1, sort_keys=False)
        out.write("\n")


# ---------------------------------------------------------------- Particles

def burst(red, green, blue, count, seconds):
    return dict(P.SKIP, **{"maxParticles": count, "duration": seconds,
                           "startColorRed": red, "startColorGreen": green, "startColorBlue": blue})


def particles():
    P.write("assets/particles/p001correct01.plist", P.plist(burst(1.0, 0.9, 0.4, 20, 0.2)))
    P.write("assets/particles/p001correct02.plist", P.plist(burst(0.6, 0.9, 1.0, 40, 0.3)))
    P.write("assets/particles/p001correct03.plist", P.plist(burst(1.0, 0.6, 0.9, 24, 0.2)))
    P.write("assets/particles/p001correct04.plist", P.plist(burst(0.8, 0.8, 0.8, 16, 0.2)))
    # "finish" is shared; gen_boatrace.py writes it.


def main():
    pictures()
    write_layout("game/json/p001_makekite.json", makekite())
    write_layout("game/json/p001_makekite_02.json", makekite_02())
    write_layout("../tests/game/minigames/kite/data/game/json/p001_makekite.json", makekite(fixture=True))
    particles()


if __name__ == "__main__":
    main()

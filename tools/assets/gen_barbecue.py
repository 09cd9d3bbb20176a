#!/usr/bin/env python3
"""Writes the barbecue's sample assets under assets/ (standard library only): its layout, pictures and particles.

Run from anywhere: python3 tools/assets/gen_barbecue.py
The grill has 5 x 3 cells of 80 points (the committed event table); the layout keeps the playing field, plates,
tools and bin inside the 4:3 band (x 169.5 to 1193.5), the trash zone (the bin grown 100 to the left) clear of
the visitors' plates and bubbles, and every node the game moves at scale 1 under unscaled parents.
Every output is a pure function of this file.
"""

import math
import sys

sys.dont_write_bytecode = True
import gen_images as I
import gen_layouts as L
import gen_particles as P

CELL = 80
COLUMNS, ROWS = 5, 3
GRID_ORIGIN = (481, 60)
GRID_CENTRE = (GRID_ORIGIN[0] + COLUMNS * CELL / 2, GRID_ORIGIN[1] + ROWS * CELL / 2)
SEATS = [(480, 430), (680, 430), (880, 430)]
FRIENDS = ["boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie"]
# Side skeletons face -x at a positive scale: the visitors walk in from the left, facing right.
FRIEND_SCALE = (-3.0, 3.0)
# (type, id count, picture size): big 2 x 2, middle 2 x 1, small one cell, a few points inside the footprint.
FOODS = [(1, 2, (150, 150)), (2, 3, (150, 70)), (3, 5, (70, 70))]
FOOD_COLOURS = [(220, 90, 90), (240, 170, 80), (200, 120, 200), (120, 200, 110), (240, 220, 110)]
FOLDER = "game/p003_bbq"


# ---------------------------------------------------------------- Pictures

def food_pictures(kind, colour, size):
    """A raw (A), grilled stripes drawn over it (B), burnt (C, dark: it shows at the grilled picture's opacity)
    and the done glow (D)."""
    w, h = size
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0

    def inside(x, y, grow=1.0):
        return ((x - cx) / (w / 2.0 * grow)) ** 2 + ((y - cy) / (h / 2.0 * grow)) ** 2 <= 1.0

    def raw(x, y):
        return I.rgba(colour) if inside(x, y) else (0, 0, 0, 0)

    def grilled(x, y):
        if not inside(x, y):
            return (0, 0, 0, 0)
        if (x + y) % 16 < 4:
            return (90, 45, 20, 255)
        return (170, 100, 50, 200)

    def burnt(x, y):
        return (30, 22, 18, 245) if inside(x, y) else (0, 0, 0, 0)

    def glow(x, y):
        if inside(x, y, 0.85):
            return (0, 0, 0, 0)
        return (255, 240, 120, 220) if inside(x, y) else (0, 0, 0, 0)
    return {"A": I.png_bytes(w, h, raw), "B": I.png_bytes(w, h, grilled), "C": I.png_bytes(w, h, burnt),
            "D": I.png_bytes(w, h, glow)}


def arrow(width, height):
    def pixel(x, y):
        # Pointing down: wide at the top.
        half = (height - y) / height * width / 2.0
        return (255, 120, 40, 255) if abs(x - (width - 1) / 2.0) <= half else (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel)


def bubble(width, height, fill):
    """A rounded bubble with its pointer at 90 % of its width on the bottom edge."""
    tail = 18

    def pixel(x, y):
        body_bottom = height - tail
        if y < body_bottom:
            r = 16
            cx = min(max(x, r), width - 1 - r)
            cy = min(max(y, r), body_bottom - 1 - r)
            return I.rgba(fill) if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else (0, 0, 0, 0)
        tip_x = width * 0.9
        spread = (height - y) / tail * 12
        return I.rgba(fill) if abs(x - tip_x) <= spread else (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel)


def shaker(colour):
    def pixel(x, y):
        if y < 14:
            return (200, 200, 210, 255) if 6 <= x < 34 else (0, 0, 0, 0)
        return I.rgba(colour) if 2 <= x < 38 else (0, 0, 0, 0)
    return I.png_bytes(40, 80, pixel)


def brush_picture():
    def pixel(x, y):
        if y < 30:
            return (240, 200, 120, 255) if 4 <= x < 26 else (0, 0, 0, 0)
        return (140, 90, 40, 255) if 11 <= x < 19 else (0, 0, 0, 0)
    return I.png_bytes(30, 100, pixel)


def grill_picture(width, height):
    def pixel(x, y):
        if x < 8 or y < 8 or x >= width - 8 or y >= height - 8:
            return (70, 70, 75, 255)
        return (50, 50, 55, 255) if x % 20 < 4 else (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel)


def icon(kind):
    def pixel(x, y):
        u, v = x - 31.5, y - 31.5
        if kind == "turn":
            r = math.hypot(u, v)
            return (255, 255, 255, 255) if 18 <= r <= 26 and u > -10 else (0, 0, 0, 0)
        if kind == "correct":
            on = abs(v - (u * -1.0 - 4)) < 5 and u > -2 or abs(v - (u * 0.6 + 8)) < 5 and u <= 0 and u > -20
            return (60, 200, 60, 255) if on else (0, 0, 0, 0)
        if kind == "trash":
            return (90, 90, 90, 255) if abs(u) < 18 and -22 < v < 26 else (0, 0, 0, 0)
        return (0, 0, 0, 0)
    return I.png_bytes(64, 64, pixel)


def pictures():
    out = {}
    for kind, count, size in FOODS:
        for number in range(1, count + 1):
            colour = FOOD_COLOURS[(number - 1 + kind) % len(FOOD_COLOURS)]
            for letter, data in food_pictures(kind, colour, size).items():
                out["%s/food/%d/%02d%s.png" % (FOLDER, kind, number, letter)] = data
    out.update({
        FOLDER + "/green.png": I.box(CELL, CELL, (80, 220, 80), (40, 160, 40)),
        FOLDER + "/red.png": I.box(CELL, CELL, (230, 70, 70), (170, 30, 30)),
        FOLDER + "/arrow.png": arrow(40, 40),
        FOLDER + "/bubble.png": bubble(90, 90, (255, 255, 255)),
        FOLDER + "/bubble3.png": bubble(90, 90, (150, 230, 150)),
        FOLDER + "/wishbubble.png": bubble(220, 110, (255, 255, 255)),
        FOLDER + "/turn.png": icon("turn"),
        FOLDER + "/correct.png": icon("correct"),
        FOLDER + "/trashicon.png": icon("trash"),
        FOLDER + "/seasoning01.png": shaker((220, 60, 60)),
        FOLDER + "/seasoning02.png": shaker((230, 200, 60)),
        FOLDER + "/brush.png": brush_picture(),
        # A tall bar, laid flat by its 90 degree rotation.
        FOLDER + "/bar/bar1.png": I.box(40, 300, (40, 40, 40), (20, 20, 20), edge=4),
        FOLDER + "/bar/bar2.png": I.box(40, 300, (250, 120, 40)),
        FOLDER + "/bar/timeicon.png": I.ellipse(36, 36, (255, 255, 255), (60, 60, 60)),
        FOLDER + "/background.png": I.box(8, 8, (150, 210, 140)),
        FOLDER + "/tabletop.png": I.box(1000, 330, (170, 120, 80), (120, 80, 50), edge=6),
        FOLDER + "/grill.png": grill_picture(COLUMNS * CELL + 16, ROWS * CELL + 16),
        FOLDER + "/charcoal.png": I.box(COLUMNS * CELL, ROWS * CELL, (200, 70, 30)),
        FOLDER + "/plate.png": I.ellipse(100, 70, (245, 245, 245), (200, 200, 200)),
        FOLDER + "/platemiddle.png": I.ellipse(170, 100, (245, 245, 245), (200, 200, 200)),
        FOLDER + "/platebig.png": I.ellipse(180, 175, (245, 245, 245), (200, 200, 200)),
        FOLDER + "/guestplate.png": I.ellipse(160, 60, (250, 250, 255), (190, 190, 210)),
        FOLDER + "/bowl.png": I.ellipse(90, 50, (120, 160, 220), (80, 110, 170)),
        FOLDER + "/trashB.png": I.box(90, 100, (90, 140, 90), (60, 100, 60), edge=5),
        FOLDER + "/trashcap.png": I.box(100, 16, (70, 120, 70)),
        FOLDER + "/empty.png": I.box(4, 4, (0, 0, 0), alpha=0),
    })
    return out


# ---------------------------------------------------------------- Layout

def plain(name, pos=(0, 0), **options):
    return L._node("SingleNodeObjectData", name, pos=pos, **options)


def seat(number):
    x, y = SEATS[number - 1]
    return plain("pos%d" % number, children=[
        plain(name, pos=(x, y), scale=FRIEND_SCALE) for name in FRIENDS])


def wish_bubble(number):
    x, y = SEATS[number - 1]
    place = FOLDER + "/empty.png"
    return L.sprite("BubbleModel_%02d" % number, FOLDER + "/wishbubble.png", pos=(x, y + 230), visible=False,
                    children=[L.sprite("1_01", place, pos=(60, 62), scale=(0.4, 0.4)),
                              L.sprite("3_01", place, pos=(130, 62), scale=(0.6, 0.6)),
                              L.sprite("3_02", place, pos=(180, 62), scale=(0.6, 0.6))])


def guest_plate(number):
    x, _ = SEATS[number - 1]
    place = FOLDER + "/empty.png"
    # World scales 0.4 and 0.5, so a served food keeps its size when the place takes over.
    return L.sprite("platea%d" % number, FOLDER + "/guestplate.png", pos=(x, 380),
                    children=[L.sprite("1_01", place, pos=(80, 34), scale=(0.4, 0.4), visible=False),
                              L.sprite("3_01", place, pos=(40, 34), scale=(0.5, 0.5), visible=False),
                              L.sprite("3_02", place, pos=(120, 34), scale=(0.5, 0.5), visible=False)])


SOURCE_PLATES = [("plate3_1", (400, 250)), ("plate3_2", (285, 250)), ("plate3_3", (960, 250)),
                 ("plate3_4", (1080, 250)), ("plate2_1", (340, 110)), ("plate1_1", (1025, 110))]
SOURCE_PLATE_PICTURES = {"1": "/platebig.png", "2": "/platemiddle.png", "3": "/plate.png"}
POPPED = [name for name, _ in SOURCE_PLATES] + ["seasoning01", "seasoning02"]


def p003_bbq():
    table = plain("table", children=[
        L.sprite("tabletop", FOLDER + "/tabletop.png", pos=(681, 170)),
        L.sprite("charcoal", FOLDER + "/charcoal.png", pos=GRID_CENTRE),
        L.sprite("grill", FOLDER + "/grill.png", pos=GRID_CENTRE),
        plain("gridPos", pos=GRID_ORIGIN),
        plain("smokeParticle", pos=GRID_CENTRE),
    ] + [L.sprite(name, FOLDER + SOURCE_PLATE_PICTURES[name[5]], pos=pos) for name, pos in SOURCE_PLATES] + [
        L.sprite("bowlA", FOLDER + "/bowl.png", pos=(240, 300)),
        L.sprite("bowlB", FOLDER + "/bowl.png", pos=(1120, 300)),
        L.sprite("brush", FOLDER + "/brush.png", pos=(350, 410)),
    ])
    nodes = [
        L.sprite("background", FOLDER + "/background.png", pos=(681.5, 384), scale=(240, 100)),
        seat(1), seat(2), seat(3),
        table,
    ] + [wish_bubble(n) for n in (1, 2, 3)] + [guest_plate(n) for n in (1, 2, 3)] + [
        plain("trash", children=[
            L.sprite("trashB", FOLDER + "/trashB.png", pos=(1130, 380)),
            L.sprite("trashcap", FOLDER + "/trashcap.png", anchor=(0, 0.5), pos=(1080, 438)),
        ]),
        L.sprite("seasoning01", FOLDER + "/seasoning01.png", pos=(230, 400)),
        L.sprite("seasoning02", FOLDER + "/seasoning02.png", pos=(290, 400)),
    ]
    # Every keyed node starts and ends each range at its rest value, as both ranges drive every keyed node.
    tracks = [L.track("charcoal", "Alpha", [(0, 255), (30, 170), (60, 255)])]
    tracks += [L.track(name, "Scale", [(0, (1, 1)), (61, (1, 1)), (76, (1.15, 1.15)), (91, (1, 1))])
               for name in POPPED]
    return L.layout("p003_bbq", nodes, tracks=tracks, ranges=[("charcoal", 0, 60), ("introIn", 61, 91)])


# ---------------------------------------------------------------- Particles

def smoke(rate_scale=1.0, colour=(0.6, 0.6, 0.6), size=28.0, spread=20.0):
    return dict(P.COMMON, **{
        "emitterType": 0, "maxParticles": int(30 * rate_scale), "duration": -1.0,
        "angle": 90.0, "angleVariance": 15.0,
        "particleLifespan": 1.2, "particleLifespanVariance": 0.3,
        "speed": 60.0, "speedVariance": 20.0, "gravityx": 0.0, "gravityy": 10.0,
        "sourcePositionVariancex": spread, "sourcePositionVariancey": 4.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "startParticleSize": size, "startParticleSizeVariance": 6.0,
        "finishParticleSize": size * 2, "finishParticleSizeVariance": 0.0,
        "startColorRed": colour[0], "startColorGreen": colour[1], "startColorBlue": colour[2],
        "startColorAlpha": 0.5,
        "finishColorRed": colour[0], "finishColorGreen": colour[1], "finishColorBlue": colour[2],
        "finishColorAlpha": 0.0,
        "blendFuncSource": P.GL_SRC_ALPHA, "blendFuncDestination": P.GL_ONE_MINUS_SRC_ALPHA,
        "textureFileName": "dot.png",
    })


def grains(colour):
    return dict(smoke(0.8, colour, 8.0, 4.0), **{
        "angle": 270.0, "angleVariance": 10.0, "speed": 120.0, "gravityy": -200.0,
        "particleLifespan": 0.5, "finishParticleSize": 6.0, "startColorAlpha": 1.0, "finishColorAlpha": 0.6,
    })


def burst(colour, count):
    return dict(P.SKIP, **{
        "maxParticles": count, "duration": 0.2,
        "startColorRed": colour[0], "startColorGreen": colour[1], "startColorBlue": colour[2],
        "finishColorRed": colour[0], "finishColorGreen": colour[1], "finishColorBlue": colour[2],
    })


def particles():
    return {
        "assets/particles/p003idle.plist": smoke(1.0, (0.7, 0.7, 0.7), 30.0, 150.0),
        "assets/particles/p003endsmoke.plist": smoke(0.4, (0.9, 0.9, 0.9), 16.0, 10.0),
        "assets/particles/p003smoke.plist": smoke(0.5, (0.8, 0.8, 0.8), 20.0, 10.0),
        "assets/particles/p003seasoning01.plist": grains((0.9, 0.2, 0.2)),
        "assets/particles/p003seasoning02.plist": grains((0.9, 0.8, 0.2)),
        "assets/particles/p003correct01.plist": burst((1.0, 0.9, 0.3), 24),
        "assets/particles/correctsmall.plist": burst((0.5, 1.0, 0.5), 16),
    }


def main():
    for relative, data in sorted(pictures().items()):
        I.write(relative, data)
    for relative, values in sorted(particles().items()):
        P.write(relative, P.plist(values))
    L.write_layout("game/json/p003_bbq.json", p003_bbq())


if __name__ == "__main__":
    main()

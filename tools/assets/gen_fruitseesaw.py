#!/usr/bin/env python3
"""Writes the fruit seesaw game's sample assets: its layout, pictures, worm skeleton and particles.

Run from anywhere: python3 tools/assets/gen_fruitseesaw.py
Every output is a pure function of this file.

The numbers that matter to play:
- An item falls from y 800 to 160 in 2.5 s (sine-in); the boards' tops at y 230 lie between its lowest point
  at the end of the fall and at 2.0 s (the tutorial pause), so it lands at about 2.2 s.
- The boards are 300 long, centred on the stands' x; their ends lie 263 apart, more than a bounce-off travels.
- The hit areas are children of the root; the arrows are at scale 1.
- The falling items take the local z of "fruit1" (70): above the boards (50, 60), below the baskets (110+).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_images as I  # noqa: E402
import gen_layouts as L  # noqa: E402
import gen_particles as P  # noqa: E402
import gen_skeletons as S  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
GAME = "game/p010_catchfruit/"
SIDE_X = (400, 963)
BASKETS = {"basket_left": 130, "basket_center": 681, "basket_right": 1233}
ARROWS = {(1, 1): 300, (1, 2): 500, (2, 1): 863, (2, 2): 1063}


# ---------------------------------------------------------------- Pictures

def flat(width, height, colour):
    return I.png_bytes(width, height, lambda x, y: colour)


def disc(size, colour, soft=True):
    centre = (size - 1) / 2.0
    radius = size / 2.0

    def pixel(x, y):
        d = math.hypot(x - centre, y - centre) / radius
        if d >= 1.0:
            return (0, 0, 0, 0)
        alpha = int(255 * (1.0 - d * d)) if soft else 255
        return colour[:3] + (alpha,)
    return I.png_bytes(size, size, pixel)


def arrow(size, colour, left):
    def pixel(x, y):
        u = x if left else size - 1 - x
        half = size / 2.0
        inside_head = u < half and abs(y - half) < (half - u) * 0.0 + u * 0.9 + 2
        inside_tail = u >= half - 2 and abs(y - half) < size * 0.18 and u < size - 6
        return colour if inside_head or inside_tail else (0, 0, 0, 0)
    return I.png_bytes(size, size, pixel)


def beam(width, height):
    # Narrow at the top, wide at the bottom; the shape is in alpha.
    def pixel(x, y):
        half = (0.2 + 0.8 * y / height) * width / 2.0
        d = abs(x - width / 2.0)
        if d > half:
            return (0, 0, 0, 0)
        return (255, 255, 220, int(255 * (1.0 - (d / half) ** 4)))
    return I.png_bytes(width, height, pixel)


def basket(width, height):
    def pixel(x, y):
        if y < 12:
            return (150, 90, 40, 255)
        margin = (y - 12) * 0.15
        if margin <= x < width - margin:
            return (190, 130, 60, 255) if (x // 10 + y // 10) % 2 else (170, 110, 50, 255)
        return (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel)


def stand(width, height):
    def pixel(x, y):
        half = width / 2.0 * y / height
        return (120, 80, 40, 255) if abs(x - width / 2.0) <= half else (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel)


FRUIT_COLOURS = [(230, 40, 40, 255), (250, 150, 30, 255), (250, 220, 40, 255), (120, 200, 60, 255),
                 (150, 60, 180, 255), (240, 110, 150, 255)]
BRANCH_COLOURS = [(110, 70, 30, 255), (130, 90, 40, 255), (90, 60, 30, 255)]


def branch(colour):
    def pixel(x, y):
        return colour if abs(x - y) < 10 or (abs(x - 50) < 6 and 20 < y < 40) else (0, 0, 0, 0)
    return I.png_bytes(70, 70, pixel)


def pictures():
    out = {
        GAME + "stand.png": stand(80, 80),
        GAME + "board.png": flat(300, 20, (200, 150, 90, 255)),
        GAME + "basket.png": basket(160, 110),
        GAME + "arrowLeft.png": arrow(90, (70, 160, 240, 255), True),
        GAME + "arrowRight.png": arrow(90, (70, 160, 240, 255), False),
        GAME + "worm.png": disc(70, (150, 220, 90, 255), soft=False),
        GAME + "mask.png": disc(128, (255, 255, 255, 255)),
        GAME + "ui/light.png": beam(300, 700),
        GAME + "ui/win.png": flat(200, 90, (250, 210, 60, 255)),
        GAME + "ui/button1.png": flat(220, 90, (90, 180, 90, 255)),
        GAME + "ui/button2.png": flat(220, 90, (90, 140, 200, 255)),
        GAME + "ui/change.png": disc(90, (250, 200, 80, 255), soft=False),
        GAME + "ui/board.png": flat(800, 520, (250, 240, 220, 255)),
        GAME + "ui/timeboard.png": flat(120, 50, (60, 60, 60, 255)),
    }
    for n, colour in enumerate(FRUIT_COLOURS, start=1):
        out[GAME + "fruit/fruit%d.png" % n] = disc(70, colour, soft=False)
    for n, colour in enumerate(BRANCH_COLOURS, start=1):
        out[GAME + "fruit/branch%d.png" % n] = branch(colour)
    for word, colour in (("red", (230, 60, 60, 255)), ("blue", (60, 110, 230, 255))):
        out[GAME + "ui/right_%s.png" % word] = disc(48, colour, soft=False)
        out[GAME + "ui/downscore_%s.png" % word] = flat(48, 16, colour)
        out[GAME + "ui/error_%s.png" % word] = flat(16, 48, colour)
    return out


# ---------------------------------------------------------------- Layout

def catch_fruit():
    centre_x = L.DESIGN[0] / 2
    board_in, board_out = (0, 0), (0, 900)
    intro = L.panel("introBoard", L.DESIGN, pos=board_out, children=[
        L.sprite("introBack", GAME + "ui/board.png", pos=(centre_x, 384)),
        L.panel("introNpc1", (1, 1), pos=(460, 300), scale=(-0.5, 0.5)),
        L.panel("introNpc2", (1, 1), pos=(903, 300), scale=(0.5, 0.5)),
        L.text("txt1player", "1 player", font_size=30, colour=(60, 40, 20), pos=(460, 230)),
        L.text("txt2player", "2 players", font_size=30, colour=(60, 40, 20), pos=(903, 230)),
        L.button("onePlayBtn", GAME + "ui/button1.png", pos=(460, 170)),
        L.button("twoPlayBtn", GAME + "ui/button2.png", pos=(903, 170)),
        # Index 7: the falling items take its local z.
        L.sprite("fruit1", GAME + "fruit/fruit1.png", pos=(420, 560)),
        L.sprite("fruit2", GAME + "fruit/fruit2.png", pos=(520, 560)),
        L.sprite("branch1", GAME + "fruit/branch1.png", pos=(843, 560)),
        L.sprite("branch2", GAME + "fruit/branch2.png", pos=(943, 560)),
        L.button("change", GAME + "ui/change.png", pos=(centre_x, 300)),
    ])
    nodes = [
        L.panel("background", L.DESIGN, colour=(170, 220, 250)),
        L.panel("backnpc1", (1, 1), pos=(150, 330)),
        L.panel("backnpc2", (1, 1), pos=(1213, 330)),
        L.sprite("Seesaw1", GAME + "stand.png", anchor=(0.5, 0), pos=(SIDE_X[0], 140)),
        L.sprite("Seesaw2", GAME + "stand.png", anchor=(0.5, 0), pos=(SIDE_X[1], 140)),
        L.sprite("SeesawBoard1", GAME + "board.png", pos=(SIDE_X[0], 220), children=[
            L.panel("npc1", (1, 1), pos=(40, 20))]),
        L.sprite("SeesawBoard2", GAME + "board.png", pos=(SIDE_X[1], 220), children=[
            L.panel("npc2", (1, 1), pos=(260, 20))]),
    ]
    nodes += [L.panel("hitboard%d_%d" % key, (150, 130), pos=(x - 75, 0)) for key, x in sorted(ARROWS.items())]
    nodes += [L.sprite(name, GAME + "basket.png", anchor=(0.5, 0.5), pos=(x, 90), children=[
        L.panel("markNode", (1, 1), pos=(80, 110))]) for name, x in BASKETS.items()]
    nodes += [L.sprite("arrow%d_%d" % key, GAME + ("arrowLeft.png" if key[1] == 1 else "arrowRight.png"),
                       pos=(x, 60)) for key, x in sorted(ARROWS.items())]
    nodes += [
        L.text("Score1", "0", font_size=48, colour=(230, 60, 60), pos=(130, 640)),
        L.text("Score2", "0", font_size=48, colour=(60, 110, 230), pos=(1233, 640)),
        L.sprite("win1", GAME + "ui/win.png", pos=(SIDE_X[0], 520), visible=False),
        L.sprite("win2", GAME + "ui/win.png", pos=(SIDE_X[1], 520), visible=False),
        L.panel("TimeBoard", (120, 50), pos=(1213, 740), anchor=(0.5, 0.5), children=[
            L.sprite("timeBack", GAME + "ui/timeboard.png", pos=(60, 25)),
            L.text("Time", "60", font_size=36, pos=(60, 25))]),
        intro,
    ]
    tracks = [
        L.track("Seesaw1", "Scale", [(0, (0.6, 0.6)), (60, (1, 1)), (180, (1, 1)), (210, (1.1, 1.1)), (240, (1, 1))]),
        L.track("Seesaw2", "Scale", [(0, (0.6, 0.6)), (60, (1, 1)), (180, (1, 1)), (210, (1.1, 1.1)), (240, (1, 1))]),
        L.track("introBoard", "Position", [(70, board_out), (130, board_in, 26), (140, board_in),
                                           (170, board_out)]),
        L.track("background", "Alpha", [(250, 255), (280, 200), (310, 255)]),
    ]
    ranges = [("GameIn", 0, 60), ("IntroIn", 70, 130), ("IntroOut", 140, 170), ("GameStart", 180, 240),
              ("Finish", 250, 310)]
    return L.layout("p010_catchfruit", nodes, tracks=tracks, ranges=ranges)


# ---------------------------------------------------------------- Particles

def particle(duration, colour, **shape):
    return P.plist(P.fading_burst(duration, colour, **shape))


def particles():
    out = {
        "particles/p010_worm.plist": particle(-1.0, (0.6, 1.0, 0.4), count=12, speed=30.0, size=8.0, gravity=0.0),
        "particles/addscore.plist": particle(-1.0, (1.0, 0.9, 0.3), count=20, speed=40.0, life=0.3),
        "particles/downscore.plist": particle(-1.0, (0.5, 0.5, 0.5), count=20, speed=40.0, life=0.3),
        "particles/p010right.plist": particle(0.3, (0.4, 1.0, 0.4)),
        "particles/p010wrong.plist": particle(0.3, (1.0, 0.3, 0.3)),
        "particles/winflash.plist": particle(0.5, (1.0, 1.0, 0.6), count=40, speed=220.0, life=0.8),
    }
    for n, colour in enumerate(FRUIT_COLOURS, start=1):
        out["particles/p010eatfruit%d.plist" % n] = particle(0.2, tuple(c / 255.0 for c in colour[:3]), count=8)
    return out


# ---------------------------------------------------------------- Output

def main():
    for relative, data in sorted(pictures().items()):
        I.write(relative, data)
    for relative, data in sorted(particles().items()):
        I.write(relative, data)
    L.write_layout("game/json/p010_catchfruit.json", catch_fruit())
    worm = os.path.join(ASSETS, "game", "skeleton", "p010", "worm")
    os.makedirs(worm, exist_ok=True)
    S.one_piece(worm, "worm", [("aniIdle", 8), ("aniAmaze", 25)], (110, 200, 70, 255))


if __name__ == "__main__":
    main()

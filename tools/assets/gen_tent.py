#!/usr/bin/env python3
"""Writes the tent game's sample assets (standard library only): its layout, pictures, skeletons, particles and
physics-shape file.

Run from anywhere: python3 tools/assets/gen_tent.py
- game/json/p005_tent.json: the scene layout with its named nodes and animation ranges;
- game/p005_tent/...: the rolled tents, bubbles, hose piece, hammer, pegs, pump, boards, flags and icons;
- game/p000_general/arrowSmall.png: the hint arrow, pointing left (down once turned by -90 degrees);
- game/skeleton/p005/tent/tent01-05, game/skeleton/p005/flag/flag01-06 and the working pump;
- particles/correct02, changeItem and hitnail: short bursts of particles/dot.png (it also uses the shared
  correctsmall and finish);
- game/box2d/p005Tent.plist: an empty shape file at 32 points per metre.
Containers sit at the root origin, unscaled, so their children's positions are root points; only the boards,
the roll, the peg layer, the pump and the flag board are animated. Every output is a pure function of this file.
"""

import math
import os

import gen_images as I
import gen_layouts as L
import gen_particles as P
import gen_skeletons as S

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
PICTURES = "game/p005_tent/"

TENTS = 5
FLAGS = 6
# Tent colours, 1 to 5; flag colours, 1 to 6.
TENT_COLOURS = [(230, 90, 70), (70, 150, 220), (90, 180, 90), (240, 180, 60), (170, 100, 200)]
FLAG_COLOURS = [(220, 40, 40), (40, 120, 220), (250, 200, 40), (60, 180, 80), (230, 110, 200), (250, 140, 40)]

# Root points of the layout (1363 x 768, y up).
TENT_PLACE = (560, 170)
MARKS = [(400, 150), (720, 150), (450, 260), (670, 260)]
SOIL = (0, -48)
FLAG_HINT = (560, 420)
HIT_LAYER = (470, 360)
HIT_SIZE = (180, 160)
PUMP_REST = (1040, 115)
PUMP_START = (1504, 115)
PUMP_FILE = (2000, 115)
BOARD_REST = (1240, 420)
BOARD_OUT = (1750, 420)
SELECT_REST = (681.5, 420)
SELECT_OUT = (681.5, 1000)
ROLL_REST = (560, 190)
ROLL_OUT = (560, 900)
NAIL_OUT = (400, 0)
PEG = (96, 24)
FLAG_SIZE = (100, 100)
LIST_WINDOW = (140, 360)
FLAG_SPACING = 120

# Layout easing numbers.
SINE_OUT = 2
BACK_IN = 25
BACK_OUT = 26
BOUNCE_OUT = 29


# ---------------------------------------------------------------- Pictures

def inside_round_rect(x, y, w, h, r):
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def shade(colour, factor, alpha=255):
    return tuple(max(0, min(255, int(c * factor))) for c in colour) + (alpha,)


def round_rect(w, h, colour, r=8, border=(0, 0, 0), alpha=255):
    def pixel(x, y):
        if not inside_round_rect(x, y, w, h, r):
            return (0, 0, 0, 0)
        if not inside_round_rect(x, y, w, h, r) or x < 3 or y < 3 or x >= w - 3 or y >= h - 3:
            return border + (alpha,)
        return tuple(colour) + (alpha,)
    return I.png_bytes(w, h, pixel)


def ellipse(w, h, colour, alpha=255):
    def pixel(x, y):
        dx = (x + 0.5 - w / 2.0) / (w / 2.0)
        dy = (y + 0.5 - h / 2.0) / (h / 2.0)
        return tuple(colour) + (alpha,) if dx * dx + dy * dy <= 1.0 else (0, 0, 0, 0)
    return I.png_bytes(w, h, pixel)


def tent_roll(colour):
    # A rolled tent lying on its side, with darker bands.
    w, h = 220, 70

    def pixel(x, y):
        if not inside_round_rect(x, y, w, h, 30):
            return (0, 0, 0, 0)
        if x % 44 < 6:
            return shade(colour, 0.7)
        return shade(colour, 1.0 if y > 20 else 1.2)
    return I.png_bytes(w, h, pixel)


def tent_icon(colour):
    # A small triangular tent on a card.
    w, h = 150, 120

    def pixel(x, y):
        if not inside_round_rect(x, y, w, h, 14):
            return (0, 0, 0, 0)
        top, base = 20, 100
        if top <= y <= base:
            half = (y - top) * 0.7
            if abs(x - w / 2.0) <= half:
                return shade(colour, 0.6 if abs(x - w / 2.0) < 6 else 1.0)
        return (250, 245, 230, 255)
    return I.png_bytes(w, h, pixel)


def bubble(n):
    colours = [(255, 255, 255), (200, 240, 255), (255, 230, 200)]
    w = 30

    def pixel(x, y):
        d = math.hypot(x + 0.5 - w / 2.0, y + 0.5 - w / 2.0)
        if d > w / 2.0:
            return (0, 0, 0, 0)
        if d > w / 2.0 - 3:
            return (120, 160, 200, 255)
        return tuple(colours[n - 1]) + (200,)
    return I.png_bytes(w, w, pixel)


def pipe(x, y):
    # A grey tube piece, 48 x 20, with a lighter band along its middle.
    if y < 2 or y > 17:
        return (0, 0, 0, 0)
    return (150, 155, 160, 255) if 7 <= y <= 11 else (90, 95, 100, 255)


def hammer(x, y):
    # 300 x 136 with the handle along the middle line (y 60 to 76 from the top) and the head at the right end
    # above that line, covering the hit box (240.41, 67.9, 40, 80) given in node points from the bottom left.
    row_up = 135 - y
    if 234 <= x <= 290 and 60 <= row_up <= 135:
        return (110, 110, 120, 255) if x < 288 else (60, 60, 70, 255)
    if 0 <= x <= 240 and 60 <= row_up <= 76:
        return (160, 110, 60, 255)
    return (0, 0, 0, 0)


def peg(x, y):
    # 96 x 24, head at the left, point at the right end.
    w, h = PEG
    if x < 10:
        return (120, 120, 130, 255)
    if x > 70:
        half = (w - x) / 26.0 * 6
        return (200, 200, 210, 255) if abs(y + 0.5 - h / 2.0) <= half else (0, 0, 0, 0)
    return (200, 200, 210, 255) if 6 <= y <= 17 else (0, 0, 0, 0)


def pump(x, y):
    # 60 x 120: a cylinder with a handle on top.
    if y < 20:
        return (80, 80, 90, 255) if 26 <= x <= 33 or (y < 8 and 10 <= x <= 50) else (0, 0, 0, 0)
    if 8 <= x <= 51:
        return (60, 120, 200, 255) if x > 14 else (40, 90, 160, 255)
    if y > 110:
        return (50, 50, 60, 255)
    return (0, 0, 0, 0)


def nozzle(x, y):
    # 60 x 20, the mouth at the left.
    if x < 14:
        return (60, 60, 60, 255)
    return (90, 95, 100, 255) if 3 <= y <= 16 else (0, 0, 0, 0)


def arrow(x, y):
    # 40 x 24, pointing left.
    w, h = 40, 24
    if x < 18:
        half = x / 18.0 * (h / 2.0)
        return (255, 120, 40, 255) if abs(y + 0.5 - h / 2.0) <= half else (0, 0, 0, 0)
    return (255, 120, 40, 255) if 7 <= y <= 16 else (0, 0, 0, 0)


def flag_picture(colour):
    # 100 x 100: a pole at the left and a cloth on its upper half.
    w, h = FLAG_SIZE

    def pixel(x, y):
        if 10 <= x <= 15 and 10 <= y <= 90:
            return (120, 80, 40, 255)
        if 16 <= x <= 90 and 10 <= y <= 55:
            wave = int(4 * math.sin(x / 10.0))
            return tuple(colour) + (255,) if 10 + wave <= y <= 55 + wave else (0, 0, 0, 0)
        return (0, 0, 0, 0)
    return I.png_bytes(w, h, pixel)


def tick(x, y):
    # A green tick, 30 x 30.
    on = abs((y - 18) - (x - 8)) <= 2 and 6 <= x <= 12 or abs((y - 24) + (x - 12) * 1.2) <= 2 and 12 <= x <= 27
    return (40, 180, 60, 255) if on else (0, 0, 0, 0)


def write_pictures():
    for n, colour in enumerate(TENT_COLOURS, 1):
        I.write(PICTURES + "tent/tent_roll%d.png" % n, tent_roll(colour))
        I.write(PICTURES + "icon/tenticon%d.png" % n, tent_icon(colour))
        I.write(PICTURES + "icon/name%d.png" % n, round_rect(140, 36, shade(colour, 1.1)[:3], r=12))
    for n in range(1, 4):
        I.write(PICTURES + "bubble%d.png" % n, bubble(n))
    for n, colour in enumerate(FLAG_COLOURS, 1):
        I.write(PICTURES + "flag/flag%d.png" % n, flag_picture(colour))
    I.write(PICTURES + "inflatorPipe.png", I.png_bytes(48, 20, pipe))
    I.write(PICTURES + "hammer.png", I.png_bytes(300, 136, hammer))
    I.write(PICTURES + "nail.png", I.png_bytes(PEG[0], PEG[1], peg))
    I.write(PICTURES + "nail_shadow.png", ellipse(120, 40, (60, 50, 40), alpha=140))
    I.write(PICTURES + "soil_b.png", ellipse(44, 18, (110, 80, 50)))
    I.write(PICTURES + "soil_f.png", ellipse(36, 14, (140, 100, 60)))
    I.write(PICTURES + "tent_shadow.png", ellipse(280, 50, (40, 60, 30), alpha=120))
    I.write(PICTURES + "inflator.png", I.png_bytes(60, 120, pump))
    I.write(PICTURES + "inflatorMouse.png", I.png_bytes(60, 20, nozzle))
    I.write(PICTURES + "flagboard.png", round_rect(180, 460, (250, 240, 210), r=20, border=(150, 110, 60)))
    I.write(PICTURES + "tentselect.png", round_rect(1100, 300, (250, 240, 210), r=30, border=(150, 110, 60)))
    I.write(PICTURES + "flaghint.png", round_rect(100, 100, (255, 255, 255), r=10, border=(255, 200, 0),
                                                   alpha=120))
    I.write(PICTURES + "correct.png", I.png_bytes(30, 30, tick))
    I.write("game/p000_general/arrowSmall.png", I.png_bytes(40, 24, arrow))


# ---------------------------------------------------------------- Skeletons

def tent_page(colour):
    # A pitched tent from the side: a triangle with a darker door, filling its page.
    w, h = 300, 250

    def pixel(x, y):
        half = (y + 1) / float(h) * (w / 2.0)
        dx = abs(x + 0.5 - w / 2.0)
        if dx > half:
            return (0, 0, 0, 0)
        if dx < half * 0.25 and y > h * 0.45:
            return shade(colour[:3], 0.55)
        return shade(colour[:3], 1.0 if dx < half - 6 else 0.75)
    return I.png_bytes(w, h, pixel)


def skeleton_one(folder, name, size, colour, anchor, animations, page=None):
    """One region of size w x h drawn with its anchor (fraction of the picture) on the bone; page gives the
    picture's bytes, else it is a flat colour."""
    w, h = size
    if page:
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(page)
    else:
        S.write_png(os.path.join(folder, name + ".png"), w, h, [(0, 0, w, h, colour)])
    S.write_atlas(os.path.join(folder, name + ".atlas"), name + ".png", (w, h),
                  [("piece", 0, 0, w, h, False, None, None)])
    document = {
        "skeleton": {"hash": name, "spine": S.VERSION, "width": w, "height": h},
        "bones": [{"name": "root"}, {"name": "piece", "parent": "root"}],
        "slots": [{"name": "piece", "bone": "piece", "attachment": "piece"}],
        "skins": {"default": {"piece": {"piece": S.region(x=w * (0.5 - anchor[0]), y=h * (0.5 - anchor[1]),
                                                          w=w, h=h)}}},
        "animations": animations,
    }
    S.write_json(os.path.join(folder, name + ".json"), document)


def tent_skeletons():
    # Each rise lasts 1 s and starts where the previous one ends: flat (0.1) to pitched (1.0). The pitched tent
    # is 250 points tall, so its top meets "flaghint".
    folder = os.path.join(ASSETS, "game", "skeleton", "p005", "tent")
    os.makedirs(folder, exist_ok=True)
    stages = [0.1, 0.4, 0.7, 1.0]
    for n, colour in enumerate(TENT_COLOURS, 1):
        animations = {}
        for k in range(1, 4):
            animations["aniTentup0%d" % k] = {"bones": {"piece": {"scale": [
                {"time": 0, "x": 1, "y": stages[k - 1]}, {"time": 1.0, "x": 1, "y": stages[k]}]}}}
        skeleton_one(folder, "tent0%d" % n, (300, 250), colour + (255,), (0.5, 0.0), animations,
                     page=tent_page(colour))


def flag_skeletons():
    # The list's flag picture with its origin at the pole's foot, which stands on "flaghint".
    folder = os.path.join(ASSETS, "game", "skeleton", "p005", "flag")
    os.makedirs(folder, exist_ok=True)
    for n, colour in enumerate(FLAG_COLOURS, 1):
        animations = {"aniIdle": {"bones": {"piece": {"rotate": [
            {"time": 0, "angle": 0}, {"time": 0.5, "angle": 4}, {"time": 1.0, "angle": 0}]}}}}
        skeleton_one(folder, "flag0%d" % n, FLAG_SIZE, colour + (255,), (0.12, 0.1), animations,
                     page=flag_picture(colour))


def pump_skeleton():
    folder = os.path.join(ASSETS, "game", "skeleton", "p005", "inflator")
    os.makedirs(folder, exist_ok=True)
    animations = {"aniPump": {"bones": {"piece": {"scale": [
        {"time": 0, "x": 1, "y": 1}, {"time": 0.4, "x": 1.05, "y": 0.8}, {"time": 0.8, "x": 1, "y": 1}]}}}}
    skeleton_one(folder, "inflatorAmn", (60, 120), (60, 120, 200, 255), (0.5, 0.5), animations)


# ---------------------------------------------------------------- Particles

def burst(count, seconds, speed, size, colour, gravity=0.0):
    return P.fading_burst(seconds, colour, count, speed, size, gravity=gravity, speed_variance=speed * 0.3,
                          size_variance=size * 0.3)


def write_particles():
    # "correctsmall" and "finish" are shared; gen_barbecue.py and gen_boatrace.py write them.
    P.write(P.FOLDER + "/correct02.plist", P.plist(burst(40, 0.3, 220.0, 26.0, (1.0, 0.95, 0.5))))
    P.write(P.FOLDER + "/changeItem.plist", P.plist(burst(30, 0.2, 160.0, 20.0, (0.6, 0.9, 1.0))))
    P.write(P.FOLDER + "/hitnail.plist", P.plist(burst(14, 0.1, 120.0, 12.0, (0.8, 0.7, 0.5), gravity=-300.0)))


def write_physics():
    text = "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
        "    <key>bodies</key>",
        "    <dict/>",
        "    <key>metadata</key>",
        "    <dict>",
        "        <key>format</key>",
        "        <integer>1</integer>",
        "        <key>ptm_ratio</key>",
        "        <real>32</real>",
        "    </dict>",
        "</dict>",
        "</plist>",
        "",
    ])
    I.write("game/box2d/p005Tent.plist", text.encode("ascii"))


# ---------------------------------------------------------------- Layout

def skeleton_node(name, json_file, **options):
    return L._node("QJSpineObjectData", name, JsonFile={"Path": json_file}, AutoPlay=False, **options)


def scroll_view(name, size, children, **options):
    return L._node("ScrollViewObjectData", name, ScrollDirectionType="Vertical", ClipAble=True,
                   Size={"X": size[0], "Y": size[1]}, children=children, **options)


def tent_layout():
    pictures = PICTURES
    tent_places = [L.panel("tent_All%d" % n, (1, 1), pos=TENT_PLACE) for n in range(1, TENTS + 1)]
    marks = []
    for n in range(1, TENTS + 1):
        marks.append(L.panel("tent_nail_position%d" % n, (1, 1), children=[
            L.panel("nail%d" % k, (0, 0), pos=MARKS[k - 1], children=[
                L.sprite("soil_b", pictures + "soil_b.png", pos=SOIL, visible=False),
                L.sprite("soil_f", pictures + "soil_f.png", pos=SOIL, visible=False),
            ]) for k in range(1, 5)]))
    valves = [L.panel("tent_inflator_position%d" % n, (1, 1), children=[
        L.panel("inflatorTouchLayer", (100, 100), pos=(640 + 10 * n, 270)),
        L.panel("inflatorEndPos", (1, 1), pos=(640 + 10 * n, 310)),
    ]) for n in range(1, TENTS + 1)]
    flag_places = [L.panel("tent_flag_position%d" % n, (1, 1), visible=False, children=[
        L.sprite("flaghint", pictures + "flaghint.png", anchor=(0, 0), pos=FLAG_HINT),
        L.panel("hitLayer", HIT_SIZE, pos=HIT_LAYER),
    ]) for n in range(1, TENTS + 1)]
    pegs = [L.sprite("nail%d" % k, pictures + "nail.png", pos=(1120, 140 + 30 * (k - 1))) for k in range(1, 5)]
    flags = []
    for n in range(1, FLAGS + 1):
        flags.append(L.sprite("flag%d" % n, pictures + "flag/flag%d.png" % n,
                              pos=(LIST_WINDOW[0] / 2, LIST_WINDOW[1] - 60 - FLAG_SPACING * (n - 1)), children=[
            L.sprite("correct", pictures + "correct.png", pos=(85, 20), visible=False)]))
    icons = []
    for n in range(1, TENTS + 1):
        x = 280 + 200 * (n - 1) - (SELECT_REST[0] - 550)
        icons.append(L.sprite("tenticon%d" % n, pictures + "icon/tenticon%d.png" % n, pos=(x, 160), children=[
            L.sprite("correct", pictures + "correct.png", pos=(130, 20), visible=False)]))
        icons.append(L.sprite("name%d" % n, pictures + "icon/name%d.png" % n, pos=(x, 60)))
    ground = (-400, 0)
    nodes = [
        L.panel("bg", (DESIGN_WIDE, 768), colour=(170, 220, 250), pos=ground, children=[
            L.panel("grass", (DESIGN_WIDE, 330), colour=(120, 190, 90)),
        ]),
        L.panel("tent", (1, 1), children=[
            L.sprite("tent_shadow", pictures + "tent_shadow.png", pos=(560, 150)),
        ] + tent_places + [
            L.sprite("tent_roll", pictures + "tent/tent_roll1.png", pos=ROLL_OUT, children=[
                L.sprite("bubble1", pictures + "bubble1.png", pos=(60, 40)),
                L.sprite("bubble2", pictures + "bubble1.png", pos=(160, 30)),
            ]),
        ]),
    ] + marks + [
        L.panel("tent_inflator_position", (1, 1), children=valves),
        L.panel("tent_flag_position", (1, 1), children=flag_places),
        L.panel("nail", (1, 1), pos=NAIL_OUT, children=[
            L.sprite("nail_shadow", pictures + "nail_shadow.png", pos=(1120, 110))] + pegs),
        L.sprite("inflator", pictures + "inflator.png", pos=PUMP_FILE),
        skeleton_node("inflatorAmn", "game/skeleton/p005/inflator/inflatorAmn.json", pos=PUMP_REST),
        L.sprite("inflatorMouse", pictures + "inflatorMouse.png", pos=(2000, 400)),
        L.panel("vampirePos", (1, 1), pos=(1130, 90)),
        L.panel("bodyStart", (1, 1), pos=(1750, 110)),
        L.panel("bodyEnd", (1, 1), pos=(880, 110)),
        L.panel("velliStart", (1, 1), pos=(-400, 110)),
        L.panel("velliEnd", (1, 1), pos=(460, 110)),
        L.panel("ZRScrollLayer", (1, 1), children=[
            L.sprite("flagboard", pictures + "flagboard.png", pos=BOARD_OUT, children=[
                scroll_view("ScrollView", LIST_WINDOW, flags, pos=(20, 50)),
            ]),
        ]),
        L.sprite("tentselect", pictures + "tentselect.png", pos=SELECT_OUT, children=icons),
    ]
    # An easing number sits on the keyframe its tween starts from.
    tracks = [
        L.track("tentselect", "Position", [(0, SELECT_OUT, BACK_OUT), (30, SELECT_REST), (90, SELECT_REST, BACK_IN),
                                           (120, SELECT_OUT)]),
        L.track("tentselect", "Scale", [(0, (1, 1)), (30, (1, 1)), (60, (1.02, 1.02)), (90, (1, 1))]),
        L.track("tent_roll", "Position", [(0, ROLL_OUT), (120, ROLL_OUT, BOUNCE_OUT), (150, ROLL_REST)]),
        L.track("nail", "Position", [(0, NAIL_OUT), (150, NAIL_OUT, SINE_OUT), (180, (0, 0))]),
        L.track("inflator", "Position", [(0, PUMP_FILE), (179, PUMP_FILE), (180, PUMP_START), (240, PUMP_REST)]),
        L.track("flagboard", "Position", [(0, BOARD_OUT), (240, BOARD_OUT, BACK_OUT), (270, BOARD_REST, BACK_IN),
                                          (300, BOARD_OUT)]),
    ]
    ranges = [("tentSelectIn", 0, 30), ("tentSelectIdle", 30, 90), ("tentSelectOut", 90, 120), ("tentIn", 120, 150),
              ("nailIn", 150, 180), ("pumpIn", 180, 240), ("flagIn", 240, 270), ("flagOut", 270, 300)]
    return L.layout("p005_tent", nodes=nodes, tracks=tracks, ranges=ranges)


DESIGN_WIDE = 2163


def write_layout():
    import json
    document = tent_layout()
    path = os.path.join(ASSETS, "game", "json", "p005_tent.json")
    with open(path, "w") as out:
        json.dump(document, out, indent=1)
        out.write("\n")


def main():
    write_pictures()
    tent_skeletons()
    flag_skeletons()
    pump_skeleton()
    write_particles()
    write_physics()
    write_layout()


if __name__ == "__main__":
    main()

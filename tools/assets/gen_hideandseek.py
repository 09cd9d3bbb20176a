#!/usr/bin/env python3
"""Writes the hide-and-seek game's sample assets (standard library only).

Run from anywhere: python3 tools/assets/gen_hideandseek.py
- game/json/p007_hide.json: the scene layout: four ground layers, the walkers' "moveLayer" with the buildings,
  their hide and out points, the friends' and Velli's start nodes and the goal points, the head-icon bar, the
  tutorial with its "ok" button and the eye mask, with the ranges aniMain, eyeClose, eyeOpen, TutorialIn,
  TutorialOut, npcIn and npcFinish;
- game/p007_hide/hide.tmx: the walk grid, 75 x 24 tiles of 32 (the size of "moveLayer"), walkable except under
  the building footprints above their bottom 64 points;
- game/skeleton/p007/building01-09 and tent: the buildings, each with "aniIdle", "aniClick" and a "click" box;
  the tent has skins and bones "tent1" to "tent5";
- game/p007_hide/...: the building sprite, the head icons and the hint arrows with their faces;
- particles/p007_find, p007_find2, p007_find3 and p007_npcout: short bursts (the last three move with their
  emitter in the game).
"middle" and "moveLayer" stand at (0, 0) unscaled, so taps, walkers, buildings and the map share one space.
Every output is a pure function of this file.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_layouts as L  # noqa: E402
import gen_mainmap as M  # noqa: E402
import gen_maps  # noqa: E402
import gen_particles as P  # noqa: E402
import gen_skeletons as S  # noqa: E402

ROOT = S.ROOT
ASSETS = os.path.join(ROOT, "assets")
UI = "game/p007_hide/ui/"
SKELETONS = "game/skeleton/p007/"
FRIENDS = ["boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie"]
FRIEND_COLOURS = [(70, 130, 230), (90, 190, 90), (150, 220, 120), (200, 140, 80), (150, 80, 160),
                  (130, 130, 140), (120, 170, 120)]

TILE = gen_maps.TILE
COLUMNS, ROWS = 75, 24
WORLD = (COLUMNS * TILE, ROWS * TILE)
# Friends' |scale|; every hide point has the same world scale.
FRIEND_SCALE = 2.5
BUILDING_SIZE = (160, 140)
# Building feet stand at this y, above the walkable band that the out points use.
BUILDING_Y = 280
DOOR_BAND = 64

# (root name, x, click target kind, points [(group, index, dx, dy, under mask)], hitlayer, showpoint, hidden)
BUILDINGS = [
    ("node_01", 320, "skeleton", [(1, 1, -40, 60, False), (1, 2, 40, 60, False)], False, True, False),
    ("node_02", 450, "skeleton", [(2, 1, 80, 20, False)], True, True, False),
    ("node_03", 700, "skeleton", [(2, 2, -80, 20, True)], False, True, False),
    ("node_04", 950, "skeleton", [(3, 1, 80, 10, False)], False, True, False),
    ("node_05", 1200, "sprite", [(3, 2, -80, 10, False)], False, True, False),
    ("node_06", 1450, "skeleton", [(4, 1, 0, 20, False)], False, True, True),
    ("node_07", 1700, "skeleton", [(5, 1, 0, 60, False)], False, False, False),
    ("node_08", 1920, "tent", [(5, 2, 0, 60, False)], False, True, False),
    ("node_09", 2150, "skeleton", [(6, 1, 0, 20, False)], False, True, True),
]
VELLI = (2030, 200)
FRIEND_STARTS = [(1550, 160, 1), (1650, 300, -1), (1800, 180, 1), (1900, 380, 1), (2000, 150, -1),
                 (2200, 320, 1), (2300, 220, -1)]
GOALS = [(1250, 120), (1400, 180), (1550, 100), (1700, 200), (1850, 120), (2000, 180), (2250, 110)]
OUT_Y = 150

HEAD = (64, 64)
BAR = (7 * 80 + 20, 90)
BAR_POS = ((L.DESIGN[0] - BAR[0]) / 2, L.DESIGN[1] - BAR[1] - 10)
TUTORIAL_IN = (L.DESIGN[0] / 2, L.DESIGN[1] / 2)
TUTORIAL_OUT = (L.DESIGN[0] / 2, 1200)


# ---------------------------------------------------------------- Pictures

def picture(relative, width, height, rects):
    path = os.path.join(ASSETS, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    S.write_png(path, width, height, rects)


def arrow_rects(colour):
    """An arrow 96 x 48 pointing left: a head triangle of stacked bars and a shaft."""
    rects = [(30, 16, 66, 16, colour)]
    for x in range(0, 32, 2):
        half = int(24 * x / 32)
        rects.append((x, 24 - half, 2, 2 * half if half else 1, colour))
    return rects


def pictures():
    for name, colour in zip(FRIENDS, FRIEND_COLOURS):
        rgba = colour + (255,)
        dark = tuple(c // 2 for c in colour) + (255,)
        picture(UI + "head/head_%s.png" % name, HEAD[0], HEAD[1], [(0, 0, HEAD[0], HEAD[1], dark),
                                                                   (4, 4, HEAD[0] - 8, HEAD[1] - 8, rgba)])
        picture(UI + "head/head_%s_on.png" % name, HEAD[0], HEAD[1], [(0, 0, HEAD[0], HEAD[1], (255, 220, 60, 255)),
                                                                      (6, 6, HEAD[0] - 12, HEAD[1] - 12, rgba)])
        picture(UI + "hintarrow/hintarrow_%s.png" % name, 96, 48, arrow_rects(rgba))
        picture(UI + "hintarrow/head_%s.png" % name, 40, 40, [(0, 0, 40, 40, dark), (3, 3, 34, 34, rgba)])
    picture(UI + "correct.png", 32, 32, [(0, 12, 32, 8, (60, 200, 60, 255)), (12, 0, 8, 32, (60, 200, 60, 255))])
    picture(UI + "ok.png", 140, 64, [(0, 0, 140, 64, (40, 120, 40, 255)), (4, 4, 132, 56, (90, 190, 90, 255))])
    picture(UI + "tutorial.png", 600, 320, [(0, 0, 600, 320, (120, 80, 40, 255)),
                                           (8, 8, 584, 304, (250, 235, 200, 255))])
    picture("game/p007_hide/building/woodpile.png", BUILDING_SIZE[0], BUILDING_SIZE[1],
            [(0, 0, BUILDING_SIZE[0], BUILDING_SIZE[1], (150, 100, 60, 255)),
             (10, 10, BUILDING_SIZE[0] - 20, BUILDING_SIZE[1] - 20, (180, 130, 80, 255))])


# ---------------------------------------------------------------- Skeletons

BUILDING_COLOURS = [(230, 120, 90), (110, 160, 230), (240, 170, 70), (250, 210, 110), (130, 200, 130),
                    (60, 130, 60), (200, 130, 220), (230, 220, 180), (70, 140, 70)]


def skeletons():
    folder = os.path.join(ASSETS, SKELETONS)
    os.makedirs(folder, exist_ok=True)
    animations = {"aniIdle": M.sway(2, 2.0), "aniClick": M.bounce(14, 0.6)}
    for number, colour in enumerate(BUILDING_COLOURS, start=1):
        M.block_skeleton(folder, "building%02d" % number, BUILDING_SIZE, colour + (255,), animations,
                         click=BUILDING_SIZE)
    tents = {"tent%d" % n: c for n, c in enumerate([(200, 60, 60, 255), (60, 160, 60, 255), (60, 90, 200, 255),
                                                    (230, 180, 40, 255), (160, 80, 200, 255)], start=1)}
    M.block_skeleton(folder, "tent", BUILDING_SIZE, (230, 220, 180, 255), animations, click=BUILDING_SIZE,
                     skins=tents)


# ---------------------------------------------------------------- Layout

def point_name(group, index):
    return "point%d_%d" % (group, index)


def click_target(number, kind):
    if kind == "sprite":
        return L.sprite("clickBuilding%02d" % number, "game/p007_hide/building/woodpile.png", anchor=(0.5, 0))
    path = SKELETONS + ("tent" if kind == "tent" else "building%02d" % number)
    name = "clickBuildingTent" if kind == "tent" else "clickBuilding%02d" % number
    return M.spine(name, path)


def building(number, spec):
    name, x, kind, points, hitlayer, showpoint, hidden = spec
    children = []
    for group, index, dx, dy, masked in points:
        point = L.panel(point_name(group, index), (1, 1), pos=(dx, dy), scale=(FRIEND_SCALE, FRIEND_SCALE))
        children.append(L.panel("mask", (1, 1), children=[point]) if masked else point)
    # Drawn after the points, so a hiding friend stands behind its building.
    children.append(click_target(number, kind))
    if hitlayer:
        children.append(L.panel("hitlayer", (BUILDING_SIZE[0], BUILDING_SIZE[1] // 2),
                                pos=(-BUILDING_SIZE[0] / 2, 0)))
    if showpoint:
        children.append(L.panel("showpoint", (1, 1), pos=(0, BUILDING_SIZE[1] + 20)))
    return L.panel(name, (1, 1), pos=(x, BUILDING_Y), visible=not hidden, children=children)


def out_points():
    nodes = []
    for _, x, _, points, _, _, _ in BUILDINGS:
        for group, index, dx, _, _ in points:
            nodes.append(L.panel("outpoint%d_%d" % (group, index), (1, 1), pos=(x + dx, OUT_Y)))
    return nodes


def head_button(n, name):
    pos = (50 + 80 * n, BAR[1] / 2)
    return L._node("ButtonObjectData", "head_" + name, pos=pos, anchor=(0.5, 0.5),
                   NormalFileData=L._file(UI + "head/head_%s.png" % name),
                   PressedFileData=L._file(UI + "head/head_%s_on.png" % name),
                   DisabledFileData=L._file(UI + "head/head_%s.png" % name),
                   children=[L.sprite("correct", UI + "correct.png", pos=(52, 12), visible=False)])


def wide(ratio):
    return int(1800 + ratio * 1100) + 300


def p007_hide():
    w, h = WORLD
    buildings = [building(n, spec) for n, spec in enumerate(BUILDINGS, start=1)]
    starts = [L.panel(name, (1, 1), pos=(x, y), scale=(sign * FRIEND_SCALE, FRIEND_SCALE))
              for name, (x, y, sign) in zip(FRIENDS, FRIEND_STARTS)]
    goals = [L.panel("goalpoint%d" % n, (1, 1), pos=pos) for n, pos in enumerate(GOALS, start=1)]
    move_layer = L.panel("moveLayer", WORLD, children=buildings + out_points() + starts + goals + [
        L.panel("velli", (1, 1), pos=VELLI, scale=(1.3, 1.3))])
    clouds = [L.panel("cloud%d" % n, (220, 60), colour=(250, 250, 255), pos=(200 + n * 600, 640)) for n in range(5)]
    hills = [L.panel("hill%d" % n, (420, 180), colour=(120, 170, 110), pos=(n * 520, 420)) for n in range(6)]
    bushes = [L.panel("bush%d" % n, (160, 40), colour=(60, 120, 50), pos=(n * 640 + 100, 0)) for n in range(6)]
    heads = [head_button(n, name) for n, name in enumerate(FRIENDS)]
    tracks = [L.track("cloud1", "Position", [(0, (800, 640)), (60, (840, 650)), (120, (800, 640))]),
              L.track("eyeMask", "VisibleForFrame", [(130, True), (200, False)]),
              L.track("eyeMask", "Alpha", [(130, 0), (160, 235), (170, 235), (200, 0)]),
              L.track("tutorial", "Position", [(210, TUTORIAL_OUT), (240, TUTORIAL_IN, 26), (250, TUTORIAL_IN),
                                               (280, TUTORIAL_OUT)]),
              L.track("npc", "Scale", [(330, (1, 1)), (360, (1.05, 1.05)), (390, (1, 1))])]
    for n, name in enumerate(FRIENDS):
        x = 50 + 80 * n
        tracks.append(L.track("head_" + name, "Position", [(290, (x, 950)), (320, (x, BAR[1] / 2), 26)]))
    return L.layout("p007_hide", nodes=[
        L.panel("sky", (wide(0.6), h), colour=(160, 215, 250), pos=(-200, 0), children=clouds),
        L.panel("back", (wide(0.8), h), pos=(-200, 0), children=hills),
        L.panel("middle", WORLD, children=[
            L.panel("grass", (w, 460), colour=(130, 200, 100)),
            L.panel("road", (w, 160), colour=(210, 190, 140), pos=(0, 64)),
            move_layer,
        ]),
        L.panel("front", (wide(1.2), h), pos=(-200, 0), children=bushes),
        L.panel("eyeMask", L.DESIGN, colour=(0, 0, 0), alpha=0, visible=False),
        L.panel("npc", BAR, pos=BAR_POS, children=heads),
        L.sprite("tutorial", UI + "tutorial.png", pos=TUTORIAL_OUT, children=[
            L.text("tutorialText", "", font_size=28, colour=(90, 60, 30), pos=(300, 200)),
            L.button("ok", UI + "ok.png", pos=(300, 70)),
        ]),
    ], tracks=tracks, ranges=[("aniMain", 0, 120), ("eyeClose", 130, 160), ("eyeOpen", 170, 200),
                              ("TutorialIn", 210, 240), ("TutorialOut", 250, 280), ("npcIn", 290, 320),
                              ("npcFinish", 330, 390)])


# ---------------------------------------------------------------- Map

def blocked_tiles():
    cells = set()
    for _, x, _, _, _, _, _ in BUILDINGS:
        c0, c1 = int((x - BUILDING_SIZE[0] / 2) // TILE), int((x + BUILDING_SIZE[0] / 2 - 1) // TILE)
        # Rows from the top: the footprint's y (up) from its door band to its top; the door band is walkable,
        # so a tap there both walks Velli and taps the building.
        r0 = int((WORLD[1] - (BUILDING_Y + BUILDING_SIZE[1])) // TILE)
        r1 = int((WORLD[1] - BUILDING_Y - DOOR_BAND - 1) // TILE)
        for c in range(c0, c1 + 1):
            for r in range(r0, r1 + 1):
                cells.add((c, r))
    return cells


def hide_map():
    blocked = blocked_tiles()
    rows = [",".join("2" if (c, r) in blocked else "1" for c in range(COLUMNS)) for r in range(ROWS)]
    data = '  <data encoding="csv">\n' + ",\n".join(rows) + "\n  </data>"
    return gen_maps.tmx(COLUMNS, ROWS, [(0, "leftRoad"), (1, "block")], data, [])


# ---------------------------------------------------------------- Particles

PARTICLES = {
    "p007_find.plist": M.burst(0.4, 30, (1.0, 0.9, 0.3), size=18.0),
    "p007_find2.plist": M.burst(0.5, 30, (1.0, 1.0, 1.0), size=20.0, speed=140.0),
    "p007_find3.plist": M.burst(0.5, 20, (1.0, 0.6, 0.8), size=14.0, speed=90.0),
    "p007_npcout.plist": M.burst(0.6, 30, (0.8, 1.0, 0.6), size=16.0, speed=60.0),
}


def main():
    pictures()
    skeletons()
    L.write_layout("game/json/p007_hide.json", p007_hide())
    gen_maps.write("assets/game/p007_hide/hide.tmx", hide_map())
    for name, values in sorted(PARTICLES.items()):
        P.write("%s/%s" % (P.FOLDER, name), P.plist(values))


if __name__ == "__main__":
    main()

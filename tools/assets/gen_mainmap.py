#!/usr/bin/env python3
"""Writes the main map's own assets: its layout and the level-up popup, the skeletons of the buildings, the
tent, the fish, the tap ring, the car's ripples and decorations, the map's pictures and its particles.

Run from anywhere: python3 tools/assets/gen_mainmap.py
The world is the tiled map's width (gen_maps.py): "middle" and "moveLayer" are exactly that wide, and each
building node stands on its map object, so taps, walkers and buildings share one space. The other parallax
layers are wide enough for their ratio on a 2.2:1 window. Every output is a pure function of this file and of
the map table it imports.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_layouts as L  # noqa: E402
import gen_maps  # noqa: E402
import gen_particles as P  # noqa: E402
import gen_skeletons as S  # noqa: E402

ROOT = S.ROOT
ASSETS = os.path.join(ROOT, "assets")
WORLD = (gen_maps.MAIN_WIDTH * gen_maps.TILE, gen_maps.MAIN_HEIGHT * gen_maps.TILE)
UI = "game/p101_main/ui/"
CAR_UI = UI + "car/"
BUILDING_SKELETONS = "game/skeleton/p101/"
# A 2.2:1 window is 1690 points wide at 768 high.
WIDEST_WINDOW = 1690


def picture(relative, width, height, rects):
    path = os.path.join(ASSETS, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    S.write_png(path, width, height, rects)


def skeleton_folder(relative):
    folder = os.path.join(ASSETS, relative)
    os.makedirs(folder, exist_ok=True)
    return folder


# ---------------------------------------------------------------- Skeletons

def block_skeleton(folder, name, size, colour, animations, click=None, skins=None):
    """One stretched block (size in points, feet at the root) with named animations of (bone timelines,
    seconds). click adds a "click" bounding box over the block; skins maps skin names to colours of a second
    slot "roof" and adds a bone of each skin's name."""
    w, h = size
    rects = [(0, 0, 16, 16, colour), (16, 0, 16, 16, tuple(c * 3 // 4 for c in colour[:3]) + (255,))]
    regions = [("body", 0, 0, 16, 16, False, None, None), ("door", 16, 0, 16, 16, False, None, None)]
    skin_regions = []
    for index, (skin, skin_colour) in enumerate(sorted((skins or {}).items())):
        x = 32 + index * 16
        rects.append((x, 0, 16, 16, skin_colour))
        skin_regions.append((skin, x))
        regions.append((skin, x, 0, 16, 16, False, None, None))
    page = (32 + 16 * len(skin_regions), 16)
    S.write_png(os.path.join(folder, name + ".png"), page[0], page[1], rects)
    S.write_atlas(os.path.join(folder, name + ".atlas"), name + ".png", page, regions)
    bones = [{"name": "root"}, {"name": "body", "parent": "root", "y": h / 2}]
    slots = [{"name": "body", "bone": "body", "attachment": "body"},
             {"name": "door", "bone": "body", "attachment": "door"}]
    default = {"body": {"body": S.region(w=w, h=h)},
               "door": {"door": S.region(y=-h / 2 + h / 6, w=w / 4, h=h / 3)}}
    document_skins = {"default": default}
    if skins:
        # One attachment name in every skin, so that changing the skin changes the roof.
        slots.append({"name": "roof", "bone": "body", "attachment": "roof"})
        for skin, _ in skin_regions:
            bones.append({"name": skin, "parent": "body", "y": h / 2})
            document_skins[skin] = {"roof": {"roof": S.region(path=skin, y=h / 2, w=w, h=h / 4)}}
    if click:
        slots.append({"name": "click", "bone": "root", "attachment": "click"})
        cw, ch = click
        default["click"] = {"click": {"type": "boundingbox", "vertexCount": 4,
                                      "vertices": [-cw / 2, 0, cw / 2, 0, cw / 2, ch, -cw / 2, ch]}}
    document = {
        "skeleton": {"hash": name, "spine": S.VERSION, "width": w, "height": h},
        "bones": bones,
        "slots": slots,
        "skins": document_skins,
        "animations": {animation: {"bones": timelines} for animation, timelines in animations.items()},
    }
    S.write_json(os.path.join(folder, name + ".json"), document)


def sway(angle, seconds):
    return {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": seconds / 2, "angle": angle},
                                {"time": seconds, "angle": 0}]}}


def bounce(height, seconds):
    return {"body": {"translate": [{"time": 0, "y": 0}, {"time": seconds / 2, "y": height},
                                   {"time": seconds, "y": 0}],
                     "scale": [{"time": 0, "x": 1, "y": 1}, {"time": seconds / 2, "x": 1.08, "y": 1.08},
                               {"time": seconds, "x": 1, "y": 1}]}}


BUILDING_COLOURS = [(230, 90, 80), (90, 150, 230), (240, 160, 60), (250, 210, 90), (120, 200, 120),
                    (200, 120, 220), (110, 190, 190), (220, 120, 90), (80, 120, 200), (240, 130, 170),
                    (240, 100, 40), (170, 110, 230)]
BUILDING_SIZE = (120, 110)


def building_skeletons():
    folder = skeleton_folder(BUILDING_SKELETONS)
    idle, click = {"aniIdle": sway(2, 2.0), "aniClick": bounce(12, 0.6)}, BUILDING_SIZE
    for index, colour in enumerate(BUILDING_COLOURS, start=1):
        block_skeleton(folder, "building%02d" % index, BUILDING_SIZE, colour + (255,), idle, click=click)
    block_skeleton(folder, "tent", BUILDING_SIZE, (230, 220, 180, 255), idle, click=click,
                   skins={"tent1": (200, 60, 60, 255), "tent2": (60, 160, 60, 255), "tent3": (60, 90, 200, 255)})
    # The fish jumps out of the water once, in about a second and a half.
    block_skeleton(folder, "fish", (40, 20), (250, 140, 60, 255), {"aniIdle": {"body": {"translate": [
        {"time": 0, "y": -40}, {"time": 0.7, "y": 60}, {"time": 1.4, "y": -40}]}}})
    block_skeleton(folder, "circle", (60, 12), (255, 255, 255, 200), {"aniClick": {"body": {"scale": [
        {"time": 0, "x": 0.6, "y": 0.6}, {"time": 0.5, "x": 1.2, "y": 1.2}, {"time": 1.0, "x": 0.6, "y": 0.6}]}}})
    S.one_piece(skeleton_folder("game/skeleton/map"), "wave2", [("aniIdle", 6)], (150, 200, 255, 255))
    decos = skeleton_folder("game/skeleton/p008")
    for number in range(1, 13):
        S.one_piece(decos, "deco%02d" % number, [("aniRun", 10 + number)],
                    ((40 + number * 37) % 256, (200 - number * 23) % 256, (90 + number * 53) % 256, 255))


# ---------------------------------------------------------------- Pictures

def solid(relative, width, height, colour, rim=None):
    rects = [(0, 0, width, height, rim or colour)]
    if rim:
        rects.append((2, 2, width - 4, height - 4, colour))
    picture(relative, width, height, rects)


def map_pictures():
    solid(UI + "offcar.png", 72, 72, (240, 200, 60, 255), rim=(90, 60, 20, 255))
    solid(UI + "upcar.png", 72, 72, (80, 200, 120, 255), rim=(20, 80, 40, 255))
    solid(UI + "readButton.png", 72, 72, (250, 250, 240, 255), rim=(120, 80, 40, 255))
    solid(UI + "levelProgressback2.png", 220, 64, (90, 60, 40, 255))
    solid(UI + "levelProgressBack.png", 48, 48, (240, 80, 100, 255))
    # The board's left quarter is transparent, so a tap there misses it.
    picture(UI + "board.png", 80, 40, [(20, 0, 60, 40, (250, 235, 200, 255)), (22, 2, 56, 36, (200, 150, 90, 255))])
    solid(UI + "levelBoard.png", 320, 160, (255, 245, 220, 255), rim=(150, 110, 60, 255))
    for number in range(1, 6):
        solid(CAR_UI + "levelNum%02d.png" % number, 28, 28, (255, 255, 255, 255),
              rim=((50 * number) % 256, 80, 200, 255))
        solid(CAR_UI + "icon%02d.png" % number, 48, 32, ((60 + number * 40) % 256, 120, 200, 255),
              rim=(30, 30, 30, 255))
    for number in range(2, 6):
        solid(CAR_UI + "iconcar%d.png" % number, 160, 100, ((60 + number * 40) % 256, 120, 200, 255),
              rim=(30, 30, 30, 255))
    picture("game/ui/heart_Get.png", 32, 28, [(2, 0, 12, 14, (230, 40, 70, 255)), (18, 0, 12, 14, (230, 40, 70, 255)),
                                              (0, 6, 32, 10, (230, 40, 70, 255)), (6, 16, 20, 8, (230, 40, 70, 255)),
                                              (12, 24, 8, 4, (230, 40, 70, 255))])
    levelup = "game/levelup/"
    solid(levelup + "mask.png", 64, 64, (0, 0, 0, 150))
    solid(levelup + "board.png", 520, 380, (255, 240, 210, 255), rim=(140, 100, 50, 255))
    solid(levelup + "next.png", 120, 60, (90, 190, 90, 255), rim=(30, 90, 30, 255))
    solid(levelup + "ok.png", 120, 60, (90, 190, 90, 255), rim=(30, 90, 30, 255))
    solid(levelup + "cancel.png", 120, 60, (220, 90, 80, 255), rim=(110, 40, 30, 255))


# ---------------------------------------------------------------- Layouts

def spine(name, path, **options):
    return L._node("QJSpineObjectData", name, JsonFile={"Path": path + ".json"}, AutoPlay=False, **options)


def map_point(name):
    for group, object_name, x, y, _, _, _ in gen_maps.MAIN_OBJECTS:
        if group == "building" and object_name == name:
            return x, WORLD[1] - y
    raise SystemExit("no building object " + name)


def building(name, file, with_hitlayer):
    x, y = map_point(name)
    children = []
    if with_hitlayer:
        children.append(L.panel("hitlayer", (BUILDING_SIZE[0], BUILDING_SIZE[1]), pos=(-BUILDING_SIZE[0] / 2, 0)))
    children.append(L.sprite("board", UI + "board.png", pos=(0, BUILDING_SIZE[1] + 24), children=[
        L.panel("point", (1, 1), pos=(50, 40), visible=False)]))
    # Just above the door point, so a walker standing there is drawn in front.
    return spine(name, BUILDING_SKELETONS + file, pos=(x, y + 4), children=children)


def river_band():
    first, last = gen_maps.MAIN_RIVER.start, gen_maps.MAIN_RIVER.stop
    return first * gen_maps.TILE, (last - first) * gen_maps.TILE


def wide_layer(ratio):
    return int(WIDEST_WINDOW + ratio * (WORLD[0] - WIDEST_WINDOW)) + 100


def p101_main():
    w, h = WORLD
    river_x, river_w = river_band()
    buildings = []
    for index, (name, _, _, _) in enumerate(gen_maps.MAIN_BUILDINGS):
        file = "tent" if name == "building_tent" else "building%02d" % (index + 1)
        buildings.append(building(name, file, with_hitlayer=index % 2 == 0))
    velli_x, velli_y = map_point("building_bbq")
    move_layer = L.panel("moveLayer", WORLD, children=buildings + [
        L.panel("velli", (1, 1), pos=(velli_x + 120, velli_y - 60), scale=(1.3, 1.3)),
        L.sprite("car", "game/p008_car/car/car1/car1_1.png", pos=(velli_x + 260, velli_y - 80)),
    ])
    fishes = [spine("fish%d" % n, BUILDING_SKELETONS + "fish", pos=(river_x + river_w / 2, 120 + 200 * n))
              for n in range(1, 4)]
    sky_w, back_w, front_w = wide_layer(0.6), wide_layer(0.8), wide_layer(1.2)
    hills = [L.panel("hill%d" % n, (360, 160), colour=(120, 170, 110), pos=(n * 420, 560)) for n in range(5)]
    bushes = [L.panel("bush%d" % n, (140, 50), colour=(60, 120, 50), pos=(n * 520 + 80, 0)) for n in range(5)]

    board_x, board_y = 360, 640
    ui = L.panel("uiLayer", L.DESIGN, children=[
        L.panel("levelProgressLayer", (240, 80), pos=(20, 670), children=[
            L.sprite("levelProgressback2", UI + "levelProgressback2.png", pos=(120, 40)),
            L.sprite("levelProgressBack", UI + "levelProgressBack.png", pos=(50, 40)),
            L.sprite("levelNum", CAR_UI + "levelNum01.png", pos=(50, 40)),
            L.sprite("icon", CAR_UI + "icon01.png", pos=(170, 40)),
        ]),
        L.sprite("levelBoard", UI + "levelBoard.png", pos=(board_x, board_y - 120), visible=False, children=[
            L.panel("level", (320, 160), children=[
                L.text("carText", "", font_size=20, colour=(80, 50, 20), pos=(110, 110)),
                L.text("heartText", "", font_size=20, colour=(200, 40, 60), pos=(110, 60)),
                L.sprite("caricon", CAR_UI + "icon02.png", pos=(250, 80)),
            ]),
            L.panel("max", (320, 160), visible=False, children=[
                L.text("maxText", "", font_size=20, colour=(80, 50, 20), pos=(160, 80)),
            ]),
        ]),
        L.button("readButton", UI + "readButton.png", pos=(1290, 690)),
        L.button("offcar", UI + "upcar.png", pos=(1290, 80)),
        L.health_notice(),
    ])
    board_hidden, board_shown = (board_x, board_y + 200), (board_x, board_y - 120)
    return L.layout("p101_main", nodes=[
        L.panel("sky", (sky_w, h), colour=(160, 215, 250)),
        L.panel("back", (back_w, h), children=hills),
        L.panel("middle", WORLD, children=[
            L.panel("leftBank", (river_x, 600), colour=(130, 200, 100)),
            L.panel("river", (river_w, h), colour=(70, 140, 220), pos=(river_x, 0)),
            L.panel("rightBank", (w - river_x - river_w, 600), colour=(140, 205, 110), pos=(river_x + river_w, 0)),
        ] + fishes + [move_layer]),
        L.panel("front", (front_w, h), children=bushes),
        ui,
    ], tracks=[
        L.track("hill1", "Position", [(0, (420, 560)), (60, (440, 560)), (120, (420, 560))]),
        L.track("levelBoard", "VisibleForFrame", [(130, True), (180, True), (200, True), (220, False)]),
        L.track("levelBoard", "Position", [(130, board_hidden), (150, board_shown, 26), (180, board_shown),
                                           (200, board_shown), (220, board_hidden)]),
        L.track("levelBoard", "Scale", [(160, (1, 1)), (170, (1.04, 1.04)), (180, (1, 1))]),
        L.track("levelProgressLayer", "Scale", [(230, (1, 1)), (236, (1.15, 1.15)), (242, (0.95, 0.95)),
                                                (250, (1, 1))]),
    ], ranges=[("aniMain", 0, 120), ("LevelBoardIn", 130, 150), ("LevelBoardIdle", 150, 180),
               ("LevelBoardOut", 200, 220), ("LevelBoardShake", 230, 250)])


def levelup():
    centre = (L.DESIGN[0] / 2, L.DESIGN[1] / 2)
    folder = "game/levelup/"
    cars = [L.sprite("car%d" % n, CAR_UI + "iconcar%d.png" % n, pos=(260, 230), visible=False) for n in range(2, 6)]
    levels = [L.sprite("level%d" % n, CAR_UI + "levelNum%02d.png" % n, pos=(260, 330), scale=(2, 2), visible=False)
              for n in range(2, 6)]
    hidden, shown = (260, -400), (260, 190)
    return L.layout("levelup", nodes=[
        L.sprite("mask", folder + "mask.png", pos=centre, scale=(30, 16)),
        L.panel("popup", (520, 380), pos=centre, anchor=(0.5, 0.5), children=[
            L.sprite("frame", folder + "board.png", pos=(260, 190)),
        ] + cars + levels + [
            L.text("getcarText", "", font_size=26, colour=(80, 50, 20), pos=(260, 120)),
            L.text("getitemText", "", font_size=20, colour=(80, 50, 20), pos=(260, 80)),
            L.button("next", folder + "next.png", pos=(440, 40)),
        ]),
        L.panel("carboardui", (520, 380), pos=hidden, anchor=(0.5, 0.5), children=[
            L.sprite("carboardFrame", folder + "board.png", pos=(260, 190)),
            L.sprite("icon", CAR_UI + "iconcar2.png", pos=(260, 230)),
            L.text("Text", "", font_size=24, colour=(80, 50, 20), pos=(260, 120)),
            L.sprite("ok", folder + "ok.png", pos=(160, 50)),
            L.sprite("cancel", folder + "cancel.png", pos=(360, 50)),
        ]),
    ], tracks=[
        L.track("popup", "Scale", [(0, (0.2, 0.2)), (20, (1.05, 1.05)), (30, (1, 1)), (31, (1, 1)),
                                   (61, (1.03, 1.03)), (91, (1, 1)), (92, (1, 1)), (112, (0.2, 0.2))]),
        L.track("popup", "VisibleForFrame", [(0, True), (111, True), (112, False)]),
        L.track("carboardui", "Position", [(120, hidden), (140, shown, 26), (150, shown), (170, hidden, 25)]),
    ], ranges=[("levelupIn", 0, 30), ("levelupIdle", 31, 91), ("levelupOut", 92, 112),
               ("CarBoardIn", 120, 140), ("CarBoardOut", 150, 170)])


def write_layouts():
    import json
    for relative, make in (("game/json/p101_main.json", p101_main), ("game/json/levelup.json", levelup)):
        path = os.path.join(ASSETS, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            json.dump(make(), out, indent=1, sort_keys=False)
            out.write("\n")


# ---------------------------------------------------------------- Particles

def burst(duration, count, colour, size=16.0, speed=120.0, life=0.6):
    """A short emitter that ends by itself."""
    r, g, b = colour
    return dict(P.COMMON, **{
        "emitterType": 0, "maxParticles": count, "duration": duration,
        "particleLifespan": life, "particleLifespanVariance": life / 3,
        "speed": speed, "speedVariance": speed / 3, "gravityx": 0.0, "gravityy": -60.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "startParticleSize": size, "startParticleSizeVariance": size / 4,
        "finishParticleSize": 2.0, "finishParticleSizeVariance": 0.0,
        "startColorRed": r, "startColorGreen": g, "startColorBlue": b, "startColorAlpha": 1.0,
        "finishColorRed": r, "finishColorGreen": g, "finishColorBlue": b, "finishColorAlpha": 0.0,
        "blendFuncSource": P.GL_SRC_ALPHA, "blendFuncDestination": P.GL_ONE,
        "textureFileName": "dot.png",
    })


def endless(count, colour, size=10.0, speed=40.0, life=2.0, spread=(700.0, 380.0)):
    values = burst(-1.0, count, colour, size=size, speed=speed, life=life)
    values.update({"sourcePositionVariancex": spread[0], "sourcePositionVariancey": spread[1], "gravityy": 0.0})
    return values


PARTICLES = {
    "point1.plist": burst(0.5, 20, (1.0, 0.9, 0.3)),
    "p101_car.plist": burst(0.3, 30, (1.0, 1.0, 1.0), size=24.0),
    "velliIn.plist": endless(12, (1.0, 0.5, 0.6), size=12.0, speed=20.0, life=0.4, spread=(4.0, 4.0)),
    "p101_change1.plist": burst(0.6, 40, (0.6, 1.0, 0.6), size=20.0),
    "p101_change2.plist": burst(0.6, 40, (0.6, 0.8, 1.0), size=20.0),
    "levelup.plist": burst(1.5, 80, (1.0, 0.85, 0.2), size=20.0, speed=260.0, life=1.2),
    "enviroment01.plist": endless(30, (1.0, 1.0, 0.9), size=8.0, speed=15.0, life=4.0),
    "changecloth.plist": burst(0.4, 40, (1.0, 0.7, 1.0), size=22.0, speed=180.0),
}


def write_particles():
    for name, values in sorted(PARTICLES.items()):
        P.write("%s/%s" % (P.FOLDER, name), P.plist(values))


def main():
    building_skeletons()
    # The butterfly skeleton and its part pictures come from gen_butterflies.py.
    # The tent flags (game/skeleton/p005/flag) come from gen_tent.py.
    map_pictures()
    write_layouts()
    write_particles()


if __name__ == "__main__":
    main()

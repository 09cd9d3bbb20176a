#!/usr/bin/env python3
"""Writes the boat race's sample assets under assets/ and its test fixtures (standard library only).

Run from anywhere: python3 tools/assets/gen_boatrace.py (gen_all.py runs it after the shared generators).
- game/json/p009_boating.json: the race layout. "shake" (the only node "crash" moves) holds the water, the
  eight background bands (2048 wide, anchor (0, 0)) and "moveLayer", the course: lane layers and their depth
  marks, the two lane strips, the ripple, the boat's place and the hidden obstacle templates with their corner
  children. The tap areas, the hint, the speed effect and the race display "UI" sit beside it;
- game/json/p009_boat.json: the boat with its keel points, seats, shield and water skeletons;
- game/p009_boating/p009config.plist: seven stages; pictures under game/p009_boating/;
- skeletons: the jumping fish, the water, the speed effect and the two pier guests;
- particles: p009gold, p009break, p009crash and finish, each a short finite burst;
- tests/game/minigames/boatrace/data/: the scripted-play stage file (one stage in all seven keys) and a
  layout of faulty and extra templates.
Geometry the code relies on: "moveLayer" and its ancestors sit at (0, 0) unscaled; lanes 1 to 3 put the boat
at y 400, 250 and 100 and its keel 80 higher, where every template's block edges reach 30 above and below.
Every output is a pure function of this file.
"""

import os
import sys

sys.dont_write_bytecode = True
import gen_images as I
import gen_layouts as L
import gen_particles as P
import gen_skeletons as S

ASSETS = os.path.normpath(L.ROOT)
TESTS = os.path.join(S.ROOT, "tests", "game", "minigames", "boatrace", "data")
PICTURES = "game/p009_boating"
SKELETONS = "game/skeleton/p009"

LANE_Y = {1: 480, 2: 330, 3: 180}
BAND_WIDTH = 2048


# ---------------------------------------------------------------- Pictures

def flat(relative, width, height, colour, border=None):
    def pixel(x, y):
        if border and (x < 2 or y < 2 or x >= width - 2 or y >= height - 2):
            return border
        return colour
    I.write(relative, I.png_bytes(width, height, pixel))


def stripes(relative, width, height, a, b, period):
    I.write(relative, I.png_bytes(width, height, lambda x, y: a if (x // period) % 2 == 0 else b))


def pictures():
    ui = PICTURES + "/ui/"
    flat(ui + "crash.png", 96, 96, (255, 240, 120, 230), border=(200, 60, 20, 255))
    flat(ui + "arrow.png", 40, 80, (255, 200, 0, 255), border=(160, 100, 0, 255))
    flat(ui + "time.png", 200, 60, (40, 60, 120, 220), border=(255, 255, 255, 255))
    flat(ui + "gold.png", 200, 60, (120, 90, 20, 220), border=(255, 255, 255, 255))
    flat(ui + "barA.png", 520, 40, (30, 30, 30, 200), border=(255, 255, 255, 255))
    flat(ui + "barC.png", 500, 20, (80, 220, 80, 255))
    flat(ui + "barB.png", 30, 30, (255, 80, 80, 255), border=(255, 255, 255, 255))
    bg = PICTURES + "/bg/"
    flat(bg + "water.png", 64, 64, (40, 120, 200, 255))
    flat(bg + "sky.png", 64, 64, (150, 210, 250, 255))
    stripes(bg + "mountain.png", 64, 64, (90, 140, 110, 255), (70, 120, 95, 255), 16)
    stripes(bg + "bankUp.png", 64, 64, (70, 160, 60, 255), (60, 140, 50, 255), 8)
    stripes(bg + "bankDown.png", 64, 64, (100, 180, 70, 255), (80, 160, 60, 255), 8)
    # Repeating strips need a power-of-two picture.
    I.write(bg + "strip.png", I.png_bytes(64, 64, lambda x, y: (220, 240, 255, 170) if 29 <= y <= 34 and x % 32 < 20
                                          else (0, 0, 0, 0)))
    flat(bg + "ripple.png", 80, 16, (220, 240, 255, 180))
    ob = PICTURES + "/obstacle/"
    flat(ob + "gold.png", 60, 60, (250, 210, 40, 255), border=(200, 150, 0, 255))
    flat(ob + "speedup.png", 70, 70, (250, 90, 40, 255), border=(255, 255, 255, 255))
    flat(ob + "magnet.png", 70, 70, (200, 40, 200, 255), border=(255, 255, 255, 255))
    flat(ob + "shield.png", 70, 70, (40, 200, 220, 255), border=(255, 255, 255, 255))
    flat(ob + "rock.png", 120, 100, (120, 120, 120, 255), border=(70, 70, 70, 255))
    flat(ob + "pier.png", 140, 180, (150, 100, 60, 255), border=(90, 60, 30, 255))
    flat(ob + "wood.png", 150, 250, (170, 120, 70, 255), border=(110, 70, 40, 255))
    flat(ob + "woodPart.png", 150, 60, (170, 120, 70, 255), border=(110, 70, 40, 255))
    flat(ob + "bridgea.png", 100, 100, (160, 80, 60, 255), border=(100, 50, 40, 255))
    flat(ob + "bridgeb.png", 100, 420, (160, 80, 60, 255), border=(100, 50, 40, 255))
    flat(ob + "gate.png", 40, 440, (255, 255, 255, 255), border=(220, 40, 40, 255))
    flat(ob + "gatePart.png", 40, 60, (220, 40, 40, 255))
    flat(ob + "finish.png", 40, 440, (30, 30, 30, 255), border=(255, 255, 255, 255))
    flat(ob + "fish.png", 80, 80, (0, 0, 0, 0))
    boat = PICTURES + "/boat/"
    flat(boat + "hull.png", 380, 110, (200, 70, 50, 255), border=(120, 40, 30, 255))
    flat(boat + "shield.png", 420, 160, (120, 220, 255, 110))


# ---------------------------------------------------------------- Skeletons

def skeleton(folder, name, size, colour, animations, skins=("default",)):
    """One region; animations: (name, seconds, bone key) where the key moves the piece up and back."""
    path = os.path.join(ASSETS, folder)
    os.makedirs(path, exist_ok=True)
    w, h = size
    S.write_png(os.path.join(path, name + ".png"), w, h, [(0, 0, w, h, colour)])
    S.write_atlas(os.path.join(path, name + ".atlas"), name + ".png", (w, h),
                  [("piece", 0, 0, w, h, False, None, None)])
    attachments = {"piece": {"piece": S.region(w=w, h=h, y=h / 2)}}
    moves = {}
    for animation, seconds, rise in animations:
        moves[animation] = {"bones": {"piece": {"translate": [
            {"time": 0, "x": 0, "y": 0}, {"time": seconds / 2, "x": 0, "y": rise}, {"time": seconds, "x": 0, "y": 0}]}}}
    document = {
        "skeleton": {"hash": name, "spine": S.VERSION, "width": w, "height": h},
        "bones": [{"name": "root"}, {"name": "piece", "parent": "root"}],
        "slots": [{"name": "piece", "bone": "piece", "attachment": "piece"}],
        "skins": {skin: attachments for skin in skins},
        "animations": moves,
    }
    S.write_json(os.path.join(path, name + ".json"), document)


def skeletons():
    skeleton(SKELETONS, "fish", (40, 24), (255, 140, 60, 255), [("aniIdle", 2.0, 90)])
    water = [("aniIdle1", 0.5, 4), ("aniIdle2", 1.0, 3), ("aniIdle3", 0.5, 1)]
    skeleton(SKELETONS, "waterback", (90, 20), (230, 245, 255, 200), water)
    skeleton(SKELETONS, "waterdown", (400, 16), (210, 235, 255, 180), water)
    skeleton(SKELETONS, "speedeffect", (300, 8), (255, 255, 255, 160), [("aniIdle", 0.3, 10)])
    skeleton("game/skeleton/npc/vumbo", "vumbo", (40, 70), (120, 80, 200, 255), [("aniIdle", 1.0, 4)],
             skins=("default", "01"))
    skeleton("game/skeleton/npc/plisk", "kioskcart", (70, 60), (220, 180, 60, 255), [("aniIdle", 1.0, 3)],
             skins=("default", "01"))


# ---------------------------------------------------------------- Particles

def burst(colour, end_colour, duration, count, speed, size):
    return P.fading_burst(duration, colour, count, speed, size, life=0.5, speed_variance=speed / 4,
                          size_variance=size / 3, end_colour=end_colour)


def particles():
    systems = {
        "p009gold": burst((1.0, 0.9, 0.2), (1.0, 0.6, 0.1), 0.15, 20, 160.0, 18.0),
        "p009break": burst((0.5, 0.9, 1.0), (0.3, 0.5, 1.0), 0.3, 40, 260.0, 22.0),
        "p009crash": burst((1.0, 1.0, 1.0), (0.6, 0.8, 1.0), 0.3, 40, 220.0, 26.0),
        "finish": burst((1.0, 0.4, 0.6), (0.3, 0.6, 1.0), 1.0, 80, 320.0, 24.0),
    }
    for name, values in systems.items():
        path = os.path.join(ASSETS, "particles", name + ".plist")
        with open(path, "w") as out:
            out.write(P.plist(values))


# ---------------------------------------------------------------- Layouts

def corners(p11, p12, p21, p22, second=None):
    names = ["point1_1", "point1_2", "point2_1", "point2_2"]
    points = [p11, p12, p21, p22]
    if second:
        names += ["point3_1", "point3_2", "point4_1", "point4_2"]
        points += list(second)
    return [L.panel(name, (1, 1), pos=point) for name, point in zip(names, points)]


def box(w, h, inset=0):
    """Edge 1 on the left, edge 2 on the right, full height."""
    return corners((inset, h), (inset, 0), (w - inset, h), (w - inset, 0))


def template(name, y, picture, children=()):
    return L.sprite(name, PICTURES + "/obstacle/" + picture, pos=(0, y), visible=False, children=list(children))


def templates():
    items = []
    for lane, y in LANE_Y.items():
        items.append(template("gold%02d" % lane, y, "gold.png", box(60, 60)))
        for kind in ("speedup", "magnet", "shield"):
            items.append(template("%s%02d" % (kind, lane), y, kind + ".png", box(70, 70)))
        items.append(template("rock%02d" % lane, y, "rock.png", box(120, 100, inset=10)))
    items.append(template("piera01", 500, "pier.png",
                          corners((10, 120), (10, 20), (130, 120), (130, 20))
                          + [L.panel("npc", (1, 1), pos=(70, 170))]))
    items.append(template("wood01", 405, "wood.png", box(150, 250, inset=10)))
    items.append(template("wood01_2", 330, "woodPart.png"))
    items.append(template("wood02", 255, "wood.png", box(150, 250, inset=10)))
    items.append(template("wood02_3", 180, "woodPart.png"))
    items.append(template("bridgea01", 330, "bridgea.png", box(100, 100, inset=10)))
    items.append(template("bridgeb01", 330, "bridgeb.png",
                          corners((10, 410), (10, 310), (90, 410), (90, 310),
                                  second=((10, 110), (10, 10), (90, 110), (90, 10)))))
    for gate, picture in (("start01", "gate.png"), ("finish01", "finish.png")):
        items.append(template(gate, 330, picture, box(40, 440)))
        for part, y in ((2, 330), (3, 180), (4, 40)):
            items.append(template("%s_%d" % (gate, part), y, "gatePart.png"))
    fish = L._node("QJSpineObjectData", "fish", pos=(40, 20), JsonFile={"Path": SKELETONS + "/fish.json"},
                   AutoPlay=False)
    items.append(template("fish02", 330, "fish.png", box(80, 80) + [fish]))
    return items


def band(name, x, y, height, picture):
    scale = (BAND_WIDTH / 64.0, height / 64.0)
    return L.panel(name, (BAND_WIDTH, height), pos=(x, y), children=[
        L.sprite("picture", PICTURES + "/bg/" + picture, anchor=(0, 0), scale=scale)])


def boating():
    bands = {}
    for name, y, height, picture in (("bgSky", 480, 288, "sky.png"), ("bgMountain", 560, 150, "mountain.png"),
                                     ("bgUp", 530, 60, "bankUp.png"), ("bgDown", 0, 80, "bankDown.png")):
        bands[name] = [band(name + "1", 0, y, height, picture), band(name + "2", BAND_WIDTH, y, height, picture)]
    water = L.sprite("water", PICTURES + "/bg/water.png", anchor=(0, 0), pos=(-400, 0), scale=(2900 / 64.0, 560 / 64.0))
    course = [L.panel("line%02dLayer" % n, (1, 1)) for n in range(1, 5)]
    course += [L.panel("lineNode%d" % n, (1, 1), pos=(0, y)) for n, y in ((1, 400), (2, 250), (3, 100), (4, 0))]
    course += [L.sprite("ball1Repeat", PICTURES + "/bg/strip.png", anchor=(0, 0.5), pos=(-500, 405)),
               L.sprite("ball2Repeat", PICTURES + "/bg/strip.png", anchor=(0, 0.5), pos=(-500, 255)),
               L.sprite("ripple", PICTURES + "/bg/ripple.png", pos=(900, 300)),
               L.panel("boat", (1, 1), pos=(400, 250))]
    course += templates()
    move = L.panel("moveLayer", L.DESIGN, children=course)
    # Sky, mountains, water and the far bank lie behind the course, the near bank in front of it.
    shake = L.panel("shake", L.DESIGN, children=bands["bgSky"] + bands["bgMountain"] + [water] + bands["bgUp"]
                    + [move] + bands["bgDown"])
    ui = L.panel("UI", (1, 1), children=[
        L.sprite("time", PICTURES + "/ui/time.png", pos=(1180, 720), scale=(0, 0),
                 children=[L.text("time2", "00:00", font_size=36, pos=(100, 30))]),
        L.sprite("gold", PICTURES + "/ui/gold.png", pos=(1180, 660), scale=(0, 0),
                 children=[L.text("gold2", "0", font_size=36, pos=(100, 30))]),
        L.sprite("barA", PICTURES + "/ui/barA.png", pos=(681, 900), children=[
            L.sprite("barC", PICTURES + "/ui/barC.png", pos=(260, 20)),
            L.sprite("barB", PICTURES + "/ui/barB.png", pos=(260, 20))]),
    ])
    speed = L._node("QJSpineObjectData", "speedeffect", pos=(260, 360), visible=False,
                    JsonFile={"Path": SKELETONS + "/speedeffect.json"}, Animation="aniIdle", Loop=True, AutoPlay=True)
    nodes = [shake,
             L.panel("clickLayer01", (1963, 358), pos=(-300, 410)),
             L.panel("clickLayer02", (1963, 150), pos=(-300, 260)),
             L.panel("clickLayer03", (1963, 260), pos=(-300, 0)),
             L.sprite("arrow", PICTURES + "/ui/arrow.png", pos=(640, 330), visible=False),
             L.sprite("hand03", "game/p000_general/hand03.png", pos=(700, 300), visible=False),
             speed, ui]
    shake_frames = [(100, (0, 0)), (106, (12, -8)), (112, (-10, 6)), (118, (8, 10)), (124, (-12, -6)),
                    (130, (6, -10)), (136, (-6, 8)), (142, (10, 4)), (148, (-4, -4)), (154, (2, 2)), (160, (0, 0))]
    tracks = [
        L.track("hand03", "Position", [(0, (700, 300)), (40, (700, 400)), (50, (700, 400)), (90, (700, 300))]),
        L.track("hand03", "Alpha", [(0, 255), (30, 255), (40, 0), (50, 255), (80, 255), (90, 0)]),
        L.track("shake", "Position", shake_frames),
    ]
    return L.layout("p009_boating", nodes, tracks=tracks,
                    ranges=[("arrowUp", 0, 40), ("arrowDown", 50, 90), ("crash", 100, 160)])


def boat():
    seats = [L.panel("npc%d" % n, (1, 1), pos=(85 + 100 * (n - 1), 75), scale=(1.6, 1.6)) for n in (1, 2, 3)]
    hull = L.sprite("hull", PICTURES + "/boat/hull.png", pos=(25, 130), children=seats)
    water_back = L._node("QJSpineObjectData", "waterBackSk", pos=(-190, 100),
                         JsonFile={"Path": SKELETONS + "/waterback.json"}, AutoPlay=False)
    water_down = L._node("QJSpineObjectData", "waterDownSk", pos=(25, 95),
                         JsonFile={"Path": SKELETONS + "/waterdown.json"}, AutoPlay=False)
    nodes = [L.panel("boatBack", (1, 1), pos=(-150, 100)), L.panel("boatFront", (1, 1), pos=(200, 100)),
             water_back, water_down, hull,
             L.sprite("shield", PICTURES + "/boat/shield.png", pos=(25, 140), visible=False)]
    tracks = [L.track("hull", "Position", [(0, (25, 130)), (30, (25, 133)), (60, (25, 130))])]
    for n in (1, 2, 3):
        x = 85 + 100 * (n - 1)
        tracks.append(L.track("npc%d" % n, "Position", [(70, (x, 75)), (85, (x, 95)), (100, (x, 75))]))
    return L.layout("p009_boat", nodes, tracks=tracks, ranges=[("boatIdle", 0, 60), ("npcJump", 70, 100)])


def fixture_templates():
    """Templates the course must survive (no lane layer, a part without its lane layer, no corners) and two
    names the sample has no use for."""
    course = [L.panel("line%02dLayer" % n, (1, 1)) for n in range(1, 5)]
    course += [template("gold05", 330, "gold.png", box(60, 60)),
               template("bridgea01", 330, "bridgea.png", box(100, 100, inset=10)),
               template("bridgea01_3", 180, "gatePart.png"),
               template("bridgea01_5", 30, "gatePart.png"),
               template("rock02", 330, "rock.png"),
               template("tree01", 480, "rock.png"),
               template("bridgec01", 330, "bridgeb.png", box(100, 420, inset=10))]
    return L.layout("p009_fixture", [L.panel("moveLayer", L.DESIGN, children=course)])


# ---------------------------------------------------------------- Stages

def play_stage(variant):
    """A tutorial stretch, then about 60 000 of coins, power-ups and blocks, then the finish."""
    entries = ["rock02_1600", "rock03_900", "start01_1500"]
    lanes = [2, 1, 3, 2, 3, 1, 2]
    for block in range(12):
        lane = lanes[(block + variant) % len(lanes)]
        other = lanes[(block + variant + 2) % len(lanes)]
        entries += ["gold%02d_500_10" % lane, "rock%02d_700" % lane, "gold%02d_400_8" % other]
        kind = ("speedup", "magnet", "shield")[(block + variant) % 3]
        entries += ["%s%02d_600" % (kind, other), "gold%02d_200_6" % other]
        if block % 4 == 0:
            entries += ["wood%02d_900" % (1 if lane == 3 else 2), "piera01_800", "fish02_300"]
        elif block % 4 == 1:
            entries += ["bridgeb01_900", "gold02_300_5", "bridgea01_900"]
        else:
            entries += ["rock%02d_800" % other, "rock%02d_0" % lanes[(block + variant + 4) % len(lanes)]]
        entries += ["gold%02d_700_5" % lane]
    course = 0
    for entry in entries[3:]:
        fields = entry.split("_")
        course += int(fields[1]) + (100 * int(fields[2]) if len(fields) > 2 else 0)
    entries.append("finish01_%d" % max(1000, 60000 - course))
    return ",".join(entries)


SCRIPTED = ("rock02_2000,rock03_1500,start01_1500," + ",".join(["rock02_3000"] * 10) + ",finish01_30000")


def stage_file(path, stages):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(P.plist({"stage%02d" % n: text for n, text in stages.items()}))


def main():
    pictures()
    skeletons()
    particles()
    L.write_layout("game/json/p009_boating.json", boating(), ASSETS)
    L.write_layout("game/json/p009_boat.json", boat(), ASSETS)
    stage_file(os.path.join(ASSETS, PICTURES, "p009config.plist"), {n: play_stage(n) for n in range(1, 8)})
    stage_file(os.path.join(TESTS, PICTURES, "p009config.plist"), {n: SCRIPTED for n in range(1, 8)})
    L.write_layout("game/json/p009_fixture.json", fixture_templates(), TESTS)


if __name__ == "__main__":
    main()

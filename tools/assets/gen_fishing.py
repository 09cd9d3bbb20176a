#!/usr/bin/env python3
"""Writes the fishing game's sample assets: its layout, pictures, skeletons, physics shapes and particles.

Run from anywhere: python3 tools/assets/gen_fishing.py
Numbers are design points. The geometry keeps these rules, which the scene's formulas rely on:
- "main", "fish", "bubble" and "model" sit at their parent's origin, unscaled; the layout root is 1363 x 768;
- fish swim in the band y 180..345, under the fish water line 448; the surface is drawn at 458, the bait's
  water line is 468; the river bottom's top (150) stays below the band less the largest fish half-height;
- the bait is heavier than any hooked fish (0.3^2 of its shape's mass), and the hook point (0, -0.6) m lies
  inside the bait's circle near its lowest point;
- the rod tip " lint" lands at (560, 560) in the model, where the bait is authored;
- every part has OPTIONS pictures, icons and (for the bait) shapes.
Every output is a pure function of this file.
"""

import math
import os

import gen_images as I
import gen_layouts as L
import gen_particles as P
import gen_skeletons as S

OPTIONS = 4
FOLDER = "game/p002_fishing"
PARTS = ["boat", "rod", "bait", "bucket"]

WATER_SURFACE = 458
RIVER_BOTTOM = 150
ART_LEFT, ART_RIGHT, ART_TOP = -300, 1663, 1152
TIP = (560, 560)
VELLI_AT = (360, 480)
VELLI_SCALE = 0.5
# Where the rod's grip sits and how it turns at frame 0 of Velli's "aniIdle", found by running the binding:
# the rod is authored there so the static rod-tip body matches the drawn tip.
ROD_GRIP = (372.5, 498.9)
ROD_LENGTH = 200

PART_COLOURS = [(220, 80, 60, 255), (80, 170, 90, 255), (70, 110, 210, 255), (230, 190, 60, 255)]
FISH_COLOURS = [(240, 120, 40), (250, 200, 60), (120, 200, 240), (200, 90, 160), (90, 200, 120),
                (240, 90, 90), (160, 120, 230), (250, 160, 120), (100, 160, 160), (220, 220, 220)]
# The fish's outline at full size: mouth at the origin, body towards +x (the art faces left).
FISH_OUTLINE = [(0, 0), (60, 40), (200, 55), (300, 30), (320, 0), (300, -30), (200, -55), (60, -40)]
FISH_DENSITY = 0.2


def rect(width, height, colour, border=None, inset=0):
    """A filled box, optionally with a darker border of 3 points, clear inside an inset margin."""
    def pixel(x, y):
        if x < inset or y < inset or x >= width - inset or y >= height - inset:
            return I.CLEAR
        if border and (x < inset + 3 or y < inset + 3 or x >= width - inset - 3 or y >= height - inset - 3):
            return border
        return colour
    return I.png_bytes(width, height, pixel)


def darker(colour):
    return tuple(max(0, c - 70) for c in colour[:3]) + (255,)


def disc(size, colour, ring=False):
    radius = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - radius, y + 0.5 - radius)
        if d > radius:
            return I.CLEAR
        if ring and d < radius - 5:
            return I.CLEAR
        return colour
    return I.png_bytes(size, size, pixel)


def pictures():
    write = I.write
    for n in range(1, OPTIONS + 1):
        colour = PART_COLOURS[n - 1]
        write("%s/boat/boat%02d.png" % (FOLDER, n), rect(360, 100, colour, darker(colour)))
        write("%s/boat/boat%02db.png" % (FOLDER, n), rect(360, 50, darker(colour)))
        write("%s/rod/rod%02d.png" % (FOLDER, n), rect(ROD_LENGTH, 8, colour))
        write("%s/bait/bait%02d.png" % (FOLDER, n), disc(24, colour))
        write("%s/bucket/bucket%02da.png" % (FOLDER, n), rect(120, 100, colour, darker(colour)))
        write("%s/bucket/top%02da.png" % (FOLDER, n), rect(130, 20, darker(colour)))
        for part in PARTS:
            write("%s/%s/icon/%sicon%02dA.png" % (FOLDER, part, part, n), rect(100, 100, colour, darker(colour)))
            write("%s/%s/icon/%sicon%02dB.png" % (FOLDER, part, part, n), rect(100, 100, colour, I.WHITE))
    for index, part in enumerate(PARTS):
        colour = PART_COLOURS[index]
        write("%s/board/%sA.png" % (FOLDER, part), rect(120, 110, colour, darker(colour)))
        write("%s/board/%sB.png" % (FOLDER, part), rect(120, 110, colour, I.WHITE))
    write("%s/board/board01.png" % FOLDER, rect(180, 560, (150, 100, 60, 255), (90, 60, 30, 255)))
    write("%s/board/board02.png" % FOLDER, rect(160, 560, (170, 120, 70, 255), (90, 60, 30, 255)))
    write("%s/bar01.png" % FOLDER, rect(200, 24, (60, 60, 60, 255), (20, 20, 20, 255)))
    write("%s/bar02.png" % FOLDER, rect(200, 24, (230, 60, 50, 255)))
    write("%s/circle.png" % FOLDER, disc(64, (255, 255, 255, 255), ring=True))
    write("%s/line.png" % FOLDER, rect(64, 2, (250, 250, 250, 255)))
    write("%s/time.png" % FOLDER, rect(160, 60, (40, 60, 90, 220)))
    write("%s/fishicon.png" % FOLDER, rect(120, 60, (40, 90, 60, 220)))
    write("%s/tips.png" % FOLDER, rect(420, 70, (255, 250, 220, 230), (120, 100, 60, 255)))
    write("%s/grass.png" % FOLDER, I.png_bytes(40, 60, lambda x, y: (60, 160, 60, 255) if abs(x - 20) < (y + 4) / 3
                                               else I.CLEAR))


def layout():
    sprite, panel, text, track = L.sprite, L.panel, L.text, L.track
    art_width = ART_RIGHT - ART_LEFT
    grip_to_tip = (TIP[0] - ROD_GRIP[0], TIP[1] - ROD_GRIP[1])
    rod_turn = -math.degrees(math.atan2(grip_to_tip[1], grip_to_tip[0]))
    rod_scale = math.hypot(*grip_to_tip) / ROD_LENGTH
    model = panel("model", (1, 1), children=[
        sprite("boatA", "%s/boat/boat01.png" % FOLDER, pos=(380, 440)),
        panel("velli", (1, 1), pos=VELLI_AT, scale=(VELLI_SCALE, VELLI_SCALE)),
        sprite("rod", "%s/rod/rod01.png" % FOLDER, anchor=(0, 0.5), pos=ROD_GRIP, scale=(rod_scale, 1),
               RotationSkewX=rod_turn, RotationSkewY=rod_turn,
               children=[panel(" lint", (1, 1), pos=(ROD_LENGTH, 4))]),
        # The bait's origin is its shape's origin; the hook point lies 19.2 below it.
        sprite("bait", "%s/bait/bait01.png" % FOLDER, anchor=(0.5, 0.8), pos=TIP),
        panel("line", (1, 1)),
        sprite("bucket", "%s/bucket/bucket01a.png" % FOLDER, pos=(250, 520), scale=(0.5, 0.5),
               children=[sprite("top", "%s/bucket/top01a.png" % FOLDER, pos=(60, 100))]),
        sprite("boatB", "%s/boat/boat01b.png" % FOLDER, pos=(380, 415)),
    ])
    main = panel("main", L.DESIGN, children=[
        panel("sky", (art_width, ART_TOP - WATER_SURFACE), colour=(150, 210, 250), pos=(ART_LEFT, WATER_SURFACE)),
        panel("water", (art_width, WATER_SURFACE - RIVER_BOTTOM), colour=(40, 110, 190), pos=(ART_LEFT, RIVER_BOTTOM)),
        panel("riverbed", (art_width, RIVER_BOTTOM), colour=(120, 100, 60), pos=(ART_LEFT, 0)),
        sprite("grass01", "%s/grass.png" % FOLDER, anchor=(0.5, 0), pos=(120, RIVER_BOTTOM)),
        sprite("grass02", "%s/grass.png" % FOLDER, anchor=(0.5, 0), pos=(900, RIVER_BOTTOM)),
        sprite("grass03", "%s/grass.png" % FOLDER, anchor=(0.5, 0), pos=(1250, RIVER_BOTTOM)),
        panel("fish", (1, 1)),
        panel("bubble", (1, 1)),
        model,
    ])
    board01 = sprite("board01", "%s/board/board01.png" % FOLDER, pos=(1500, 384), children=[
        sprite(part, "%s/board/%sA.png" % (FOLDER, part), pos=(90, 475 - 130 * i)) for i, part in enumerate(PARTS)])
    board02 = sprite("board02", "%s/board/board02.png" % FOLDER, pos=(1500, 384), children=[
        sprite("icon%02d" % n, "%s/boat/icon/boaticon%02dA.png" % (FOLDER, n), pos=(80, 475 - 130 * (n - 1)))
        for n in range(1, OPTIONS + 1)])
    hints = []
    for n, y in ((1, 650), (2, 650), (3, 650)):
        name = "step%02d" % n
        hints.append(sprite(name, "%s/tips.png" % FOLDER, pos=(681, y), children=[
            text(name, name, font_size=28, colour=(60, 40, 20), pos=(210, 35)),
            sprite(name + "hand", "game/p000_general/hand03.png", anchor=(0, 1), pos=(60, 0))]))
    nodes = [main, board01, board02,
             sprite("time", "%s/time.png" % FOLDER, pos=(1250, 720),
                    children=[text("timetxt", "01:30", font_size=30, pos=(80, 30))]),
             sprite("fishicon", "%s/fishicon.png" % FOLDER, pos=(1060, 720),
                    children=[text("fishtxt", "x00", font_size=30, pos=(60, 30))])] + hints
    tracks = [track(name, "Scale", [(0, (1, 1)), (60, (1.1, 0.9)), (119, (1, 1))])
              for name in ("grass01", "grass02", "grass03")]
    tracks.append(track("step01hand", "Position", [(120, (60, 0)), (179, (260, 0))]))
    return L.layout("p002_fishing", nodes=nodes, tracks=tracks, ranges=[("grass", 0, 119), ("step01", 120, 179)])


def skeletons():
    swim = os.path.join(S.ROOT, "assets", "game", "skeleton", "p002", "swim")
    os.makedirs(swim, exist_ok=True)
    for kind in range(1, 11):
        name = "fish%02d" % kind
        colour = FISH_COLOURS[kind - 1] + (255,)
        S.write_png(os.path.join(swim, name + ".png"), 32, 12, [(0, 0, 32, 12, colour), (2, 4, 3, 3, (20, 20, 20, 255))])
        S.write_atlas(os.path.join(swim, name + ".atlas"), name + ".png", (32, 12),
                      [("body", 0, 0, 32, 12, False, None, None)])
        S.write_json(os.path.join(swim, name + ".json"), {
            "skeleton": {"hash": name, "spine": S.VERSION, "width": 320, "height": 110},
            "bones": [{"name": "root"}, {"name": "body", "parent": "root"}],
            "slots": [{"name": "body", "bone": "body", "attachment": "body"}],
            "skins": {"default": {"body": {"body": S.region(x=160, y=0, w=320, h=110)}}},
            "animations": {"aniIdle": {"bones": {"body": {"scale": [
                {"time": 0, "x": 1, "y": 1}, {"time": 0.5, "x": 0.95, "y": 1.05}, {"time": 1, "x": 1, "y": 1}]}}}},
        })
    diving = os.path.join(S.ROOT, "assets", "game", "skeleton", "p002", "diving01")
    os.makedirs(diving, exist_ok=True)
    S.write_png(os.path.join(diving, "diving01.png"), 16, 8, [(0, 0, 16, 8, (230, 245, 255, 255))])
    S.write_atlas(os.path.join(diving, "diving01.atlas"), "diving01.png", (16, 8),
                  [("drop", 0, 0, 16, 8, False, None, None)])
    S.write_json(os.path.join(diving, "diving01.json"), {
        "skeleton": {"hash": "diving01", "spine": S.VERSION, "width": 80, "height": 40},
        "bones": [{"name": "root"}, {"name": "drop", "parent": "root"}],
        "slots": [{"name": "drop", "bone": "drop", "attachment": "drop"}],
        "skins": {"default": {"drop": {"drop": S.region(x=0, y=20, w=80, h=40)}}},
        "animations": {"aniIdle": {"bones": {"drop": {"scale": [
            {"time": 0, "x": 0.2, "y": 0.2}, {"time": 0.25, "x": 1.2, "y": 1.4}, {"time": 0.5, "x": 0.1, "y": 0.1}]}}}},
    })


def fixture(shape, density, friction, restitution=0.0):
    kind, data = shape
    lines = ["<dict>",
             "<key>density</key><real>%s</real>" % density,
             "<key>friction</key><real>%s</real>" % friction,
             "<key>restitution</key><real>%s</real>" % restitution,
             "<key>filter_categoryBits</key><integer>1</integer>",
             "<key>filter_maskBits</key><integer>65535</integer>",
             "<key>filter_groupIndex</key><integer>0</integer>",
             "<key>isSensor</key><false/>"]
    if kind == "circle":
        (x, y), radius = data
        lines += ["<key>fixture_type</key><string>CIRCLE</string>",
                  "<key>circle</key><dict><key>radius</key><real>%s</real><key>position</key>"
                  "<string>{%s,%s}</string></dict>" % (radius, x, y)]
    else:
        polygons = "".join("<array>%s</array>" % "".join("<string>{%s,%s}</string>" % p for p in polygon)
                           for polygon in data)
        lines += ["<key>fixture_type</key><string>POLYGON</string>",
                  "<key>polygons</key><array>%s</array>" % polygons]
    return "\n".join(lines + ["</dict>"])


def shapes_plist(bodies):
    """bodies: (name, [fixture text]) in the physics-shape editor's format at 32 points per metre."""
    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>", "<key>bodies</key>", "<dict>"]
    for name, fixtures in bodies:
        parts.append("<key>%s</key><dict><key>anchorpoint</key><string>{0,0}</string><key>fixtures</key><array>"
                     % name)
        parts += fixtures
        parts.append("</array></dict>")
    parts += ["</dict>", "<key>metadata</key>",
              "<dict><key>format</key><integer>1</integer><key>ptm_ratio</key><real>32</real></dict>",
              "</dict>", "</plist>", ""]
    return "\n".join(parts).encode("utf-8")


def physics():
    # Four boxes under the fish band: the river bottom (density 0 on a static body).
    boxes = []
    for left in range(-400, 2200, 650):
        right = min(left + 650, 2200)
        boxes.append([(left, 0), (right, 0), (right, RIVER_BOTTOM), (left, RIVER_BOTTOM)])
    bodies = [("RiverBottom", [fixture(("polygon", [box]), 0, 0.5) for box in boxes])]
    # Radius 10 at (0, -10): the hook point 19.2 below the origin lies just inside the lowest point.
    # Each option a little heavier, so the shape a cast used can be told apart.
    bodies += [("bait%02d" % n, [fixture(("circle", ((0, -10), 10)), round(3 + 0.1 * (n - 1), 1), 0.2)])
               for n in range(1, OPTIONS + 1)]
    I.write("%s/physics_file.plist" % FOLDER, shapes_plist(bodies))
    fish = []
    for kind in range(1, 11):
        # Lengths of 0.85 to 1.2 times the outline: unscaled masses of about 3.6 to 7.2 kg.
        f = 0.85 + 0.35 * (kind - 1) / 9.0
        outline = [(round(x * f, 2), round(y * f, 2)) for x, y in FISH_OUTLINE]
        fish.append(("fish%02d" % kind, [fixture(("polygon", [outline]), FISH_DENSITY, 0.3)]))
    I.write("%s/fish/FishShape.plist" % FOLDER, shapes_plist(fish))


def particles():
    burst = dict(P.SPARK, textureFileName="dot.png")
    burst.pop("textureImageData", None)
    P.write("%s/p002correct01.plist" % P.FOLDER, P.plist(dict(burst, startColorRed=0.6, startColorGreen=1.0,
                                                                   startColorBlue=0.6)))
    P.write("%s/p002correct02.plist" % P.FOLDER, P.plist(dict(burst, maxParticles=40, duration=0.2)))
    P.write("%s/p002boat.plist" % P.FOLDER, P.plist(dict(burst, startColorRed=0.7, startColorGreen=0.9,
                                                              startColorBlue=1.0, speed=220.0)))
    struggle = dict(P.SKIP, duration=-1.0, maxParticles=30, speed=60.0, gravityy=80.0, particleLifespan=0.8,
                    startColorRed=0.85, startColorGreen=0.95, startColorBlue=1.0, startParticleSize=14.0)
    P.write("%s/p002struggle.plist" % P.FOLDER, P.plist(struggle))
    # The cheer at a game's end, "finish", is shared; gen_boatrace.py writes it.


def main():
    pictures()
    L.write_layout("game/json/p002_fishing.json", layout())
    skeletons()
    physics()
    particles()


if __name__ == "__main__":
    main()

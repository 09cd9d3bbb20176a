#!/usr/bin/env python3
"""Writes the butterfly game's sample assets: its layout, the butterfly skeleton, the part, wing, icon and found
pictures (also the wings of a fifth kind, which the main map's butterflies wear), the hint circle, the wrong
mark, the net, and the particle "particles/p006_hint.plist".

Run from anywhere: python3 tools/assets/gen_butterflies.py (standard library only; output is a pure function
of this file).
"""

import math
import os

import gen_images as I
import gen_layouts as L
import gen_particles as P
import gen_skeletons as S

KINDS = [1, 2, 3, 4]
COLOURS = {
    1: (235, 70, 70), 2: (250, 160, 40), 3: (245, 225, 60),
    4: (80, 200, 90), 5: (70, 140, 240), 6: (170, 90, 220),
}
PARTS = ["body01", "body02", "chuxuy", "chuxuz", "head"]
FOUND_SIZE = (400, 300)
ICON_SIZE = (72, 54)
# The net's bag sits at the picture's centre, up and right of the handle's end (the anchor), so a swing of
# 110 degrees counter-clockwise lands it 350 points beside where it stood.
NET_SIZE = (240, 658)


def wing_shape(w, h, kind):
    """Inside test of a rounded wing; kinds differ in their notch."""
    def inside(x, y):
        dx, dy = (x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5
        r = dx * dx + dy * dy
        notch = kind % 2 == 0 and abs(dx) < 0.12 and dy > 0.25
        return r < 0.24 and not notch
    return inside


def shaded(colour, kind):
    def pixel(x, y, inside):
        if not inside(x, y):
            return I.CLEAR
        spot = (x // (6 + kind) + y // (6 + kind)) % 2 == 0
        c = tuple(min(255, v + 40) if spot else v for v in colour)
        return c + (255,)
    return pixel


def butterfly_picture(w, h, colour, kind, black=False):
    """A whole butterfly: two wing pairs around a dark body, facing -x."""
    def pixel(x, y):
        cx, cy = x - w / 2, y - h / 2
        if abs(cy) < h * 0.06 and abs(cx) < w * 0.35:
            return (40, 30, 30, 255)
        upper = ((cx + w * 0.12) / (w * 0.3)) ** 2 + ((abs(cy) - h * 0.22) / (h * 0.26)) ** 2 < 1
        lower = ((cx - w * 0.14) / (w * 0.22)) ** 2 + ((abs(cy) - h * 0.2) / (h * 0.2)) ** 2 < 1
        if not (upper or lower):
            return I.CLEAR
        if black:
            return (20, 20, 20, 255)
        spot = ((x * 6 // w) + (y * 6 // h) + kind) % 3 == 0
        c = tuple(min(255, v + 50) if spot else v for v in colour)
        return c + (255,)
    return I.png_bytes(w, h, pixel)


def pictures():
    folder = "game/p006_butterfly/"
    for cloth, tone in (("cloth002", (60, 50, 40)), ("cloth003", (90, 60, 40))):
        for part in PARTS:
            w, h = (12, 12) if part == "head" else (6, 14) if part.startswith("chuxu") else (28, 10)
            I.write(folder + "butterfly/parts/%s_%s.png" % (cloth, part),
                    I.png_bytes(w, h, lambda x, y, t=tone: t + (255,)))
    # The main map's butterflies also wear the wings of a fifth kind.
    for colour, rgb in COLOURS.items():
        for side in ("chibangy", "chibangz"):
            I.write(folder + "butterfly/parts/cloth5_%d_%s.png" % (colour, side),
                    I.png_bytes(32, 28, lambda x, y, f=shaded(rgb, 5), s=wing_shape(32, 28, 5): f(x, y, s)))
    for kind in KINDS:
        for colour, rgb in COLOURS.items():
            for side in ("chibangy", "chibangz"):
                I.write(folder + "butterfly/parts/cloth%d_%d_%s.png" % (kind, colour, side),
                        I.png_bytes(32, 28, lambda x, y, f=shaded(rgb, kind), s=wing_shape(32, 28, kind): f(x, y, s)))
            I.write(folder + "ui/buttefly/butterlfyicon%d_%d.png" % (kind, colour),
                    butterfly_picture(ICON_SIZE[0], ICON_SIZE[1], rgb, kind))
            I.write(folder + "butterfly/%d/%d_%d.png" % (kind, kind, colour),
                    butterfly_picture(FOUND_SIZE[0], FOUND_SIZE[1], rgb, kind))
    I.write(folder + "ui/buttefly/black.png", butterfly_picture(ICON_SIZE[0], ICON_SIZE[1], None, 0, black=True))

    def ring(x, y):
        r = math.hypot(x - 63.5, y - 63.5)
        return (255, 255, 200, 200) if 50 < r < 62 else I.CLEAR
    I.write(folder + "hintcircle.png", I.png_bytes(128, 128, ring))

    def cross(x, y):
        on = abs(x - y) < 7 or abs(x + y - 63) < 7
        return (220, 30, 30, 255) if on and 6 < x < 58 else I.CLEAR
    I.write(folder + "wrong.png", I.png_bytes(64, 64, cross))

    def board(x, y):
        edge = x < 6 or y < 6 or x > 233 or y > 113
        return (120, 80, 40, 255) if edge else (250, 240, 210, 235)
    I.write(folder + "ui/board.png", I.png_bytes(240, 120, board))

    def net(x, y):
        # y = 0 is the top row; the anchor is the bottom-left corner.
        bx, by = NET_SIZE[0] / 2, NET_SIZE[1] / 2
        r = math.hypot(x - bx, y - by)
        if r < 90:
            return (255, 255, 255, 230) if (x // 10 + y // 10) % 2 == 0 or r > 84 else (255, 255, 255, 90)
        # The handle: from the bottom-left corner to the bag's rim.
        hx, hy = x, NET_SIZE[1] - 1 - y
        t = (hx * bx + hy * by) / (bx * bx + by * by)
        if 0 <= t <= 1 and math.hypot(hx - t * bx, hy - t * by) < 5:
            return (140, 90, 40, 255)
        return I.CLEAR
    I.write(folder + "net.png", I.png_bytes(NET_SIZE[0], NET_SIZE[1], net))


def skeleton():
    """About 80 x 60 points, facing -x; the root lies inside the body so a tap on the butterfly's position hits."""
    folder = os.path.join(S.ROOT, "assets", "game", "skeleton", "p006", "butterfly")
    os.makedirs(folder, exist_ok=True)
    # (slot, bone, x, y, w, h, colour) in draw order, wings first.
    pieces = [
        ("chibangz", "wingz", -4, -14, 40, 30, (230, 120, 160, 255)),
        ("chibangy", "wingy", -4, 14, 40, 30, (230, 120, 160, 255)),
        ("body02", "body", 10, 0, 28, 10, (90, 60, 40, 255)),
        ("body01", "body", -6, 0, 24, 12, (70, 50, 40, 255)),
        ("chuxuz", "body", -30, -6, 6, 14, (40, 30, 30, 255)),
        ("chuxuy", "body", -30, 6, 6, 14, (40, 30, 30, 255)),
        ("head", "body", -20, 0, 12, 12, (60, 40, 30, 255)),
    ]
    page_w = sum(p[4] for p in pieces) + 2 * len(pieces)
    page_h = 32
    rects, regions, skin = [], [], {}
    x = 0
    for slot, _, px, py, w, h, colour in pieces:
        rects.append((x, 0, w, h, colour))
        regions.append((slot, x, 0, w, h, False, None, None))
        skin[slot] = {slot: S.region(x=px, y=py, w=w, h=h)}
        x += w + 2
    S.write_png(os.path.join(folder, "butterfly.png"), page_w, page_h, rects)
    S.write_atlas(os.path.join(folder, "butterfly.atlas"), "butterfly.png", (page_w, page_h), regions)
    beat = [{"time": 0, "x": 1, "y": 1}, {"time": 0.25, "x": 1, "y": 0.3}, {"time": 0.5, "x": 1, "y": 1}]
    document = {
        "skeleton": {"hash": "butterfly", "spine": S.VERSION, "width": 80, "height": 60},
        "bones": [{"name": "root"}, {"name": "body", "parent": "root"},
                  {"name": "guangqun", "parent": "root"},
                  {"name": "wingy", "parent": "body"}, {"name": "wingz", "parent": "body"}],
        "slots": [{"name": slot, "bone": bone, "attachment": slot} for slot, bone, *_ in pieces],
        "skins": {"default": skin},
        "animations": {"aniFly": {"bones": {"wingy": {"scale": beat}, "wingz": {"scale": beat}}}},
    }
    S.write_json(os.path.join(folder, "butterfly.json"), document)


def layout():
    w, h = L.DESIGN
    start_points = [("startPoint1", (-80, 250)), ("startPoint2", (-80, 520)),
                    ("startPoint3", (w + 80, 300)), ("startPoint4", (w + 80, 560))]
    # The meadow reaches past the design area, which a wide screen shows beside it.
    meadow = L.panel("meadow", (w + 400, h), colour=(150, 205, 120), pos=(-200, 0))
    content = L.panel("content", L.DESIGN, children=[meadow] + [
        L.panel(name, (1, 1), pos=pos) for name, pos in start_points])
    net = L.sprite("netButtom", "game/p006_butterfly/net.png", anchor=(0, 0), pos=(w / 2, h / 2), visible=False)
    board_out, board_in = (w / 2, h + 80), (w / 2, h - 80)
    slots_x = [w / 2 + 90 * (i - 2) for i in range(5)]
    ui = L.panel("ui", L.DESIGN, children=[
        L.sprite("hintBoard", "game/p006_butterfly/ui/board.png", pos=board_out, children=[
            L.sprite("butterlfyicon", "game/p006_butterfly/ui/buttefly/butterlfyicon1_1.png", pos=(120, 60),
                     scale=(1.5, 1.5))]),
        L.panel("blackbutterfly", (1, 1), children=[
            L.sprite("blackbutterfly%d" % (i + 1), "game/p006_butterfly/ui/buttefly/black.png", pos=(x, 50))
            for i, x in enumerate(slots_x)]),
        L.sprite("butterlfy", "game/p006_butterfly/butterfly/1/1_1.png", pos=(w / 2, h / 2), visible=False),
    ])
    tracks = [
        L.track("hintBoard", "Position", [(0, board_out, 1), (24, board_in), (30, board_in)]),
        L.track("butterlfy", "Position", [(40, (w / 2, h / 2)), (100, (w / 2, h / 2))]),
        L.track("butterlfy", "Scale", [(40, (0.2, 0.2)), (55, (1.1, 1.1)), (65, (1, 1)), (100, (1, 1))]),
        L.track("butterlfy", "Alpha", [(40, 0), (50, 255), (100, 255)]),
        L.track("butterlfy", "VisibleForFrame", [(40, True)]),
        L.track("blackbutterfly", "Scale", [(110, (1, 1)), (140, (1.15, 1.15)), (170, (1, 1))]),
    ]
    ranges = [("ShowHintBoard", 0, 30), ("Find", 40, 100), ("Finsish", 110, 170)]
    return L.layout("p006_butterfly", nodes=[content, net, ui], tracks=tracks, ranges=ranges)


def particles():
    hint = dict(P.SKIP, **{"duration": 0.4, "maxParticles": 20, "gravityy": 0.0, "speed": 90.0,
                           "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 0.7})
    P.write("assets/particles/p006_hint.plist", P.plist(hint))
    # "particles/finish.plist" is shared; gen_boatrace.py writes it.


def main():
    pictures()
    skeleton()
    L.write_layout("game/json/p006_butterfly.json", layout())
    particles()


if __name__ == "__main__":
    main()

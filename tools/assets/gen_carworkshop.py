#!/usr/bin/env python3
"""Writes the car workshop's sample assets under assets/ (standard library only).

Run from anywhere: python3 tools/assets/gen_carworkshop.py
- game/json/p008_car.json: the workshop layout (1363 x 768). Five car places 620 apart on "carSelect", the
  level panel, the lock board and its mask, the four item panels (each a 200 x 520 sprite holding a vertical,
  clipped "ScrollView" of 100 x 100 items 120 apart) in "ZRScrollLayer", "velliPos" and the finishing board.
  Only the panels and "Carboard" carry keyframes; every In range ends where its Out range starts, and frame 0
  shows the panels and the board away.
- game/p008_car/ui/: the level pictures, the ring, the lock boards, the list icons, the panels, arrows,
  placeholders and board; game/p008_car/: the sticker buttons, the frame brush and the wheel hint.
- particles/changeCar.plist: a short burst over the shared dot.png.
The car bodies, wheels, stickers and the car store come from gen_cars.py; the decoration skeletons
(game/skeleton/p008/deco01 to deco12) from gen_mainmap.py; the shared particles "changeItem" and "finish"
and the decoration hint "game/p001_makekite/hint.png" from the tent, boat race and kite generators.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_layouts as L  # noqa: E402
import gen_particles as P  # noqa: E402
import gen_skeletons as S  # noqa: E402
from gen_images import png_bytes, write  # noqa: E402

UI = "game/p008_car/ui/"
COLOURS = [(220, 40, 40), (40, 160, 60), (40, 80, 220), (240, 200, 40), (240, 120, 200), (250, 250, 250)]
ITEM_COUNTS = {"SelectColor": 6, "SelectWheel": 6, "SelectPaster": 12, "SelectDeco": 12}
ICONS = {"SelectColor": "color", "SelectWheel": "wheelIcon", "SelectPaster": "pasterIcon", "SelectDeco": "decoIcon"}
PANEL_IN, PANEL_OUT = (1253, 400), (1800, 400)
BOARD_IN, BOARD_OUT = (681.5, 420), (681.5, 1100)


# ---------------------------------------------------------------- Pictures

def flat(w, h, rgba):
    return png_bytes(w, h, lambda x, y: rgba)


def framed(w, h, fill, border=(60, 60, 60, 255), edge=3):
    def pixel(x, y):
        return border if x < edge or y < edge or x >= w - edge or y >= h - edge else fill
    return png_bytes(w, h, pixel)


def disc(size, rgba, hole=0):
    r = size / 2.0

    def pixel(x, y):
        d = ((x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2) ** 0.5
        return rgba if hole <= d <= r else (0, 0, 0, 0)
    return png_bytes(size, size, pixel)


def premultiplied_dot(size, rgb):
    r = size / 2.0

    def pixel(x, y):
        d = ((x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2) ** 0.5
        a = 255 if d <= r - 1 else 0
        return (rgb[0] * a // 255, rgb[1] * a // 255, rgb[2] * a // 255, a)
    return png_bytes(size, size, pixel)


def arrow(w, h, pointing_left):
    def pixel(x, y):
        tip = x if pointing_left else w - 1 - x
        half = h / 2.0
        return (255, 200, 40, 255) if abs(y + 0.5 - half) <= tip * half / w else (0, 0, 0, 0)
    return png_bytes(w, h, pixel)


def pictures():
    for level in range(1, 6):
        write(UI + "level%d.png" % level, framed(80, 80, (90, 170, 250, 255)))
        write(UI + "lcoklevel%d.png" % level, framed(220, 120, (120 + level * 20, 90, 60, 255)))
    write(UI + "levelProgress03.png", disc(120, (250, 220, 60, 255), hole=44))
    for k, rgb in enumerate(COLOURS, start=1):
        write(UI + "color%d.png" % k, disc(100, rgb + (255,)))
    for k in range(1, 7):
        write(UI + "wheelIcon%d.png" % k, disc(100, (40 * k, 40, 40, 255), hole=16))
    for k in range(1, 13):
        write(UI + "pasterIcon%d.png" % k, framed(100, 100, (250, 20 * k, 120, 255)))
        write(UI + "decoIcon%d.png" % k, framed(100, 100, (20 * k, 200, 120, 255)))
    write(UI + "new.png", flat(30, 20, (255, 60, 60, 255)))
    write(UI + "correct.png", flat(30, 30, (40, 200, 40, 255)))
    write(UI + "panel.png", framed(200, 520, (250, 240, 220, 255)))
    write(UI + "arrowLeft.png", arrow(80, 100, True))
    write(UI + "arrowRight.png", arrow(80, 100, False))
    write(UI + "carback.png", flat(8, 8, (0, 0, 0, 0)))
    write(UI + "bg.png", png_bytes(64, 36, lambda x, y: (150, 210, 240, 255) if y < 24 else (120, 190, 90, 255)))
    write(UI + "bg2_1_81.png", flat(64, 8, (100, 160, 70, 255)))
    write(UI + "mask.png", flat(4, 4, (0, 0, 0, 255)))
    write(UI + "star.png", disc(40, (255, 220, 40, 255)))
    write(UI + "speed.png", framed(80, 24, (120, 200, 255, 255)))
    write(UI + "board.png", framed(600, 360, (255, 250, 235, 255)))
    write(UI + "ok.png", disc(100, (60, 200, 80, 255)))
    write(UI + "cancel.png", disc(100, (220, 70, 60, 255)))
    write("game/p008_car/no_normal.png", disc(40, (230, 60, 60, 255)))
    write("game/p008_car/no_click.png", disc(40, (160, 30, 30, 255)))
    write("game/p008_car/replay1.png", disc(40, (60, 140, 230, 255)))
    write("game/p008_car/replay2.png", disc(40, (30, 80, 160, 255)))
    write("game/p008_car/line_red.png", premultiplied_dot(6, (255, 0, 0)))
    write("game/p008_car/hint2.png", disc(30, (255, 255, 255, 200), hole=10))
    # "game/p001_makekite/hint.png" comes from gen_kite.py.


# ---------------------------------------------------------------- Skeletons and particles

def particles():
    burst = dict(P.SKIP, **{"duration": 0.2, "maxParticles": 30, "gravityy": 0.0})
    P.write(P.FOLDER + "/changeCar.plist", P.plist(dict(burst, startColorRed=0.4, startColorGreen=0.8)))
    # "changeItem" and "finish" are shared; gen_tent.py and gen_boatrace.py write them.


# ---------------------------------------------------------------- Layout

def item_list(panel):
    items = []
    icon = ICONS[panel]
    for k in range(1, ITEM_COUNTS[panel] + 1):
        children = [L.sprite("new", UI + "new.png", pos=(85, 85), visible=False)]
        if panel == "SelectColor":
            children.append(L.sprite("correct", UI + "correct.png", pos=(80, 20), visible=False))
        items.append(L.sprite("item%d" % k, UI + "%s%d.png" % (icon, k), pos=(90, 420 - 120 * (k - 1)),
                              children=children))
    scroll = L._node("ScrollViewObjectData", "ScrollView", pos=(10, 20), Size={"X": 180, "Y": 480},
                     ScrollDirectionType="Vertical", ClipAble=True, children=items)
    return L.sprite(panel, UI + "panel.png", pos=PANEL_OUT, children=[scroll])


def car_place(i):
    return L.panel("car%d" % i, (1, 1), pos=(681.5 + 620 * (i - 1), 150), children=[
        L.sprite("carback", UI + "carback.png", pos=(0, 150), scale=(70, 37.5)),
        L.panel("decoPoints", (1, 1), pos=(2, 204)),
    ])


def info_place(i):
    return L.panel("car%d" % i, (1, 1), pos=(681.5, 700), children=[
        L.sprite("star", UI + "star.png", pos=(-90, 0)),
        L.sprite("speed", UI + "speed.png", pos=(90, 0)),
    ])


def p008_car():
    panels = list(ITEM_COUNTS)
    tracks, ranges = [], []
    for n, panel in enumerate(panels):
        start = 50 * n
        tracks.append(L.track(panel, "Position", [(start, PANEL_OUT), (start + 20, PANEL_IN), (start + 25, PANEL_IN),
                                                  (start + 45, PANEL_OUT)]))
        ranges += [(panel + "In", start, start + 20), (panel + "Out", start + 25, start + 45)]
    tracks.append(L.track("Carboard", "Position", [(200, BOARD_OUT), (220, BOARD_IN), (225, BOARD_IN),
                                                   (245, BOARD_OUT)]))
    ranges += [("CarBoardIn", 200, 220), ("CarBoardOut", 225, 245)]
    return L.layout("p008_car", nodes=[
        L.sprite("bg", UI + "bg.png", pos=(681.5, 384), scale=(1363 / 64.0, 768 / 36.0)),
        L.panel("carSelect", (1, 1), children=[car_place(i) for i in range(1, 6)]),
        L.sprite("bg2_1_81", UI + "bg2_1_81.png", pos=(681.5, 40), scale=(1363 / 64.0, 10)),
        L.sprite("mask", UI + "mask.png", pos=(681.5, 384), scale=(1363 / 4.0, 768 / 4.0)),
        L.sprite("lcoklevel", UI + "lcoklevel2.png", pos=(681.5, 500), children=[
            L.text("Text", "", font_size=28, colour=(255, 255, 255), pos=(110, 60))]),
        L.panel("levelboard", (300, 80), pos=(531.5, 560), scale=(0, 0), children=[
            L.text("Text", "", font_size=28, colour=(40, 40, 40), pos=(150, 40))]),
        L.panel("carinfo", (1, 1), children=[info_place(i) for i in range(1, 6)]),
        L.panel("levelNode", (1, 1), pos=(1120, 700), children=[
            L.sprite("mylevel", UI + "level1.png", pos=(0, 0))]),
        L.sprite("arrowLeft", UI + "arrowLeft.png", pos=(40, 330)),
        L.sprite("arrowRight", UI + "arrowRight.png", pos=(1323, 330)),
        L.panel("ZRScrollLayer", (1, 1), children=[item_list(panel) for panel in panels]),
        L.panel("velliPos", (1, 1), pos=(1040, 150), scale=(0.5, 0.5)),
        L.sprite("Carboard", UI + "board.png", pos=BOARD_OUT, children=[
            L.text("Text", "", font_size=32, colour=(60, 40, 20), pos=(300, 250)),
            L.button("ok", UI + "ok.png", pos=(170, 70)),
            L.button("cancel", UI + "cancel.png", pos=(430, 70)),
        ]),
    ], tracks=tracks, ranges=ranges)


def main():
    pictures()
    particles()
    L.write_layout("game/json/p008_car.json", p008_car())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the sample car store and car pictures under assets/game/p008_car/ (standard library only).

Run from anywhere: python3 tools/assets/gen_cars.py
- carInfo.plist: the shipped car store. Five cars unlocking at levels 1 to 5, land 300, water 200, slide 30,
  colour 1; five increasing open counts per level for wheels, stickers and decorations; the wheel lists
  "1,1,2,2,3" and "1,2,2,3,3"; three deco points per car (decoIds 2, 0 and 12); car 1 carries two stickers
  of paster 3, the other cars none; player level 1, car 1 chosen.
- car/car{1-5}/car{id}_{1-6}.png: bodies, one colour per colour number, with transparent corners so that a
  sticker over a corner shows nothing there.
- car/windows{1-4}.png and the fallback car/windows.png (car 5 has no window picture of its own).
- car/A1.png-E1.png: grass in four columns of alpha 0.1, 0.2, just above 0.2 and 1, for the seat mask.
- car/shadow.png, wheel/wheel{1-7}.png, paster/paster{1-10}.png.
The output is the same on every run.
"""

import os
import plistlib
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_images import png_bytes, write  # noqa: E402

FOLDER = "game/p008_car"
CARS = range(1, 6)
COLOURS = {
    1: (220, 40, 40),
    2: (40, 160, 60),
    3: (40, 80, 220),
    4: (240, 200, 40),
    5: (240, 120, 200),
    6: (250, 250, 250),
}
BODY_W, BODY_H = 48, 24
CORNER = 6


def store():
    values = {}
    for car in CARS:
        values[f"carInfo{car}"] = f"{car},300,200,30,1"
        values[f"carDeco{car}"] = "-12,20,2:0,22,0:12,20,12"
        values[f"pasterInfo{car}"] = ""
    values["pasterInfo1"] = "1,3,0,0,12,12,1,1:2,3,15,15,30,12,0.5,0.5"
    values["levelWheelType"] = "1,2,3,4,5"
    values["levelPasterType"] = "2,4,6,8,10"
    values["levelDecoType"] = "1,3,5,7,9"
    values["wheelInfo1"] = "1,1,2,2,3"
    values["wheelInfo2"] = "1,2,2,3,3"
    values["playerLevel"] = 1
    values["curcarIndex"] = 1
    return plistlib.dumps(values, fmt=plistlib.FMT_XML, sort_keys=True)


def body(colour):
    r, g, b = COLOURS[colour]

    def pixel(x, y):
        in_corner = (x < CORNER or x >= BODY_W - CORNER) and (y < CORNER or y >= BODY_H - CORNER)
        return (0, 0, 0, 0) if in_corner else (r, g, b, 255)
    return png_bytes(BODY_W, BODY_H, pixel)


def grass(x, y):
    alphas = (26, 51, 52, 255)  # 0.1, 0.2, just above 0.2, opaque
    return (60, 200, 60, alphas[min(x // 4, 3)])


def main():
    write(f"{FOLDER}/carInfo.plist", store())
    for car in CARS:
        for colour in COLOURS:
            write(f"{FOLDER}/car/car{car}/car{car}_{colour}.png", body(colour))
    for car in range(1, 5):
        write(f"{FOLDER}/car/windows{car}.png", png_bytes(12, 8, lambda x, y: (160, 220, 255, 200)))
    write(f"{FOLDER}/car/windows.png", png_bytes(12, 8, lambda x, y: (200, 230, 255, 200)))
    for car in CARS:
        write(f"{FOLDER}/car/{chr(64 + car)}1.png", png_bytes(16, 4, grass))
    write(f"{FOLDER}/car/shadow.png", png_bytes(32, 4, lambda x, y: (0, 0, 0, 96)))
    for wheel in range(1, 8):
        shade = 20 * wheel
        write(f"{FOLDER}/wheel/wheel{wheel}.png",
              png_bytes(10, 10, lambda x, y, s=shade: (s, s, s, 255) if x != 4 else (255, 255, 255, 255)))
    for paster in range(1, 11):
        tint = 25 * paster
        write(f"{FOLDER}/paster/paster{paster}.png", png_bytes(8, 8, lambda x, y, t=tint: (t, 255 - t, 128, 255)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the sample pictures, the sprite sheet and the movie placeholder under assets/ (standard library only).

Run from anywhere: python3 tools/assets/gen_images.py
Every output is a pure function of this file, so running it twice gives identical bytes.
"""

import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def png_bytes(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), y = 0 at the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def write(relative, data):
    """Writes bytes, or text, at relative under assets/."""
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb" if isinstance(data, bytes) else "w") as out:
        out.write(data)


def rgba(colour, alpha=255):
    """An (r, g, b) colour with its alpha."""
    return (colour[0], colour[1], colour[2], alpha)


def ellipse(width, height, fill, border=None, alpha=255, rim=0.8):
    """The ellipse that fills the picture, clear outside; with a border, the ring past rim (of the squared
    normalised radius) takes the border colour."""
    cx, cy = (width - 1) / 2.0, (height - 1) / 2.0

    def pixel(x, y):
        d = ((x - cx) / (width / 2.0)) ** 2 + ((y - cy) / (height / 2.0)) ** 2
        if d > 1.0:
            return (0, 0, 0, 0)
        if border is not None and d > rim:
            return rgba(border, alpha)
        return rgba(fill, alpha)
    return png_bytes(width, height, pixel)


def box(width, height, fill, border=None, edge=3, alpha=255):
    """A filled rectangle; with a border, the outer edge pixels take the border colour."""
    def pixel(x, y):
        if border is not None and (x < edge or y < edge or x >= width - edge or y >= height - edge):
            return rgba(border, alpha)
        return rgba(fill, alpha)
    return png_bytes(width, height, pixel)


RED = (255, 0, 0, 255)
GREEN = (0, 255, 0, 255)
BLUE = (0, 0, 255, 255)
WHITE = (255, 255, 255, 255)
YELLOW = (255, 255, 0, 255)
CYAN = (0, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def quadrants(x, y):
    # Top left red, top right green, bottom left blue, bottom right white.
    if y < 4:
        return RED if x < 4 else GREEN
    return BLUE if x < 4 else WHITE


def nine_patch(x, y):
    # 4-pixel red corners, green edges, blue centre.
    edge_x = x < 4 or x >= 8
    edge_y = y < 4 or y >= 8
    if edge_x and edge_y:
        return RED
    if edge_x or edge_y:
        return GREEN
    return BLUE


def stencil(x, y):
    # Left half barely there (alpha 38 ~ 0.15), right half half-covered (alpha 128), a clear top row band.
    if y < 8:
        return CLEAR
    return (255, 255, 255, 38) if x < 16 else (255, 255, 255, 128)


def sheet(x, y):
    # Frames: "red.png" (0,0,16,16), "green.png" (16,0,16,16), "arrow.png" (32,0) stored turned clockwise:
    # upright 8 wide and 16 high, yellow top half and cyan bottom half; turned, the top lies on the right.
    if x < 16 and y < 16:
        return RED
    if x < 32 and y < 16:
        return GREEN
    if x < 48 and y < 8:
        return YELLOW if x >= 40 else CYAN
    return CLEAR


def texels(x, y):
    # 4 x 4: left half opaque red, top right texels of alpha 1 (green), bottom right alpha 0 with blue kept
    # under it (a straight-alpha file).
    if x < 2:
        return RED
    if y < 2:
        return (0, 255, 0, 1)
    return (0, 0, 255, 0)


SHEET_PLIST = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>red.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{16,16}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{16,16}}</string>
            <key>sourceSize</key><string>{16,16}</string>
        </dict>
        <key>green.png</key>
        <dict>
            <key>frame</key><string>{{16,0},{16,16}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{16,16}}</string>
            <key>sourceSize</key><string>{16,16}</string>
        </dict>
        <key>arrow.png</key>
        <dict>
            <key>frame</key><string>{{32,0},{8,16}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceColorRect</key><string>{{0,0},{8,16}}</string>
            <key>sourceSize</key><string>{8,16}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>size</key><string>{64,16}</string>
        <key>textureFileName</key><string>sheet.png</string>
    </dict>
</dict>
</plist>
"""


def boat(x, y):
    # A hull across the lower half, clear above it.
    return (150, 90, 40, 255) if y >= 24 else CLEAR


def velli_boat(x, y):
    # Velli's own boat: the walkers' hull in another colour.
    return (60, 120, 200, 255) if y >= 24 else CLEAR


def map_pictures():
    """The walkers' boat on the main map, and Velli's."""
    write("game/p101_main/boat.png", png_bytes(64, 48, boat))
    write("game/p101_main/boat02.png", png_bytes(64, 48, velli_boat))


def kite_shape(number):
    # A diamond, narrower for each shape, clear outside it.
    inset = 2 * (number - 1)

    def pixel(x, y):
        inside = abs(x - 15.5) + abs(y - 15.5) <= 16 - inset
        return WHITE if inside else CLEAR
    return pixel


def kite_pictures():
    """The kite's shapes (transparent outside the body), materials, wings and string."""
    # Every shape, material and wing kind the kite workshop can store.
    for number in range(1, 6):
        write("game/p001_kite_side/main/Smain%02dA.png" % number, png_bytes(32, 32, kite_shape(number)))
    for number, colour in enumerate((RED, GREEN, BLUE, YELLOW, CYAN, WHITE), start=1):
        write("game/p001_kite_side/figure/Sfigure%02d.png" % number, png_bytes(32, 32, lambda x, y: colour))
    for number, colour in enumerate((YELLOW, CYAN, RED, GREEN, BLUE, WHITE), start=1):
        write("game/p001_kite_side/wing/Swing%02d.png" % number, png_bytes(12, 8, lambda x, y: colour))
    # The string: one segment 100 wide, stretched from Velli to the kite.
    write("game/p001_kite_side/line.png", png_bytes(100, 1, lambda x, y: WHITE))


def hand(x, y):
    # The hint hand, pointing up-left from its top-left anchor: a finger over a palm, skin on clear.
    skin = (250, 205, 165, 255)
    if x < 14 and y < 30:
        return skin if 4 <= x < 14 and y >= 2 else CLEAR
    return skin if 4 <= x < 44 and 26 <= y < 62 else CLEAR


def main():
    map_pictures()
    kite_pictures()
    write("base/none.png", png_bytes(2, 2, lambda x, y: CLEAR))
    write("render/quadrants.png", png_bytes(8, 8, quadrants))
    write("render/white.png", png_bytes(32, 32, lambda x, y: WHITE))
    write("render/half_red.png", png_bytes(8, 8, lambda x, y: (255, 0, 0, 128)))
    write("render/nine.png", png_bytes(12, 12, nine_patch))
    write("render/stencil.png", png_bytes(32, 32, stencil))
    write("render/sheet.png", png_bytes(64, 16, sheet))
    write("render/sheet.plist", SHEET_PLIST.encode("utf-8"))
    write("render/texels.png", png_bytes(4, 4, texels))
    # A picture with its "_blink" variant; the base name has no "_" of its own.
    write("render/tip.png", png_bytes(8, 8, lambda x, y: YELLOW))
    write("render/tip_blink.png", png_bytes(8, 8, lambda x, y: CYAN))
    write("render/broken.png", b"\x89PNG\r\n\x1a\nnot really a picture")
    # Nothing here decodes the intro movie: an MP4 file-type box alone names the format.
    write("movie/cg.mp4", struct.pack(">I", 24) + b"ftypisom" + struct.pack(">I", 0x200) + b"isomiso2")
    write("game/p000_general/hand03.png", png_bytes(48, 64, hand))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the framework's sample pictures under assets/ (standard library only).

Run from anywhere: python3 tools/assets/gen_framework_images.py
Each picture is one flat colour, so the tests can tell them apart by size and by pixel. Every output is a
pure function of this file. The base names carry no "_" of their own: the suffix operations cut from the
suffix's last occurrence.
"""

import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def png_bytes(width, height, rgba):
    row = b"\x00" + bytes(rgba) * width  # filter: none
    raw = row * height

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# (path, width, height, colour)
PICTURES = [
    ("framework/a.png", 8, 8, (255, 0, 0, 255)),
    ("framework/a_sel.png", 12, 10, (0, 255, 0, 255)),
    ("framework/pressed.png", 6, 6, (0, 0, 255, 255)),
    ("framework/disabled.png", 4, 4, (128, 128, 128, 255)),
    ("button/menu.png", 16, 16, (255, 255, 0, 255)),
    ("button/menu_opened.png", 16, 16, (255, 128, 0, 255)),
    ("button/music_def_on.png", 16, 16, (0, 200, 80, 255)),
    ("button/music_def_off.png", 16, 16, (200, 0, 80, 255)),
    # The snapshot dialog's frame, close node, buttons and their icons (which stick out of the buttons).
    ("snapshot/bg.png", 560, 440, (250, 246, 232, 255)),
    ("snapshot/close.png", 48, 48, (220, 60, 60, 255)),
    ("snapshot/button.png", 120, 48, (90, 160, 230, 255)),
    ("snapshot/share.png", 56, 56, (255, 200, 40, 255)),
    ("snapshot/email.png", 56, 56, (120, 210, 90, 255)),
    ("snapshot/photos.png", 56, 56, (230, 120, 200, 255)),
    # The loading scene's backdrop and the two curtain halves, together wider than the widest window.
    ("loading/backdrop.png", 1800, 768, (40, 90, 60, 255)),
    ("loading/icon.png", 96, 96, (250, 220, 90, 255)),
    ("loading/curtain.png", 900, 768, (170, 30, 40, 255)),
    # The scene base's buttons, the app icon (watermark and capture badge) and the next button's hint ring.
    ("button/back.png", 80, 80, (240, 140, 40, 255)),
    # The next button, also the skip picture shown over the intro movie.
    ("button/next.png", 100, 80, (60, 200, 120, 255)),
    ("button/nexthint.png", 120, 120, (255, 255, 255, 200)),
    ("button/home.png", 72, 72, (70, 130, 230, 255)),
    ("button/music_on.png", 72, 72, (40, 190, 90, 255)),
    ("button/music_off.png", 72, 72, (190, 40, 90, 255)),
    ("button/camera.png", 72, 72, (120, 120, 220, 255)),
    ("button/rate.png", 72, 72, (250, 210, 40, 255)),
    ("button/moregame.png", 72, 72, (200, 90, 220, 255)),
    # The home scene's corner buttons and its start button.
    ("button/forParents.png", 120, 56, (250, 160, 60, 255)),
    ("button/uiButton014.png", 72, 72, (80, 170, 240, 255)),
    ("button/uiButton015.png", 72, 72, (60, 200, 110, 255)),
    ("button/uiButton016.png", 72, 72, (200, 70, 100, 255)),
    ("button/moreoppo.png", 72, 72, (60, 190, 130, 255)),
    ("p201_home/start.png", 240, 110, (250, 200, 40, 255)),
    ("appIcon.png", 96, 96, (255, 120, 160, 255)),
    # The countdown's numbers.
    ("countdown/three.png", 180, 180, (230, 70, 70, 255)),
    ("countdown/two.png", 180, 180, (240, 170, 40, 255)),
    ("countdown/one.png", 180, 180, (70, 190, 90, 255)),
    # The info dialog's frame, entries and close node.
    ("info/bg.png", 640, 440, (250, 246, 232, 255)),
    ("info/entry.png", 420, 80, (90, 160, 230, 255)),
    ("info/close.png", 56, 56, (220, 60, 60, 255)),
    # The finish popup's frame, its hearts and the OK button.
    ("game/p021_finish/bg.png", 960, 640, (250, 240, 210, 255)),
    ("game/p021_finish/heart.png", 64, 56, (230, 50, 80, 255)),
    ("game/p021_finish/ok.png", 140, 80, (80, 190, 90, 255)),
]
# The games' name pictures, one colour each.
PICTURES += [("game/p021_finish/gamename%02d.png" % n, 360, 72, (40 + 18 * n, 90, 240 - 16 * n, 255))
             for n in range(1, 12)]


def main():
    for relative, width, height, colour in PICTURES:
        path = os.path.join(ROOT, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(png_bytes(width, height, colour))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the friends' costume pictures under assets/ (standard library only).

Run from anywhere: python3 tools/assets/gen_friends.py (after gen_skeletons.py, whose slot table it reads).
Each picture is one flat colour per number, so a test can tell the numbers apart by pixel:
- cloth and hat 1 to 3: "game/p031_costume/npc/<name>/clothesside/clothNN_<slot>.png" for every attached
  slot of the friends' skeletons, plus "handl", a slot without a setup attachment (the dressing skips it);
  cloth 3 has no "legr" nor "body02" picture and hat 3 no "glasses", so those slots are left empty;
- "game/p031_costume/shadow.png".
The items the friends hold ("game/p031_costume/item/image/itemNN_item01|item02.png") and the shadow
"game/skeleton/npc/dy.png" are Velli's too: gen_costumes.py writes them.
Region pictures are 4 x 4 (a region stretches its picture); mesh pictures have exactly their region's size.
Every output is a pure function of this file and the slot table.
"""

import os
import sys

# The slot table is imported; no bytecode cache is left in the tools folder.
sys.dont_write_bytecode = True
from gen_skeletons import FRIENDS, FRIEND_SLOTS, ROOT, write_png

ASSETS = os.path.join(ROOT, "assets")
CLOTH_COLOURS = {1: (200, 40, 40, 255), 2: (40, 200, 40, 255), 3: (40, 40, 200, 255)}
HAT_SLOTS = ("hat", "hat01", "hat02", "glasses")
MISSING = {(3, "legr"), (3, "body02"), (3, "glasses")}
REGION_PICTURE = 4


def flat(relative, width, height, colour):
    path = os.path.join(ASSETS, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_png(path, width, height, [(0, 0, width, height, colour)])


def friend_costumes(name):
    folder = "game/p031_costume/npc/%s/clothesside" % name
    for number, colour in CLOTH_COLOURS.items():
        for slot, _, kind, w, h, _, _ in FRIEND_SLOTS:
            if (number, slot) in MISSING or (kind is None and slot != "handl"):
                continue
            if kind == "mesh":
                flat("%s/cloth%02d_%s.png" % (folder, number, slot), w, h, colour)
            elif slot != "diying" and not slot.startswith("item"):
                flat("%s/cloth%02d_%s.png" % (folder, number, slot), REGION_PICTURE, REGION_PICTURE, colour)


def shared_pictures():
    flat("game/p031_costume/shadow.png", 16, 4, (0, 0, 0, 96))


def main():
    for name in FRIENDS:
        friend_costumes(name)
    shared_pictures()


if __name__ == "__main__":
    main()

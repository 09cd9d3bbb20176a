#!/usr/bin/env python3
"""Writes the sample tiled map: 40 x 30 tiles of 32 x 32 points (1280 x 960), orthogonal TMX.

Run from anywhere: python3 tools/assets/gen_maps.py
The "ground" layer is base64 + zlib; its tile kinds carry the road type in the property "type": the left
bank, the river and the right bank run from top to bottom, and the top row is plain ground without a type.
One tile of the bottom row is stored horizontally flipped, so readers must mask the flip bits.
Object groups "building", "npc" and "port" name the places the walkers use. Output is the same on every run.
"""

import base64
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUTPUT = "assets/game/p101_main/main.tmx"

WIDTH, HEIGHT, TILE = 40, 30, 32
FLIPPED_HORIZONTALLY = 0x80000000
# Local tile ids of the tileset (GID = id + 1) and their road types.
KINDS = [(0, "leftRoad"), (1, "rightRoad"), (2, "river"), (3, None)]
RIVER_COLUMNS = range(16, 22)

# (group, name, x, y, width, height, int properties): TMX coordinates, y down from the top of the map.
OBJECTS = [
    ("building", "building_tent", 160, 96, 64, 64, {"gameNo": 5, "itemNo": 1}),
    ("building", "building_kite", 960, 192, 64, 64, {"gameNo": 1, "itemNo": 2}),
    ("npc", "idle00", 96, 480, 0, 0, {}),
    ("npc", "idle01", 320, 640, 0, 0, {}),
    ("npc", "idle10", 1056, 512, 0, 0, {}),
    ("port", "leftport1", 480, 416, 0, 0, {}),
    ("port", "leftboat1", 544, 416, 0, 0, {}),
    ("port", "rightport1", 736, 416, 0, 0, {}),
    ("port", "rightboat1", 672, 416, 0, 0, {}),
    ("port", "leftport2", 480, 608, 0, 0, {}),
    ("port", "leftboat2", 544, 608, 0, 0, {}),
    ("port", "rightport2", 736, 608, 0, 0, {}),
    ("port", "rightboat2", 672, 608, 0, 0, {}),
]


def ground_gid(column, row):
    if row == 0:
        return 4
    if column in RIVER_COLUMNS:
        gid = 3
    elif column < RIVER_COLUMNS.start:
        gid = 1
    else:
        gid = 2
    if row == HEIGHT - 1 and column == 0:
        gid |= FLIPPED_HORIZONTALLY
    return gid


def layer_data():
    gids = [ground_gid(c, r) for r in range(HEIGHT) for c in range(WIDTH)]
    raw = b"".join(struct.pack("<I", g) for g in gids)
    return base64.b64encode(zlib.compress(raw, 9)).decode("ascii")


def tmx():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<map version="1.2" orientation="orthogonal" renderorder="right-down" width="{WIDTH}" '
        f'height="{HEIGHT}" tilewidth="{TILE}" tileheight="{TILE}">',
        f' <tileset firstgid="1" name="ground" tilewidth="{TILE}" tileheight="{TILE}" tilecount="4" columns="4">',
        f'  <image source="ground.png" width="{4 * TILE}" height="{TILE}"/>',
    ]
    for tile_id, road in KINDS:
        if road:
            lines.append(f'  <tile id="{tile_id}"><properties><property name="type" value="{road}"/>'
                         '</properties></tile>')
    lines += [
        " </tileset>",
        f' <layer name="ground" width="{WIDTH}" height="{HEIGHT}">',
        f'  <data encoding="base64" compression="zlib">{layer_data()}</data>',
        " </layer>",
    ]
    object_id = 1
    for group in ("building", "npc", "port"):
        lines.append(f' <objectgroup name="{group}">')
        for g, name, x, y, w, h, props in OBJECTS:
            if g != group:
                continue
            size = f' width="{w}" height="{h}"' if w or h else ""
            if props:
                lines.append(f'  <object id="{object_id}" name="{name}" x="{x}" y="{y}"{size}>')
                lines.append("   <properties>")
                for key, value in props.items():
                    lines.append(f'    <property name="{key}" type="int" value="{value}"/>')
                lines.append("   </properties>")
                lines.append("  </object>")
            else:
                lines.append(f'  <object id="{object_id}" name="{name}" x="{x}" y="{y}"{size}/>')
            object_id += 1
        lines.append(" </objectgroup>")
    lines.append("</map>")
    return "\n".join(lines) + "\n"


def main():
    path = os.path.join(ROOT, OUTPUT)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(tmx())
    print(f"wrote {OUTPUT}")


if __name__ == "__main__":
    main()

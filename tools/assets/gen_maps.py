#!/usr/bin/env python3
"""Writes the tiled maps: the main map of the site and the 40 x 30 test map of the engine's TMX reader.

Run from anywhere: python3 tools/assets/gen_maps.py
Both are orthogonal TMX maps with 32 x 32 tiles whose tile kinds carry the road type in the property "type".
Object groups "building", "npc" and "port" name the places the walkers use. Output is the same on every run.

Main map (assets/game/p101_main/main.tmx), 64 x 24 tiles, "ground" in CSV: the left bank, a river band
running the full height and the right bank. The top row is plain ground without a type; blocked patches
("tree") lie away from the river, and each bank keeps an open strip along the water, so no path between two
places of one bank is shorter through the river. A few cells are empty.

Test map (tests/platform/nodes/data/grid40x30.tmx), 40 x 30 tiles, "ground" in base64 + zlib: the left bank,
the river and the right bank run from top to bottom, and the top row is plain ground without a type. One
tile of the bottom row is stored horizontally flipped, so readers must mask the flip bits.
"""

import base64
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TILE = 32
FLIPPED_HORIZONTALLY = 0x80000000

# GIDs (local tile id + 1) of the main map's tileset.
LEFT, RIGHT, RIVER, TREE, PLAIN = 1, 2, 3, 4, 5
MAIN_KINDS = [(0, "leftRoad"), (1, "rightRoad"), (2, "river"), (3, "tree"), (4, None)]
MAIN_WIDTH, MAIN_HEIGHT = 64, 24
MAIN_RIVER = range(30, 34)
# (first column, first row, last column, last row), inclusive.
MAIN_TREES = [(8, 6, 11, 8), (18, 14, 21, 17), (42, 5, 45, 7), (52, 13, 55, 16)]
MAIN_EMPTY = [(10, 22), (11, 22), (50, 22)]


def centre(column, row):
    return column * TILE + TILE // 2, row * TILE + TILE // 2


def point(group, name, column, row, props=None):
    x, y = centre(column, row)
    return (group, name, x, y, 0, 0, props or {})


MAIN_BUILDINGS = [
    ("building_kite", 4, 3, 1),
    ("building_fishing", 26, 4, 2),
    ("building_bbq", 14, 10, 3),
    ("building_picnic", 5, 18, 4),
    ("building_tent", 15, 20, 5),
    ("building_butterfly", 24, 12, 6),
    ("building_hide", 38, 3, 7),
    ("building_car", 48, 10, 8),
    ("building_boat", 37, 20, 9),
    ("building_fruit", 58, 4, 10),
    ("building_bonfire", 59, 19, 11),
    ("building_costume", 46, 18, 31),
]

# The tent's item number 2 opens the tent game with data 12 (item + 10).
MAIN_OBJECTS = (
    [point("building", name, c, r, {"gameNo": game, "itemNo": 2 if name == "building_tent" else i + 1})
     for i, (name, c, r, game) in enumerate(MAIN_BUILDINGS)]
    + [
        point("npc", "idle11", 7, 12), point("npc", "idle12", 9, 12),
        point("npc", "idle21", 20, 6), point("npc", "idle22", 22, 6),
        point("npc", "idle31", 40, 12), point("npc", "idle32", 42, 12),
        point("npc", "idle41", 54, 9), point("npc", "idle42", 56, 9),
        point("npc", "talk1", 12, 20),
    ]
    + [
        point("port", "leftport1", 29, 8), point("port", "leftboat1", 30, 8),
        point("port", "rightport1", 34, 8), point("port", "rightboat1", 33, 8),
        point("port", "leftport2", 29, 16), point("port", "leftboat2", 30, 16),
        point("port", "rightport2", 34, 16), point("port", "rightboat2", 33, 16),
    ]
)


def main_gid(column, row):
    if row == 0:
        return PLAIN
    if (column, row) in MAIN_EMPTY:
        return 0
    for c0, r0, c1, r1 in MAIN_TREES:
        if c0 <= column <= c1 and r0 <= row <= r1:
            return TREE
    if column in MAIN_RIVER:
        return RIVER
    return LEFT if column < MAIN_RIVER.start else RIGHT


def main_data():
    rows = [",".join(str(main_gid(c, r)) for c in range(MAIN_WIDTH)) for r in range(MAIN_HEIGHT)]
    return '  <data encoding="csv">\n' + ",\n".join(rows) + "\n  </data>"


# The test map.
TEST_WIDTH, TEST_HEIGHT = 40, 30
TEST_KINDS = [(0, "leftRoad"), (1, "rightRoad"), (2, "river"), (3, None)]
TEST_RIVER = range(16, 22)

# (group, name, x, y, width, height, int properties): TMX coordinates, y down from the top of the map.
TEST_OBJECTS = [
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


def test_gid(column, row):
    if row == 0:
        return 4
    if column in TEST_RIVER:
        gid = 3
    elif column < TEST_RIVER.start:
        gid = 1
    else:
        gid = 2
    if row == TEST_HEIGHT - 1 and column == 0:
        gid |= FLIPPED_HORIZONTALLY
    return gid


def test_data():
    gids = [test_gid(c, r) for r in range(TEST_HEIGHT) for c in range(TEST_WIDTH)]
    raw = b"".join(struct.pack("<I", g) for g in gids)
    encoded = base64.b64encode(zlib.compress(raw, 9)).decode("ascii")
    return f'  <data encoding="base64" compression="zlib">{encoded}</data>'


def tmx(width, height, kinds, data, objects):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<map version="1.2" orientation="orthogonal" renderorder="right-down" width="{width}" '
        f'height="{height}" tilewidth="{TILE}" tileheight="{TILE}">',
        f' <tileset firstgid="1" name="ground" tilewidth="{TILE}" tileheight="{TILE}" tilecount="{len(kinds)}" '
        f'columns="{len(kinds)}">',
        f'  <image source="ground.png" width="{len(kinds) * TILE}" height="{TILE}"/>',
    ]
    for tile_id, road in kinds:
        if road:
            lines.append(f'  <tile id="{tile_id}"><properties><property name="type" value="{road}"/>'
                         '</properties></tile>')
    lines += [
        " </tileset>",
        f' <layer name="ground" width="{width}" height="{height}">',
        data,
        " </layer>",
    ]
    object_id = 1
    for group in ("building", "npc", "port"):
        lines.append(f' <objectgroup name="{group}">')
        for g, name, x, y, w, h, props in objects:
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


def write(relative, text):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    print(f"wrote {relative}")


def main():
    write("assets/game/p101_main/main.tmx",
          tmx(MAIN_WIDTH, MAIN_HEIGHT, MAIN_KINDS, main_data(), MAIN_OBJECTS))
    write("tests/platform/nodes/data/grid40x30.tmx",
          tmx(TEST_WIDTH, TEST_HEIGHT, TEST_KINDS, test_data(), TEST_OBJECTS))


if __name__ == "__main__":
    main()

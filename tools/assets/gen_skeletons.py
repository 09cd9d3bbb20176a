#!/usr/bin/env python3
"""Writes the fixture and sample skeletons (skeleton JSON 3.7, text atlas, PNG page).

Every root bone stands at (0, 0). Run from anywhere; paths are relative to the repository root.
Standard library only, so the output is reproducible on any machine.
"""

import json
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
VERSION = "3.7.94"


def write_png(path, width, height, rects):
    """RGBA page, transparent except the given (x, y, w, h, (r, g, b, a)) rectangles; row 0 is the top."""
    pixels = bytearray(width * height * 4)
    for x0, y0, w, h, colour in rects:
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                at = (y * width + x) * 4
                pixels[at:at + 4] = bytes(colour)
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def write_atlas(path, page, size, regions, leading_empty_line=True):
    """regions: (name, x, y, w, h, rotate, orig, offset) with orig/offset None for untrimmed."""
    lines = [""] if leading_empty_line else []
    lines += [page, "size: %d,%d" % size, "format: RGBA8888", "filter: Linear,Linear", "repeat: none"]
    for name, x, y, w, h, rotate, orig, offset in regions:
        lines += [name, "  rotate: %s" % ("true" if rotate else "false"), "  xy: %d, %d" % (x, y),
                  "  size: %d, %d" % (w, h), "  orig: %d, %d" % (orig or (w, h)),
                  "  offset: %d, %d" % (offset or (0, 0)), "  index: -1"]
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def write_json(path, document):
    with open(path, "w") as out:
        json.dump(document, out, indent=1)
        out.write("\n")


def region(x=0, y=0, w=16, h=16, **extra):
    item = {"x": x, "y": y, "width": w, "height": h}
    item.update(extra)
    return item


def fixture(folder):
    """Small skeleton for the runtime tests: regions (one trimmed, one rotated), plain, weighted and linked
    meshes, a bounding box, two skins over a default one, events and animations of every timeline kind."""
    regions = [
        ("body", 0, 0, 16, 16, False, None, None),
        ("arm", 16, 0, 16, 8, False, (16, 16), (0, 4)),
        ("cape_red", 32, 0, 16, 16, False, None, None),
        ("cape_blue", 48, 0, 16, 16, False, None, None),
        ("hat_red", 0, 16, 16, 16, False, None, None),
        ("hat_blue", 16, 16, 16, 16, False, None, None),
        ("eye_open", 32, 16, 8, 8, False, None, None),
        ("eye_closed", 40, 16, 8, 8, False, None, None),
        ("rot", 0, 32, 16, 8, True, None, None),
        ("tail", 32, 32, 16, 16, False, None, None),
    ]
    colours = [(255, 255, 255, 255), (255, 0, 0, 255), (200, 0, 0, 255), (0, 0, 200, 255), (255, 64, 64, 255),
               (64, 64, 255, 255), (255, 255, 0, 255), (128, 128, 0, 255), (0, 255, 0, 255), (0, 255, 255, 255)]
    rects = []
    for (name, x, y, w, h, rotate, _, _), colour in zip(regions, colours):
        rects.append((x, y, h if rotate else w, w if rotate else h, colour))
    write_png(os.path.join(folder, "fixture.png"), 64, 64, rects)
    write_atlas(os.path.join(folder, "fixture.atlas"), "fixture.png", (64, 64), regions)
    # The same atlas starting directly with the page name.
    write_atlas(os.path.join(folder, "fixture_compact.atlas"), "fixture.png", (64, 64), regions,
                leading_empty_line=False)

    document = {
        "skeleton": {"hash": "fixture", "spine": VERSION, "width": 52, "height": 34},
        "bones": [
            {"name": "root"},
            {"name": "body", "parent": "root", "y": 10},
            {"name": "arm", "parent": "body", "x": 20, "rotation": 90},
            {"name": "tail", "parent": "root", "x": -20},
        ],
        "slots": [
            {"name": "body", "bone": "body", "attachment": "body"},
            {"name": "arm", "bone": "arm", "attachment": "arm"},
            {"name": "hat", "bone": "body", "attachment": "hat"},
            {"name": "cape", "bone": "body", "attachment": "cape"},
            {"name": "eye", "bone": "body", "attachment": "eye_open"},
            {"name": "tail", "bone": "tail", "attachment": "tail"},
            {"name": "wtail", "bone": "root", "attachment": "wtail"},
            {"name": "ltail", "bone": "tail", "attachment": "ltail"},
            {"name": "glow", "bone": "body", "color": "ffffff80", "blend": "additive", "attachment": "glow"},
            {"name": "click", "bone": "body", "attachment": "clickBox"},
        ],
        "skins": {
            "default": {
                "body": {"body": region()},
                "arm": {"arm": region(x=8)},
                "eye": {"eye_open": region(y=4, w=8, h=8), "eye_closed": region(y=4, w=8, h=8)},
                "tail": {"tail": {"type": "mesh", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
                                  "triangles": [0, 1, 2, 2, 3, 0], "vertices": [-8, -8, 8, -8, 8, 8, -8, 8],
                                  "hull": 4, "width": 16, "height": 16}},
                "wtail": {"wtail": {"type": "mesh", "path": "tail", "uvs": [0, 0, 1, 0, 0, 1],
                                    "triangles": [0, 1, 2],
                                    "vertices": [1, 1, 0, 0, 1, 2, 1, 10, 0, 0.5, 3, 10, 0, 0.5, 1, 3, 0, 10, 1],
                                    "hull": 3, "width": 16, "height": 16}},
                "ltail": {"base": {"type": "mesh", "path": "tail", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
                                   "triangles": [0, 1, 2, 2, 3, 0], "vertices": [-8, -8, 8, -8, 8, 8, -8, 8],
                                   "hull": 4, "width": 16, "height": 16},
                          "ltail": {"type": "linkedmesh", "path": "hat_blue", "parent": "base", "skin": "default",
                                    "width": 16, "height": 16}},
                "glow": {"glow": region(path="body")},
                "click": {"clickBox": {"type": "boundingbox", "vertexCount": 4,
                                       "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}},
            },
            "front": {
                "hat": {"hat": region(path="hat_red")},
                "cape": {"cape": region(path="cape_red")},
            },
            "back": {
                "hat": {"hat": region(path="hat_blue")},
                "cape": {"cape": region(path="cape_blue")},
                "eye": {"eye_open": region(path="rot", y=4, w=8, h=16)},
            },
        },
        "events": {
            "step": {},
            "throw": {"int": 3, "float": 1.5, "string": "go"},
        },
        "animations": {
            "walk": {
                "bones": {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
                "events": [{"time": 0.5, "name": "step"}],
            },
            "idle": {
                "bones": {"body": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 10}]}},
            },
            "jump": {
                "bones": {"body": {"translate": [{"time": 0, "y": 0}, {"time": 0.5, "y": 50}]}},
                "events": [{"time": 0.25, "name": "throw"}],
            },
            "aniThrow": {
                "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": -45}]}},
                "events": [{"time": 0.2, "name": "throw", "int": 7, "string": "ball"},
                           {"time": 0.4, "name": "step"}],
            },
            "blink": {
                "bones": {
                    "arm": {"rotate": [{"time": 0, "angle": 0, "curve": "stepped"}, {"time": 0.4, "angle": 40}]},
                    "tail": {"scale": [{"time": 0, "x": 1, "y": 1, "curve": [0.5, 0, 0.5, 1]},
                                       {"time": 0.4, "x": 2, "y": 3}]},
                },
                "slots": {
                    "eye": {"attachment": [{"time": 0, "name": "eye_closed"}, {"time": 0.2, "name": "eye_open"}]},
                    "body": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 0.4, "color": "ff000080"}]},
                    "hat": {"attachment": [{"time": 0.1, "name": None}]},
                },
            },
        },
    }
    write_json(os.path.join(folder, "fixture.json"), document)


def sample(folder, name, bones=20, slots=15):
    """A character-sized skeleton: a chain of bones under the root, one region slot on each of the first
    bones, and two looping animations that key every bone."""
    columns = 8
    regions = []
    rects = []
    for i in range(slots):
        x, y = (i % columns) * 16, (i // columns) * 16
        regions.append(("part%02d" % i, x, y, 16, 16, False, None, None))
        rects.append((x, y, 16, 16, (40 + i * 13, 200 - i * 9, 90 + i * 7, 255)))
    write_png(os.path.join(folder, name + ".png"), 128, 32, rects)
    write_atlas(os.path.join(folder, name + ".atlas"), name + ".png", (128, 32), regions)

    bone_list = [{"name": "root"}]
    for i in range(1, bones):
        parent = "root" if i < 4 else "bone%02d" % (i - 3)
        bone_list.append({"name": "bone%02d" % i, "parent": parent, "x": 6 * ((i % 3) - 1), "y": 12,
                          "rotation": (i * 7) % 30 - 15})
    slot_list = [{"name": "slot%02d" % i, "bone": "bone%02d" % (i + 1), "attachment": "part%02d" % i}
                 for i in range(slots)]
    skin = {"slot%02d" % i: {"part%02d" % i: region(w=16, h=16)} for i in range(slots)}

    def keyed(amplitude, phase):
        return {"bone%02d" % i: {
            "rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": amplitude + i % 5},
                       {"time": 1, "angle": 0}],
            "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": phase, "y": phase / 2.0},
                          {"time": 1, "x": 0, "y": 0}]} for i in range(1, bones)}

    document = {
        "skeleton": {"hash": name, "spine": VERSION, "width": 100, "height": 200},
        "bones": bone_list,
        "slots": slot_list,
        "skins": {"default": skin},
        "animations": {"aniIdle": {"bones": keyed(8, 1)}, "aniWalk": {"bones": keyed(-20, 4)}},
    }
    write_json(os.path.join(folder, name + ".json"), document)


def bubble(folder):
    """The thought bubble: a cloud that scales open and shut around the bone "icon", a "clickBox" bounding
    box over the cloud, and each phase in a normal and a mirrored ("F") set."""
    write_png(os.path.join(folder, "bubble.png"), 64, 64, [(4, 8, 56, 48, (255, 255, 255, 255)),
                                                           (8, 56, 8, 8, (230, 230, 230, 255))])
    write_atlas(os.path.join(folder, "bubble.atlas"), "bubble.png", (64, 64),
                [("cloud", 0, 0, 64, 64, False, None, None)])

    def scaled(keys, mirrored):
        sign = -1 if mirrored else 1
        return {"bones": {"cloud": {"scale": [{"time": t, "x": sign * v, "y": v} for t, v in keys]}}}

    opening = [(0, 0.0), (0.5, 1.0)]
    idle = [(0, 1.0), (0.5, 1.05), (1.0, 1.0)]
    closing = [(0, 1.0), (0.4, 0.0)]
    animations = {"aniStart00": scaled([(0, 0.0), (0.1, 0.0)], False)}
    for name, keys in (("aniStart", opening), ("aniIdle", idle), ("aniEnd", closing)):
        animations[name] = scaled(keys, False)
        animations[name + "F"] = scaled(keys, True)
    document = {
        "skeleton": {"hash": "bubble", "spine": VERSION, "width": 64, "height": 64},
        "bones": [
            {"name": "root"},
            {"name": "cloud", "parent": "root", "y": 32},
            {"name": "icon", "parent": "cloud", "y": 2},
        ],
        "slots": [
            {"name": "cloud", "bone": "cloud", "attachment": "cloud"},
            {"name": "clickBox", "bone": "cloud", "attachment": "clickBox"},
        ],
        "skins": {"default": {
            "cloud": {"cloud": region(w=64, h=64)},
            "clickBox": {"clickBox": {"type": "boundingbox", "vertexCount": 4,
                                      "vertices": [-28, -24, 28, -24, 28, 24, -28, 24]}},
        }},
        "animations": animations,
    }
    write_json(os.path.join(folder, "bubble.json"), document)


def finger(folder):
    """The hint finger of the helper kit and the hint node: one region that taps in "aniClick"."""
    write_png(os.path.join(folder, "finger.png"), 16, 32, [(4, 0, 8, 32, (250, 200, 160, 255))])
    write_atlas(os.path.join(folder, "finger.atlas"), "finger.png", (16, 32),
                [("finger", 0, 0, 16, 32, False, None, None)])
    document = {
        "skeleton": {"hash": "finger", "spine": VERSION, "width": 16, "height": 32},
        "bones": [{"name": "root"}, {"name": "finger", "parent": "root", "y": 16}],
        "slots": [{"name": "finger", "bone": "finger", "attachment": "finger"}],
        "skins": {"default": {"finger": {"finger": region(w=16, h=32)}}},
        "animations": {"aniClick": {"bones": {"finger": {"translate": [
            {"time": 0, "y": 0}, {"time": 0.25, "y": -6}, {"time": 0.5, "y": 0}]}}},
                       "aniIdle": {"bones": {"finger": {"translate": [
            {"time": 0, "y": 0}, {"time": 0.5, "y": -2}, {"time": 1.0, "y": 0}]}}}},
    }
    write_json(os.path.join(folder, "finger.json"), document)


def logo(folder):
    """The home scene's title: a banner with five letter blocks that drops in and grows in "aniIn", then sways
    gently in "aniIdle"."""
    width, height = 128, 64
    letters = [(8 + i * 24, 8, 16, 24, colour) for i, colour in enumerate(
        [(230, 70, 70, 255), (250, 170, 40, 255), (90, 190, 90, 255), (70, 140, 230, 255), (170, 90, 220, 255)])]
    write_png(os.path.join(folder, "logo.png"), width, height,
              [(0, 40, width, 24, (250, 246, 232, 255))] + letters)
    write_atlas(os.path.join(folder, "logo.atlas"), "logo.png", (width, height),
                [("banner", 0, 40, width, 24, False, None, None)] +
                [("letter%d" % i, x, y, w, h, False, None, None) for i, (x, y, w, h, _) in enumerate(letters)])
    slots = [{"name": "banner", "bone": "title", "attachment": "banner"}]
    skin = {"banner": {"banner": region(w=width * 3, h=24 * 3, y=-30, scaleX=1, scaleY=1)}}
    for i in range(len(letters)):
        name = "letter%d" % i
        slots.append({"name": name, "bone": "title", "attachment": name})
        skin[name] = {name: region(x=(i - 2) * 72, y=30, w=48, h=72)}
    document = {
        "skeleton": {"hash": "logo", "spine": VERSION, "width": width * 3, "height": 150},
        "bones": [{"name": "root"}, {"name": "title", "parent": "root"}],
        "slots": slots,
        "skins": {"default": skin},
        "animations": {
            "aniIn": {"bones": {"title": {
                "translate": [{"time": 0, "y": 200}, {"time": 0.5, "y": 0}],
                "scale": [{"time": 0, "x": 0.2, "y": 0.2}, {"time": 0.5, "x": 1.1, "y": 1.1},
                          {"time": 0.7, "x": 1, "y": 1}]}}},
            "aniIdle": {"bones": {"title": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.0, "angle": 3},
                                                       {"time": 2.0, "angle": 0}]}}},
        },
    }
    write_json(os.path.join(folder, "logo.json"), document)


# The friends' side skeletons. Each friend's slots: (slot, bone, kind, width, height, x, y) with kind
# "region", "mesh" or None (a slot without a setup attachment). The costume picture generator reads this
# table, so a mesh slot's pictures have exactly its region's size.
FRIENDS = ["boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie"]
FRIEND_SLOTS = [
    ("diying", "root", "region", 16, 4, 0, 0),
    ("legl", "root", "region", 6, 10, -4, 8),
    ("legr", "root", "region", 6, 10, 4, 8),
    ("body", "body", "mesh", 12, 10, 0, 0),
    ("body01", "body", "region", 12, 12, 0, 4),
    ("body02", "body", "mesh", 10, 8, 0, 2),
    ("handl", "arml", None, 0, 0, 0, 0),
    ("arml", "arml", "region", 6, 10, 0, 0),
    ("armr", "armr", "region", 6, 10, 0, 0),
    ("item01", "arml", "region", 8, 8, 0, -6),
    ("item02", "armr", "region", 8, 8, 0, -6),
    ("hat", "head", "region", 12, 6, 0, 6),
    ("hat01", "head", "region", 8, 4, 0, 10),
    ("hat02", "head", "region", 8, 4, 0, 2),
    ("glasses", "head", "region", 10, 4, 0, 0),
]
FRIEND_ANIMATIONS = {"aniIdle": 1.0, "aniHappy": 1.0, "aniWalk": 0.8, "aniBoat": 1.0, "aniPuzzle": 1.2,
                     "aniAngry": 1.0, "aniSpeak": 1.0, "aniSad": 1.2, "aniWave": 1.0, "aniAmaze": 0.8}
# Added after the ones above, so their keys stay as they were: the rhythm of the boat race's cheer, the
# seesaw's special move, the tent's pumping, the picnic's eating and the bonfire's dances and arrivals.
FRIEND_MORE_ANIMATIONS = [("aniRhythm", 1.0), ("aniSpecial", 1.2), ("aniPump", 0.6), ("aniPumpidle1", 1.0),
                          ("aniPumpidle2", 1.0), ("aniEat", 0.8)] + \
    [("aniDance%02d" % n, 1.0 + 0.1 * n) for n in range(1, 7)] + [("aniGet%02d" % n, 0.8) for n in range(1, 7)]
FRIEND_PAGE = (64, 32)


def friend_regions():
    """Shelf-packs the attached slots into the page, one pixel apart: (slot, x, y, w, h)."""
    packed, x, y, shelf = [], 0, 0, 0
    for slot, _, kind, w, h, _, _ in FRIEND_SLOTS:
        if kind is None:
            continue
        if x + w > FRIEND_PAGE[0]:
            x, y, shelf = 0, y + shelf + 1, 0
        packed.append((slot, x, y, w, h))
        x, shelf = x + w + 1, max(shelf, h)
    assert y + shelf <= FRIEND_PAGE[1], "friend page too small"
    return packed


def friend(folder, name, shade):
    """One friend's side view: skin "Empty" without attachments over the default skin, cloth, item, hat and
    shadow slots, and the walkers' animations (bones only, so no animation changes a costume slot)."""
    base = name + "side"
    packed = friend_regions()
    rects = [(x, y, w, h, (shade, 90 + i * 10, 160 - i * 7, 255)) for i, (_, x, y, w, h) in enumerate(packed)]
    write_png(os.path.join(folder, base + ".png"), FRIEND_PAGE[0], FRIEND_PAGE[1], rects)
    write_atlas(os.path.join(folder, base + ".atlas"), base + ".png", FRIEND_PAGE,
                [(slot, x, y, w, h, False, None, None) for slot, x, y, w, h in packed])

    skin = {}
    for slot, _, kind, w, h, x, y in FRIEND_SLOTS:
        if kind == "region":
            skin[slot] = {slot: region(x=x, y=y, w=w, h=h)}
        elif kind == "mesh":
            hw, hh = w / 2.0, h / 2.0
            skin[slot] = {slot: {"type": "mesh", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0],
                                 "vertices": [x - hw, y - hh, x + hw, y - hh, x + hw, y + hh, x - hw, y + hh],
                                 "hull": 4, "width": w, "height": h}}

    def swing(seconds, angle):
        return {"rotate": [{"time": 0, "angle": 0}, {"time": seconds / 2.0, "angle": angle},
                           {"time": seconds, "angle": 0}]}

    animations = {}
    for i, (animation, seconds) in enumerate(sorted(FRIEND_ANIMATIONS.items()) + FRIEND_MORE_ANIMATIONS):
        animations[animation] = {"bones": {
            "body": {"translate": [{"time": 0, "y": 0}, {"time": seconds / 2.0, "y": 2 + i % 3},
                                   {"time": seconds, "y": 0}]},
            "arml": swing(seconds, 10 + 5 * i), "armr": swing(seconds, -10 - 5 * i), "head": swing(seconds, 4)}}
    document = {
        "skeleton": {"hash": base, "spine": VERSION, "width": 30, "height": 60},
        "bones": [
            {"name": "root"},
            {"name": "body", "parent": "root", "y": 24},
            {"name": "head", "parent": "body", "y": 16},
            {"name": "arml", "parent": "body", "x": -9, "y": 4},
            {"name": "armr", "parent": "body", "x": 9, "y": 4},
        ],
        "slots": [dict({"name": slot, "bone": bone}, **({"attachment": slot} if kind else {}))
                  for slot, bone, kind, _, _, _, _ in FRIEND_SLOTS],
        "skins": {"default": skin, "Empty": {}},
        "animations": animations,
    }
    write_json(os.path.join(folder, base + ".json"), document)


def friends(root):
    for i, name in enumerate(FRIENDS):
        folder = os.path.join(root, "assets", "game", "skeleton", "npc", name)
        os.makedirs(folder, exist_ok=True)
        friend(folder, name, 60 + i * 25)


# Velli's parts: slot, bone, region size, attachment offset on the bone, page colour. Slots in draw order; the
# costume pictures of tools/assets/gen_costumes.py take these sizes.
VELLI_PARTS = [
    ("diying", "root", (32, 8), (0, 0), (40, 40, 40, 120)),
    ("legy", "legy", (8, 20), (0, -8), (60, 80, 160, 255)),
    ("legz", "legz", (8, 20), (0, -8), (60, 80, 160, 255)),
    ("body02", "hip", (24, 10), (0, 2), (200, 120, 60, 255)),
    ("body04", "hip", (24, 4), (0, 8), (120, 60, 30, 255)),
    ("body01", "body", (24, 24), (0, 0), (240, 200, 80, 255)),
    ("body03", "body", (16, 6), (0, 10), (250, 250, 250, 255)),
    ("bag", "body", (10, 12), (10, -4), (150, 90, 40, 255)),
    ("army", "army", (6, 18), (0, -6), (240, 200, 80, 255)),
    ("armz", "armz", (6, 18), (0, -6), (240, 200, 80, 255)),
    ("shouzhuoy", "army", (6, 6), (0, -14), (250, 220, 190, 255)),
    ("shouzhuoz", "armz", (6, 6), (0, -14), (250, 220, 190, 255)),
    ("item01", "army", (8, 8), (0, -20), (120, 200, 120, 255)),
    ("item02", "armz", (8, 8), (0, -20), (120, 120, 200, 255)),
    ("head", "head", (24, 22), (0, 0), (250, 220, 190, 255)),
    ("hat", "head", (26, 10), (0, 12), (220, 60, 60, 255)),
    ("hat01", "head", (8, 8), (-12, 10), (220, 90, 90, 255)),
    ("hat02", "head", (8, 8), (12, 10), (220, 90, 90, 255)),
]
# The costume slot drawn as a mesh, painted into the page instead of getting a texture of its own.
VELLI_MESH_SLOT = "body01"
VELLI_PAGE_WIDTH = 64


def velli_regions():
    """Shelf-packs Velli's parts into the page: (slot, x, y, w, h) and the page size."""
    placed, x, y, shelf = [], 0, 0, 0
    for slot, _, (w, h), _, _ in VELLI_PARTS:
        if x + w > VELLI_PAGE_WIDTH:
            x, y, shelf = 0, y + shelf, 0
        placed.append((slot, x, y, w, h))
        x, shelf = x + w, max(shelf, h)
    return placed, (VELLI_PAGE_WIDTH, y + shelf)


def velli(folder):
    """The title character, front view: a region slot per costume part (one of them a mesh), the shadow
    "diying" and a "clickBox" bounding box; the costume slots' attachments live in the skin "front", the
    others in the default skin. Animations key bones only, never attachments."""
    placed, size = velli_regions()
    colours = {slot: colour for slot, _, _, _, colour in VELLI_PARTS}
    write_png(os.path.join(folder, "velli.png"), size[0], size[1],
              [(x, y, w, h, colours[slot]) for slot, x, y, w, h in placed])
    write_atlas(os.path.join(folder, "velli.atlas"), "velli.png", size,
                [(slot, x, y, w, h, False, None, None) for slot, x, y, w, h in placed])

    front, default = {}, {}
    for slot, _, (w, h), (dx, dy), _ in VELLI_PARTS:
        if slot == VELLI_MESH_SLOT:
            hw, hh = w / 2, h / 2
            attachment = {"type": "mesh", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0],
                          "vertices": [dx - hw, dy - hh, dx + hw, dy - hh, dx + hw, dy + hh, dx - hw, dy + hh],
                          "hull": 4, "width": w, "height": h}
        else:
            attachment = region(x=dx, y=dy, w=w, h=h)
        (default if slot == "diying" else front)[slot] = {slot: attachment}
    default["clickBox"] = {"clickBox": {"type": "boundingbox", "vertexCount": 4,
                                        "vertices": [-20, 0, 20, 0, 20, 80, -20, 80]}}

    def bones(**timelines):
        return {"bones": timelines}

    def turn(*keys):
        return {"rotate": [{"time": t, "angle": a} for t, a in keys]}

    def move(*keys):
        return {"translate": [{"time": t, "x": x, "y": y} for t, x, y in keys]}

    def swing(angle, period):
        """Two limbs swinging against each other."""
        return (turn((0, angle), (period / 2, -angle), (period, angle)),
                turn((0, -angle), (period / 2, angle), (period, -angle)))

    walk_y, walk_z = swing(20, 0.6)
    run_y, run_z = swing(35, 0.4)
    animations = {
        # Keys every bone that the track-1 throw and cheer key, so their held last pose is cleared on track 0.
        "aniIdle": bones(hip=move((0, 0, 0), (0.5, 0, -1), (1.0, 0, 0)), head=turn((0, 0), (0.5, 4), (1.0, 0)),
                         army=turn((0, 0)), armz=turn((0, 0)), yugan=turn((0, 0))),
        "aniHappy": bones(army=turn((0, 0), (0.4, -120), (0.8, 0)), armz=turn((0, 0), (0.4, 120), (0.8, 0))),
        "aniHappy1": bones(army=turn((0, 0), (0.3, -150), (0.6, -90), (0.8, 0)),
                           armz=turn((0, 0), (0.3, 150), (0.6, 90), (0.8, 0))),
        "aniHappy2": bones(hip=move((0, 0, 0), (0.5, 0, 10), (1.0, 0, 0)),
                           army=turn((0, 0), (0.5, -100), (1.0, 0)), armz=turn((0, 0), (0.5, 100), (1.0, 0))),
        "aniWalk": bones(legy=walk_y, legz=walk_z, army=walk_z, armz=walk_y),
        "aniRun": bones(legy=run_y, legz=run_z, army=run_z, armz=run_y,
                        hip=move((0, 0, 0), (0.2, 0, 3), (0.4, 0, 0))),
        "aniBoat": bones(body=turn((0, 0), (0.5, 5), (1.0, -5), (1.5, 0))),
        "aniSpecial": bones(hip=turn((0, 0), (0.6, 180), (1.2, 360))),
        "aniAngry": bones(head=turn((0, 0), (0.15, -8), (0.3, 8), (0.45, -8), (0.6, 0)),
                          body=turn((0, 0), (0.3, 4), (0.6, 0))),
        "aniAmaze": bones(head=turn((0, 0), (0.2, 10), (0.8, 10), (1.0, 0)),
                          army=turn((0, 0), (0.2, -60), (1.0, 0)), armz=turn((0, 0), (0.2, 60), (1.0, 0))),
        # The fishing cast: the rod arm swings back and forward, "throw" at the forward swing.
        "aniThrow": dict(bones(armz=turn((0, 0), (0.15, 40), (0.3, -30), (0.6, 0)),
                               yugan=turn((0, 0), (0.15, 20), (0.3, -20), (0.6, 0))),
                         events=[{"time": 0.3, "name": "throw"}]),
    }
    document = {
        "skeleton": {"hash": "velli", "spine": VERSION, "width": 40, "height": 80},
        "bones": [
            {"name": "root"},
            {"name": "hip", "parent": "root", "y": 22},
            {"name": "body", "parent": "hip", "y": 12},
            {"name": "head", "parent": "body", "y": 22},
            {"name": "army", "parent": "body", "x": -15, "y": 4},
            {"name": "armz", "parent": "body", "x": 15, "y": 4},
            {"name": "yugan", "parent": "armz", "x": 10, "rotation": 143.57},
            {"name": "legy", "parent": "hip", "x": -5},
            {"name": "legz", "parent": "hip", "x": 5},
        ],
        "slots": [{"name": slot, "bone": bone, "attachment": slot} for slot, bone, _, _, _ in VELLI_PARTS]
                 + [{"name": "clickBox", "bone": "root", "attachment": "clickBox"}],
        "skins": {"default": default, "front": front},
        "events": {"throw": {}},
        "animations": animations,
    }
    write_json(os.path.join(folder, "velli.json"), document)


def one_piece(folder, name, animations, colour):
    """One region that sways in every named animation, one second per loop."""
    write_png(os.path.join(folder, name + ".png"), 16, 16, [(0, 0, 16, 16, colour)])
    write_atlas(os.path.join(folder, name + ".atlas"), name + ".png", (16, 16),
                [("piece", 0, 0, 16, 16, False, None, None)])
    document = {
        "skeleton": {"hash": name, "spine": VERSION, "width": 16, "height": 16},
        "bones": [{"name": "root"}, {"name": "piece", "parent": "root"}],
        "slots": [{"name": "piece", "bone": "piece", "attachment": "piece"}],
        "skins": {"default": {"piece": {"piece": region(w=16, h=16)}}},
        "animations": {animation: {"bones": {"piece": {"rotate": [
            {"time": 0, "angle": 0}, {"time": 0.5, "angle": amplitude}, {"time": 1, "angle": 0}]}}}
            for animation, amplitude in animations},
    }
    write_json(os.path.join(folder, name + ".json"), document)


def map_skeletons():
    """The ripples around the walkers' boat."""
    folder = os.path.join(ROOT, "assets", "game", "skeleton", "map")
    os.makedirs(folder, exist_ok=True)
    one_piece(folder, "wave1", [("aniIdle", 4)], (120, 180, 255, 255))


def kite_tails():
    """The kite's tails: a slow idle sway and a wider one in flight."""
    folder = os.path.join(ROOT, "assets", "game", "skeleton", "p001", "makekite")
    os.makedirs(folder, exist_ok=True)
    for number in range(1, 7):
        one_piece(folder, "kite%d" % number, [("aniIdle", 5), ("aniKite", 20)], (200, (60 * number) % 256, 80, 255))


def main():
    map_skeletons()
    kite_tails()
    fixtures = os.path.join(ROOT, "tests", "platform", "skeleton", "data")
    samples = os.path.join(ROOT, "assets", "skeleton", "sample")
    os.makedirs(fixtures, exist_ok=True)
    os.makedirs(samples, exist_ok=True)
    fixture(fixtures)
    sample(samples, "sample")
    bubbles = os.path.join(ROOT, "assets", "game", "skeleton", "bubble")
    os.makedirs(bubbles, exist_ok=True)
    bubble(bubbles)
    fingers = os.path.join(ROOT, "tests", "game", "core", "data", "skeleton", "finger")
    os.makedirs(fingers, exist_ok=True)
    finger(fingers)
    friends(ROOT)
    vellis = os.path.join(ROOT, "assets", "game", "skeleton", "velli")
    os.makedirs(vellis, exist_ok=True)
    velli(vellis)
    # The hint node's tapping finger, on the game's own path.
    hint_fingers = os.path.join(ROOT, "assets", "game", "skeleton", "finger")
    os.makedirs(hint_fingers, exist_ok=True)
    finger(hint_fingers)
    logos = os.path.join(ROOT, "assets", "game", "skeleton", "logo")
    os.makedirs(logos, exist_ok=True)
    logo(logos)


if __name__ == "__main__":
    main()

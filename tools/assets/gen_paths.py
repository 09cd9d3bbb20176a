#!/usr/bin/env python3
"""Writes the Bezier path property lists: the sample paths under assets/ and the readers' test files.

Run from anywhere: python3 tools/assets/gen_paths.py
A path file holds "points" (texts "{x,y}|{x,y}|{x,y}": a point, its incoming and its outgoing control) and
"curves" (texts of comma-separated indices into "points"). Curves use consecutive indices, and a closed curve
repeats its first index at its end with the file's last entry as its last point, as the reader expects.
The output is the same on every run.
"""

import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def entry(point, incoming, outgoing):
    def pair(p):
        return "{%g,%g}" % p
    return "|".join(pair(p) for p in (point, incoming, outgoing))


def plist(values):
    """values: key -> list of texts (written as arrays of strings), in key order."""
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
    ]
    for key in sorted(values):
        lines.append(f"    <key>{key}</key>")
        lines.append("    <array>")
        lines += [f"        <string>{text}</string>" for text in values[key]]
        lines.append("    </array>")
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def write(relative, text):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)
    print(f"wrote {relative}")


def smooth_entries(points):
    """Entries whose controls lie a third of the way towards the neighbours, so that the chain is smooth."""
    entries = []
    for i, (x, y) in enumerate(points):
        px, py = points[i - 1] if i > 0 else (x, y)
        nx, ny = points[i + 1] if i + 1 < len(points) else (x, y)
        dx, dy = (nx - px) / 6.0, (ny - py) / 6.0
        entries.append(entry((x, y), (round(x - dx), round(y - dy)), (round(x + dx), round(y + dy))))
    return entries


def butterfly_path():
    """Three flights of the main map's butterfly above the meadow, each of three points, in map points."""
    flights = [
        [(300, 700), (620, 820), (900, 690)],
        [(1200, 760), (1500, 880), (1820, 720)],
        [(2100, 700), (2380, 860), (2700, 740)],
    ]
    entries = []
    curves = []
    for flight in flights:
        first = len(entries)
        entries += smooth_entries(flight)
        curves.append(",".join(str(first + i) for i in range(len(flight))))
    return plist({"points": entries, "curves": curves})


# Straight segments with their controls at the thirds move at an even speed, so the tests can compute every
# sample and every position along an action by hand.
SQUARE = [
    entry((0, 0), (-10, 0), (30, 0)),
    entry((90, 0), (60, 0), (90, 30)),
    entry((90, 90), (90, 60), (120, 90)),
]


def open_path():
    # "2,0" leaves point 2 towards entry 0 with the last entry's outgoing control; "" is an empty curve.
    return plist({"points": SQUARE, "curves": ["0,1,2", "1", "2,0", ""]})


def closed_path():
    return plist({"points": SQUARE, "curves": ["0,1,2,0"]})


def malformed_path():
    points = [
        entry((0, 0), (0, 0), (10, 0)),
        "{50,50}|{40,50}",          # two pairs: no outgoing control
        "{100 0}|{1,2}|{3,4}",      # a pair without a comma
        "{|{1,1}|{2,2}",            # a pair too short for its braces
    ]
    return plist({"points": points, "curves": ["0,1,7,2", "-1,3"]})


def points_only():
    return plist({"points": SQUARE})


def hint_path():
    """The hint hand's closed path: three points, back to the first, in the window's points."""
    points = [
        entry((400, 300), (380, 260), (440, 340)),
        entry((700, 420), (640, 440), (760, 400)),
        entry((600, 200), (680, 200), (520, 200)),
    ]
    return plist({"points": points, "curves": ["0,1,2,0"]})


def main():
    write("assets/game/p101_main/p101Butterflypath.plist", butterfly_path())
    tests = "tests/framework/services/data/bezier"
    write(f"{tests}/open.plist", open_path())
    write(f"{tests}/closed.plist", closed_path())
    write(f"{tests}/malformed.plist", malformed_path())
    write(f"{tests}/points_only.plist", points_only())
    hints = "tests/game/core/data/bezier"
    write(f"{hints}/hint.plist", hint_path())
    write(f"{hints}/points_only.plist", points_only())


if __name__ == "__main__":
    main()

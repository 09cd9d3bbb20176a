#!/usr/bin/env python3
"""Fails when a source file includes a header from a higher floor.

Floors from the bottom: platform/, framework/ (all its subfolders are one floor), game/core/, game/mainmap/,
game/minigames/<game>/; mini-games never include one another. A test under tests/<floor>/ and a benchmark stand
on the floor they test: they may include that floor and below, and test support files of that floor or below.
A benchmark sits in one flat folder, so its floor is that of its first project include, the header it measures.
Product code never includes tests/. app/ wires everything together and may include anything.

Every library gets the source root as its include path, so the compiler would accept an upward include; this
script is the only thing that refuses it. Usage: check_floors.py [source root]. Prints one line per fault.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
SCANNED_FOLDERS = ("platform", "framework", "game", "tests", "bench", "fuzz", "app")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def floor_of(path):
    """(rank, name) of a product path relative to the root, or None when it lies on no floor."""
    parts = path.split("/")
    if parts[0] == "platform":
        return (0, "platform")
    if parts[0] == "framework":
        return (1, "framework")
    if parts[0] == "game" and len(parts) > 2:
        if parts[1] == "core":
            return (2, "game/core")
        if parts[1] == "mainmap":
            return (3, "game/mainmap")
        if parts[1] == "minigames" and len(parts) > 3:
            # Every mini-game has the same rank; the name keeps them apart.
            return (4, "game/minigames/" + parts[2])
    return None


def stands_on(upper, lower):
    """Whether a file on floor `upper` may use floor `lower`."""
    if lower[0] < upper[0]:
        return True
    return lower == upper


def resolve(include, including_file, root):
    """The included file as a path relative to the root, or None for a third-party or system header."""
    first = include.split("/")[0]
    if first in SCANNED_FOLDERS:
        return include
    # A name beside the including file ("ConfigTableTest.h", "../Support.h").
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), include))
    if not beside.startswith("..") and os.path.isfile(os.path.join(root, beside)):
        return beside.replace(os.sep, "/")
    return None


def read_includes(root, path):
    """(line number, include text) of every include in the file."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                found.append((number, match.group(1).strip()))
    return found


def is_test_path(path):
    return path.startswith("tests/")


def check_file(root, path, faults):
    includes = [(number, text, resolve(text, path, root)) for number, text in read_includes(root, path)]
    includes = [(number, text, target) for number, text, target in includes if target is not None]
    top = path.split("/")[0]
    if top == "app":
        return

    if top in ("bench", "fuzz"):
        subjects = [floor_of(target) for _, _, target in includes if floor_of(target)]
        if not subjects:
            return
        floor = subjects[0]
        role = ("benchmark of " if top == "bench" else "fuzz target of ") + floor[1]
    elif top == "tests":
        floor = floor_of(path[len("tests/"):])
        if floor is None:
            return
        role = "test of " + floor[1]
    else:
        floor = floor_of(path)
        if floor is None:
            return
        role = floor[1]

    for number, text, target in includes:
        if is_test_path(target):
            if top not in ("tests", "bench", "fuzz"):
                faults.append('%s:%d: %s includes test code "%s"' % (path, number, role, text))
                continue
            target_floor = floor_of(target[len("tests/"):])
        else:
            target_floor = floor_of(target)
        if target_floor is None or stands_on(floor, target_floor):
            continue
        why = "another mini-game" if target_floor[0] == floor[0] else "a higher floor"
        faults.append('%s:%d: %s includes "%s" from %s, %s' % (path, number, role, text, target_floor[1], why))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    checked = 0
    for folder in SCANNED_FOLDERS:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                    check_file(root, path, faults)
                    checked += 1
    for fault in faults:
        print(fault)
    if faults:
        print("%d upward include(s) in %d files" % (len(faults), checked))
        return 1
    print("floors hold in %d files" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the bonfire game's sample assets: its layout, pictures, skeletons, particles and music data files.

Run from anywhere: python3 tools/assets/gen_bonfire.py
Every output is a pure function of this file.

The numbers that matter to play:
- The note track runs in two straight legs from (1400, 700) through the judge point (1040, 140) to below the
  screen; the judge point lies at 74.5 % of its length, so a note launched at its perfectTime reaches it
  2.236 s later, when the song clock (which starts with the song's sound) equals that perfectTime.
- Notes are 0.5 s apart from 1.0 s to at most the song length - 3.2 s; their tap windows are contiguous, so
  every tap from the song's start to its end finds a note.
- A stone dropped at the centre of "stoneHitLayer" lands at (finger x - 40, finger y + 30), still inside it.
- The guitar strip (900 x 120 at the bottom) lies under no button and no match place.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_images as I  # noqa: E402
import gen_layouts as L  # noqa: E402
import gen_particles as P  # noqa: E402
import gen_skeletons as S  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
GAME = "game/p011_bonfire/"
UI = GAME + "ui/"
FIRE = (681, 330)
JUDGE = (1040, 140)
TRACK_START = (1400, 700)
TRACK_SHARE = 0.745
SONG_MS = {1: 31947, 2: 32000, 3: 36000}
SEGMENTS = 4
STONE_SIZE = (80, 60)
STICK_SIZE = (200, 30)
MATCH_SIZE = (120, 16)


def track_end():
    dx, dy = JUDGE[0] - TRACK_START[0], JUDGE[1] - TRACK_START[1]
    first = math.hypot(dx, dy)
    second = first * (1.0 - TRACK_SHARE) / TRACK_SHARE
    return (round(JUDGE[0] + dx / first * second, 1), round(JUDGE[1] + dy / first * second, 1))


# ---------------------------------------------------------------- Pictures

def flat(width, height, colour):
    return I.png_bytes(width, height, lambda x, y: colour)


def framed(width, height, colour, border=(255, 255, 255, 255), edge=4):
    def pixel(x, y):
        if x < edge or y < edge or x >= width - edge or y >= height - edge:
            return border
        return colour
    return I.png_bytes(width, height, pixel)


def disc(size, colour, ring=0):
    centre = (size - 1) / 2.0
    radius = size / 2.0

    def pixel(x, y):
        d = math.hypot(x - centre, y - centre)
        if d >= radius or (ring and d < radius - ring):
            return (0, 0, 0, 0)
        return colour
    return I.png_bytes(size, size, pixel)


def ellipse_ring(width, height, colour, thickness=6):
    cx, cy = width / 2.0, height / 2.0

    def pixel(x, y):
        d = math.hypot((x - cx) / cx, (y - cy) / cy)
        return colour if 1.0 - thickness / min(cx, cy) < d < 1.0 else (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel)


def match_picture():
    width, height = MATCH_SIZE

    def pixel(x, y):
        if x >= width - 16:
            return (200, 40, 40, 255)
        return (230, 200, 140, 255) if 4 <= y < height - 4 else (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel)


def track_picture():
    end = track_end()
    left, bottom = int(min(end[0], JUDGE[0])) - 40, int(end[1]) - 10
    width, height = int(TRACK_START[0]) - left, int(TRACK_START[1]) - bottom
    legs = [(TRACK_START, JUDGE), (JUDGE, end)]

    def distance(px, py, a, b):
        ax, ay, bx, by = a[0], a[1], b[0], b[1]
        t = max(0.0, min(1.0, ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
        return math.hypot(px - ax - t * (bx - ax), py - ay - t * (by - ay))

    def pixel(x, y):
        px, py = left + x, bottom + (height - 1 - y)
        if abs(math.hypot(px - JUDGE[0], py - JUDGE[1]) - 32) < 3:
            return (255, 230, 120, 255)
        if min(distance(px, py, a, b) for a, b in legs) < 5:
            return (255, 255, 255, 140)
        return (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel), (left, bottom)


NOTE_COLOURS = [(240, 80, 80, 255), (250, 160, 60, 255), (250, 230, 70, 255), (110, 210, 90, 255),
                (80, 180, 240, 255), (140, 110, 240, 255), (240, 120, 200, 255)]


def pictures():
    out = {
        GAME + "background.png": flat(64, 64, (30, 40, 80, 255)),
        GAME + "ground.png": flat(64, 64, (70, 60, 40, 255)),
        GAME + "stone.png": disc(60, (140, 140, 150, 255)),
        GAME + "stick.png": flat(STICK_SIZE[0], STICK_SIZE[1], (130, 80, 40, 255)),
        GAME + "match.png": match_picture(),
        GAME + "shadow.png": flat(300, 40, (0, 0, 0, 90)),
        GAME + "stoneHint.png": ellipse_ring(400, 200, (255, 255, 180, 255)),
        GAME + "stickHint.png": ellipse_ring(240, 120, (255, 255, 180, 255)),
        GAME + "matchHint.png": framed(300, 80, (255, 255, 180, 60)),
        GAME + "strike.png": flat(300, 80, (120, 70, 50, 255)),
        UI + "guitarline.png": framed(900, 120, (120, 80, 50, 255), (230, 190, 120, 255)),
        UI + "hitGood.png": framed(160, 60, (90, 200, 90, 255)),
        UI + "hitPerfect.png": framed(200, 60, (240, 200, 60, 255)),
        UI + "tutorial.png": framed(600, 300, (250, 240, 220, 255), (120, 80, 50, 255)),
        UI + "ok.png": framed(120, 60, (90, 180, 90, 255)),
        UI + "help.png": disc(70, (90, 140, 220, 255)),
    }
    for n, colour in enumerate(NOTE_COLOURS, start=1):
        out[UI + "note/note%d.png" % n] = disc(40, colour)
    for mode in (1, 2):
        out[UI + "mode%dA.png" % mode] = framed(70, 70, (120, 120, 120, 255))
        out[UI + "mode%dB.png" % mode] = framed(70, 70, (240, 160, 60, 255))
    for n in range(1, 4):
        out[UI + "song0%dA.png" % n] = disc(80, (120, 120, 160, 255))
        out[UI + "song0%dB.png" % n] = disc(80, (250, 200, 80, 255))
    for n in range(1, 7):
        out[UI + "songbutton0%dA.png" % n] = framed(70, 70, (110, 130, 110, 255))
        out[UI + "songbutton0%dB.png" % n] = framed(70, 70, (120, 220, 120, 255))
    for n in range(1, 6):
        out[UI + "level%d.png" % n] = disc(100, (255, 255 - 40 * n, 60, 255))
    picture, _ = track_picture()
    out[UI + "track.png"] = picture
    return out


# ---------------------------------------------------------------- Skeletons

def skeleton(folder, name, size, colour, animations, slots=("piece",)):
    """One bone per slot, each slot a region of the given size; every animation a sway of its length."""
    os.makedirs(folder, exist_ok=True)
    w, h = size
    S.write_png(os.path.join(folder, name + ".png"), w, h, [(0, 0, w, h, colour)])
    S.write_atlas(os.path.join(folder, name + ".atlas"), name + ".png", (w, h),
                  [("piece", 0, 0, w, h, False, None, None)])
    document = {
        "skeleton": {"hash": name, "spine": S.VERSION, "width": w, "height": h},
        "bones": [{"name": "root"}] + [{"name": slot, "parent": "root"} for slot in slots],
        "slots": [{"name": slot, "bone": slot, "attachment": "piece"} for slot in slots],
        "skins": {"default": {slot: {"piece": S.region(w=w, h=h)} for slot in slots}},
        "animations": {animation: {"bones": {slots[0]: {"rotate": [
            {"time": 0, "angle": 0}, {"time": length / 2.0, "angle": 8}, {"time": length, "angle": 0}]}}}
            for animation, length in animations},
    }
    S.write_json(os.path.join(folder, name + ".json"), document)


def skeletons():
    root = os.path.join(ASSETS, "game", "skeleton")
    velli = [("aniGuitaridle", 1.0), ("aniGuitarhappy", 1.0), ("aniGuitarwalk", 1.0), ("aniGuitar1", 1.0),
             ("aniGuitar2", 1.5), ("aniGuitar3", 2.0)]
    skeleton(os.path.join(root, "velli"), "velliguitar", (90, 150), (240, 200, 120, 255), velli,
             slots=("body", "diying"))
    for n in range(1, 4):
        skeleton(os.path.join(root, "p011", "bonfire"), "fire0%d" % n, (60 + 30 * n, 80 + 40 * n),
                 (250, 120 + 30 * n, 40, 255), [("aniIdle", 0.5)])
    skeleton(os.path.join(root, "p011"), "guibar", (160, 60), (200, 140, 80, 255),
             [("aniIdle", 1.0), ("aniPlay01", 0.2), ("aniPlay02", 0.2)])
    skeleton(os.path.join(root, "p011"), "matchfire", (20, 30), (255, 160, 40, 255), [("aniIdle", 0.3)])


def spine(name, base, animation="aniIdle", **options):
    return L._node("QJSpineObjectData", name, JsonFile={"Path": base + ".json"}, Animation=animation,
                   Loop=True, **options)


# ---------------------------------------------------------------- Layout

def ring(count, radius, centre=(0, 0)):
    return [(round(centre[0] + radius[0] * math.cos(2 * math.pi * i / count)),
             round(centre[1] + radius[1] * math.sin(2 * math.pi * i / count))) for i in range(count)]


def bonfire_layout():
    stone_rest = [(150, 160 + 85 * i) for i in range(4)] + [(1210, 160 + 85 * i) for i in range(4)]
    stone_goals = ring(8, (150, 70), FIRE)
    stick_rest = [(1080, 600 - 50 * i) for i in range(3)]
    stick_goals = [((FIRE[0] - 50, FIRE[1] + 10), -30), ((FIRE[0], FIRE[1] + 20), 0),
                   ((FIRE[0] + 50, FIRE[1] + 10), 30)]
    match_rest = [(230 + 80 * i, 150) for i in range(3)]
    npc_points = [(420, 220), (940, 220), (360, 300), (1000, 300), (470, 360), (890, 360), (681, 200)]
    _, track_origin = track_picture()

    stones = L.panel("stones", L.DESIGN, children=[
        L.sprite("shadow", GAME + "shadow.png", pos=(FIRE[0], FIRE[1] - 60))]
        + [L.sprite("stone%d" % (i + 1), GAME + "stone.png", pos=p) for i, p in enumerate(stone_rest)]
        + [L.panel("stonePosition%d" % (i + 1), (1, 1), pos=p) for i, p in enumerate(stone_goals)])
    stone_group = L.panel("stone", L.DESIGN, pos=(0, -800), children=[
        L.panel("stoneHitLayer", (500, 300), pos=(FIRE[0] - 250, FIRE[1] - 150)),
        L.sprite("stoneHint", GAME + "stoneHint.png", pos=FIRE),
        stones])
    sticks = L.panel("sticks", L.DESIGN, children=[
        L.sprite("shadow", GAME + "shadow.png", pos=(FIRE[0], FIRE[1] - 40), scale=(0.7, 0.7))]
        + [L.sprite("stick%d" % (i + 1), GAME + "stick.png", pos=p) for i, p in enumerate(stick_rest)]
        + [L.panel("stickPosition%d" % (i + 1), (1, 1), pos=p, RotationSkewX=r, RotationSkewY=r) for i, (p, r) in enumerate(stick_goals)])
    stick_group = L.panel("stick", L.DESIGN, pos=(0, -800), children=[
        L.panel("stickHitLayer", (300, 200), pos=(FIRE[0] - 150, FIRE[1] - 100)),
        L.sprite("stickHint", GAME + "stickHint.png", pos=(FIRE[0], FIRE[1] + 15)),
        sticks])
    matches = L.panel("matchs", L.DESIGN, children=[
        L.sprite("match%d" % (i + 1), GAME + "match.png", pos=p, children=[
            L.panel("matchFire", (1, 1), pos=(MATCH_SIZE[0] - 8, MATCH_SIZE[1] / 2)),
            spine("matchamn", "game/skeleton/p011/matchfire", pos=(MATCH_SIZE[0] - 8, MATCH_SIZE[1]),
                  visible=False)])
        for i, p in enumerate(match_rest)])
    match_group = L.panel("match", L.DESIGN, pos=(0, -800), children=[
        L.sprite("strike", GAME + "strike.png", anchor=(0, 0), pos=(150, 300)),
        L.panel("matchHitLayer", (300, 80), pos=(150, 300)),
        L.sprite("matchHint", GAME + "matchHint.png", anchor=(0, 0), pos=(150, 300)),
        L.sprite("matcharrow", "game/p000_general/arrowSmall.png", pos=(300, 420), alpha=0),
        L.panel("firepoint", (1, 1), pos=FIRE),
        matches])

    music = L.panel("music", L.DESIGN, pos=(0, -700), children=[
        L.button("musicButton%d" % n, UI + "song0%dA.png" % n, pos=(420 + 100 * (n - 1), 470)) for n in range(1, 4)])
    sound = L.panel("sound", L.DESIGN, pos=(0, -700), children=[
        L.button("musicButton%d" % n, UI + "songbutton0%dA.png" % n, pos=(380 + 90 * (n - 1), 600))
        for n in range(1, 7)])
    panels = [L.sprite("tutorial%d" % n, UI + "tutorial.png", pos=(681, 1300), children=[
        L.text("text", "Tap and strum the guitar!" if n == 1 else "Play freely!", font_size=30,
               colour=(60, 40, 20), pos=(300, 180)),
        L.button("ok", UI + "ok.png", pos=(300, 60))]) for n in (1, 2)]
    effect = L.panel("effect1", (100, 100), pos=(1230, 560), anchor=(0.5, 0.5), scale=(0, 0), children=[
        L.panel("level%d" % n, (100, 100), visible=False, children=[
            L.sprite("badge", UI + "level%d.png" % n, pos=(50, 50))]) for n in range(1, 6)])
    ui = L.panel("ui", L.DESIGN, children=[
        L.sprite("track", UI + "track.png", anchor=(0, 0), pos=track_origin, alpha=0),
        L.sprite("guitarline", UI + "guitarline.png", pos=(681, -200)),
        spine("guibarButton", "game/skeleton/p011/guibar", pos=(681, -200)),
        L.sprite("hitPerfect", UI + "hitPerfect.png", pos=(1040, 290)),
        L.sprite("hitGood", UI + "hitGood.png", pos=(1040, 290)),
        music,
        sound,
        L.button("mode1", UI + "mode1B.png", pos=(560, 900)),
        L.button("mode2", UI + "mode2A.png", pos=(640, 900)),
        L.button("help", UI + "help.png", pos=(720, 900)),
        effect,
        panels[0],
        panels[1],
    ])
    nodes = [
        # Wider than the design area, so that a wide screen shows no border.
        L.panel("background", (L.DESIGN[0] + 400, L.DESIGN[1]), pos=(-200, 0), colour=(30, 40, 80)),
        L.panel("ground", (L.DESIGN[0] + 400, 380), pos=(-200, 0), colour=(70, 60, 40)),
        spine("bonefire", "game/skeleton/p011/bonfire/fire01", pos=FIRE, scale=(0, 0)),
        L.panel("velli", (1, 1), pos=(900, 260)),
    ] + [L.panel("npc%d" % (i + 1), (1, 1), pos=p, scale=(0.8, 0.8))
         for i, p in enumerate(npc_points)] + [stone_group, stick_group, match_group, ui]

    rest = (0, 0)
    away = (0, -800)
    tracks = [
        L.track("stone", "Position", [(0, away), (60, rest, 26)]),
        L.track("stick", "Position", [(70, away), (130, rest, 26)]),
        L.track("match", "Position", [(140, away), (200, rest, 26)]),
        L.track("matchHint", "Alpha", [(210, 255), (240, 0)]),
        L.track("strike", "Alpha", [(210, 255), (240, 0)]),
        L.track("bonefire", "Scale", [(250, (0, 0)), (280, (1.3, 1.3)), (310, (1, 1))]),
        L.track("guitarline", "Position", [(320, (681, -200)), (380, (681, 80), 26)]),
        L.track("guibarButton", "Position", [(320, (681, -200)), (380, (681, 80), 26)]),
        L.track("mode1", "Position", [(390, (560, 900)), (450, (560, 700)), (460, (560, 700)), (520, (560, 700)),
                                      (530, (560, 700)), (560, (560, 700)), (570, (560, 700)), (600, (560, 700))]),
        L.track("mode2", "Position", [(390, (640, 900)), (450, (640, 700)), (460, (640, 700)), (520, (640, 700)),
                                      (530, (640, 700)), (560, (640, 700)), (570, (640, 700)), (600, (640, 700))]),
        L.track("help", "Position", [(390, (720, 900)), (450, (720, 700))]),
        L.track("music", "Position", [(390, (0, -700)), (450, (0, 130), 26), (530, (0, 130)), (560, (0, -700))]),
        L.track("track", "Alpha", [(390, 0), (450, 255), (530, 255), (560, 0)]),
        L.track("track", "Scale", [(390, (1, 1)), (450, (1, 1))]),
        L.track("sound", "Position", [(460, (0, -700)), (520, (0, 0), 26), (570, (0, 0)), (600, (0, -700))]),
    ]
    for n, start in ((1, 610), (2, 690)):
        name = "tutorial%d" % n
        tracks.append(L.track(name, "Position", [(start, (681, 1300)), (start + 1, (681, 420)), (start + 30, (681, 420)),
                                                 (start + 40, (681, 420)), (start + 69, (681, 420)),
                                                 (start + 70, (681, 1300))]))
        tracks.append(L.track(name, "Alpha", [(start, 0), (start + 30, 255), (start + 40, 255), (start + 70, 0)]))
    tracks += [
        L.track("effect1", "Scale", [(770, (0, 0)), (800, (1, 1)), (810, (1, 1)), (840, (0, 0)),
                                     (850, (1, 1)), (880, (1.1, 1.1)), (910, (1, 1))]),
    ]
    ranges = [("stonesIn", 0, 60), ("sticksIn", 70, 130), ("matchIn", 140, 200), ("matchOut", 210, 240),
              ("fireUp", 250, 310), ("musicbuttonIn", 320, 380), ("mode1In", 390, 450), ("mode2In", 460, 520),
              ("mode1Out", 530, 560), ("mode2Out", 570, 600), ("tutorials1In", 610, 640),
              ("tutorials1Out", 650, 680), ("tutorials2In", 690, 720), ("tutorials2Out", 730, 760),
              ("effect1In", 770, 800), ("effect1Out", 810, 840), ("effect1Idle", 850, 910)]
    return L.layout("p011_bonfire", nodes, tracks=tracks, ranges=ranges)


# ---------------------------------------------------------------- Data files

def plist_value(value, indent):
    pad = "    " * indent
    if isinstance(value, dict):
        lines = [pad + "<dict>"]
        for key in sorted(value, key=lambda k: (not k.isdigit(), int(k) if k.isdigit() else 0, k)):
            lines.append(pad + "    <key>%s</key>" % key)
            lines += plist_value(value[key], indent + 1)
        return lines + [pad + "</dict>"]
    if isinstance(value, list):
        lines = [pad + "<array>"]
        for item in value:
            lines += plist_value(item, indent + 1)
        return lines + [pad + "</array>"]
    if isinstance(value, bool):
        return [pad + ("<true/>" if value else "<false/>")]
    if isinstance(value, int):
        return [pad + "<integer>%d</integer>" % value]
    if isinstance(value, float):
        return [pad + "<real>%s</real>" % repr(value)]
    return [pad + "<string>%s</string>" % value]


def plist(root):
    return "\n".join(['<?xml version="1.0" encoding="UTF-8"?>',
                      '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
                      '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
                      '<plist version="1.0">'] + plist_value(root, 0) + ["</plist>", ""])


def song_file(n):
    length = SONG_MS[n]
    bounds = [round(length * i / SEGMENTS) for i in range(SEGMENTS + 1)]
    segments = [{"time": "%d,%d" % (bounds[i], bounds[i + 1]),
                 "slide": "P011:strum_left_%d,P011:strum_right_%d" % (n, n),
                 "click": "P011:pick_%d" % n, "hold": "P011:hold_%d" % n} for i in range(SEGMENTS)]
    return [{"music": "P011:BGM0%d" % n}] + segments


def timing_file(n):
    length = SONG_MS[n]
    timing = {"num": SEGMENTS, "end": length}
    for i in range(SEGMENTS):
        timing[str(i + 1)] = round(length * i / SEGMENTS)
    return timing


def note_list(n):
    length = SONG_MS[n] / 1000.0
    times = []
    t = 1.0
    while t <= length - 3.2 + 1e-9 and len(times) < 60:
        times.append(round(t, 3))
        t += 0.5
    notes = []
    for i, perfect in enumerate(times):
        start = 0.0 if i == 0 else round((times[i - 1] + perfect) / 2.0, 3)
        end = length if i == len(times) - 1 else round((perfect + times[i + 1]) / 2.0, 3)
        notes.append({"key": str(i + 1), "soundName": "P011:pick_%d" % (1 + i % 6),
                      "startTime": start, "endTime": end, "perfectTime": perfect})
    return notes


def manual_file():
    return [{"click": "P011:pick_%d" % k, "slide": "P011:strum_left_%d,P011:strum_right_%d" % (k, k),
             "hold": "P011:hold_%d" % k} for k in range(1, 7)]


def note_track():
    end = track_end()
    # Controls on the points themselves: straight legs, so the sampled length is the legs' length.
    entries = ["|".join("{%g,%g}" % p for p in (point, point, point)) for point in (TRACK_START, JUDGE, end)]
    return {"points": entries, "curves": ["0,1,2"]}


def data_files():
    out = {GAME + "manual.plist": plist(manual_file()), GAME + "noteTrack.plist": plist(note_track())}
    for n in SONG_MS:
        out[GAME + "music%d.plist" % n] = plist(song_file(n))
        out[GAME + "music%dnote.plist" % n] = plist(timing_file(n))
        out[GAME + "musicnote%d.plist" % n] = plist(note_list(n))
    return out


# ---------------------------------------------------------------- Particles

def particle(duration, colour, **shape):
    return P.plist(P.fading_burst(duration, colour, **shape))


def particles():
    return {
        "particles/p011_note.plist": particle(0.2, (1.0, 0.9, 0.4), count=16, speed=120.0, life=0.4),
        "particles/correct5.plist": particle(0.3, (1.0, 0.6, 0.2), count=30, speed=140.0, life=0.5),
    }


# ---------------------------------------------------------------- Output

def main():
    for relative, data in sorted(pictures().items()):
        I.write(relative, data)
    for relative, data in sorted(particles().items()):
        I.write(relative, data)
    for relative, data in sorted(data_files().items()):
        I.write(relative, data)
    L.write_layout("game/json/p011_bonfire.json", bonfire_layout())
    skeletons()


if __name__ == "__main__":
    main()

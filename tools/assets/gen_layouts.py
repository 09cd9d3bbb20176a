#!/usr/bin/env python3
"""Writes the game's sample layouts (the layout editor's 2.x JSON export) under assets/ (standard library only).

Run from anywhere: python3 tools/assets/gen_layouts.py
Each layout is described below in a few lines: a tree of nodes made with the helpers (panel, sprite, text,
...), its timelines (track) and its named ranges. Nodes are named; the generator gives every node its action
tag and the tracks refer to nodes by name (the first node of a name). Every output is a pure function of this file.

Adding a layout: write a function that returns layout(...) and add it to LAYOUTS under its file name.
Pictures named here come from the picture generators (gen_framework_images.py, gen_images.py).
"""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# The design resolution: every scene layout covers it.
DESIGN = (1363, 768)


# ---------------------------------------------------------------- Nodes
# Common options of every helper: pos (x, y), anchor (x, y), scale (x, y), alpha 0-255, visible, tag and
# children (a list of nodes). Positions are in the parent's space, y up.

def _node(ctype, name, pos=(0, 0), anchor=(0, 0), scale=(1, 1), alpha=255, visible=True, tag=None,
          children=(), **fields):
    item = {"ctype": ctype, "Name": name,
            "Position": {"X": pos[0], "Y": pos[1]},
            "AnchorPoint": {"ScaleX": anchor[0], "ScaleY": anchor[1]},
            "Scale": {"ScaleX": scale[0], "ScaleY": scale[1]}}
    if alpha != 255:
        item["Alpha"] = alpha
    if not visible:
        item["VisibleForFrame"] = False
    if tag is not None:
        item["Tag"] = tag
    item.update(fields)
    if children:
        item["Children"] = list(children)
    return item


def _file(path):
    return {"Type": "Normal", "Path": path, "Plist": ""}


def _colour(rgb):
    return {"R": rgb[0], "G": rgb[1], "B": rgb[2]}


def panel(name, size, colour=None, colour_alpha=255, **options):
    """A framework layer of that size; colour gives it a flat background."""
    fields = {"Size": {"X": size[0], "Y": size[1]}}
    if colour is not None:
        fields.update({"ComboBoxIndex": 1, "SingleColor": _colour(colour), "BackColorAlpha": colour_alpha})
    return _node("PanelObjectData", name, **fields, **options)


def sprite(name, picture, anchor=(0.5, 0.5), **options):
    """A framework sprite showing a picture file."""
    return _node("SpriteObjectData", name, anchor=anchor, FileData=_file(picture), **options)


def button(name, picture, anchor=(0.5, 0.5), **options):
    """A framework button showing a picture file in every state."""
    return _node("ButtonObjectData", name, anchor=anchor, NormalFileData=_file(picture),
                 PressedFileData=_file(picture), DisabledFileData=_file(picture), **options)


def text(name, label, font_size=20, colour=(255, 255, 255), anchor=(0.5, 0.5), **options):
    """A label in the system font, centred on its position."""
    return _node("TextObjectData", name, anchor=anchor, LabelText=label, FontSize=font_size,
                 CColor=_colour(colour), HorizontalAlignmentType="HT_Center",
                 VerticalAlignmentType="VT_Center", **options)


def nested(name, layout_file, **options):
    """Another layout file, built inside this one with its own names and timeline."""
    return _node("ProjectNodeObjectData", name, FileData=_file(layout_file), **options)


# ---------------------------------------------------------------- Timelines

def track(node, prop, frames):
    """Keyframes of one property of a named node. frames: (frame index, value[, easing number]).
    Values: Position and Scale (x, y); Alpha 0-255; VisibleForFrame True or False."""
    return (node, prop, frames)


def _frame(prop, frame):
    index, value = frame[0], frame[1]
    item = {"FrameIndex": index}
    if prop in ("Position", "Scale"):
        item.update({"X": value[0], "Y": value[1]})
    else:
        item["Value"] = value
    if len(frame) > 2:
        item["EasingData"] = {"Type": frame[2]}
    return item


def layout(name, nodes, tracks=(), ranges=(), size=DESIGN, speed=1.0):
    """A whole layout: the root layer of that size holding nodes; ranges are (name, first frame, last frame).
    The timeline runs to the last frame any range or track names."""
    # Every node its own tag; a track animates the first node of its name, as the layout's lookups do.
    tags = {}
    next_tag = [1000]

    def assign(item):
        item["ActionTag"] = next_tag[0]
        next_tag[0] += 1
        tags.setdefault(item["Name"], item["ActionTag"])
        for child in item.get("Children", []):
            assign(child)

    root = {"ctype": "LayerObjectData", "Name": name, "Size": {"X": size[0], "Y": size[1]},
            "Children": list(nodes)}
    for item in root["Children"]:
        assign(item)

    content = {"ObjectData": root}
    last = max([end for _, _, end in ranges] + [f[0] for _, _, frames in tracks for f in frames] + [0])
    if last > 0:
        timelines = []
        for node, prop, frames in tracks:
            if node not in tags:
                raise SystemExit("%s: a track names the unknown node %s" % (name, node))
            timelines.append({"ActionTag": tags[node], "Property": prop,
                              "Frames": [_frame(prop, f) for f in frames]})
        content["Animation"] = {"Duration": last, "Speed": speed, "Timelines": timelines}
        content["AnimationList"] = [{"Name": n, "StartIndex": s, "EndIndex": e} for n, s, e in ranges]
    for n, s, e in ranges:
        if e <= s:
            raise SystemExit("%s: the range %s runs no frame" % (name, n))
    return {"ID": name, "Version": "2.3.2.3", "Type": "Layer", "Name": name,
            "Content": {"Content": content}}


# ---------------------------------------------------------------- The game's layouts

def snapshot():
    # The frame holds a 400 x 300 picture area; the dialog stretches mainLayer along x so that a screenshot of
    # the window keeps its proportions, and scales "close" and the buttons back.
    centre = (DESIGN[0] / 2, DESIGN[1] / 2)
    low = (centre[0], centre[1] - 80)

    def button(n, icon, label, x):
        return sprite("button%d" % n, "snapshot/button.png", pos=(x, 50), children=[
            sprite("icon%d" % n, icon, pos=(0, 24)),
            text("text%d" % n, label, pos=(72, 24)),
        ])

    return layout("snapshot", nodes=[
        panel("flash", DESIGN, colour=(255, 255, 255)),
        panel("mainLayer", (600, 450), pos=centre, anchor=(0.5, 0.5), alpha=0, children=[
            sprite("bg", "snapshot/bg.png", pos=(300, 225)),
            panel("pic", (400, 300), colour=(60, 60, 60), pos=(300, 250), anchor=(0.5, 0.5)),
            sprite("close", "snapshot/close.png", pos=(575, 425)),
            button(1, "snapshot/share.png", "Share", 120),
            button(2, "snapshot/email.png", "Email", 300),
            button(3, "snapshot/photos.png", "Photos", 480),
        ]),
    ], tracks=[
        track("flash", "Alpha", [(0, 255), (12, 0)]),
        track("mainLayer", "Alpha", [(0, 0), (12, 0), (36, 255), (48, 255), (66, 0)]),
        track("mainLayer", "Position", [(0, low), (12, low, 26), (36, centre), (48, centre, 25), (66, low)]),
    ], ranges=[("aniFlash", 0, 12), ("aniShow", 12, 36), ("aniClose", 48, 66)])


def health_notice():
    return text("HealthNotice", "Play for a while, then rest your eyes.", font_size=18, pos=(DESIGN[0] / 2, 24))


def loading1():
    # The loading scene of the main map and the home scene: a backdrop wider than any window, anchored at the
    # bottom centre, and a pulsing icon looped by "loading".
    centre_x = DESIGN[0] / 2
    return layout("loading1", nodes=[
        sprite("backdrop", "loading/backdrop.png", anchor=(0.5, 0), pos=(centre_x, 0)),
        sprite("loadingIcon", "loading/icon.png", pos=(centre_x, DESIGN[1] / 2)),
        health_notice(),
    ], tracks=[
        track("loadingIcon", "Alpha", [(0, 255), (30, 80), (60, 255)]),
    ], ranges=[("loading", 0, 60)])


def loading2():
    # The curtain of the mini-games: two halves meet at the centre. "loadingIn" closes them, "loadingIdle"
    # holds them closed and "loadingOut" opens them from that same pose.
    centre_x = DESIGN[0] / 2
    width = 900
    closed_left, closed_right = (centre_x, 0), (centre_x, 0)
    open_left, open_right = (centre_x - width, 0), (centre_x + width, 0)
    return layout("loading2", nodes=[
        sprite("curtainLeft", "loading/curtain.png", anchor=(1, 0), pos=open_left),
        sprite("curtainRight", "loading/curtain.png", anchor=(0, 0), pos=open_right),
        health_notice(),
    ], tracks=[
        track("curtainLeft", "Position", [(0, open_left), (30, closed_left), (60, closed_left), (61, closed_left),
                                          (90, open_left)]),
        track("curtainRight", "Position", [(0, open_right), (30, closed_right), (60, closed_right),
                                           (61, closed_right), (90, open_right)]),
    ], ranges=[("loadingIn", 0, 30), ("loadingIdle", 30, 60), ("loadingOut", 61, 90)])


def count_down():
    # 3, 2 and 1 pop in a second apart over 3.5 s, so the fourth tick (at 3 s) sounds during the last number.
    centre = (DESIGN[0] / 2, DESIGN[1] / 2)
    numbers = ["three", "two", "one"]
    tracks = []
    for i, name in enumerate(numbers):
        start, end = i * 60, 210 if i == 2 else (i + 1) * 60
        shown = [(0, False), (start, True), (end, False)] if start > 0 else [(0, True), (end, False)]
        tracks.append(track(name, "VisibleForFrame", shown))
        tracks.append(track(name, "Scale", [(start, (1.6, 1.6)), (start + 12, (1, 1))]))
    return layout("countDown", nodes=[sprite(name, "countdown/%s.png" % name, pos=centre) for name in numbers],
                  tracks=tracks, ranges=[("countDown", 0, 210)])


def info_dialog():
    # Three entries, each with its label "text"; "text_limited" is narrower than the longest text, so the
    # dialog shrinks that one.
    centre = (DESIGN[0] / 2, DESIGN[1] / 2)

    def entry(name, label, y):
        return sprite(name, "info/entry.png", pos=(320, y), children=[text("text", label, font_size=36,
                                                                           pos=(210, 40))])

    return layout("infoDialog", nodes=[
        panel("frame", (640, 440), pos=centre, anchor=(0.5, 0.5), children=[
            sprite("bg", "info/bg.png", pos=(320, 220)),
            entry("contact_us", "Contact", 320),
            entry("like_us", "Like", 220),
            entry("rate_us", "Rate", 120),
            panel("text_limited", (150, 60), pos=(320, 30), anchor=(0.5, 0.5)),
            sprite("close", "info/close.png", pos=(612, 412)),
        ]),
    ])


def velli():
    # Velli's holder: the node centres this layout on itself, so the skeleton's root (her feet) at the centre
    # stands on the node's position. "velliBubbleRight" marks where her thought bubble opens, above her head.
    size = (100, 160)
    centre = (size[0] / 2, size[1] / 2)
    skeleton = _node("QJSpineObjectData", "velli", pos=centre, JsonFile={"Path": "game/skeleton/velli/velli.json"},
                     AutoPlay=False)
    return layout("velli", nodes=[
        skeleton,
        panel("velliBubbleRight", (1, 1), pos=(centre[0] + 25, centre[1] + 75)),
    ], size=size)


KITE_SIZE = (120, 160)


# Wing and tail holders per shape: as many as the kite workshop's shape has slots of each kind.
KITE_SLOTS = {1: (2, 1), 2: (3, 2), 3: (2, 3), 4: (1, 1), 5: (2, 0)}


def kite_shape(number, link=True, wings=2, tails=3):
    """One shape's sub-layer, hidden until the kite shows it. Children are stacked in order (the layout gives
    each the next z order): the tails under the body's depth mark "Sfigure01", the wings over it, and
    "linkNode" where the string is tied below the body."""
    children = [panel("Stail%02d" % i, (0, 0), pos=pos)
                for i, pos in enumerate([(60, 70), (45, 62), (75, 62)][:tails], start=1)]
    children.append(panel("Sfigure01", (0, 0), pos=(60, 100)))
    children += [panel("Swing%02d" % j, (0, 0), pos=pos)
                 for j, pos in enumerate([(38, 100), (82, 100), (60, 124)][:wings], start=1)]
    if link:
        children.append(panel("linkNode", (0, 0), pos=(60, 84)))
    return panel("kite%02d" % number, KITE_SIZE, visible=False, children=children)


def kite_side():
    return layout("p001_kite_side", [kite_shape(n, wings=KITE_SLOTS[n][0], tails=KITE_SLOTS[n][1])
                                     for n in sorted(KITE_SLOTS)], size=KITE_SIZE)


def kite_side_fixture():
    """The kite's tests: shape 1 without "linkNode", shape 6 complete but without a shape picture."""
    return layout("p001_kite_side", [kite_shape(1, link=False), kite_shape(6)], size=KITE_SIZE)
def p201_home():
    # The title scene: sky and meadow, the logo skeleton at the top, Velli and the zombie standing on the
    # meadow either side of the start button. "aniTitleIdle" drifts the clouds for ever; "homeIn" pops the
    # start button in, and "homeIdle" then pulses it.
    centre_x = DESIGN[0] / 2
    wide = (1800, DESIGN[1])
    spine = {"Path": "game/skeleton/logo/logo.json"}
    return layout("p201_home", nodes=[
        panel("sky", wide, colour=(150, 210, 250), pos=(centre_x, DESIGN[1] / 2), anchor=(0.5, 0.5)),
        panel("meadow", (1800, 260), colour=(110, 190, 90), pos=(centre_x, 0), anchor=(0.5, 0)),
        panel("cloud1", (220, 60), colour=(255, 255, 255), pos=(260, 520)),
        panel("cloud2", (160, 50), colour=(255, 255, 255), pos=(960, 470)),
        _node("QJSpineObjectData", "logo", pos=(centre_x, 560), JsonFile=spine, AutoPlay=False),
        panel("velli", (1, 1), pos=(centre_x - 330, 170), scale=(1.6, 1.6)),
        panel("zombie", (1, 1), pos=(centre_x + 330, 170), scale=(3, 3)),
        sprite("start", "p201_home/start.png", pos=(centre_x, 250)),
        health_notice(),
    ], tracks=[
        track("cloud1", "Position", [(0, (260, 520)), (30, (300, 520)), (60, (260, 520))]),
        track("cloud2", "Position", [(0, (960, 470)), (30, (920, 470)), (60, (960, 470))]),
        track("start", "Scale", [(61, (0, 0)), (80, (1.15, 1.15)), (90, (1, 1)),
                                 (91, (1, 1)), (121, (1.08, 1.08)), (151, (1, 1))]),
    ], ranges=[("aniTitleIdle", 0, 60), ("homeIn", 61, 90), ("homeIdle", 91, 151)])


def costume():
    # The costume scene: the head-button row along the top, the characters' holders left of centre, the type
    # buttons on the right and the board, which waits below the window until "VelliBoardIn" raises it. The
    # board's two lists hold the pieces (3 for a friend's hat or cloth, 9 otherwise) with a tick mark each.
    # "CharacterIn" moves the character aside for the board; "ChangeCharacterIn" drops it out of sight and
    # "ChangeCharacterOut" brings the next one back.
    scene = "game/p031_costume/scene/"
    characters = ["boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie", "velli"]
    board_in, board_out = (640, 90), (640, -520)
    aside, centre = (-220, 0), (0, 0)
    dropped = (0, -640)

    def type_layer(name, kinds):
        backs, buttons = [], []
        for i, kind in enumerate(kinds):
            y = 60 + (len(kinds) - 1 - i) * 100
            backs.append(sprite(kind + "_back", scene + "type_back.png", pos=(50, y), visible=False))
            buttons.append(button("btn" + kind.capitalize(), scene + "btn_%s.png" % kind, pos=(50, y)))
        return panel(name, (100, 400), pos=(1230, 180), children=backs + buttons)

    def piece_list(name, columns, rows):
        pieces, ticks = [], []
        for n in range(1, columns * rows + 1):
            x = 100 + ((n - 1) % columns) * 140
            y = 380 - ((n - 1) // columns) * 140
            pieces.append(sprite("item%02d" % n, "game/p031_costume/item/icon/item01.png", pos=(x, y)))
            ticks.append(sprite("correct%02d" % n, scene + "correct.png", pos=(x + 30, y - 30), visible=False))
        return panel(name, (520, 480), visible=False,
                     children=pieces + ticks + [button("close", scene + "close.png", pos=(495, 455))])

    holders = [panel(name, (1, 1), pos=(460, 140)) for name in characters]
    return layout("p031_costume", nodes=[
        panel("background", DESIGN, colour=(190, 225, 240)),
        panel("characterLayer", (1, 1), children=[panel("characterSwap", (1, 1), children=holders)]),
        panel("npcSelect", (DESIGN[0], 90), pos=(0, DESIGN[1] - 90), children=[
            button("head_" + name, scene + "head_%s.png" % name, pos=(230 + i * 84, 45))
            for i, name in enumerate(characters)]),
        type_layer("rightLayerVelli", ["hat", "head", "cloth", "item"]),
        type_layer("rightLayerNpc", ["hat", "cloth", "item"]),
        panel("frameLayer", (520, 480), colour=(250, 245, 230), pos=board_out, children=[
            piece_list("smallList", 3, 1),
            piece_list("normalList", 3, 3),
        ]),
        button("camera", scene + "camera.png", pos=(1290, 690)),
        button("random", scene + "random.png", pos=(1200, 690)),
    ], tracks=[
        track("frameLayer", "Position", [(0, board_out), (18, board_in, 26), (20, board_in), (38, board_out, 25)]),
        track("characterLayer", "Position", [(40, centre), (58, aside, 26), (60, aside), (78, centre, 25)]),
        track("characterSwap", "Position", [(80, centre), (98, dropped, 25), (100, dropped), (118, centre, 26)]),
    ], ranges=[("VelliBoardIn", 0, 18), ("VelliBoardOut", 20, 38), ("CharacterIn", 40, 58),
               ("CharacterOut", 60, 78), ("ChangeCharacterIn", 80, 98), ("ChangeCharacterOut", 100, 118)])


def p021_finish():
    # The finish popup: everything sits on "frame", so "finishOut" fades the whole popup. The hearts are
    # never keyed: the code shows the one layer of the result. "finishIn" runs past the last heart sound.
    centre = (DESIGN[0] / 2, DESIGN[1] / 2)
    size = (960, 640)

    def hearts(count):
        xs = [480 + 80 * (i - (count - 1) / 2) for i in range(count)]
        return panel("heart%d" % count, (1, 1), visible=False, children=[
            sprite("heart%d_%d" % (count, i + 1), "game/p021_finish/heart.png", pos=(x, 580))
            for i, x in enumerate(xs)])

    def snap_button(n, icon, x):
        return sprite("button%d" % n, "snapshot/button.png", pos=(x, 120), children=[
            sprite("icon%d" % n, icon, pos=(0, 24))])

    return layout("p021_finish", nodes=[
        panel("frame", size, pos=centre, anchor=(0.5, 0.5), children=[
            sprite("bg", "game/p021_finish/bg.png", pos=(480, 320)),
            panel("velli", (1, 1), pos=(170, 180)),
            hearts(1), hearts(2), hearts(3),
            sprite("gameName", "game/p021_finish/gamename01.png", pos=(600, 500)),
            text("finishText", "", font_size=28, colour=(60, 40, 20), pos=(600, 440)),
            panel("photo", (320, 240), colour=(60, 60, 60), pos=(600, 280), anchor=(0.5, 0.5)),
            snap_button(1, "snapshot/share.png", 460),
            snap_button(2, "snapshot/email.png", 600),
            snap_button(3, "snapshot/photos.png", 740),
            text("text1", "Share", font_size=18, colour=(60, 40, 20), pos=(460, 80)),
            text("text2", "E-mail", font_size=18, colour=(60, 40, 20), pos=(600, 80)),
            text("text3", "Photos", font_size=18, colour=(60, 40, 20), pos=(740, 80)),
            button("ok", "game/p021_finish/ok.png", pos=(860, 70)),
        ]),
    ], tracks=[
        track("frame", "Scale", [(0, (0.6, 0.6)), (30, (1.05, 1.05)), (45, (1, 1)), (90, (1, 1)),
                                 (121, (1, 1)), (151, (0.6, 0.6))]),
        track("frame", "Alpha", [(0, 0), (30, 255), (90, 255), (121, 255), (151, 0)]),
        track("gameName", "Scale", [(90, (1, 1)), (105, (1.06, 1.06)), (120, (1, 1))]),
    ], ranges=[("finishIn", 0, 90), ("finishIdle", 90, 120), ("finishOut", 121, 151)])


LAYOUTS = {
    "game/json/p001_kite_side.json": kite_side,
    "../tests/game/mainmap/data/kite/game/json/p001_kite_side.json": kite_side_fixture,
    "game/json/loading1.json": loading1,
    "game/json/loading2.json": loading2,
    "game/json/p031_costume.json": costume,
    "game/json/countDown.json": count_down,
    "game/json/infoDialog.json": info_dialog,
    "game/json/snapshot.json": snapshot,
    "game/json/velli.json": velli,
    "game/json/p201_home.json": p201_home,
    "game/json/p021_finish.json": p021_finish,
}


def write_layout(relative, document, root=ROOT):
    """Writes a layout document (from layout()) as JSON at relative under root, assets/ unless given."""
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(document, out, indent=1, sort_keys=False)
        out.write("\n")


def main():
    for relative, make in sorted(LAYOUTS.items()):
        write_layout(relative, make())


if __name__ == "__main__":
    main()

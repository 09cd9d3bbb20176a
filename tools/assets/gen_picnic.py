#!/usr/bin/env python3
"""Writes the picnic's sample assets under assets/ (standard library only): its layout, pictures and particles.

Run from anywhere: python3 tools/assets/gen_picnic.py
The layout root is 1363 x 768 with every container at the root's origin, unscaled. Every laying target lies in
y 200 to 768, so it shows before and after the 200-point pan; seats and bubbles lie below y 968. The three
board pages are 960 apart, which is at least half the widest visible width and less than the narrowest, so
neighbours glide and the wrapping page jumps. Every output is a pure function of this file.
"""

import sys

sys.dont_write_bytecode = True
import gen_images as I
import gen_layouts as L
import gen_particles as P

FOLDER = "game/p004_picnic"
FRIENDS = ["boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie", "velli"]
SEATS = [(250, 280), (420, 640), (943, 640), (1113, 280)]
BUBBLES = [(250, 560), (420, 900), (943, 900), (1113, 560)]
PLATES = [(390, 300), (470, 560), (893, 560), (973, 300)]
CUPS = [(420, 420), (330, 570), (1033, 570), (943, 420)]
FOOD_PLATES = [(591.5, 370), (771.5, 370), (591.5, 490), (771.5, 490)]
BOTTLE_PLACES = [(631.5, 560), (731.5, 560)]
BOARD_X = [681.5, 1641.5, -278.5]
FOOD_COLOURS = [(230, 80, 70), (250, 170, 60), (240, 220, 90), (120, 200, 90), (90, 170, 230),
                (170, 110, 210), (240, 130, 180), (160, 110, 70), (250, 250, 240), (60, 140, 90)]
JUICE_COLOURS = [(250, 150, 40), (200, 60, 80), (130, 200, 70), (150, 90, 200)]
CLOTH_COLOURS = [((230, 70, 70), (250, 250, 250)), ((70, 130, 230), (250, 250, 250)),
                 ((90, 180, 90), (250, 240, 200))]
PLATE_COLOURS = [(250, 250, 250), (250, 230, 170), (190, 220, 250), (250, 200, 210)]
CUP_COLOURS = [(240, 90, 90), (90, 160, 240), (250, 200, 60), (120, 200, 120)]
# Side skeletons face -x at a positive scale: seats 1 and 2 look right, 3 and 4 left.
FRIEND_SIZE = 3.0
VELLI_SIZE = 1.0


# ---------------------------------------------------------------- Pictures

def ellipse(width, height, fill, border=None, alpha=255):
    # The picnic's rims are a little wider than the shared default.
    return I.ellipse(width, height, fill, border, alpha, rim=0.75)


def checked(width, height, a, b, cell):
    def pixel(x, y):
        return I.rgba(a if (x // cell + y // cell) % 2 == 0 else b)
    return I.png_bytes(width, height, pixel)


def bottle(width, height, colour):
    def pixel(x, y):
        neck = height * 0.3
        half = width * 0.18 if y < neck else width * 0.48
        if abs(x - (width - 1) / 2.0) > half:
            return (0, 0, 0, 0)
        return I.rgba(colour) if y > neck * 1.2 else (230, 240, 250, 255)
    return I.png_bytes(width, height, pixel)


def cup_front(size, colour):
    """The cup's front: a rim band at the bottom of a 100 x 100 picture, open above."""
    def pixel(x, y):
        if 15 <= x < 85 and 55 <= y < 95:
            return I.rgba(colour)
        return (0, 0, 0, 0)
    return I.png_bytes(size, size, pixel)


def arrow(width, height, pointing_left):
    def pixel(x, y):
        along = x if pointing_left else width - 1 - x
        half = along / float(width) * height / 2.0
        return (255, 200, 60, 255) if abs(y - (height - 1) / 2.0) <= half else (0, 0, 0, 0)
    return I.png_bytes(width, height, pixel)


def background(width, height):
    def pixel(x, y):
        # y grows downwards in the picture: sky on top, grass below.
        if y < height * 0.25:
            return (150, 210, 250, 255)
        return (110, 190, 90, 255) if (x + y) % 9 else (95, 175, 80, 255)
    return I.png_bytes(width, height, pixel)


def pictures():
    out = {}
    put = lambda path, data: out.__setitem__(path, data)
    for n, colour in enumerate(FOOD_COLOURS, 1):
        put("%s/food/food%02d.png" % (FOLDER, n), ellipse(60, 60, colour, (90, 60, 40)))
    for n, colour in enumerate(JUICE_COLOURS, 1):
        put("%s/bottle/bottle%d.png" % (FOLDER, n), bottle(50, 150, colour))
        put("%s/bottle/juice%dA.png" % (FOLDER, n), I.box(60, 30, colour))
        put("%s/bottle/juice%dB.png" % (FOLDER, n), I.box(56, 30, colour, None, 3, 200))
        put("%s/bottle/icon/bottleicon%d.png" % (FOLDER, n), bottle(30, 80, colour))
    put(FOLDER + "/bottle/icon/bottleshadow.png", ellipse(40, 14, (40, 60, 40), alpha=120))
    put(FOLDER + "/bottle/cap.png", I.box(20, 12, (200, 200, 210)))
    put(FOLDER + "/bottle/shadow.png", ellipse(50, 14, (40, 60, 40), alpha=120))
    for n, (a, b) in enumerate(CLOTH_COLOURS, 1):
        put("%s/cloth/image/cloth%d.png" % (FOLDER, n), checked(800, 420, a, b, 60))
        put("%s/cloth/icon/cloth%d.png" % (FOLDER, n), checked(100, 60, a, b, 15))
    for n, colour in enumerate(PLATE_COLOURS, 1):
        put("%s/plate/plate%02d.png" % (FOLDER, n), ellipse(120, 80, colour, (150, 150, 150)))
        put("%s/plate/plates%02d.png" % (FOLDER, n), ellipse(120, 80, (255, 255, 255), alpha=150))
        put("%s/plate/icon/plate%d.png" % (FOLDER, n), ellipse(80, 55, colour, (150, 150, 150)))
    for n, colour in enumerate(CUP_COLOURS, 1):
        put("%s/cup/cup%dA.png" % (FOLDER, n), I.box(70, 60, colour, (90, 90, 90)))
        put("%s/cup/cup%dB.png" % (FOLDER, n), cup_front(100, colour))
        put("%s/cup/icon/cup%ds.png" % (FOLDER, n), I.box(50, 55, colour, (90, 90, 90)))
    put(FOLDER + "/cup/icon/cupshadow.png", ellipse(60, 16, (40, 60, 40), alpha=120))
    put(FOLDER + "/cup/shadow.png", ellipse(70, 18, (40, 60, 40), alpha=120))
    put(FOLDER + "/shadows.png", ellipse(90, 30, (255, 255, 255), alpha=160))
    put(FOLDER + "/platefoods.png", ellipse(180, 80, (255, 255, 255), alpha=150))
    put(FOLDER + "/platefood.png", ellipse(180, 80, (245, 245, 245), (170, 170, 170)))
    put(FOLDER + "/eatMask01.png", ellipse(30, 30, (0, 0, 0)))
    put(FOLDER + "/bg.png", background(100, 50))
    put(FOLDER + "/board.png", I.box(940, 240, (190, 140, 90), (120, 80, 50), 8))
    put(FOLDER + "/arrowL.png", arrow(60, 80, True))
    put(FOLDER + "/arrowR.png", arrow(60, 80, False))
    put(FOLDER + "/bubble.png", ellipse(140, 120, (255, 255, 255), (180, 180, 200)))
    return out


# ---------------------------------------------------------------- Layout

def plain(name, pos=(0, 0), **options):
    return L._node("SingleNodeObjectData", name, pos=pos, **options)


def board(page):
    children = []
    if page == 1:
        children += [
            plain("iconCloth", pos=(0, 120), children=[
                L.sprite("cloth%d" % n, "%s/cloth/icon/cloth%d.png" % (FOLDER, n), pos=(170 + 300 * (n - 1), 60))
                for n in (1, 2, 3)]),
            plain("iconPlate", pos=(0, 120), children=[
                L.sprite("plate%d" % n, "%s/plate/icon/plate%d.png" % (FOLDER, n), pos=(170 + 200 * (n - 1), 60))
                for n in (1, 2, 3, 4)]),
            plain("iconCup", pos=(0, 120), children=[
                L.sprite("cups%d" % n, FOLDER + "/cup/icon/cupshadow.png", pos=(170 + 200 * (n - 1), 32))
                for n in (1, 2, 3, 4)] + [
                L.sprite("icon%d" % n, "%s/cup/icon/cup%ds.png" % (FOLDER, n), pos=(170 + 200 * (n - 1), 60))
                for n in (1, 2, 3, 4)]),
            plain("iconBottle", pos=(0, 120), children=[
                L.sprite("bottles%d" % n, FOLDER + "/bottle/icon/bottleshadow.png",
                         pos=(170 + 200 * (n - 1), 22)) for n in (1, 2, 3, 4)] + [
                L.sprite("icon%d" % n, "%s/bottle/icon/bottleicon%d.png" % (FOLDER, n),
                         pos=(170 + 200 * (n - 1), 60)) for n in (1, 2, 3, 4)]),
        ]
    groups = []
    for g, x in enumerate((170, 470, 770), 1):
        groups.append(L.panel("group%d" % g, (180, 70), anchor=(0.5, 0.5), pos=(x, 180), children=[
            L.sprite("item%02d" % k, FOLDER + "/food/food01.png", pos=(30 + 60 * (k - 1), 35)) for k in (1, 2, 3)]))
    children.append(plain("iconFood", pos=(0, 0), children=groups))
    return L.sprite("board%02d" % page, FOLDER + "/board.png", pos=(BOARD_X[page - 1], 0), children=children)


def cup(number):
    return L.panel("cup%02d" % number, (100, 100), anchor=(0.5, 0.5), pos=CUPS[number - 1], children=[
        L.sprite("cupS", FOLDER + "/cup/shadow.png", pos=(50, 15)),
        L.sprite("cupB", FOLDER + "/cup/cup1A.png", pos=(50, 50)),
        L.sprite("cupT", FOLDER + "/cup/cup1B.png", pos=(50, 50)),
    ])


def bottle_node(number):
    return L.panel("bottle%02d" % number, (60, 160), anchor=(0.5, 0), pos=BOTTLE_PLACES[0], children=[
        L.sprite("bottleS", FOLDER + "/bottle/shadow.png", pos=(30, 5)),
        L.sprite("bottleM", "%s/bottle/bottle%d.png" % (FOLDER, number), pos=(30, 80)),
        L.sprite("bottleT", FOLDER + "/bottle/cap.png", pos=(30, 155)),
        L.panel("particle", (0, 0), pos=(30, 160)),
    ])


def seat(number):
    x, y = SEATS[number - 1]
    side = -1 if number <= 2 else 1
    return plain("model%d" % number, children=[
        plain(name, pos=(x, y), scale=(side * (VELLI_SIZE if name == "velli" else FRIEND_SIZE),
                                       VELLI_SIZE if name == "velli" else FRIEND_SIZE))
        for name in FRIENDS])


def p004_picnic():
    nodes = [
        plain("ground", children=[
            L.sprite("bg", FOLDER + "/bg.png", anchor=(0, 0), pos=(-300, 0), scale=(19.63, 19.36)),
            L.sprite("cloth", FOLDER + "/cloth/image/cloth1.png", pos=(681.5, 440)),
        ]),
        plain("plateNpc", children=[
            L.sprite("plate%02d" % n, FOLDER + "/plate/plate01.png", pos=PLATES[n - 1]) for n in (1, 2, 3, 4)]),
        plain("cup", children=[cup(n) for n in (1, 2, 3, 4)]),
        plain("bottle", children=[
            L.panel("Rect%02d" % n, (80, 150), anchor=(0.5, 0), pos=BOTTLE_PLACES[n - 1]) for n in (1, 2)] +
            [bottle_node(n) for n in (1, 2, 3, 4)]),
        plain("plateFood", children=[
            L.sprite("platefood%d" % n, FOLDER + "/platefood.png", pos=FOOD_PLATES[n - 1], children=[
                L.sprite("food%02d" % k, FOLDER + "/food/food01.png", pos=(30 + 60 * (k - 1), 45))
                for k in (1, 2, 3)]) for n in (1, 2, 3, 4)]),
    ] + [seat(n) for n in (1, 2, 3, 4)] + [board(p) for p in (1, 2, 3)] + [
        L.panel("scrollEventLayer", (940, 120), anchor=(0.5, 0), pos=(681.5, 0)),
        L.sprite("arrowL", FOLDER + "/arrowL.png", pos=(250, 60)),
        L.sprite("arrowR", FOLDER + "/arrowR.png", pos=(1113, 60)),
    ] + [L.panel("impact%d" % n, (160, 240), anchor=(0.5, 0), pos=SEATS[n - 1]) for n in (1, 2, 3, 4)] + [
        L.sprite("bubble%d" % n, FOLDER + "/bubble.png", pos=BUBBLES[n - 1]) for n in (1, 2, 3, 4)]
    tracks = [L.track("arrowL", "Position", [(0, (250, 60)), (20, (238, 60)), (40, (250, 60))]),
              L.track("arrowR", "Position", [(0, (1113, 60)), (20, (1125, 60)), (40, (1113, 60))])]
    return L.layout("p004_picnic", nodes, tracks=tracks, ranges=[("arrow", 0, 40)])


# ---------------------------------------------------------------- Particles

def burst(colour, count):
    return dict(P.SKIP, **{
        "maxParticles": count, "duration": 0.2,
        "startColorRed": colour[0], "startColorGreen": colour[1], "startColorBlue": colour[2],
        "finishColorRed": colour[0], "finishColorGreen": colour[1], "finishColorBlue": colour[2],
    })


def stream(colour):
    return dict(P.SKIP, **{
        "maxParticles": 40, "duration": -1.0, "angle": 270.0, "angleVariance": 5.0,
        "particleLifespan": 0.4, "particleLifespanVariance": 0.1, "speed": 120.0, "speedVariance": 20.0,
        "gravityy": -200.0, "startParticleSize": 10.0, "finishParticleSize": 6.0,
        "startColorRed": colour[0] / 255.0, "startColorGreen": colour[1] / 255.0,
        "startColorBlue": colour[2] / 255.0, "startColorAlpha": 1.0,
        "finishColorRed": colour[0] / 255.0, "finishColorGreen": colour[1] / 255.0,
        "finishColorBlue": colour[2] / 255.0, "finishColorAlpha": 0.6,
        "blendFuncSource": P.GL_SRC_ALPHA, "blendFuncDestination": P.GL_ONE_MINUS_SRC_ALPHA,
    })


def particles():
    out = {
        "assets/particles/p004correct01.plist": burst((1.0, 0.9, 0.3), 24),
        "assets/particles/p004correct02.plist": burst((0.6, 1.0, 0.6), 40),
    }
    for n, colour in enumerate(JUICE_COLOURS, 1):
        out["assets/particles/p004juice%02d.plist" % n] = stream(colour)
    return out


def main():
    for relative, data in sorted(pictures().items()):
        I.write(relative, data)
    for relative, values in sorted(particles().items()):
        P.write(relative, P.plist(values))
    L.write_layout("game/json/p004_picnic.json", p004_picnic())


if __name__ == "__main__":
    main()

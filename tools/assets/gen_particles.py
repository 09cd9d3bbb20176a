#!/usr/bin/env python3
"""Writes the sample particle systems in the particle editor's property-list format, and their picture.

Run from anywhere: python3 tools/assets/gen_particles.py
- particles/dot.png: a 32 x 32 white disc whose alpha falls off towards the rim (straight alpha);
- particles/skip.plist: a short gravity burst that names dot.png beside it;
- particles/heart.plist: an endless radius-mode swirl whose picture is embedded (base64 of gzip of the PNG);
- particles/spark.plist: the editor's one-shot burst (lifespan 0 plus or minus a variance, a short duration)
  whose picture is embedded as the editor writes it by default (base64 of gzip of a TIFF of the disc).
The output is the same on every run (gzip is written with a zero timestamp).
"""

import base64
import gzip
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FOLDER = "assets/particles"

GL_ONE = 1
GL_SRC_ALPHA = 770
GL_ONE_MINUS_SRC_ALPHA = 771


def png_bytes(width, height, rgba_rows):
    """An RGBA 8888 PNG from rows of bytes (row 0 at the top)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def tiff_bytes(width, height, rgba_rows):
    """An uncompressed little-endian RGBA 8888 TIFF with straight (unassociated) alpha, one strip."""
    pixels = b"".join(bytes(row) for row in rgba_rows)
    header_size = 8
    bits_offset = header_size
    data_offset = bits_offset + 8
    ifd_offset = data_offset + len(pixels)
    short, long_ = 3, 4
    # (tag, type, count, value or offset), in tag order as the format asks.
    entries = [
        (256, long_, 1, width),
        (257, long_, 1, height),
        (258, short, 4, bits_offset),
        (259, short, 1, 1),  # no compression
        (262, short, 1, 2),  # RGB
        (273, long_, 1, data_offset),
        (277, short, 1, 4),
        (278, long_, 1, height),
        (279, long_, 1, len(pixels)),
        (284, short, 1, 1),  # contiguous samples
        (338, short, 1, 2),  # the extra sample is straight alpha
    ]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        packed = struct.pack("<H", value) + b"\0\0" if kind == short and count == 1 else struct.pack("<I", value)
        ifd += struct.pack("<HHI", tag, kind, count) + packed
    ifd += struct.pack("<I", 0)
    return (b"II" + struct.pack("<HI", 42, ifd_offset) + struct.pack("<4H", 8, 8, 8, 8) + pixels + ifd)


def dot_rows(size=32):
    rows = []
    centre = (size - 1) / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            distance = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / (size / 2.0)
            alpha = max(0.0, 1.0 - distance) ** 1.5
            row += [255, 255, 255, int(round(alpha * 255))]
        rows.append(row)
    return rows


def dot_png(size=32):
    return png_bytes(size, size, dot_rows(size))


def dot_tiff(size=32):
    return tiff_bytes(size, size, dot_rows(size))


COMMON = {
    "angle": 90.0, "angleVariance": 360.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0,
    "sourcePositionVariancex": 4.0, "sourcePositionVariancey": 4.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
    "startColorVarianceAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
    "finishColorVarianceAlpha": 0.0,
}

SKIP = dict(COMMON, **{
    "emitterType": 0, "maxParticles": 40, "duration": 0.3,
    "particleLifespan": 0.6, "particleLifespanVariance": 0.2,
    "speed": 220.0, "speedVariance": 60.0, "gravityx": 0.0, "gravityy": -300.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "startParticleSize": 24.0, "startParticleSizeVariance": 8.0,
    "finishParticleSize": 4.0, "finishParticleSizeVariance": 0.0,
    "startColorRed": 1.0, "startColorGreen": 0.85, "startColorBlue": 0.3, "startColorAlpha": 1.0,
    "finishColorRed": 1.0, "finishColorGreen": 0.5, "finishColorBlue": 0.1, "finishColorAlpha": 0.0,
    "blendFuncSource": GL_SRC_ALPHA, "blendFuncDestination": GL_ONE,
    "textureFileName": "dot.png",
})

# Started at every heart's landing, so it ends by itself.
HEART = dict(COMMON, **{
    "emitterType": 1, "maxParticles": 30, "duration": 0.6,
    "particleLifespan": 1.5, "particleLifespanVariance": 0.3,
    "maxRadius": 80.0, "maxRadiusVariance": 10.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
    "rotatePerSecond": 180.0, "rotatePerSecondVariance": 30.0,
    "startParticleSize": 20.0, "startParticleSizeVariance": 4.0,
    "finishParticleSize": -1.0, "finishParticleSizeVariance": 0.0,
    "startColorRed": 1.0, "startColorGreen": 0.3, "startColorBlue": 0.4, "startColorAlpha": 1.0,
    "finishColorRed": 1.0, "finishColorGreen": 0.6, "finishColorBlue": 0.7, "finishColorAlpha": 0.2,
    "blendFuncSource": GL_SRC_ALPHA, "blendFuncDestination": GL_ONE_MINUS_SRC_ALPHA,
    "textureFileName": "heart_embedded.png",
})

SPARK = dict(COMMON, **{
    "emitterType": 0, "maxParticles": 24, "duration": 0.1,
    "particleLifespan": 0.0, "particleLifespanVariance": 0.5,
    "speed": 160.0, "speedVariance": 40.0, "gravityx": 0.0, "gravityy": 0.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "startParticleSize": 16.0, "startParticleSizeVariance": 4.0,
    "finishParticleSize": 2.0, "finishParticleSizeVariance": 0.0,
    "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 0.6, "startColorAlpha": 1.0,
    "finishColorRed": 1.0, "finishColorGreen": 0.8, "finishColorBlue": 0.2, "finishColorAlpha": 0.0,
    "blendFuncSource": GL_ONE, "blendFuncDestination": GL_ONE_MINUS_SRC_ALPHA,
    "textureFileName": "spark_embedded.tiff",
})


def fading_burst(duration, colour, count=24, speed=160.0, size=18.0, life=0.6, gravity=-200.0,
                 speed_variance=40.0, size_variance=4.0, end_colour=None):
    """An additive gravity burst of dot.png (colour as RGB from 0 to 1) whose particles shrink to 2 points and
    fade out, turning to end_colour on the way when one is given."""
    end = end_colour or colour
    return dict(COMMON, **{
        "emitterType": 0, "maxParticles": count, "duration": duration,
        "particleLifespan": life, "particleLifespanVariance": 0.2,
        "speed": speed, "speedVariance": speed_variance, "gravityx": 0.0, "gravityy": gravity,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "startParticleSize": size, "startParticleSizeVariance": size_variance,
        "finishParticleSize": 2.0, "finishParticleSizeVariance": 0.0,
        "startColorRed": colour[0], "startColorGreen": colour[1], "startColorBlue": colour[2],
        "startColorAlpha": 1.0,
        "finishColorRed": end[0], "finishColorGreen": end[1], "finishColorBlue": end[2],
        "finishColorAlpha": 0.0,
        "blendFuncSource": GL_SRC_ALPHA, "blendFuncDestination": GL_ONE,
        "textureFileName": "dot.png",
    })


def plist(values):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
    ]
    for key in sorted(values):
        value = values[key]
        lines.append(f"    <key>{key}</key>")
        if isinstance(value, str):
            lines.append(f"    <string>{value}</string>")
        elif isinstance(value, int):
            lines.append(f"    <integer>{value}</integer>")
        else:
            lines.append(f"    <real>{value!r}</real>")
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as out:
        out.write(data)
    print(f"wrote {relative}")


def main():
    dot = dot_png()
    write(f"{FOLDER}/dot.png", dot)
    write(f"{FOLDER}/skip.plist", plist(SKIP))
    heart = dict(HEART, textureImageData=base64.b64encode(gzip.compress(dot, 9, mtime=0)).decode("ascii"))
    write(f"{FOLDER}/heart.plist", plist(heart))
    spark = dict(SPARK, textureImageData=base64.b64encode(gzip.compress(dot_tiff(), 9, mtime=0)).decode("ascii"))
    write(f"{FOLDER}/spark.plist", plist(spark))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the sample sounds, the sound table that names them and the audio test fixtures: short tones,
sweeps and noise bursts of known lengths.

Run from anywhere: python3 tools/assets/gen_sounds.py
Every file is PCM WAV (the standard library writes no compressed formats); the decoder reads a file by its
content, so names in the sound table may be chosen freely. The table's sounds are 8-bit mono at 22050 Hz
to keep the assets small. The output is the same on every run: noise comes from a fixed-seed linear
congruential generator, not the random module.
"""

import glob
import importlib.util
import math
import os
import struct
import wave
from xml.sax.saxutils import quoteattr

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# (path under the repository, kind, seconds, sample rate, channels, frequency in Hz, bytes per sample)
SOUNDS = [
    ("assets/sounds/common/button.wav", "tone", 0.15, 44100, 1, 880.0, 2),
    ("assets/sounds/common/button1.wav", "noise", 0.20, 44100, 1, 0.0, 2),
    # Fixtures with lengths the tests count on: 22050 frames at 44.1 kHz, 11025 frames at 22.05 kHz.
    ("tests/platform/audio/data/tone500ms.wav", "tone", 0.5, 44100, 1, 440.0, 2),
    ("tests/platform/audio/data/tone500ms_22050_stereo.wav", "tone", 0.5, 22050, 2, 330.0, 2),
]

# Sound controller fixtures, named by their table tests/game/core/data/sound/configXml/SoundTemplate.xml.
CONTROLLER_FIXTURES = "tests/game/core/data/sound/sounds/"
CONTROLLER_SOUNDS = [
    ("order_0", 0.2), ("order_1", 0.2), ("order_2", 0.2),
    ("pair_0", 0.2), ("pair_1", 0.2),
    ("single", 0.2),
    ("timed", 2.0),
    ("partner", 0.5), ("blocked", 0.5),
    ("shared", 0.2), ("own", 0.2),
    ("kept", 1.0), ("other", 1.0),
    ("music", 1.0),
]

CORRUPT = "tests/platform/audio/data/corrupt.wav"
AMPLITUDE = 0.5
FADE_SECONDS = 0.005

TABLE = "assets/configXml/SoundTemplate.xml"
TABLE_RATE = 22050
# (seconds, kind) by the kind of sound a key names.
EFFECT = (0.2, "tone")
VOICE = (0.4, "sweep")
LOOP = (1.0, "noise")
MUSIC = (3.0, "chord")
SONG = (4.0, "chord")
MUSIC_VOLUME = 0.8

FRIENDS = ["Boy", "Dragon", "Alien", "Primitive", "Vampire", "Wolf", "Zombie"]

COMMON = ["%02d" % n for n in range(1, 13)] + [
    "Bounce", "button", "button1", "camera", "close", "countdown", "ding", "fly", "heartfly", "loading",
    "loading2", "menu2in", "menu2out", "menuin_01", "menuin_02", "moveback", "moveinout", "popup", "run",
    "sfx_02", "sfx_05", "touch", "walk",
]

SCENES = {
    "P001": "sfx_01 sfx_02 sfx_03 sfx_04 sfx_06 sfx_09 vo_01 vo_02 vo_03 vo_04 vo_05 vo_06 vo_07",
    "P002": "sfx_02 sfx_03 sfx_05 sfx_06 sfx_07 sfx_11 vo_01 vo_02 vo_03 vo_04",
    "P003": "sfx_02 sfx_03 sfx_04 sfx_05 sfx_06 sfx_07 sfx_08 sfx_09 sfx_10 sfx_11 sfx_12 vo_01",
    "P004": "sfx_01 sfx_02 sfx_03 sfx_04 sfx_05 sfx_06 sfx_07 sfx_08 sfx_09 sfx_10 "
            "vo_01 vo_02 vo_03 vo_04 vo_05 vo_06",
    "P005": "sfx_01 sfx_02 sfx_03 sfx_04 sfx_06 sfx_07 sfx_08 sfx_09 sfx_10 sfx_11 vo_01 vo_02 vo_03 vo_04",
    "P006": "sfx_01 sfx_02 sfx_03 sfx_04 sfx_05 sfx_06 vo_01 vo_02 vo_03 vo_04",
    "P007": "sfx_02 vo_01 vo_02 vo_03",
    "P008": "sfx_01 sfx_03 sfx_04 sfx_05 vo_01 vo_02 vo_03 vo_04 vo_05",
    "P009": "sfx_01 sfx_02 sfx_04 sfx_05 sfx_06 sfx_07 sfx_09 sfx_10 sfx_11 "
            + " ".join("sfx_%02d" % n for n in range(12, 23)) + " vo_01 vo_02 vo_03",
    "P010": " ".join("sfx_%02d" % n for n in range(1, 16)) + " vo_01 vo_02 vo_03 vo_04 vo_05",
    "P011": "sfx_01 sfx_02 sfx_03 sfx_04 sfx_05 sfx_07 sfx_08 sfx_10 sfx_11 vo_1 vo_2 vo_3 vo_4 "
            "guitar_ guitar_knock "
            # Strums, picks and holds for the bonfire's song and free-play data files.
            + " ".join("strum_left_%d strum_right_%d pick_%d hold_%d" % (n, n, n, n) for n in range(1, 7)),
    "P101": " ".join("p%03d_name" % n for n in list(range(1, 12)) + [31])
            + " p101_intro01 p101_levelup1 p101_levelup2 sfx_01 sfx_02 sfx_05",
    "P201": "homepage1 homepage2",
}

VELLI = ["change", "cloth", "gameset", "happy", "tone", "velli_finish1", "velli_finish2", "velli_finish3"]

# The particle files whose systems sound: "Effect:" and the file's base name.
EFFECTS = ["changeCar", "changeItem", "finish", "levelup", "point", "skip"]

# Sounds that run until stopped: footsteps, engines, reels and fires.
LOOPING = {
    "Common:walk", "Common:run", "Common:02", "P002:sfx_06", "P009:sfx_01", "P011:sfx_10", "P011:sfx_11",
    "P011:guitar_hold1", "P011:guitar_hold2", "P011:guitar_hold3",
}
# Asked for every frame, sounding one at a time.
SELF_EXCLUSIVE = {"P003:sfx_09", "P003:sfx_11"}


# Each game's own keys and lengths, from tools/assets/sounds/<game>.py. A module may define:
#   KEYS: {"P002": "sfx_12 vo_05"}, names added to a section (kinds as above, by name);
#   LENGTHS: {"P002:vo_03": 1.5}, seconds for any key of the table;
#   LOOPING: {"P002:sfx_12"}, keys that run until stopped;
#   SELF_EXCLUSIVE: {"P002:sfx_12"}, keys whose Mutex lists themselves, so one instance sounds at a time.
# Added keys go at the end of the table, so the files of the keys above do not change.
GAME_KEYS = []
LENGTHS = {}


def load_game_sounds():
    for path in sorted(glob.glob(os.path.join(os.path.dirname(os.path.abspath(__file__)), "sounds", "*.py"))):
        spec = importlib.util.spec_from_file_location("sounds_" + os.path.basename(path)[:-3], path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        for section, names in getattr(module, "KEYS", {}).items():
            GAME_KEYS.extend(section + ":" + name for name in names.split())
        LENGTHS.update(getattr(module, "LENGTHS", {}))
        LOOPING.update(getattr(module, "LOOPING", set()))
        SELF_EXCLUSIVE.update(getattr(module, "SELF_EXCLUSIVE", set()))


def envelope(i, frames, rate):
    """Short linear fade in and out, so the tones start and end without a click."""
    fade = max(1, int(FADE_SECONDS * rate))
    return min(1.0, i / fade, (frames - 1 - i) / fade)


def samples(kind, frames, rate, frequency):
    state = 12345
    phase = 0.0
    for i in range(frames):
        if kind == "tone":
            value = math.sin(2.0 * math.pi * frequency * i / rate)
        elif kind == "sweep":
            # Rises to twice the frequency over the sound.
            phase += 2.0 * math.pi * frequency * (1.0 + i / frames) / rate
            value = math.sin(phase)
        elif kind == "chord":
            t = i / rate
            value = (math.sin(2.0 * math.pi * frequency * t) + math.sin(2.0 * math.pi * frequency * 1.25 * t)
                     + math.sin(2.0 * math.pi * frequency * 1.5 * t)) / 3.0
        else:
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            value = state / 0x3FFFFFFF - 1.0
        yield AMPLITUDE * envelope(i, frames, rate) * value


def write_wav(path, kind, seconds, rate, channels, frequency, width=2):
    frames = int(round(seconds * rate))
    data = bytearray()
    for value in samples(kind, frames, rate, frequency):
        if width == 1:
            data += bytes([int(round(128 + value * 127))]) * channels
        else:
            data += struct.pack("<h", int(round(value * 32767))) * channels
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with wave.open(full, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(width)
        out.setframerate(rate)
        out.writeframes(bytes(data))


def write_corrupt(path):
    """A RIFF/WAVE header whose format chunk is cut short and which has no data chunk."""
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 20) + b"WAVEfmt " + struct.pack("<I", 16) + b"\x01\x00")


def table_keys():
    """Every key of the sample table with the kind of sound it names, in table order."""
    keys = [("Common:" + name, LOOP if "Common:" + name in LOOPING else EFFECT) for name in COMMON]
    keys += [("BGM:bgm%d" % n, MUSIC) for n in range(1, 5)] + [("BGM:bgmp012", MUSIC)]
    keys += [("Effect:" + name, EFFECT) for name in EFFECTS]
    keys += [("Velli:" + name, VOICE) for name in VELLI]
    keys += [("%s:%s" % (friend, name), VOICE) for friend in FRIENDS for name in ("happy", "find")]
    for section, names in SCENES.items():
        for name in names.split():
            key = section + ":" + name
            keys.append((key, LOOP if key in LOOPING else VOICE if name.startswith("vo_") else EFFECT))
    keys += [("P011:BGM%02d" % n, SONG) for n in range(1, 4)]
    keys += [("P011:guitar_hold%d" % n, LOOP) for n in range(1, 4)]
    for key in GAME_KEYS:
        name = key.split(":")[1]
        keys.append((key, LOOP if key in LOOPING else VOICE if name.startswith("vo_") else EFFECT))
    return [(key, (LENGTHS.get(key, kind[0]), kind[1])) for key, kind in keys]


def file_for(key):
    """sounds/<section>/<base>.wav; the base name carries the section so base names stay unique."""
    section, name = key.split(":")
    folder = "friends" if section in FRIENDS else section.lower()
    if key in ("Common:button", "Common:button1"):
        return "sounds/common/%s.wav" % name
    base = name if name.lower().startswith(section.lower() + "_") else section.lower() + "_" + name
    # "P011:guitar_" is a key too; its file has no trailing underscore.
    return "sounds/%s/%s.wav" % (folder, base.rstrip("_"))


def write_table():
    keys = table_keys()
    assert len({key for key, _ in keys}) == len(keys), "a key twice"
    paths = [file_for(key) for key, _ in keys]
    bases = [os.path.splitext(os.path.basename(path))[0] for path in paths]
    assert len(set(bases)) == len(bases), "two files with one base name"

    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<XML_TABLE>"]
    for index, ((key, (seconds, kind)), path) in enumerate(zip(keys, paths)):
        is_music = kind == "chord"
        if not path.startswith("sounds/common/button"):
            # Spread the pitches over two octaves so neighbouring keys sound apart.
            frequency = 220.0 * 2.0 ** ((index * 7 % 24) / 12.0)
            write_wav("assets/" + path, kind, seconds, TABLE_RATE, 1, frequency, 1)
        attributes = [
            ("Key", key), ("Name", path), ("PlayMode", "Random"), ("Duration", "0"), ("Delay", "0"),
            ("IsLoop", "1" if key in LOOPING else "0"), ("Mutex", key if key in SELF_EXCLUSIVE else ""),
            ("Volume", str(MUSIC_VOLUME) if is_music else "1"),
        ]
        lines.append("    <SoundTemplate " + " ".join("%s=%s" % (n, quoteattr(v)) for n, v in attributes) + "/>")
    lines.append("</XML_TABLE>")
    full = os.path.join(ROOT, TABLE)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def main():
    load_game_sounds()
    for entry in SOUNDS:
        write_wav(*entry)
    for index, (name, seconds) in enumerate(CONTROLLER_SOUNDS):
        write_wav(CONTROLLER_FIXTURES + name + ".wav", "tone", seconds, TABLE_RATE, 1, 300.0 + 40.0 * index, 1)
    write_corrupt(CORRUPT)
    write_table()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the sample sounds and the audio test fixtures: short tones and noise bursts of known lengths.

Run from anywhere: python3 tools/assets/gen_sounds.py
Every file is 16-bit PCM WAV (the standard library writes no compressed formats); the decoder reads a
file by its content, so names in the sound table may be chosen freely. The output is the same on every
run: noise comes from a fixed-seed linear congruential generator, not the random module.
"""

import math
import os
import struct
import wave

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# (path under the repository, kind, seconds, sample rate, channels, frequency in Hz)
SOUNDS = [
    ("assets/sounds/common/button.wav", "tone", 0.15, 44100, 1, 880.0),
    ("assets/sounds/common/button1.wav", "noise", 0.20, 44100, 1, 0.0),
    # Fixtures with lengths the tests count on: 22050 frames at 44.1 kHz, 11025 frames at 22.05 kHz.
    ("tests/platform/audio/data/tone500ms.wav", "tone", 0.5, 44100, 1, 440.0),
    ("tests/platform/audio/data/tone500ms_22050_stereo.wav", "tone", 0.5, 22050, 2, 330.0),
]

CORRUPT = "tests/platform/audio/data/corrupt.wav"
AMPLITUDE = 0.5
FADE_SECONDS = 0.005


def envelope(i, frames, rate):
    """Short linear fade in and out, so the tones start and end without a click."""
    fade = max(1, int(FADE_SECONDS * rate))
    return min(1.0, i / fade, (frames - 1 - i) / fade)


def samples(kind, frames, rate, frequency):
    state = 12345
    for i in range(frames):
        if kind == "tone":
            value = math.sin(2.0 * math.pi * frequency * i / rate)
        else:
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            value = state / 0x3FFFFFFF - 1.0
        yield AMPLITUDE * envelope(i, frames, rate) * value


def write_wav(path, kind, seconds, rate, channels, frequency):
    frames = int(round(seconds * rate))
    data = bytearray()
    for value in samples(kind, frames, rate, frequency):
        data += struct.pack("<h", int(round(value * 32767))) * channels
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with wave.open(full, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(data))


def write_corrupt(path):
    """A RIFF/WAVE header whose format chunk is cut short and which has no data chunk."""
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 20) + b"WAVEfmt " + struct.pack("<I", 16) + b"\x01\x00")


def main():
    for entry in SOUNDS:
        write_wav(*entry)
    write_corrupt(CORRUPT)


if __name__ == "__main__":
    main()

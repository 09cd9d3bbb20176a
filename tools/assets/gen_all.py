#!/usr/bin/env python3
"""Runs every asset generator: the shared ones in a fixed order, then each game's own gen_<game>.py by name.

Run from anywhere: python3 tools/assets/gen_all.py
A game's generator imports the shared helpers (gen_layouts, gen_images, gen_skeletons, gen_particles) and
writes only its own files; its sound keys and lengths go in tools/assets/sounds/<game>.py (see gen_sounds.py).
"""

import glob
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = ["gen_fonts", "gen_framework_images", "gen_images", "gen_skeletons", "gen_costumes", "gen_friends",
          "gen_layouts", "gen_paths", "gen_cars", "gen_particles", "gen_sounds", "gen_maps"]


def main():
    games = sorted(os.path.splitext(os.path.basename(path))[0] for path in glob.glob(os.path.join(HERE, "gen_*.py")))
    order = SHARED + [name for name in games if name not in SHARED and name != "gen_all"]
    for name in order:
        subprocess.run([sys.executable, os.path.join(HERE, name + ".py")], check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()

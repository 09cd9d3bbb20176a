#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it on the sample assets. Arguments go to velli.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# The sample TrueType fonts are copies of the installed ones, made here rather than kept in the repository.
python3 tools/assets/gen_fonts.py >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target velli
exec build/app/velli --assets assets "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it on the sample assets. Arguments go to velli.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target velli
exec build/app/velli --assets assets "$@"

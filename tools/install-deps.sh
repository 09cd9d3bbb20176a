#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; skips those already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libbox2d-dev libtinyxml2-dev rapidjson-dev
    libpng-dev libjpeg-dev libtiff-dev zlib1g-dev libfreetype-dev
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    libsndfile1-dev libsdl2-dev
    fonts-wqy-microhei fonts-dejavu-core
    python3 openjdk-17-jdk-headless
    # A decimal-comma locale (de_DE.UTF-8, generated below) for the tests of locale-independent numbers.
    locales
    # The fuzz build (tools/fuzz.sh): clang, its libFuzzer and sanitizer runtimes, and the symbolizer.
    clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -ne 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq || true
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

installed_locales=$(locale -a 2>/dev/null || true)
if ! grep -qix 'de_DE\.utf-\?8' <<<"$installed_locales"; then
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# VELLI_SANITIZE=1 builds the tests with ASan and UBSan in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${VELLI_SANITIZE:-0}" = "1" ]; then
    build=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DVELLI_SANITIZE=ON -DVELLI_BENCH=OFF)
    # The leak checker misreads the dynamic TLS of the GL driver Mesa loads at run time and crashes at exit;
    # not tracking dynamic TLS avoids it.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
fi
if [ "${VELLI_TSAN:-0}" = "1" ]; then
    build=build-tsan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DVELLI_TSAN=ON -DVELLI_BENCH=OFF)
    # The software GL driver draws on threads of its own, whose locking the thread checker cannot see; one
    # drawing thread and a suppression for the driver keep its reports to our own code.
    export LP_NUM_THREADS=0
    export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS }suppressions=$(pwd)/tools/tsan.supp"
fi

cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a while, all at once; fails when any
# of them finds an input that crashes it (or hangs, or runs out of memory).
# Usage: tools/fuzz.sh [seconds per target, default 20] [target...]  (default: every *_fuzz program)
# FUZZ_JOBS caps how many run at once (default: all). What a run found stays in build-fuzz/runs/<target>/:
# its log, and the input as crash-*, timeout-* or oom-*.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

seconds=${1:-20}
shift || true
build=build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLI_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/fuzz/*_fuzz; do
        targets+=("$(basename "$program")")
    done
fi

# The sample files each target starts from: small files only, so that the runs stay quick.
seed_files() {
    local target=$1
    local samples=(assets tests)
    case $target in
        JsonItem_fuzz | VKLayerJson_fuzz) find "${samples[@]}" -name '*.json' ;;
        PropertyList_fuzz | KeyValueStore_fuzz) find "${samples[@]}" -name '*.plist' ;;
        ParticleSystem_fuzz) find "${samples[@]}" -path '*particles*' -name '*.plist' ;;
        SpriteFrameCache_fuzz) find "${samples[@]}" -name 'sheet*.plist' ;;
        XmlTable_fuzz) find "${samples[@]}" -name '*.xml' ;;
        TMXMapInfo_fuzz) find "${samples[@]}" -name '*.tmx' ;;
        Atlas_fuzz) find "${samples[@]}" -name '*.atlas' ;;
        BitmapFont_fuzz) find "${samples[@]}" -name '*.fnt' ;;
        Image_fuzz) find "${samples[@]}" \( -name '*.png' -o -name '*.jpg' -o -name '*.jpeg' -o -name '*.tif' \
            -o -name '*.tiff' \) ;;
    esac
}

# Seeds in build-fuzz/seeds/<target>/, remade on every run.
make_seeds() {
    local target=$1 dir=$build/seeds/$1
    rm -rf "$dir"
    mkdir -p "$dir"
    local file n=0
    case $target in
        SkeletonJson_fuzz)
            # The harness reads an atlas, a NUL byte, then the skeleton JSON beside it.
            while IFS= read -r file; do
                n=$((n + 1))
                { cat "${file%.json}.atlas"; printf '\0'; cat "$file"; } >"$dir/$n"
            done < <(find assets tests -name '*.json' -size -64k | while IFS= read -r f; do
                [ -f "${f%.json}.atlas" ] && echo "$f"; done)
            ;;
        VKUtilsText_fuzz)
            # File names of the samples, as the helpers get them.
            while IFS= read -r file; do
                n=$((n + 1))
                printf '%s' "$file" >"$dir/$n"
            done < <(find assets tests -type f | sort | head -n 100)
            ;;
        *)
            while IFS= read -r file; do
                n=$((n + 1))
                cp "$file" "$dir/$n"
            done < <(seed_files "$target" | xargs -r -I{} find {} -size -64k)
            ;;
    esac
}

# A dictionary of the element, attribute and key names the text samples use, for the text formats.
make_dictionary() {
    local target=$1 dictionary=$build/seeds/$1.dict
    case $target in
        Image_fuzz | VKUtilsText_fuzz) return ;;
    esac
    cat "$build/seeds/$target"/* 2>/dev/null | tr -c 'A-Za-z0-9_\n' '\n' | grep -E '^[A-Za-z_][A-Za-z0-9_]{1,30}$' |
        sort -u | sed 's/.*/"&"/' >"$dictionary"
    [ -s "$dictionary" ] && echo "-dict=$dictionary"
}

# The leak checker misreads the dynamic TLS of the GL driver (see tools/test.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1"

run_target() {
    local target=$1 dir=$build/runs/$1
    rm -rf "$dir"
    mkdir -p "$dir" "$build/corpus/$target"
    local options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$dir/")
    local dictionary
    dictionary=$(make_dictionary "$target" || true)
    [ -n "$dictionary" ] && options+=("$dictionary")
    local rc=0
    "$build/fuzz/$target" "${options[@]}" "$build/corpus/$target" "$build/seeds/$target" >"$dir/log" 2>&1 || rc=$?
    echo "$rc" >"$dir/rc"
}

jobs_at_once=${FUZZ_JOBS:-${#targets[@]}}
for target in "${targets[@]}"; do
    make_seeds "$target"
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do
        wait -n || true
    done
    run_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
    dir=$build/runs/$target
    rc=$(cat "$dir/rc" 2>/dev/null || echo missing)
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' || true)
    if [ "$rc" = "0" ]; then
        echo "fuzz: $target ok (${runs:-?} runs)"
    else
        failed=1
        echo "fuzz: $target FAILED (exit $rc); input and log in $dir/"
        grep -m1 -A 30 -E '^==[0-9]+==ERROR|runtime error|ALARM|out-of-memory|deadly signal' "$dir/log" || tail -n 30 "$dir/log"
    fi
done
exit "$failed"

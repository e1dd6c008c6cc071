#!/usr/bin/env bash
# The simulator on node records the same replays as the native one, byte for byte, and plays the native one's
# to the same lines. Without a native build beside it, it says so and the test counts as skipped.
#   replays_as_native.sh WEB_SIM NATIVE_SIM WORK
set -euo pipefail
web="$1" native="$2" work="$3"
if [[ ! -x "$native" ]]; then
    echo "no native simulator at $native: build the default preset to compare"
    exit 0
fi
rm -rf "$work"
mkdir -p "$work"
args=(--bot novice --matches 3 --seed 8 --trace sfx,fx,anim)
"$native" "${args[@]}" --record "$work/native" >/dev/null
"$web" "${args[@]}" --record "$work/web" >/dev/null
for replay in "$work"/native/*.replay; do
    name=$(basename "$replay")
    cmp "$replay" "$work/web/$name" || { echo "node recorded $name otherwise" >&2; exit 1; }
    "$native" --replay "$replay" --trace sfx,fx,anim >"$work/native-$name.txt"
    "$web" --replay "$replay" --trace sfx,fx,anim >"$work/web-$name.txt"
    cmp "$work/native-$name.txt" "$work/web-$name.txt" || { echo "node played $name otherwise" >&2; exit 1; }
done
echo "the same replays, played to the same lines, on both hosts"

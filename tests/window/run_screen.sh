#!/usr/bin/env bash
# Plays one screen's script in the real window under a private Xvfb server, saves the last frame and checks it.
#   run_screen.sh TORVANE SHOTCHECK DIR/NAME OUTDIR
# DIR/NAME.txt is the script (a first line "#! args: WORDS" adds command-line words), DIR/NAME.checks holds
# one torvane-shotcheck check a line (lines starting with '#' are comments). The screenshot stays in OUTDIR/NAME.png.
# Exits 77 (skipped) when Xvfb is not installed.
set -euo pipefail

torvane="$1" shotcheck="$2" base="$3" out="$4"
name="$(basename "$base")"

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "skipped: Xvfb is not installed (Debian package xvfb), so the window cannot be tested here"
    exit 77
fi

mkdir -p "$out"
shot="$out/$name.png"
log="$out/$name.log"
rm -f "$shot"

# A server of our own, large enough for a portrait window (the script's args may ask for one).
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb 2600x2600x24 "$out/$name.xvfb.log" 2>&1 || exit 1

args=()
header="$(head -n 1 "$base.txt")"
if [[ "$header" == "#! args:"* ]]; then
    read -r -a args <<<"${header#"#! args:"}"
fi

# Under the sanitizer build, Mesa's GL driver leaves allocations behind at exit from modules it has unloaded
# by then, which no suppression can name; leak checks stay on everywhere else, address checks stay on here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

status=0
DISPLAY=":$display" timeout 120 "$torvane" --mute --script "$base.txt" --screenshot "$shot" "${args[@]}" \
    >"$log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
    echo "torvane exited with $status; its output:"
    tail -n 40 "$log"
    exit 1
fi

checks=()
while read -r line; do
    [[ -n "$line" && "$line" != "#"* ]] && checks+=("$line")
done <"$base.checks"
echo "screenshot: $shot"
"$shotcheck" "$shot" "${checks[@]}"

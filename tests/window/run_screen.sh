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

# A server of our own on a free display: -displayfd hands back the number it took, so parallel tests never race.
fifo="$(mktemp -u)"
mkfifo "$fifo"
# Large enough for a portrait window (the script's args may ask for one).
Xvfb -displayfd 3 -screen 0 2600x2600x24 -nolisten tcp 3>"$fifo" 2>"$out/$name.xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
display=""
read -r -t 20 display <"$fifo" || true
if [[ -z "$display" ]]; then
    echo "Xvfb did not start:"
    cat "$out/$name.xvfb.log"
    exit 1
fi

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

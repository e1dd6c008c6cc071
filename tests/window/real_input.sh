#!/usr/bin/env bash
# The window's own input path, end to end: real pointer clicks and key presses from the X server (xdotool)
# reach the controls they are over and the keys' actions, in a freely running (unscripted) game.
#   real_input.sh TORVANE SHOTCHECK OUTDIR
# A click on the tutorial's close control and one on the menu's shop control open the shop (a pointer that
# lands mirrored or scaled would miss them); Esc pauses; F12 saves the frame that the checks then read.
# Exits 77 (skipped) when Xvfb or xdotool is not installed.
set -euo pipefail

torvane="$1" shotcheck="$2" out="$3"
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed, so real input cannot be tested here"
        exit 77
    fi
done

work="$out/real_input"
rm -rf "$work"
mkdir -p "$work"

source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"
game=""
cleanup() {
    [[ -n "$game" ]] && kill "$game" 2>/dev/null || true
    stop_xvfb
    wait 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb 1280x720x24 "$work/xvfb.log" 2>&1 || exit 1
export DISPLAY=":$display"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # Mesa's exit leaks, as in run_screen.sh

# A fresh save in the work folder, so the tutorial opens; screenshots land in the working folder.
(cd "$work" && exec "$torvane" --mute --save "$work/save.db" >"$work/game.log" 2>&1) &
game=$!
window="$(timeout 60 xdotool search --sync --name '^Torvane$' | head -n 1)" || true
[[ -n "$window" ]] || { echo "the window did not appear"; tail -n 20 "$work/game.log"; exit 1; }

# The tutorial opens once the game has started; the first click is for its close control.
for _ in $(seq 1 150); do
    grep -q "ui-event: VeiwTutorial_Event" "$work/game.log" && break
    sleep 0.2
done
grep -q "ui-event: VeiwTutorial_Event" "$work/game.log" || { echo "the tutorial did not open"; tail -n 20 "$work/game.log"; exit 1; }

# Steps with a pause after each: the game runs in real time and takes input between frames.
step() { "$@"; sleep 0.7; }
step xdotool mousemove --window "$window" 640 530 click 1  # GOT IT (canvas 0,-170)
step xdotool mousemove --window "$window" 190 650 click 1  # SHOP (canvas -450,-290: the bottom-left corner)
step xdotool key --window "$window" Escape
step xdotool key --window "$window" F12

shot="$work/torvane-1.png"
for _ in $(seq 1 50); do
    [[ -s "$shot" ]] && break
    sleep 0.2
done
[[ -s "$shot" ]] || { echo "F12 saved no screenshot"; tail -n 20 "$work/game.log"; exit 1; }
kill -0 "$game" 2>/dev/null || { echo "the game ended early"; tail -n 20 "$work/game.log"; exit 1; }
echo "screenshot: $shot"
# The shop's white title, greyed by the pause overlay's dimming, its back control (which the menu has not
# there), and the overlay's PAUSED.
"$shotcheck" "$shot" "color:560,135,720,190:#6E6E6E:16:800" "hue:540,625,740,695:#2F5FD0:5000" \
    "text:440,250,840,350:1500"

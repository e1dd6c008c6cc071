#!/usr/bin/env bash
# The window and the simulator play each other's replays to the same lines: a match played in the window (its
# clicks, the bot's swipes, the focus it loses and gets back) is kept in replays.txt beside the save and the
# simulator prints what the window printed for it; a match the simulator recorded, shown by the window with
# --replay, prints what the simulator's --replay prints. WATCH then shows the match just played. A match is in
# the ring from its game over on.
#   replay.sh TORVANE TORVANE_SIM OUTDIR
# Exits 77 (skipped) when Xvfb is not installed.
set -euo pipefail

torvane="$1" sim="$2" out="$3"
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "skipped: Xvfb is not installed, so the window cannot be tested here"
    exit 77
fi
work="$out/replay"
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "replay.sh: $*" >&2
    exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb 1280x720x24 "$work/xvfb.log" || exit 1
export DISPLAY=":$display"
# Mesa's exit leaks under the sanitizer build, as in run_screen.sh.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

cat >"$work/play.txt" <<'SCRIPT'
until VeiwTutorial_Event 1
click Canvas/Tutorial/Close
click Canvas/Menu/StartButton
bot basic 120
frames 90
click Canvas/GameOver/Watch
frames 120
screenshot watching.png
click Canvas/GameOver/Watch
frames 30
SCRIPT
(cd "$work" && "$torvane" --save "$work/save.db" --script "$work/play.txt" --frames 0 --seed 11 --mute \
    --trace sfx,fx,anim >"$work/window.txt" 2>"$work/window.err") || fail "the window's run failed: $(cat "$work/window.err")"
[[ -s "$work/replays.txt" ]] || fail "the window kept no replay beside its save"
[[ -s "$work/watching.png" ]] || fail "WATCH drew nothing"
"$sim" --replay "$work/replays.txt" --trace sfx,fx,anim >"$work/sim.txt"
lines=$(wc -l <"$work/sim.txt")
((lines > 100)) || fail "the simulator printed only $lines lines of the window's match"
# The window's run from the match scene on (the start-up before it is the run's, not the match's).
first=$(grep -n '^scene: Startup$' "$work/window.txt" | cut -d: -f1)
tail -n "+$((first + 3))" "$work/window.txt" | head -n "$lines" >"$work/window-match.txt"
diff -u "$work/window-match.txt" "$work/sim.txt" >&2 || fail "the simulator played the window's match otherwise"

# A match is kept at its game over: a window killed on the game-over screen (a tab the phone closes) has it.
cat >"$work/killed.txt" <<'SCRIPT'
until VeiwTutorial_Event 1
click Canvas/Tutorial/Close
click Canvas/Menu/StartButton
bot basic 120
frames 1000000
SCRIPT
mkdir -p "$work/killed"
"$torvane" --save "$work/killed/save.db" --script "$work/killed.txt" --frames 0 --seed 11 --mute >/dev/null 2>&1 &
pid=$!
for _ in $(seq 900); do [[ -s "$work/killed/replays.txt" ]] && break; sleep 0.1; done
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[[ -s "$work/killed/replays.txt" ]] || fail "a window killed on the game-over screen kept no replay of its match"
"$sim" --replay "$work/killed/replays.txt" | grep -q '^ui-event: GameOver' ||
    fail "the replay kept at the game over does not reach it"

"$sim" --bot expert --matches 2 --seed 4 --trace sfx,fx,anim --record "$work/rec" >/dev/null
for replay in "$work"/rec/*.replay; do
    "$sim" --replay "$replay" --trace sfx,fx,anim >"$work/sim-replay.txt"
    "$torvane" --replay "$replay" --frames 0 --mute --trace sfx,fx,anim >"$work/window-replay.txt" 2>"$work/err.txt" ||
        fail "the window could not play $replay: $(cat "$work/err.txt")"
    cmp -s "$work/sim-replay.txt" "$work/window-replay.txt" ||
        { diff -u "$work/sim-replay.txt" "$work/window-replay.txt" | head -40 >&2; fail "the window played $replay otherwise"; }
done
echo "replay.sh: the window's match and the simulator's two played alike"

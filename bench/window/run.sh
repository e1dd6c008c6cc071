#!/usr/bin/env bash
# The window's timed run under a private Xvfb server with Mesa's software renderer, as the README's figures
# were taken: builds the default preset's bench, then prints the start-up time and the match frame rate.
#   bench/window/run.sh [COLD_STARTS [FRAMES [MSAA [WxH]]]]   (MSAA 0: none, as on llvmpipe; WxH default 1280x720)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
cmake --build --preset default --target torvane_window_bench >&2
bench="$root/build/default/apps/torvane/torvane_window_bench"

fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 2600x2600x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
display=""
read -r -t 20 display <"$fifo" || true
[[ -n "$display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" "$bench" "$@"

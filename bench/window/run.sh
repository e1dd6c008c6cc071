#!/usr/bin/env bash
# The window's timed run under a private Xvfb server with Mesa's software renderer, as the README's figures
# were taken: builds the default preset's bench and the game, prints the start-up time and the match frame
# rates at each size, then plays a bot match in `torvane --timing` itself for its frame times and peak memory.
#   bench/window/run.sh [--passes] [COLD_STARTS [FRAMES [MSAA [WxH ...]]]]   (MSAA 0: none, as on llvmpipe;
#   sizes default to 1280x720 and 1920x1080; 720x1280 is a portrait window)
# TORVANE_BENCH_CONTENT=DIR times another content folder; LP_NUM_THREADS=1 (with --passes) gives each pass's
# whole rasteriser work, steady on a loaded machine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
cmake --build --preset default --target torvane_window_bench torvane >&2
bench="$root/build/default/apps/torvane/torvane_window_bench"
game="$root/build/default/apps/torvane/torvane"

script="$(mktemp)"
source "$root/tools/xvfb.sh"
trap 'stop_xvfb; rm -f "$script"' EXIT
start_xvfb 2600x2600x24 /dev/null || exit 1
echo "machine load before: $(cut -d' ' -f1-3 /proc/loadavg)"
DISPLAY=":$display" "$bench" "$@" 2>&1 | grep -v '^\(log\|ui-event\|analytics\|analytics-sdk\|attribution\|scene\|error\):'

# The game itself, as a player runs it but without vsync: a realtime bot match of 20 seconds.
printf 'until VeiwTutorial_Event 1\nui StartGame\nbot basic 20\n' >"$script"
content=()
[[ -n "${TORVANE_BENCH_CONTENT:-}" ]] && content=(--content "$TORVANE_BENCH_CONTENT")
peak="$(DISPLAY=":$display" /usr/bin/time -f 'peak-kb %M' "$game" --mute --no-vsync --timing --realtime \
    "${content[@]}" --script "$script" --frames 1 2>&1 >/dev/null | grep -E '^(torvane: [0-9]|peak-kb)' || true)"
echo "torvane --timing --realtime (1280x720, a 20 s bot match):"
echo "$peak" | sed -n 's/^torvane: /  /p'
echo "$peak" | awk '/^peak-kb/ { printf "  peak memory: %.1f MB\n", $2 / 1024 }'
echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"

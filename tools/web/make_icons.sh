#!/usr/bin/env bash
# Draws the frame the page's icons are cut from (the window under Xvfb, build/default's torvane) and cuts them
# into apps/torvane/web/icons with tools/web/make_icons.py.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
source tools/xvfb.sh
start_xvfb 3000x3000x24 "$work/xvfb.log"
printf 'until VeiwTutorial_Event 1\nclick Canvas/Tutorial/Close\nclick Canvas/Menu/StartButton\nframes 20\n' >"$work/duel.txt"
DISPLAY=":$display" build/default/apps/torvane/torvane --mute --size 1440x2560 --script "$work/duel.txt" \
    --screenshot "$work/duel.png" >/dev/null
/usr/bin/python3 tools/web/make_icons.py "$work/duel.png" apps/torvane/web/icons

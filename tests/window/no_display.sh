#!/usr/bin/env bash
# Without a display the window program says where the headless game is, on one line, and exits 1.
#   no_display.sh TORVANE
set -uo pipefail

torvane="$1"
expected="torvane: no display available; run torvane-sim for the headless game (see README)"
err="$(env -u DISPLAY -u WAYLAND_DISPLAY "$torvane" --frames 1 2>&1 >/dev/null)"
status=$?
if [[ $status -ne 1 ]]; then
    echo "expected exit code 1, got $status"
    exit 1
fi
if [[ "$err" != "$expected" ]]; then
    echo "expected standard error to be exactly:"
    echo "  $expected"
    echo "got:"
    echo "$err" | sed 's/^/  /'
    exit 1
fi
# A display that names no server is no display either.
err="$(DISPLAY=:nonexistent.0 "$torvane" --frames 1 2>&1 >/dev/null)"
status=$?
if [[ $status -ne 1 || "$err" != "$expected" ]]; then
    echo "with an unreachable DISPLAY: exit $status, standard error:"
    echo "$err" | sed 's/^/  /'
    exit 1
fi
# A played session that cannot start touches nothing: the last session's log stays where it was, and no data
# folder is made.
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/kept/torvane"
echo "the last real session" > "$data/kept/torvane/torvane.log"
for attempt in 1 2; do
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$data/kept" "$torvane" >/dev/null 2>&1
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$data/none" "$torvane" >/dev/null 2>&1
done
if [[ "$(cat "$data/kept/torvane/torvane.log")" != "the last real session" || -e "$data/kept/torvane/torvane.log.old" ]]; then
    echo "a start without a display moved or changed the last session's log"
    exit 1
fi
if [[ -e "$data/none" ]]; then
    echo "a start without a display made the data folder $data/none"
    exit 1
fi
echo "ok: $expected"

#!/usr/bin/env bash
# Renders every screen of the game in the real window, in landscape and portrait, to PNG files and a contact
# sheet to look at them side by side.
#   tools/gallery.sh [SIZE...]        sizes as WxH; default: 1280x720 720x1280 844x390 (a phone on its side)
# Writes build/gallery/WxH/SCREEN.png and build/gallery/index.html. Builds torvane (build/default) when it is
# missing or stale, and runs it under a private Xvfb server (Debian package xvfb). Each screen is the script
# tools/gallery/SCREEN.txt (a first line "#! args: WORDS" adds command-line words, as the window tests do).
set -euo pipefail

root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
cd "$root"

sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1280x720 720x1280 844x390)
for size in "${sizes[@]}"; do
    [[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || { echo "gallery: a size is WxH, found '$size'" >&2; exit 2; }
done
screens=(menu shop settings tutorial match_start hit kill win lose revive level_clear)
# Then every level's arena (arena_N.txt: level N + 1).
for script in tools/gallery/arena_*.txt; do screens+=("$(basename "$script" .txt)"); done

command -v Xvfb >/dev/null 2>&1 || { echo "gallery: Xvfb is not installed (Debian package xvfb)" >&2; exit 1; }
tools/install-deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default --target torvane >&2
torvane="$root/build/default/apps/torvane/torvane"
[[ -x "$torvane" ]] || { echo "gallery: the window program was not built (see the build's output)" >&2; exit 1; }

out="$root/build/gallery"
rm -rf "$out"
mkdir -p "$out"

# One server large enough for every size.
source "$root/tools/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb 2600x2600x24 "$out/xvfb.log" || exit 1

failed=0
for size in "${sizes[@]}"; do
    mkdir -p "$out/$size"
    for screen in "${screens[@]}"; do
        script="tools/gallery/$screen.txt"
        args=()
        header="$(head -n 1 "$script")"
        [[ "$header" == "#! args:"* ]] && read -r -a args <<<"${header#"#! args:"}"
        if DISPLAY=":$display" timeout 120 "$torvane" --mute --size "$size" --script "$script" \
            --screenshot "$out/$size/$screen.png" "${args[@]}" >"$out/$size/$screen.log" 2>&1; then
            echo "gallery: $size/$screen.png"
        else
            echo "gallery: $screen at $size failed; see $out/$size/$screen.log" >&2
            failed=1
        fi
    done
done

# The contact sheet: a row per screen, a column per size.
{
    echo '<!doctype html><meta charset="utf-8"><title>Torvane: every screen</title>'
    echo '<style>body{background:#15181f;color:#dde3ee;font:15px sans-serif;margin:24px}'
    echo 'table{border-spacing:16px}td{vertical-align:top}img{max-height:420px;border:1px solid #333}</style>'
    echo "<h1>Torvane: every screen</h1><p>$(git log -1 --format='%h %s' 2>/dev/null || true)</p><table>"
    echo -n '<tr><th></th>'
    for size in "${sizes[@]}"; do echo -n "<th>$size</th>"; done
    echo '</tr>'
    for screen in "${screens[@]}"; do
        echo -n "<tr><th>${screen//_/ }</th>"
        for size in "${sizes[@]}"; do
            echo -n "<td><a href=\"$size/$screen.png\"><img src=\"$size/$screen.png\" alt=\"$screen $size\"></a></td>"
        done
        echo '</tr>'
    done
    echo '</table>'
} >"$out/index.html"
echo "gallery: $out/index.html"
exit "$failed"

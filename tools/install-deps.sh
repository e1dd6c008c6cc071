#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need; does nothing when all are present.
# Shared by ./play and ./test. Set TORVANE_SKIP_DEPS=1 to skip it on a machine managed by other means.
#   tools/install-deps.sh         the native build
#   tools/install-deps.sh web     also the browser build: emscripten, chromium, and the source packages of
#                                 Bullet and SQLite (unpacked under build/web-sources, built by CMake's web
#                                 branch) through a deb-src entry for the machine's own archive
set -euo pipefail

root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev nlohmann-json3-dev libcli11-dev libbullet-dev libopenal-dev libssl-dev
    libglfw3-dev libgles-dev libegl-dev libstb-dev libtinygltf-dev
    xvfb xauth xdotool fonts-dejavu-core gnuplot-nox python3-distributed
    clang clang-format libclang-rt-dev time strace
)
web=false
if [[ "${1:-}" == web ]]; then
    web=true
    # node-acorn: emcc's link step needs it; tcl: SQLite's amalgamation is made by a Tcl script;
    # python3-fonttools: the page's packing step cuts the UI font down to the letters the content uses.
    packages+=(emscripten node-acorn chromium dpkg-dev tcl python3-fonttools)
    # npm comes with some node builds of its own; Debian's node needs Debian's npm.
    command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

if [[ "${TORVANE_SKIP_DEPS:-0}" == 1 ]]; then
    exit 0
fi

as_root=()
if [[ "$(id -u)" != 0 ]]; then
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
fi
need_root() {
    if [[ "$(id -u)" != 0 ]] && ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: not root and sudo is missing; as root: $*" >&2
        exit 1
    fi
}
export DEBIAN_FRONTEND=noninteractive
# Another apt run on the machine holds the dpkg lock for a while; wait for it instead of failing.
apt_opts=(-y -q -o DPkg::Lock::Timeout=600)

# One dpkg-query for the whole list keeps the common case (everything present) fast.
# Packages dpkg has never heard of print nothing on stdout, so they count as missing too.
declare -A installed=()
while IFS=$'\t' read -r name status; do
    [[ "$status" == "install ok installed" ]] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
    [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done

if ((${#missing[@]} > 0)); then
    echo "install-deps: installing ${missing[*]}" >&2
    need_root "apt-get install ${missing[*]}"
    "${as_root[@]}" apt-get "${apt_opts[@]}" update
    "${as_root[@]}" apt-get "${apt_opts[@]}" install "${missing[@]}"
fi

$web || exit 0

# --- the browser build's library sources -----------------------------------------------------------------
# The same versions as the native build's libraries, from the archive's source packages; nothing is copied
# into the repository. Unpacked once; a later run finds them and does nothing.
sources="$root/build/web-sources"
bullet_dir() { find "$sources" -maxdepth 1 -type d -name 'bullet-*' | head -1; }
sqlite_dir() { find "$sources" -maxdepth 1 -type d -name 'sqlite3-*' | head -1; }
if [[ -n "$(bullet_dir 2>/dev/null)" && -f "$(sqlite_dir 2>/dev/null)/sqlite3.c" ]]; then
    exit 0
fi

# A deb-src entry for each deb entry of the machine (same URIs, suites and components), once.
deb_src=/etc/apt/sources.list.d/torvane-deb-src.sources
if ! apt-get source --print-uris bullet >/dev/null 2>&1; then
    need_root "add a deb-src entry to /etc/apt/sources.list.d"
    entries=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" && "$f" != "$deb_src" ]] || continue
        # deb822 stanzas whose Types include deb, copied with Types: deb-src.
        entries+="$(awk 'BEGIN { RS = ""; FS = "\n" }
            {
                deb = 0
                for (i = 1; i <= NF; i++)
                    if ($i ~ /^Types:/) { n = split($i, w, /[ \t]+/); for (k = 2; k <= n; k++) if (w[k] == "deb") deb = 1 }
                if (!deb) next
                for (i = 1; i <= NF; i++) print ($i ~ /^Types:/ ? "Types: deb-src" : $i)
                print ""
            }' "$f")"$'\n\n'
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$f" ]] || continue
        lines="$(sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f")"
        [[ -z "$lines" ]] && continue
        # One-line entries become deb822 stanzas too, so the file has one format.
        while read -r _ rest; do
            opts=""
            if [[ "$rest" == \[* ]]; then opts="${rest%%]*}"; rest="${rest#*] }"; fi
            read -r uri suite components <<<"$rest"
            entries+="Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'"Components: $components"$'\n'
            [[ "$opts" == *signed-by=* ]] && entries+="Signed-By: $(sed 's/.*signed-by=\([^ ]*\).*/\1/' <<<"$opts")"$'\n'
            entries+=$'\n'
        done <<<"$lines"
    done
    printf '%s' "$entries" | "${as_root[@]}" tee "$deb_src" >/dev/null
    "${as_root[@]}" apt-get "${apt_opts[@]}" update
fi

mkdir -p "$sources"
(
    cd "$sources"
    if [[ -z "$(bullet_dir)" ]]; then
        echo "install-deps: fetching the source package of bullet" >&2
        apt-get source -q bullet >&2
    fi
    if [[ -z "$(sqlite_dir)" ]]; then
        echo "install-deps: fetching the source package of sqlite3" >&2
        apt-get source -q sqlite3 >&2
    fi
    # SQLite's single-file amalgamation is generated by its own build from the source tree.
    dir="$(sqlite_dir)"
    if [[ ! -f "$dir/sqlite3.c" ]]; then
        echo "install-deps: making sqlite3.c from $dir" >&2
        mkdir -p "$dir/amalgamation"
        (cd "$dir/amalgamation" && ../configure -q >/dev/null && make -s sqlite3.c >/dev/null)
        cp "$dir/amalgamation/sqlite3.c" "$dir/amalgamation/sqlite3.h" "$dir/"
    fi
)

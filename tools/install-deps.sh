#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need; does nothing when all are present.
# Shared by ./play and ./test. Set TORVANE_SKIP_DEPS=1 to skip it on a machine managed by other means.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev nlohmann-json3-dev libcli11-dev libbullet-dev libopenal-dev
    libglfw3-dev libgles-dev libegl-dev libstb-dev libtinygltf-dev
    xvfb xauth xdotool fonts-dejavu-core gnuplot-nox
    clang libclang-rt-dev time
)

if [[ "${TORVANE_SKIP_DEPS:-0}" == 1 ]]; then
    exit 0
fi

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

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2

as_root=()
if [[ "$(id -u)" != 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: not root and sudo is missing; install these as root: ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
fi

export DEBIAN_FRONTEND=noninteractive
# Another apt run on the machine holds the dpkg lock for a while; wait for it instead of failing.
apt_opts=(-y -q -o DPkg::Lock::Timeout=300)
"${as_root[@]}" apt-get "${apt_opts[@]}" update
"${as_root[@]}" apt-get "${apt_opts[@]}" install "${missing[@]}"

#!/usr/bin/env bash
# Installs what building and testing Vantorel needs on Debian 12, only what is missing.
#   tools/install-deps.sh          build, play and test packages
#   tools/install-deps.sh assets   also espeak-ng and sox, to remake the sound clips
#   tools/install-deps.sh web      also the browser build's: emscripten, chromium (for the
#                                  browser test), tcl and Debian's source entries (Bullet,
#                                  SQLite and Dear ImGui are built from their source packages)
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libbullet-dev libsqlite3-dev
  libsdl2-dev libopenal-dev libimgui-dev libstb-dev libgl-dev libgl1-mesa-dri fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  dpkg-dev desktop-file-utils
)
if [[ "${1:-}" == "assets" ]]; then packages+=(espeak-ng sox); fi
if [[ "${1:-}" == "web" ]]; then packages+=(emscripten nodejs chromium tcl make dpkg-dev); fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# The web libraries come from `apt-get source`, which needs deb-src entries.
need_update=0
if [[ "${1:-}" == "web" ]]; then
  sources=/etc/apt/sources.list.d/debian.sources
  if [[ -f $sources ]] && grep -q '^Types: deb$' "$sources"; then
    echo "Adding deb-src to $sources"
    "${sudo[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
    need_update=1
  elif [[ ! -f $sources ]] && ! grep -rqs '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "install-deps: no deb-src entry in the apt sources; add one for apt-get source" >&2
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if ((${#missing[@]} == 0)); then
  if ((need_update)); then "${sudo[@]}" apt-get update -q; fi
  exit 0
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

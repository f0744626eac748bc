#!/usr/bin/env bash
# Installs what building and testing Vantorel needs on Debian 12, only what is missing.
#   tools/install-deps.sh          build, play and test packages
#   tools/install-deps.sh assets   also espeak-ng and sox, to remake the sound clips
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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if ((${#missing[@]} == 0)); then exit 0; fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it without
# installing it on this machine: its file list, its .desktop entry, and a start of the
# unpacked binary (--version, --help and a short headless run from its own assets).
#   tools/check-package.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/vantorel_*.deb | head -n 1)
echo "package: $deb"
fail() {
  echo "check-package: $*" >&2
  exit 1
}

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/vantorel ./usr/share/applications/vantorel.desktop \
  ./usr/share/icons/hicolor/scalable/apps/vantorel.svg \
  ./usr/share/vantorel/assets/audio/engine.wav ./usr/share/vantorel/assets/fonts/; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
if grep -vE '^\./(usr/(bin|share/(applications|icons|vantorel|doc))(/|$)|usr/share/?$|usr/?$|$)' <<<"$files" | grep -q .; then
  fail "the package installs outside /usr/bin and /usr/share: $(grep -vE '^\./usr/' <<<"$files" | head -n 3)"
fi
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
desktop-file-validate "$scratch/usr/share/applications/vantorel.desktop" || fail "the .desktop entry is not valid"
grep -qx 'Exec=vantorel' "$scratch/usr/share/applications/vantorel.desktop" || fail "the .desktop entry does not start vantorel"

bin="$scratch/usr/bin/vantorel"
version=$("$bin" --version)
[[ "$version" =~ ^vantorel\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"
"$bin" --help | grep -q -- '--record' || fail "--help does not list the options"
# A short headless start of the unpacked binary.
out=$(SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null "$bin" --headless --frames 30 --prefs :memory: 2>&1) ||
  fail "the unpacked binary did not run: $out"
echo "package ok: $version, $(wc -l <<<"$files") entries"

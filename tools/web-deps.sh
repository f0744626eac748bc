#!/usr/bin/env bash
# Builds the libraries the browser build links (Bullet, SQLite, Dear ImGui) with
# Emscripten, from Debian's source packages of the same versions the desktop build uses.
# Everything lands in one folder, by default build/web/deps, and is kept there: a second
# run with the libraries in place does nothing.
#   tools/web-deps.sh [DEPS_DIR]
#
# Needs emscripten, dpkg-dev (dpkg-source), tcl (SQLite's amalgamation is generated) and a
# deb-src entry in the Debian sources (tools/install-deps.sh web adds one).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
deps=$(realpath -m "${1:-build/web/deps}")
prefix=$deps/prefix
mkdir -p "$deps/src" "$prefix/lib" "$prefix/include"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${VANTOREL_JOBS:-4}

fail() {
  echo "web-deps: $*" >&2
  exit 1
}
for tool in emcc emcmake emar dpkg-source apt-get tclsh; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh web installs it)"
done

# fetch PACKAGE: unpack Debian's source package (with its patches) once; prints its folder.
fetch() {
  local pkg=$1 dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n 1)
  if [[ -z "$dir" ]]; then
    (cd "$deps/src" && apt-get source -q "$pkg" >"$deps/src/$pkg.log" 2>&1) ||
      fail "apt-get source $pkg failed (is deb-src in the Debian sources? see $deps/src/$pkg.log)"
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n 1)
  fi
  [[ -n "$dir" ]] || fail "no source folder for $pkg"
  echo "$dir"
}

# ---- Bullet: the three libraries the physics layer uses, single precision as on Debian --
if [[ ! -f "$prefix/lib/libBulletDynamics.a" ]]; then
  src=$(fetch bullet)
  echo "web-deps: Bullet from $(basename "$src")"
  emcmake cmake -S "$src" -B "$deps/bullet-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=OFF -DCMAKE_CXX_FLAGS="-ffp-contract=off" >"$deps/bullet.log" 2>&1 ||
    fail "configuring Bullet failed (see $deps/bullet.log)"
  cmake --build "$deps/bullet-build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath \
    >>"$deps/bullet.log" 2>&1 || fail "building Bullet failed (see $deps/bullet.log)"
  find "$deps/bullet-build" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
  mkdir -p "$prefix/include/bullet"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
fi

# ---- SQLite: generate the amalgamation natively, compile it with emcc -------------------
if [[ ! -f "$prefix/lib/libsqlite3.a" ]]; then
  src=$(fetch sqlite3)
  echo "web-deps: SQLite from $(basename "$src")"
  gen=$deps/sqlite-gen
  mkdir -p "$gen"
  if [[ ! -f "$gen/sqlite3.c" ]]; then
    (cd "$gen" && "$src/configure" --disable-tcl >"$deps/sqlite.log" 2>&1 && make sqlite3.c >>"$deps/sqlite.log" 2>&1) ||
      fail "generating sqlite3.c failed (see $deps/sqlite.log)"
  fi
  # One thread, no extensions; the store's own options (WAL, URIs, backups) stay on.
  emcc -O2 -ffp-contract=off -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -c "$gen/sqlite3.c" -o "$deps/sqlite3.o" >>"$deps/sqlite.log" 2>&1 ||
    fail "compiling SQLite failed (see $deps/sqlite.log)"
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/sqlite3.o"
  cp "$gen/sqlite3.h" "$gen/sqlite3ext.h" "$prefix/include/"
fi

# ---- Dear ImGui: the core and its bundled stb rectangle packer and font rasteriser -----
if [[ ! -f "$prefix/lib/libimgui.a" ]]; then
  src=$(fetch imgui)
  echo "web-deps: Dear ImGui from $(basename "$src")"
  objs=()
  for f in imgui imgui_draw imgui_tables imgui_widgets; do
    emcc -O2 -std=c++17 -ffp-contract=off -c "$src/$f.cpp" -o "$deps/$f.o" >>"$deps/imgui.log" 2>&1 ||
      fail "compiling $f.cpp failed (see $deps/imgui.log)"
    objs+=("$deps/$f.o")
  done
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  mkdir -p "$prefix/include/imgui"
  cp "$src"/*.h "$prefix/include/imgui/"
fi

echo "web-deps: ready in $prefix"

#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release preset (with
# the window front end), the debug preset (AddressSanitizer + UndefinedBehaviorSanitizer)
# the headless preset (no SDL, OpenGL or OpenAL), the tsan preset (ThreadSanitizer,
# which builds and runs only the ad tests) and the browser build (web).
#   tools/test.sh                 all five (the four below and web)
#   tools/test.sh release|debug|headless|tsan ...   just those
#   tools/test.sh web             the browser build: the scenario
#                                 scripts in its Node build, then the browser test in
#                                 headless chromium (tests/web/browser-test.mjs), and
#                                 flights recorded by the desktop build replayed by the
#                                 browser's and back (tests/web/cross-build.mjs)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
presets=("$@")
if ((${#presets[@]} == 0)); then presets=(release debug headless tsan web); fi
jobs=$(nproc)
status=0
for p in "${presets[@]}"; do
  echo "=== $p ==="
  if [[ "$p" == web ]]; then
    tools/install-deps.sh web
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    if ! { cmake --preset web >/dev/null && cmake --build --preset web -j "$jobs"; }; then
      echo "test.sh: the web build failed" >&2
      status=1
      continue
    fi
    if ! ctest --preset web -j "$jobs"; then status=1; fi
    if ! node tests/web/browser-test.mjs --build build/web --shots build/web/shots; then status=1; fi
    # A flight recorded by the desktop build replays alike in the browser's, and back.
    if [[ -x build/headless/vantorel || -x build/release/vantorel ]]; then
      if ! node tests/web/cross-build.mjs; then status=1; fi
    else
      echo "test.sh: no desktop build to compare the browser's with (run the release or headless preset first)"
    fi
    continue
  fi
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
  if ! ctest --preset "$p" -j "$jobs"; then status=1; fi
  # The release build is the one that ships: build its Debian package and check it.
  if [[ "$p" == release ]] && ! tools/check-package.sh "build/$p"; then status=1; fi
done
exit $status

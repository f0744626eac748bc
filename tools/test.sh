#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release preset (with
# the window front end), the debug preset (AddressSanitizer + UndefinedBehaviorSanitizer)
# the headless preset (no SDL, OpenGL or OpenAL) and the tsan preset (ThreadSanitizer,
# which builds and runs only the ad tests).
#   tools/test.sh                 all four
#   tools/test.sh release|debug|headless|tsan ...   just those
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
presets=("$@")
if ((${#presets[@]} == 0)); then presets=(release debug headless tsan); fi
jobs=$(nproc)
status=0
for p in "${presets[@]}"; do
  echo "=== $p ==="
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
  if ! ctest --preset "$p" -j "$jobs"; then status=1; fi
  # The release build is the one that ships: build its Debian package and check it.
  if [[ "$p" == release ]] && ! tools/check-package.sh "build/$p"; then status=1; fi
done
exit $status

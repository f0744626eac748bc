#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game.
#   tools/play.sh --web [--host ADDRESS] [--port N]   build the browser build and serve its
#                                   page (default http://127.0.0.1:8080/); Ctrl+C stops it
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--web" ]]; then
  shift
  tools/install-deps.sh web
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  cmake --preset web >/dev/null
  cmake --build --preset web --target vantorel_page
  exec node tools/web-serve.mjs --dir build/web/page "$@"
fi
tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vantorel
exec build/release/vantorel "$@"

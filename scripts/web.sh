#!/usr/bin/env bash
# Builds the suite's web page into build/web and serves it on 127.0.0.1
# (port 8080, or the one given) until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cmake ninja-build emscripten console-setup-linux python3
cmake --preset web >/dev/null
cmake --build --preset web --target rf_page
port=${1:-8080}
echo "The page: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web

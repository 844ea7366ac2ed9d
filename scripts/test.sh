#!/usr/bin/env bash
# Builds and runs every test: the host build (whose ctest also builds the
# dos preset and runs the DOS program in DOSBox), a short fuzzing run of the
# dialogs, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cmake ninja-build g++ libgtest-dev libsdl2-dev tmux dosbox python3 xvfb xdotool
cmake --workflow --preset default
scripts/fuzz.sh 30
cmake --workflow --preset asan

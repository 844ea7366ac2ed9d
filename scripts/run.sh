#!/usr/bin/env bash
# Builds every program of the suite (the shell rf, the joystick test, the
# joystick setup, the joystick report and rfdialog: the build's target suite)
# and starts the shell in this terminal, in the suite's folder build/default,
# where the setup keeps the options file runeforg.opt.  Without RF_JOYSTICK
# the programs follow the first joystick that SDL finds and show the demo
# stick while none is plugged in.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cmake ninja-build g++ libgtest-dev libsdl2-dev libncurses-dev libvterm-dev pkg-config
cmake --preset default >/dev/null
cmake --build --preset default --target suite >/dev/null
if [ -z "${RF_JOYSTICK+set}" ]; then
    export RF_JOYSTICK_FALLBACK=demo
fi
cd build/default
exec ./rf "$@"

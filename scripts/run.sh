#!/usr/bin/env bash
# Builds the joystick test utility and starts it in this terminal, with the
# launch token, as the shell would.  Without RF_JOYSTICK it follows the first
# joystick that SDL finds and shows the demo stick while none is plugged in.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cmake ninja-build g++ libgtest-dev libsdl2-dev
cmake --preset default >/dev/null
cmake --build --preset default --target joytest >/dev/null
token=$(sed -n 's/^RF_LAUNCH_TOKEN:STRING=//p' build/default/CMakeCache.txt)
if [ -z "${RF_JOYSTICK+set}" ]; then
    export RF_JOYSTICK_FALLBACK=demo
fi
exec build/default/joytest "$token" "$@"

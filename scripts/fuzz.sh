#!/usr/bin/env bash
# Builds the dialog fuzzer (fuzz preset: clang, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for the given number of seconds
# (default 30) from the seed inputs, in a corpus folder of its own (a
# temporary one, removed afterwards, unless CORPUS is given).  Fails
# on a finding; a crashing input is left in build/fuzz/findings.
#
#   scripts/fuzz.sh [SECONDS] [CORPUS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cmake ninja-build clang libclang-rt-14-dev libsdl2-dev libncurses-dev python3
seconds=${1:-30}
if [ -n "${2:-}" ]; then
    corpus=$2
else
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' EXIT
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
python3 tests/fuzz/seeds.py "$corpus"
mkdir -p build/fuzz/findings
build/fuzz/tests/fuzz/dialog_fuzz -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/ "$corpus" 2>&1 | grep -v '^#\|^INFO\|^ *"\|NEW_FUNC' || true
# libFuzzer stops at the first finding and leaves its input behind.
if compgen -G "build/fuzz/findings/*" >/dev/null; then
    echo "fuzzing found a fault: $(ls build/fuzz/findings)" >&2
    exit 1
fi

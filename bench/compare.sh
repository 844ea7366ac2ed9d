#!/usr/bin/env bash
# rfdialog measured beside Debian's dialog and whiptail in one run; installs
# those two and pyte (and nothing else) when they are missing.
#
#     bench/compare.sh [RFDIALOG] [RUNS] [IDLE_SECONDS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/deps.sh"
need_packages dialog whiptail python3 python3-pyte
# Debian's python3, which python3-pyte is for.
exec /usr/bin/python3 "$ROOT/bench/compare.py" "${1:-$ROOT/build/default/rfdialog}" "${2:-10}" "${3:-3}"

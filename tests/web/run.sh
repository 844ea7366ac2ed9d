#!/usr/bin/env bash
# Runs the page's Playwright tests in Debian's Chromium (arguments go to
# `playwright test`), first installing the node modules that
# package-lock.json names when they are not there yet.  No browser is
# downloaded.  --install-only stops after the install.
set -euo pipefail
cd "$(dirname "$0")"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
fi
[ "${1:-}" = --install-only ] && exit 0
exec npx playwright test "$@"

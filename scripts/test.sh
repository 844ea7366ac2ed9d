#!/usr/bin/env bash
# Builds and runs every test: the host build (whose ctest also builds the
# dos preset and runs the DOS program in DOSBox), the unit tests once more in
# one shuffled process, the web page in headless Chromium, a short fuzzing
# run of every fuzz target (20 s, side by side) and the coverage its corpora
# reach, the sanitizer build, then the release (scripts/release.sh) and
# its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cmake ninja-build g++ libgtest-dev libsdl2-dev libncurses-dev ncurses-term libvterm-dev pkg-config python3-pyte screen tmux dosbox python3 xvfb xdotool mandoc zip
# node and npm: the DOS programs' runs in DOSBox-X (an npm package) come in
# the default workflow, the page's tests after it.
command -v node >/dev/null || need_packages nodejs
command -v npm >/dev/null || need_packages npm
cmake --workflow --preset default
# ctest runs each unit test in a process of its own; once more all in one
# process, in a shuffled order, three times, so that none depends on running
# alone or on what ran before it.  The seed is printed to repeat an order.
seed=$((RANDOM % 99999 + 1))
echo "rf_tests shuffled with seed $seed"
build/default/tests/rf_tests --gtest_shuffle --gtest_random_seed=$seed --gtest_repeat=3 --gtest_brief=1
# The web page: emscripten, the console fonts its glyphs come from, Chromium,
# and node with npm (above) for Playwright.
need_packages emscripten console-setup-linux chromium
cmake --workflow --preset web
scripts/fuzz.sh 20
scripts/fuzz.sh --coverage
cmake --workflow --preset asan
# The release as its users get it: the Debian packages (installed for real
# and removed again when run as root), the DOS archive in DOSBox and the web
# tarball on a static server.
need_packages dpkg-dev lintian man-db
scripts/release.sh
tests/package/release_test.sh build/release build/dos build/release-build

#!/usr/bin/env bash
# Builds everything a release hands out into build/release/:
#   runeforge-joystick_VERSION_ARCH.deb    the programs and their manual pages
#   libruneforge-ui-dev_VERSION_ARCH.deb   the library, headers, CMake package
#   RUNEFORG.ZIP                           the DOS programs and README.TXT
#   runeforge-web-VERSION.tar.gz           the web page for a static server
#   SHA256SUMS                             sha256sum's line for each
# The packages come from the release preset (build/release-build) with
# Debian's build flags, the zip from the dos preset, the tarball from the web
# preset.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cmake ninja-build g++ libsdl2-dev libncurses-dev dpkg-dev file zip emscripten console-setup-linux

out=build/release
# Debian's flags (hardening, fortified routines) for what is packaged, less
# the debugging information, which a package leaves out; a fresh configure
# so that they are taken whatever the build folder held.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS=$(sed 's/\(^\| \)-g\( \|$\)/ /' <<<"$CXXFLAGS")
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake --preset release --fresh >/dev/null
cmake --build --preset release
unset CXXFLAGS LDFLAGS DEB_BUILD_MAINT_OPTIONS
cmake --preset dos >/dev/null
cmake --build --preset dos
cmake --preset web >/dev/null
cmake --build --preset web --target web_archive

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release-build/CMakeCache.txt)
rm -rf "$out"
mkdir -p "$out"
(cd build/release-build && cpack -G DEB -B "$PWD/cpack" >/dev/null 2>&1) || { echo "release: cpack failed" >&2; exit 1; }
mv build/release-build/cpack/*.deb "$out"/
rm -rf build/release-build/cpack
[ -f build/dos/RUNEFORG.ZIP ] || { echo "release: no build/dos/RUNEFORG.ZIP (is zip installed?)" >&2; exit 1; }
cp build/dos/RUNEFORG.ZIP "$out"/
cp "build/web-build/runeforge-web-$version.tar.gz" "$out"/
(cd "$out" && sha256sum -- *.deb RUNEFORG.ZIP "runeforge-web-$version.tar.gz" > SHA256SUMS)
echo "release $version in $out:"
(cd "$out" && ls -l -- *.deb RUNEFORG.ZIP *.tar.gz SHA256SUMS)

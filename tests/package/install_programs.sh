#!/usr/bin/env bash
# The whole install of a build: the programs in bin/ and their manual pages
# in share/man/man1/ beside the library, each package's licence and
# changelog, which names every program; the installed programs answer
# --version and man finds the pages.
#   install_programs.sh BUILD_DIR WORK VERSION PROGRAM...
set -uo pipefail
BUILD=$1 WORK=$2 VERSION=$3
shift 3
fail() {
    echo "FAIL: $*"
    exit 1
}
rm -rf "$WORK"
prefix=$WORK/prefix
cmake --install "$BUILD" --prefix "$prefix" >"$WORK.log" 2>&1 || { cat "$WORK.log"; fail "cmake --install failed"; }
for p in "$@"; do
    [ -x "$prefix/bin/$p" ] || fail "no bin/$p"
    [ "$("$prefix/bin/$p" --version | head -1)" = "$p $VERSION" ] || fail "bin/$p --version"
    page=$prefix/share/man/man1/$p.1.gz
    [ -f "$page" ] || fail "no share/man/man1/$p.1.gz"
    gzip -dc "$page" | cmp -s - "$(dirname "$0")/../../man/$p.1" || fail "$p.1.gz is not man/$p.1"
    if command -v man >/dev/null; then
        [ "$(man -M "$prefix/share/man" -w "$p")" = "$page" ] || fail "man -w $p does not find $page"
    fi
done
for package in runeforge-joystick libruneforge-ui-dev; do
    cmp -s <(sed -n '/^ Permission/,$p' "$prefix/share/doc/$package/copyright" | sed 's/^ //; s/^\.$//') \
        <(sed -n '/^Permission/,$p' "$(dirname "$0")/../../LICENSE") || fail "$package's copyright is not LICENSE's terms"
    gzip -t "$prefix/share/doc/$package/changelog.gz" || fail "$package's changelog"
done
# The changelog names every program the package brings.
words=" $(gzip -dc "$prefix/share/doc/runeforge-joystick/changelog.gz" | tr -cs 'A-Za-z0-9_-' ' ') "
for p in "$@"; do
    [[ $words == *" $p "* ]] || fail "the changelog does not name $p"
done
extra=$(cd "$prefix/bin" && ls | grep -vxF -f <(printf '%s\n' "$@"))
[ -z "$extra" ] || fail "bin/ also holds: $extra"
rm -rf "$WORK" "$WORK.log"
echo "PASS (install of $#)"

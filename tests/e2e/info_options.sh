#!/usr/bin/env bash
# --help and --version of each program: the text on standard output, status
# 0, nothing drawn, and no terminal needed (RF_TTY names none); any other
# command line still needs the terminal.  A full standard output is an error.
#   info_options.sh VERSION PROGRAM...
set -uo pipefail
VERSION=$1
shift
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
export RF_TTY=/nonexistent/tty

for program in "$@"; do
    name=$(basename "$program")
    for option in --help --version; do
        RF_TTY=/nonexistent/tty "$program" "$option" extra >"$out" 2>"$err" </dev/null
        rc=$?
        [ $rc = 0 ] || fail "$name $option: status $rc"
        [ -s "$err" ] && fail "$name $option wrote on standard error: $(cat "$err")"
        grep -q $'\e' "$out" && fail "$name $option wrote a terminal sequence"
        case $option in
        --help)
            head -1 "$out" | grep -q "^usage: $name " || fail "$name --help begins: $(head -1 "$out")"
            grep -q "$name(1)" "$out" || fail "$name --help does not point at the manual page"
            ;;
        --version)
            [ "$(head -1 "$out")" = "$name $VERSION" ] || fail "$name --version begins: $(head -1 "$out")"
            grep -q "MIT" "$out" || fail "$name --version names no licence"
            ;;
        esac
        "$program" "$option" >/dev/full 2>"$err"
        rc=$?
        [ $rc = 2 ] || fail "$name $option >/dev/full: status $rc"
        grep -q "^$name: cannot write" "$err" || fail "$name $option >/dev/full said: $(cat "$err")"
    done
    # Anything else is the program as before: here, without a terminal.
    for args in "-help" "--helpx" "--Help" "x --help"; do
        # shellcheck disable=SC2086
        "$program" $args >"$out" 2>"$err" </dev/null
        rc=$?
        grep -q "^usage: $name " "$out" && fail "$name $args printed the help"
        grep -q "$VERSION" "$out" && fail "$name $args printed the version"
        [ $rc = 0 ] && fail "$name $args: status 0 without a terminal"
    done
done
[ $failures = 0 ] && echo "PASS (info options of $#)"
[ $failures = 0 ]

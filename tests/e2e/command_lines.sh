#!/usr/bin/env bash
# The suite's command lines, as a table: -h is --help; an argument that
# begins with '-' and is none of a program's own is a usage error (the usage
# on standard error, status 2), while the arguments the suite passes are
# taken as before.  Rows that reach the program's run have no terminal here
# (RF_TTY names none), so they end saying so, which shows the arguments were
# accepted; the test's launch check draws on a terminal that script(1) makes.
#   command_lines.sh BUILD_DIR TOKEN
set -uo pipefail
BUILD=$1 TOKEN=$2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
export RF_TTY=/nonexistent/tty

# program | arguments (split on spaces) | status | where the first line is
# (out, err or tty) | what the first line of that begins with
rows=(
    "rf|-h|0|out|usage: rf "
    "rf|--bogus|2|err|rf: unknown option --bogus"
    "rf|-x|2|err|rf: unknown option -x"
    "rf|U5 $TOKEN|2|err|rf: no terminal"
    "rf|U5 -x|2|err|rf: unknown option -x"
    "rf|menu --bogus|2|err|rf: unknown option --bogus"
    "rf|plain|2|err|rf: no terminal"
    "joysetup|-h|0|out|usage: joysetup "
    "joysetup|--bogus|2|err|joysetup: unknown option --bogus"
    "joysetup|-|2|err|joysetup: unknown option -"
    "joystat|-h|0|out|usage: joystat "
    "joystat|--verbose|2|err|joystat: unknown option --verbose"
    "rfdialog|-h|0|out|usage: rfdialog "
    "rfdialog|--bogus|2|err|rfdialog: unknown option --bogus"
    "rfdialog|bogus|2|err|rfdialog: \"bogus\" is not a step"
    "rfdialog|msgbox -x (O)k|2|err|rfdialog: no terminal"
    "joytest|--help|0|out|usage: joytest "
    "joytest|-h|1|tty|This program must be run under Rune-Forge!"
    "joytest|--bogus|1|tty|This program must be run under Rune-Forge!"
    "joytest|WRONG|1|tty|This program must be run under Rune-Forge!"
)
for row in "${rows[@]}"; do
    IFS='|' read -r program args status where text <<<"$row"
    if [ "$where" = tty ]; then
        if ! command -v script >/dev/null; then
            echo "skipped without script(1): $program $args"
            continue
        fi
        # shellcheck disable=SC2086
        RF_TTY= TERM=xterm-256color RF_JOYSTICK=none script -qec "'$BUILD/$program' $args" /dev/null \
            >"$out" 2>"$err" </dev/null
        rc=$?
        grep -qF -- "$text" "$out" || fail "$program $args: the screen did not show: $text"
    else
        # shellcheck disable=SC2086
        "$BUILD/$program" $args >"$out" 2>"$err" </dev/null
        rc=$?
        got=$(head -1 "$([ "$where" = out ] && echo "$out" || echo "$err")")
        case $got in
        "$text"*) ;;
        *) fail "$program $args: first line on std$where: '$got', expected '$text...'" ;;
        esac
        if [ "$status" = 2 ] && [ "${text#*unknown option}" != "$text" ]; then
            grep -q "^usage: $program " "$err" || fail "$program $args: no usage on standard error"
            [ -s "$out" ] && fail "$program $args wrote on standard output"
        fi
    fi
    [ "$rc" = "$status" ] || fail "$program $args: status $rc, expected $status"
done
[ $failures = 0 ] && echo "PASS (${#rows[@]} command lines)"
[ $failures = 0 ]

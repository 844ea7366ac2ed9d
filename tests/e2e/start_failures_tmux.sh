#!/usr/bin/env bash
# A setup that starts but cannot get going is reported by the shell, in a
# tmux pane of 80x25, and the menu stays: one whose loader cannot map its
# libraries under a small `ulimit -v` (status 127), one killed by a signal at
# once; a setup that runs and is given up is not reported.
#   start_failures_tmux.sh BUILD_DIR
set -uo pipefail
export LC_ALL=C.UTF-8

BUILD=$1
. "$(dirname "$0")/lib.sh" rf_start_failures start_failures

for p in rf joysetup; do
    cp "$BUILD/$p" "$WORK/$p" || fail "no $p in $BUILD"
done
mv "$WORK/joysetup" "$WORK/joysetup.real"

printf '%s\n' "cd '$WORK' && RF_JOYSTICK=demo ./rf; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
wait_text "Utilities"

# Each stand-in for the setup, and what the shell must say of it.
cases=(
    # (status 127 from the loader; a sanitizer build's own start-up dies by
    # a signal there instead)
    "ulimit -v 3000; exec '$WORK/joysetup.real'|Unable to start joysetup.exe: it"
    "kill -SEGV \$\$|Unable to start joysetup.exe: it was ended at once by signal 11."
)
for c in "${cases[@]}"; do
    printf '#!/bin/sh\n%s\n' "${c%%|*}" > "$WORK/joysetup"
    chmod 755 "$WORK/joysetup"
    T send-keys -t rf Enter  # the menu is on the setup while there is no options file
    wait_text "${c#*|}"
    wait_text "at once"
    T send-keys -t rf c
    wait_gone "Unable to start"
    wait_text "Utilities"
done

# The real setup, given up at its first step: its own ending, said nothing of.
mv "$WORK/joysetup.real" "$WORK/joysetup"
T send-keys -t rf Enter
wait_text "Step 1 of 3: centre the stick,"
T send-keys -t rf Escape
wait_gone "Step 1 of 3"
wait_text "Utilities"
sleep 0.3
pane | grep -qF "Unable to start" && fail "a setup given up was reported"
T send-keys -t rf Escape
wait_status
echo "passed"

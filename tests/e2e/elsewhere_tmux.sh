#!/usr/bin/env bash
# The suite started by the full path of its shell from an empty folder, as an
# installed suite is: the shell starts the test and the setup from its own
# folder, and the setup's runeforg.opt is written in the current folder.
#   elsewhere_tmux.sh BIN_DIR [copy]
# BIN_DIR holds rf, joytest and joysetup.  With "copy" they are copied first
# into a scratch folder whose name is no DOS name, else they are run where
# they are (an installed suite).  The stick is a FIFO of joystick events.
set -uo pipefail
export LC_ALL=C.UTF-8

BIN=$1
. "$(dirname "$0")/lib.sh" rf_elsewhere elsewhere

if [ "${2:-}" = copy ]; then
    mkdir "$WORK/Suite programs" || fail "no scratch folder"
    for p in rf joytest joysetup; do
        cp "$BIN/$p" "$WORK/Suite programs/$p" || fail "no $p in $BIN"
    done
    BIN="$WORK/Suite programs"
fi
mkdir "$WORK/home"
mkfifo "$WORK/js"
exec 9<>"$WORK/js"
stick() {
    js_event "$1" 0x02 0 >&9
    js_event "$1" 0x02 1 >&9
}
before=$(ls -lA --time-style=full-iso "$BIN")

printf '%s\n' "cd '$WORK/home' && RF_JOYSTICK='$WORK/js' '$BIN/rf'; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"

# No options file in this folder: the menu opens on the setup.
wait_text "Utilities"
wait_at 11 28 " Joystick setup"
T send-keys -t rf Enter
wait_text "Step 1 of 3: centre the stick,"
stick 0
wait_text "X:250"
T send-keys -t rf Enter
wait_text "Step 2 of 3: move the stick round its whole range,"
# Each position is held until the setup has read it on both axes.
stick -32767
wait_text "X:  0   lowest   0"
wait_text "Y:  0   lowest   0"
stick 32767
wait_text "X:500   lowest   0   highest 500"
wait_text "Y:500   lowest   0   highest 500"
stick 0
wait_text "X:250"
wait_text "Y:250"
T send-keys -t rf Enter
wait_text "Step 3 of 3"
T send-keys -t rf y
wait_text "Utilities"
wait_gone "Step 3 of 3"
wait_file "$WORK/home/runeforg.opt"
[ "$(stat -c %s "$WORK/home/runeforg.opt")" = 492 ] || fail "runeforg.opt is not 492 bytes"

# The test, which finds the options file here: no notice.
T send-keys -t rf Enter
wait_text "Hit any key to Exit"
pane | grep -qF "Data file is missing" && fail "the test did not find runeforg.opt in the current folder"
stick 0
wait_text "X:250"
T send-keys -t rf q
wait_text "Utilities"
wait_gone "Hit any key to Exit"
T send-keys -t rf Escape
wait_status
[ "$(ls -A "$WORK/home")" = runeforg.opt ] || fail "the current folder holds: $(ls -A "$WORK/home")"
[ "$(ls -lA --time-style=full-iso "$BIN")" = "$before" ] || fail "the programs' folder changed"
echo "PASS (elsewhere)"

#!/usr/bin/env bash
# The suite as a person uses it, in a tmux pane of 80x25: the shell, the test,
# back to the shell, the setup, the test again, and quit.  The stick is a FIFO
# carrying joystick events.
#   suite_tmux.sh BUILD_DIR
# BUILD_DIR holds rf, joytest and joysetup; they are copied into a scratch
# folder, which is the suite folder of the run.
set -uo pipefail
export LC_ALL=C.UTF-8

BUILD=$1
. "$(dirname "$0")/lib.sh" rf_suite suite

# The menu item on this row carries the highlight bar (bright white on light
# grey) and the others do not.  The menu's text can be on the terminal a
# frame before its bar: waits for that at most 10 seconds.
expect_selected() {
    local want=$1 r screen why
    for ((i = 0; i < 100; ++i)); do
        screen=$(pane_colours)
        why=
        for r in 10 11 12 13; do
            if sed -n "$((r + 1))p" <<<"$screen" | grep -qF $'\e[38;5;231m\e[48;5;248m'; then
                [ "$r" = "$want" ] || { why="the highlight is on row $r, not $want"; break; }
            elif [ "$r" = "$want" ]; then
                why="row $want is not highlighted"
                break
            fi
        done
        [ -z "$why" ] && return 0
        sleep 0.1
    done
    fail "$why"
}
# Both axes to one value.
stick() {
    js_event "$1" 0x02 0 >&9
    js_event "$1" 0x02 1 >&9
}
# The count an axis value gives (what the emulated port reads).
count() { echo $(( 250 + $1 * 250 / 32767 )); }

for p in rf joytest joysetup; do
    cp "$BUILD/$p" "$WORK/$p" || fail "no $p in $BUILD"
done
mkfifo "$WORK/js"
exec 9<>"$WORK/js"

# A stick that rests well up and to the left of the middle of its range, as
# DOSBox's does at its default speed: the built-in calibration reads it as
# up-left until the setup has measured it.
REST=-18349 TOP=-2621
cx=$(count $REST) hi=$(count $TOP)
[ "$cx" = 111 ] && [ "$hi" = 231 ] || fail "counts $cx and $hi"
js_event $REST 0x82 0 >&9
js_event $REST 0x82 1 >&9

printf '%s\n' "cd '$WORK' && RF_JOYSTICK='$WORK/js' ./rf; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"

# A fresh start without an options file opens on the setup.
wait_text "Utilities"
expect_at 10 28 " Joystick test"
expect_at 11 28 " Joystick setup"
expect_at 12 28 " Joystick report"
expect_at 13 28 " Quit"
expect_selected 11

# The test first: the data notice, then a stick at rest reads up-left.
# Each program opens the FIFO afresh, so the stick's state is sent again
# once it runs, as a joystick device reports it on every open.
T send-keys -t rf Up Enter
wait_text "The joystick Data file is missing!"
stick $REST
T send-keys -t rf Enter
wait_text "Hit any key to Exit"
wait_text "X:$cx"
wait_at 7 33 "Y:$cx"
wait_at 6 20 "┌─"
T send-keys -t rf q

# Back at the menu, on the test.
wait_text "Utilities"
wait_gone "Hit any key to Exit"
expect_selected 10

# The setup: centre, sweep, check, yes.
T send-keys -t rf Down Enter
wait_text "Step 1 of 3: centre the stick,"
stick $REST
wait_text "X:$cx"
wait_text "Y:$cx"
T send-keys -t rf Enter
wait_text "Step 2 of 3: move the stick round its whole range,"
# Each position is held until the setup has read it on both axes.
stick -32767
wait_text "X:  0   lowest   0   highest $cx"
wait_text "Y:  0   lowest   0   highest $cx"
stick $TOP
wait_text "X:$hi   lowest   0   highest $hi"
wait_text "Y:$hi   lowest   0   highest $hi"
stick $REST
wait_text "X:$cx   lowest   0   highest $hi"
wait_text "Y:$cx   lowest   0   highest $hi"
T send-keys -t rf Enter
wait_text "Step 3 of 3: move the stick and check the directions shown"
wait_text "centre"
wait_at 12 17 "O"
stick $TOP
wait_text "down-right"
stick $REST
wait_text "centre"
T send-keys -t rf y

# The menu comes back on the test, and the file holds what was measured.
wait_text "Utilities"
wait_gone "Step 3 of 3"
expect_selected 10
[ -f "$WORK/runeforg.opt" ] || fail "no runeforg.opt"
[ "$(stat -c %s "$WORK/runeforg.opt")" = 492 ] || fail "runeforg.opt is not 492 bytes"
got=$(od -An -t d2 -N 20 "$WORK/runeforg.opt" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
low=$(( cx / 2 )) high=$(( cx + (hi - cx) / 2 ))
want="0 $low $cx $high $hi 0 $low $cx $high $hi"
[ "$got" = "$want" ] || fail "runeforg.opt holds $got, not $want"
[ "$(tail -c 472 "$WORK/runeforg.opt" | tr -d '\0' | wc -c)" = 0 ] || fail "the rest of a new file is not zeros"

# The test again: no notice, and the stick at rest is the centre.
T send-keys -t rf Enter
wait_text "Hit any key to Exit"
pane | grep -qF "Data file is missing" && fail "the data notice showed after the setup"
stick $REST
wait_text "X:$cx"
wait_text "Y:$cx"
wait_at 7 24 "O"
expect_at 6 20 "  "
T send-keys -t rf Escape
wait_text "Utilities"
wait_gone "Hit any key to Exit"
expect_selected 10

# Quit: status 0, the terminal given back and clean.
T send-keys -t rf Down Down Down Enter
wait_status
sleep 0.2
expect_given_back
pane | grep -qF "Utilities" && fail "the menu was left on the terminal"
echo "PASS (suite)"

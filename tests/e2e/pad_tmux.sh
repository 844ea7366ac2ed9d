#!/usr/bin/env bash
# The joystick report measuring a pad's right stick as stick B, in a tmux
# pane of 80x25.  The pad is a joystick device of a console-style pad: its
# axes in the kernel's order (left X, left Y, left trigger, right X, right
# Y, right trigger, the hat), the triggers fully out at rest, made from a
# FIFO by the preloaded library, which answers the joystick interface's
# ioctls with the pad's maps.  The report is started from the shell, whose
# top bar and window title name the pad; so do the report's "Following"
# line and its window title; the rest is measured with the left trigger
# squeezed and let go (it feeds nothing), the sweep on the right stick ends
# with the pad's left-hand face button (the port's button 3); the written
# file is checked.
#   pad_tmux.sh BUILD_DIR PAD_LIBRARY
set -uo pipefail
export LC_ALL=C.UTF-8

BUILD=$1
PAD=$2
. "$(dirname "$0")/lib.sh" rf_pad pad

for p in rf joystat; do
    cp "$BUILD/$p" "$WORK/$p" || fail "no $p in $BUILD"
done
[ -f "$PAD" ] || fail "no $PAD"
mkfifo "$WORK/js0"
exec 9<>"$WORK/js0"

axis() { js_event "$2" 0x02 "$1" >&9; }
# The right stick's two records in one write, as the device reports a move.
right() { { js_event "$1" 0x02 3; js_event "$2" 0x02 4; } | dd bs=16 count=1 iflag=fullblock status=none >&9; }
button() { js_event "$2" 0x01 "$1" >&9; }

# The state on open: the sticks and the hat centred, the triggers fully out.
at_rest() {
    for a in 0 1 3 4 6 7; do js_event 0 0x82 "$a" >&9; done
    js_event -32767 0x82 2 >&9
    js_event -32767 0x82 5 >&9
    for b in 0 1 2 3 4 5 6 7 8 9 10; do js_event 0 0x81 "$b" >&9; done
}
at_rest

# The sanitizers' run-time wants to be the first library loaded; the stand-in
# device before it is no fault of the program's.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
printf '%s\n' "cd '$WORK' && RF_JOYSTICK='$WORK/js0' RF_PAD_FIFO='$WORK/js0' LD_PRELOAD='$PAD' ASAN_OPTIONS='$ASAN_OPTIONS' ./rf; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"

# The shell names the pad at the right of its top bar, and in the title.
wait_text "Utilities"
wait_at 0 50 "console-style pad (stand-in)"
[ "$(row 0 | sed 's/ *$//' | wc -c)" = 79 ] || fail "the top bar's name does not end at column 77: '$(row 0)'"
title=$(T display -p -t rf '#{pane_title}')
[ "$title" = "rf: console-style pad (stand-in)" ] || fail "the shell's window title is '$title'"
T send-keys -t rf Down Enter
wait_text "Measure a stick:  (A) stick A   (B) stick B"
# The shell took the FIFO's first records: the state again for the report.
at_rest
wait_at 4 5 "Stick A  X:250  Y:250"
wait_at 4 43 "Stick B  X:250  Y:250"
expect_at 3 4 "Following: console-style pad (stand-in)"
title=$(T display -p -t rf '#{pane_title}')
[ "$title" = "joystat: console-style pad (stand-in)" ] || fail "the window title is '$title'"
# The right stick moves stick B; the left trigger and the shoulders nothing.
right 32767 -16384
axis 2 32767
button 4 1
wait_at 4 43 "Stick B  X:500  Y:125"
expect_at 4 5 "Stick A  X:250  Y:250"
wait_text "Buttons  1:Up    2:Up    3:Up    4:Up"
right 0 0
axis 2 -32767
button 4 0
wait_at 4 43 "Stick B  X:250  Y:250"
# X (the left-hand face button, BTN_X on this driver) is button 3, Y (the
# top one) button 4.
button 2 1
wait_text "3:Down  4:Up"
button 2 0
button 3 1
wait_text "3:Up    4:Down"
button 3 0
wait_text "3:Up    4:Up"

T send-keys -t rf b
wait_text "Let go of the stick"
# The left trigger squeezed and let go while the rest is measured.
for ((k = 0; k < 4; ++k)); do
    axis 2 32767
    sleep 0.3
    axis 2 -32767
    sleep 0.3
done
wait_text "then press its button 3 or Enter."
for ((k = 0; k < 32; ++k)); do
    read -r x y < <(awk -v k="$k" 'function r(v) { return int(v + (v < 0 ? -0.5 : 0.5)) }
        BEGIN { a = k * atan2(0, -1) / 8; printf "%d %d\n", r(cos(a) * 32767), r(sin(a) * 32767) }')
    right "$x" "$y"
    sleep 0.15
done
right 0 0
sleep 0.2
button 2 1
wait_text "At rest            mean"
button 2 0
wait_text "Stick B has no saved calibration."
write_report PADB
T send-keys -t rf Escape
wait_text "Utilities"
title=$(T display -p -t rf '#{pane_title}')
[ "$title" = "rf: console-style pad (stand-in)" ] || fail "back in the shell, the window title is '$title'"
T send-keys -t rf Down Enter
wait_status

F=$WORK/PADB.TXT
[ -f "$F" ] || fail "no PADB.TXT"
fact() { sed -n "s/^$1 //p" "$F"; }
for want in "stick B" "rest.readings 120" "rest.x.mean 250" "rest.x.spread 0" "rest.y.mean 250" "rest.y.spread 0" \
    "rest.steady yes" "reach.x.lowest 0" "reach.x.highest 500" "reach.y.lowest 0" "reach.y.highest 500" \
    "range ok"; do
    grep -qx "$want" "$F" || fail "PADB.TXT has no line '$want': $(head -20 "$F" | tr '\n' '|')"
done
echo "PASS (pad)"

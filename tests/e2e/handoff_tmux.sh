#!/usr/bin/env bash
# What one program of the suite hands on to the next, in a tmux pane of
# 80x25 with the demo stick: the terminal, given back exactly as it was found
# whatever ran, and the mouse, whose click starts a program and whose next
# click after a waited-for program works at once, and the keys typed while
# one program starts another or ends, which reach the program that reads
# keys next and are never shown.
#   handoff_tmux.sh BUILD_DIR SCENARIO [KEYLOG]
# BUILD_DIR holds rf, joytest and joysetup; they are copied into a scratch
# folder, which is the suite folder of the run.  KEYLOG is the stand-in that
# writes down the keys it reads (keys_across_starts).
set -uo pipefail
export LC_ALL=C.UTF-8

BUILD=$1 SCENARIO=$2 KEYLOG=${3:-}
. "$(dirname "$0")/lib.sh" "rf_handoff_$SCENARIO" "$SCENARIO"

for p in rf joytest joysetup; do
    cp "$BUILD/$p" "$WORK/$p" || fail "no $p in $BUILD"
done

# The menu's rows (from 0) and a column inside its items.
TEST_ROW=10 SETUP_ROW=11 ITEM_COLUMN=34
# A left button going down, coming up, or both at once (a click) on a cell
# (column, row from 0).
press() { T send-keys -t rf -l $'\e[<0;'"$(($1 + 1));$(($2 + 1))M"; }
release() { T send-keys -t rf -l $'\e[<0;'"$(($1 + 1));$(($2 + 1))m"; }
click() { T send-keys -t rf -l $'\e[<0;'"$(($1 + 1));$(($2 + 1))M"$'\e[<0;'"$(($1 + 1));$(($2 + 1))m"; }
# The demo stick does the setup's first two steps by itself; Y saves.
setup_by_the_demo() {
    wait_text "Step 1 of 3: centre the stick,"
    wait_text "Step 3 of 3:" 40
    T send-keys -t rf y
    wait_gone "Step 3 of 3"
    wait_text "Utilities"
}

case $SCENARIO in
terminal_as_found)
    # The ordinary screen before the shell: scroll-back, colours, and the
    # cursor in the middle of a line.  The pane's shell then waits, without
    # writing anything, until the run says go.
    cat > "$WORK/run.sh" <<SH
for i in \$(seq 1 40); do printf 'line %02d \033[31mred\033[0m plain\n' "\$i"; done
printf 'prompt\$ '
tmux wait-for -S ready
tmux wait-for go
cd '$WORK' && RF_JOYSTICK=demo ./rf
echo \$? > '$WORK/status'
exec sleep 600
SH
    T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
    T wait-for ready
    normal() {
        T capture-pane -p -e -S - -E - -t rf
        T display -p -t rf 'cursor #{cursor_x},#{cursor_y} history #{history_size}'
    }
    before=$(normal)
    T wait-for -S go

    # The test (the data notice, then its window), back to the shell.
    wait_text "Utilities"
    T send-keys -t rf Up Enter
    wait_text "The joystick Data file is missing!"
    T send-keys -t rf Enter
    wait_text "Hit any key to Exit"
    T send-keys -t rf q
    wait_text "Utilities"
    # The setup given up with Esc at its first step.
    T send-keys -t rf Down Enter
    wait_text "Step 1 of 3: centre the stick,"
    T send-keys -t rf Escape
    wait_gone "Step 1 of 3"
    wait_text "Utilities"
    # The setup run to its end.
    T send-keys -t rf Enter
    setup_by_the_demo
    # A program that cannot be started.
    rm "$WORK/joysetup"
    T send-keys -t rf Down Enter
    wait_text "Unable to start"
    T send-keys -t rf c
    wait_gone "Unable to start"
    T send-keys -t rf Escape
    wait_status
    sleep 0.2
    expect_given_back
    after=$(normal)
    [ "$after" = "$before" ] || fail "the ordinary screen changed:
$(diff <(printf '%s\n' "$before") <(printf '%s\n' "$after"))"
    ;;

mouse_across_starts)
    printf '%s\n' "cd '$WORK' && RF_JOYSTICK=demo ./rf; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
    T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
    wait_text "Utilities"
    # The setup by a click held for a moment, as a hand clicks: the press
    # chooses, and the button comes up a little later; Y once the demo has
    # done the setup's first two steps.
    press $ITEM_COLUMN $SETUP_ROW
    sleep 0.5  # the button held
    release $ITEM_COLUMN $SETUP_ROW
    setup_by_the_demo
    [ -s "$WORK/runeforg.opt" ] || fail "the setup saved nothing"
    # Back in the shell, one click on the test starts it.
    click $ITEM_COLUMN $TEST_ROW
    wait_text "Hit any key to Exit"
    T send-keys -t rf q
    wait_text "Utilities"
    # Without the options file the test's data notice stays until it is
    # answered: the click that started the test does not answer it.
    rm "$WORK/runeforg.opt"
    click $ITEM_COLUMN $TEST_ROW
    wait_text "The joystick Data file is missing!"
    sleep 1  # long enough for the notice to have taken a stray click
    pane | grep -qF "The joystick Data file is missing!" || fail "the notice went without an answer"
    click 30 11
    wait_text "Hit any key to Exit"
    T send-keys -t rf q
    wait_text "Utilities"
    T send-keys -t rf Escape
    wait_status
    ;;

keys_across_starts)
    # Waits until the last line the stand-ins wrote matches, at most 10 s.
    wait_keys() {
        for ((n = 0; n < 100; ++n)); do
            tail -n 1 "$WORK/keys" 2>/dev/null | grep -q "$1" && return 0
            sleep 0.1
        done
        fail "the stand-in did not read $1: $(cat "$WORK/keys" 2>/dev/null)"
    }
    # The setup and the report are the stand-in, which writes down what it
    # reads; the test is the real one.  Each burst of keys is typed at once:
    # what follows the key that starts or ends a program is typed while the
    # next one takes the keyboard.  Once the shell has ended, whatever is
    # left unread on the terminal is read by the pane's shell.
    for p in joysetup joystat; do cp "$KEYLOG" "$WORK/$p" || fail "no keylog"; done
    cat > "$WORK/run.sh" <<SH
cd '$WORK' && RF_JOYSTICK=demo RF_KEYLOG='$WORK/keys' ./rf
echo \$? > '$WORK/status'
stty -icanon -echo min 0 time 5
dd bs=4096 count=1 of='$WORK/left' 2>/dev/null
stty sane
echo done > '$WORK/ended'
exec sleep 600
SH
    T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
    wait_text "Utilities"
    # The menu is on the setup (no options file): its start, and keys
    # typed with Enter, just after it and once it is reading.
    T send-keys -t rf Enter a b c
    T send-keys -t rf d e
    sleep 0.05
    T send-keys -t rf f
    wait_text "keylog reading keys"
    # Its end, and the shell's keys behind it: down to the report, started.
    T send-keys -t rf g q Down Enter h
    sleep 0.02
    T send-keys -t rf i
    wait_keys '^<hi$'
    # Up twice to the test, which replaces the shell: the Enter behind its
    # own answers the test's notice of no options file, and the test's
    # window ends on the next key, x, starting the shell again, which takes
    # Down and Enter to start the setup.
    T send-keys -t rf q Up Up Enter Enter
    wait_text "Hit any key to Exit"
    T send-keys -t rf x Down Enter j
    wait_keys '^<j$'
    # Its end, then Down twice to Quit.
    T send-keys -t rf q Down Down Enter
    wait_status
    wait_file "$WORK/ended"
    expected=$'<abcdefgq>\n<hiq>\n<jq>'
    [ "$(cat "$WORK/keys")" = "$expected" ] || fail "the stand-ins read:
$(cat "$WORK/keys")
expected:
$expected"
    [ -s "$WORK/left" ] && fail "left unread on the terminal: $(od -c "$WORK/left" | head -3)"
    shown=$(T capture-pane -p -S - -E - -t rf)
    printf '%s\n' "$shown" | grep -q '[a-jx]' && fail "typed keys were shown:
$shown"
    ;;

*)
    echo "unknown scenario $SCENARIO"
    exit 2
    ;;
esac
echo "PASS ($SCENARIO)"

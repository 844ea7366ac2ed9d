#!/usr/bin/env bash
# Whole runs of the real joytest program in a tmux pane of 80x25.
#   joytest_tmux.sh JOYTEST TOKEN SCENARIO
# Each scenario runs in a tmux server of its own and a scratch directory, and
# waits for what it expects by polling the pane, with a time limit.
set -uo pipefail
export LC_ALL=C.UTF-8

JOYTEST=$1 TOKEN=$2 SCENARIO=$3
. "$(dirname "$0")/lib.sh" "rf_e2e_$SCENARIO" "$SCENARIO"
# The test looks for the shell and the setup in its own folder first: a copy
# alone in a folder of its own finds only what a scenario puts in $WORK.
mkdir "$WORK/bin" && cp "$JOYTEST" "$WORK/bin/joytest" || fail "cannot copy $JOYTEST"
JOYTEST=$WORK/bin/joytest

# Starts joytest in the scratch directory with these environment settings
# and arguments; the shell around it records the exit status and keeps the
# pane open so that the terminal's state after the run can be looked at.
start() {
    local env=$1
    shift
    printf '%s\n' "cd '$WORK' && sh -c 'echo \$\$ > pid; exec env $env \"\$0\" \"\$@\"' '$JOYTEST' $* ; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
    T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
}

# A stand-in shell that records its arguments and the terminal's mode.
stand_in_shell() {
    cat > "$WORK/rf.exe" <<SH
#!/bin/sh
stty -a < /dev/tty | tr ' ;' '\n\n' | grep -x -- '-\?icanon\|-\?echo' | tr '\n' ' ' > "$WORK/shell_tty"
echo "\$*" > "$WORK/shell_args"
SH
    chmod +x "$WORK/rf.exe"
}

case $SCENARIO in
launch_check)
    start "RF_JOYSTICK=demo" "WRONG"
    wait_file "$WORK/status"
    [ "$(cat "$WORK/status")" = 1 ] || fail "exit status $(cat "$WORK/status"), expected 1"
    expect_at 20 19 "This program must be run under Rune-Forge!"
    expect_given_back
    pane_colours | sed -n 21p | grep -qF $'\e[38;5;227m' || fail "the message is not yellow"
    ;;

no_port)
    stand_in_shell
    start "RF_JOYSTICK=none" "$TOKEN"
    wait_text "This machine does not have a game port installed!"
    expect_at 9 14 "This machine does not have a game port installed!"
    expect_at 12 14 "      installed a game port and joystick."
    T send-keys -t rf Enter
    wait_file "$WORK/shell_args"
    [ "$(cat "$WORK/shell_args")" = "U5 $TOKEN" ] || fail "the shell got: $(cat "$WORK/shell_args")"
    # The program that replaces the test finds the terminal quiet: what is
    # typed while it starts is neither shown nor held for a line (a program
    # of the suite is handed the modes to put back at its end).
    [ "$(cat "$WORK/shell_tty")" = "-icanon -echo " ] || fail "the shell got a terminal in: $(cat "$WORK/shell_tty")"
    sleep 0.3
    expect_given_back
    ;;

data_notice_and_window)
    stand_in_shell
    start "RF_JOYSTICK=demo" "$TOKEN"
    wait_text "The joystick Data file is missing!"
    expect_at 9 14 "      The joystick Data file is missing!"
    expect_at 13 14 "accurate in this program."
    pane_colours | sed -n 10p | grep -qF $'\e[38;5;227m\e[48;5;19m' || fail "notice heading not yellow on blue"
    # A left click anywhere dismisses the notice once let go.
    T send-keys -t rf -l $'\e[<0;30;11M\e[<0;30;11m'
    wait_text "Hit any key to Exit"
    expect_at 5 20 "Direction    Position   Buttons"
    expect_at 8 33 "Strange Directions?"
    expect_at 9 20 " Use joystick setup to correct."
    expect_at 10 20 "      Hit any key to Exit       "
    pane_colours | sed -n 11p | grep -qF $'\e[38;5;231m\e[48;5;37m      Hit any key' || fail "exit bar not bright white on cyan"
    pane_colours | sed -n 7p | grep -qF $'\e[38;5;87m' || fail "readout not light cyan"
    [ ! -e "$WORK/shell_args" ] || fail "the click reached the test loop"
    # The demo stick moves: the counts change (after its rest at the centre).
    first=$(row 6)
    for ((i = 0; i < 100; ++i)); do
        [ "$(row 6)" != "$first" ] && break
        sleep 0.1
    done
    [ "$(row 6)" != "$first" ] || fail "the demo stick does not move"
    T send-keys -t rf F10
    wait_file "$WORK/shell_args"
    sleep 0.3
    expect_given_back
    ;;

no_shell)
    # Started alone, with no shell to hand back to: after the test, the
    # terminal is given back and says what could not be started and where.
    start "RF_JOYSTICK=none" "$TOKEN"
    wait_text "This machine does not have a game port installed!"
    T send-keys -t rf Enter
    wait_text "The joystick Data file is missing!"
    T send-keys -t rf Enter
    wait_text "Hit any key to Exit"
    T send-keys -t rf Enter
    wait_file "$WORK/status"
    [ "$(cat "$WORK/status")" = 255 ] || fail "exit status $(cat "$WORK/status"), expected 255"
    expect_given_back
    want="joytest: could not start rf.exe: there is no rf.exe or the executable rf in $(realpath "$WORK/bin") or in $(realpath "$WORK")"
    T capture-pane -p -J -t rf | grep -qxF -- "$want" || fail "did not see: $want"
    ;;

truecolour)
    start "RF_JOYSTICK=demo COLORTERM=truecolor" "$TOKEN"
    wait_text "The joystick Data file is missing!"
    pane_colours | sed -n 10p | grep -qF $'\e[38;2;255;255;85m\e[48;2;0;0;170m' \
        || fail "notice heading not in the exact palette"
    ;;

fifo_stick)
    stand_in_shell
    mkfifo "$WORK/js"
    exec 9<>"$WORK/js"
    start "RF_JOYSTICK=$WORK/js" "$TOKEN"
    js_event 0 0x82 0 >&9
    js_event 0 0x82 1 >&9
    wait_text "The joystick Data file is missing!"
    T send-keys -t rf Space
    wait_text "Hit any key to Exit"
    wait_text "X:250"
    expect_at 7 24 "O"
    expect_at 7 33 "Y:250      2:Up  "
    # Full right and down, button 1 held.
    js_event 32767 0x02 0 >&9
    js_event 32767 0x02 1 >&9
    js_event 1 0x01 0 >&9
    wait_text "X:500      1:Down"
    wait_text "Y:500      2:Up"
    expect_at 8 27 "─┘"
    expect_at 7 24 " "
    # Full left and up, both buttons.
    js_event -32767 0x02 0 >&9
    js_event -32768 0x02 1 >&9
    js_event 1 0x01 1 >&9
    wait_text "Y:  0      2:Down"
    expect_at 6 33 "X:  0      1:Down"
    expect_at 6 20 "┌─"
    expect_at 8 27 "  "
    T send-keys -t rf q
    wait_file "$WORK/shell_args"
    ;;

signals)
    # An interactive shell with job control, as a person would have.
    T new-session -d -s rf -x 80 -y 25 "env PS1='$ ' bash --norc --noprofile -i" || fail "tmux would not start"
    sleep 0.3
    T send-keys -t rf -l "cd '$WORK' && RF_JOYSTICK=demo '$JOYTEST' $TOKEN"
    T send-keys -t rf Enter
    wait_text "The joystick Data file is missing!"
    expect_taken() {
        for ((i = 0; i < 50; ++i)); do
            [ "$(T display -p -t rf '#{alternate_on} #{mouse_any_flag}')" = "1 1" ] && return 0
            sleep 0.1
        done
        fail "terminal not taken again"
    }
    pid=$(ps -o pid= --ppid "$(T display -p -t rf '#{pane_pid}')" | tr -d ' ')
    [ -n "$pid" ] || fail "no program running"
    # Ctrl+Z: given back to the shell; fg: taken again and redrawn.
    T send-keys -t rf C-z
    wait_text "Stopped"
    expect_given_back
    T send-keys -t rf -l "fg"
    T send-keys -t rf Enter
    expect_taken
    wait_text "The joystick Data file is missing!"
    # A crash: given back, then the default action.
    kill -SEGV "$pid"
    wait_text "Segmentation fault"
    expect_given_back
    ;;

resize)
    start "RF_JOYSTICK=demo" "$TOKEN"
    wait_text "The joystick Data file is missing!"
    T resize-window -t rf -x 70 -y 20
    wait_text "too small"
    T resize-window -t rf -x 90 -y 30
    wait_text "The joystick Data file is missing!"
    expect_at 9 14 "      The joystick Data file is missing!"
    T send-keys -t rf Escape
    wait_text "Hit any key to Exit"
    ;;

terminate)
    start "RF_JOYSTICK=demo" "$TOKEN"
    wait_text "The joystick Data file is missing!"
    kill -TERM "$(cat "$WORK/pid")"
    wait_file "$WORK/status"
    [ "$(cat "$WORK/status")" = $((128 + 15)) ] || fail "status $(cat "$WORK/status")"
    expect_given_back
    ;;

sdl_when_asked)
    # SDL2 is mapped only for RF_JOYSTICK unset or auto; none, the demo and
    # a js_event path run without it.
    sdl_mapped() { grep -q 'libSDL2' "/proc/$(cat "$WORK/pid")/maps"; }
    mkfifo "$WORK/js"
    # A session that keeps the server up while the runs' sessions come and go.
    T new-session -d -s keep -x 80 -y 25 "sleep 600" || fail "tmux would not start"
    for setting in none demo "$WORK/js" auto; do
        rm -f "$WORK/pid" "$WORK/status"
        T kill-session -t rf 2>/dev/null
        start "RF_JOYSTICK=$setting" "$TOKEN"
        wait_file "$WORK/pid"
        wait_text "!"
        if [ "$setting" = auto ]; then
            sdl_mapped || fail "RF_JOYSTICK=auto: SDL2 is not loaded"
        else
            ! sdl_mapped || fail "RF_JOYSTICK=$setting: SDL2 is loaded"
        fi
        kill -TERM "$(cat "$WORK/pid")"
        wait_file "$WORK/status"
    done
    ;;

sdl_missing)
    # Without a loadable SDL2 (here a file under its name that is not a
    # library), RF_JOYSTICK_FALLBACK=demo still gives the demo stick, and the
    # message on standard error says so instead of an empty port.
    mkdir "$WORK/lib" && echo "not a library" > "$WORK/lib/libSDL2-2.0.so.0"
    start "LD_LIBRARY_PATH=$WORK/lib RF_JOYSTICK_FALLBACK=demo" "$TOKEN 2>'$WORK/err'"
    wait_text "The joystick Data file is missing!"
    grep -q "SDL2 could not be loaded" "$WORK/err" || fail "stderr: $(cat "$WORK/err")"
    grep -q "the demo stick stands in" "$WORK/err" || fail "stderr: $(cat "$WORK/err")"
    ! grep -q "reads as empty" "$WORK/err" || fail "stderr: $(cat "$WORK/err")"
    kill -TERM "$(cat "$WORK/pid")"
    wait_file "$WORK/status"
    ;;

*)
    fail "no such scenario"
    ;;
esac
echo "PASS ($SCENARIO)"

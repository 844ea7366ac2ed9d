#!/usr/bin/env bash
# What the programs paint on terminals other than the plain 80x25 tmux pane.
#   screen_bounds.sh BUILD_DIR SCENARIO
# wide: the shell, the test and rfdialog's file selector in a terminal of
#   100x40 that erases in the current background (TERM=xterm-256color):
#   nothing right of column 80 or below row 25 is written or coloured.  The
#   programs run in a tmux server of their own; a client of it, attached in
#   the pane the test reads, draws every cell of theirs as a character with
#   its colours (its own terminal erases in no colour), so that what was
#   erased can be seen.
# rep_unannounced: the shell's menu in tmux under TERM=xterm-256color with
#   no TMUX in the environment (as after sudo or env -i): every glyph is
#   where it belongs, whatever the environment says.
# rep_ignored: the shell in GNU screen under TERM=xterm-256color, whose
#   entry lists REP, which screen ignores: the screens are whole.
# rep_tmux: tmux repeats ASCII only, and says so: repeats where it does; the
#   shell probes once for the programs it starts and the test it becomes.
set -uo pipefail
export LC_ALL=C.UTF-8

BUILD=$1 SCENARIO=$2
. "$(dirname "$0")/lib.sh" "rf_bounds_$SCENARIO" "$SCENARIO"
HERE=$(cd "$(dirname "$0")" && pwd)
cp "$BUILD/rf" "$BUILD/joytest" "$BUILD/joysetup" "$BUILD/rfdialog" "$WORK/"

INNER="${SOCKET}_inner"
I() { tmux -L "$INNER" -f "$WORK/tmux.conf" "$@"; }
trap 'I kill-server 2>/dev/null; cleanup' EXIT

# Runs the command in the scratch folder, in a session of the inner server
# of the given size, with a client attached in the pane "rf" of that size.
start_inner() {
    local columns=$1 rows=$2 command=$3
    printf '%s\n' "cd '$WORK' && env -u TMUX TERM=xterm-256color $command; sleep 600" > "$WORK/run.sh"
    I new-session -d -s w -x "$columns" -y "$rows" "sh '$WORK/run.sh'" || fail "tmux would not start"
    T new-session -d -s rf -x "$columns" -y "$rows" "env -u TMUX tmux -L '$INNER' -f '$WORK/tmux.conf' attach -t w" ||
        fail "tmux would not start"
}

# Once the pane shows the text and has stopped changing: nothing outside
# the 80x25 screen holds a character or a colour.
expect_inside() {
    wait_text "$1"
    local before now
    before=$(pane_colours)
    for ((i = 0; i < 50; ++i)); do
        sleep 0.1
        now=$(T capture-pane -p -e -N -t rf)
        [ "$now" = "$before" ] && break
        before=$now
    done
    local report
    report=$(T capture-pane -p -e -N -t rf | python3 "$HERE/painted_outside.py") ||
        fail "painted outside the 80x25 screen ($1):
$report"
}

case $SCENARIO in
wide)
    start_inner 100 40 "RF_JOYSTICK=demo ./rf"
    expect_inside "Up and Down choose"
    T send-keys -t rf Up Enter
    expect_inside "The joystick Data file is missing!"
    T send-keys -t rf Enter
    expect_inside "Hit any key to Exit"
    T send-keys -t rf q
    expect_inside "Up and Down choose"
    T send-keys -t rf Escape
    wait_gone "Up and Down choose"
    I kill-session -t w 2>/dev/null
    T kill-session -t rf 2>/dev/null
    mkdir -p "$WORK/LEVELS" && for i in $(seq 40); do : > "$WORK/LEVELS/L$i.DAT"; done
    start_inner 100 40 "./rfdialog select 5 7 'Level: ' .DAT 'LEVELS\\'"
    expect_inside "║L1 "
    T send-keys -t rf Down Down
    expect_inside "║L1 "
    ;;

rep_unannounced)
    printf '%s\n' "cd '$WORK' && env -u TMUX -u STY TERM=xterm-256color RF_JOYSTICK=none ./rf; sleep 600" > "$WORK/run.sh"
    T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
    wait_text "Up and Down choose"
    sleep 0.3
    # The backdrop's shading fills every row between the bars but the
    # menu's window, and the window's frame is whole.
    shade=$(printf '▒%.0s' $(seq 80))
    expect_at 3 0 "$shade"
    expect_at 22 0 "$shade"
    pane | grep -qF '╔══' || fail "the menu's frame is not whole"
    ;;

rep_ignored)
    # GNU screen in the pane, with TERM=xterm-256color set inside it: the
    # entry lists REP, which screen ignores.  The programs see so from its
    # answers and repeat nothing: the shell's menu, in UTF-8 and in the
    # line-drawing set, and rfdialog's menu are whole.
    command -v screen >/dev/null || { echo "SKIP: GNU screen is not installed"; exit 77; }
    printf 'startup_message off\n' > "$WORK/screenrc"
    for locale in C.UTF-8 C; do
        printf '%s\n' "cd '$WORK' && env -u TMUX -u STY SCREENRC='$WORK/screenrc' screen -c '$WORK/screenrc' env TERM=xterm-256color LC_ALL=$locale RF_JOYSTICK=none ./rf; sleep 600" > "$WORK/run.sh"
        if [ $locale = C.UTF-8 ]; then
            T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
        else
            T respawn-pane -k -t rf "sh '$WORK/run.sh'" || fail "tmux would not start it again"
        fi
        wait_text "Up and Down choose"
        sleep 0.5
        if [ $locale = C ]; then shade=$(printf 'a%.0s' $(seq 80)); edge="lqqqq"; else shade=$(printf '▒%.0s' $(seq 80)); edge="╔════"; fi
        # Under screen the line-drawing set may come through as its glyphs.
        pane | grep -qF -- "$edge" || pane | grep -qF -- "┌────" || fail "the menu's frame is not whole ($locale)"
        [ $locale = C ] || { expect_at 3 0 "$shade"; expect_at 22 0 "$shade"; }
        pane | grep -q "Joystick test  *║\|Joystick test  *x\|Joystick test  *│" || fail "the menu's items are not whole ($locale)"
    done
    ;;

rep_tmux)
    # tmux answers that it repeats ASCII only: the runs of ASCII glyphs and
    # of blanks it cannot erase go out as repeats, the shade written out,
    # and everything is where it belongs.
    # The program starts once the pane's output is being captured.
    printf '%s\n' "while [ ! -e '$WORK/go' ]; do sleep 0.05; done" "cd '$WORK' && env -u TMUX TERM=xterm-256color LC_ALL=C.UTF-8 RF_COLORS=mono ./rfdialog menu 10 5 40 1 One Two Three; sleep 600" > "$WORK/run.sh"
    T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
    T pipe-pane -o -t rf "cat > '$WORK/bytes'"
    touch "$WORK/go"
    wait_text "Three"
    sleep 0.3
    LC_ALL=C grep -qa $'\x1b\[[0-9]*b' "$WORK/bytes" || fail "nothing was repeated"
    shade=$(printf '░%.0s' $(seq 80))
    expect_at 0 0 "$shade"
    expect_at 24 0 "$shade"
    expect_at 5 9 "░One"
    expect_at 5 50 "░"
    T send-keys -t rf Escape
    probes() { LC_ALL=C grep -ao $'x\x1b\\[3b\x1b\\[6n' "$1" | wc -l; }
    [ "$(probes "$WORK/bytes")" = 1 ] || fail "rfdialog, started alone, probed $(probes "$WORK/bytes") times"
    # The shell probes once and hands the answers to the setup it starts
    # and to the test it becomes, which hands them back with the shell.
    printf '%s\n' "cd '$WORK' && env -u TMUX TERM=xterm-256color LC_ALL=C.UTF-8 RF_JOYSTICK=demo ./rf; sleep 600" > "$WORK/run.sh"
    T pipe-pane -t rf
    T pipe-pane -t rf "cat > '$WORK/suite_bytes'"
    T respawn-pane -k -t rf "sh '$WORK/run.sh'" || fail "tmux would not start it again"
    wait_text "Up and Down choose"
    T send-keys -t rf Enter  # a first start opens on the setup
    wait_text "Step 1 of 3"
    T send-keys -t rf Escape
    wait_gone "Step 1 of 3"
    wait_text "Utilities"
    T send-keys -t rf Up Enter
    wait_text "The joystick Data file is missing!"
    T send-keys -t rf Enter
    wait_text "Hit any key to Exit"
    T send-keys -t rf q
    wait_gone "Hit any key to Exit"
    wait_text "Utilities"
    T send-keys -t rf Escape
    wait_gone "Up and Down choose"
    sleep 0.3
    [ "$(probes "$WORK/suite_bytes")" = 1 ] || fail "the shell, the setup and the test probed $(probes "$WORK/suite_bytes") times"
    ;;

*)
    fail "no such scenario"
    ;;
esac
echo "PASS ($SCENARIO)"

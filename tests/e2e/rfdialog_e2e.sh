#!/usr/bin/env bash
# End-to-end runs of rfdialog in a detached tmux terminal: the dialogs drawn
# on the terminal, answered by keys and mouse reports typed into it, and the
# answers read back from standard output.
#
# usage: rfdialog_e2e.sh RFDIALOG SCENARIO
set -uo pipefail

RFD=$1
SCENARIO=$2
if ! command -v tmux >/dev/null; then
    echo "tmux is not installed; skipping"
    exit 77
fi

WORK=$(mktemp -d)
SOCK="rfd-e2e-$$"
S=rfd0
RUNS=0
cleanup() {
    tmux -L "$SOCK" kill-server 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$SCENARIO]: $*"
    echo "--- screen"
    tmux -L "$SOCK" capture-pane -p -t "$S" 2>/dev/null
    echo "--- stdout"; cat "$WORK/out" 2>/dev/null
    echo "--- stderr"; cat "$WORK/err" 2>/dev/null
    exit 1
}

# Runs $WORK/run.sh in a new session, which becomes $S; a session a run, the
# ones before end with the server.
open_session() {
    rm -f "$WORK/rc"
    RUNS=$((RUNS + 1))
    S="rfd$RUNS"
    tmux -L "$SOCK" new-session -d -s "$S" -x 80 -y 25 "bash $WORK/run.sh" || fail "tmux did not start"
}

# Starts rfdialog with the given arguments in $WORK, its output captured
# (or sent where $OUT says, a redirection of the shell's own), with the
# environment settings in $RUN_ENV.
start() {
    {
        printf 'cd %q\n' "$WORK/dir"
        printf '%s%q' "${RUN_ENV:+$RUN_ENV }" "$RFD"
        printf ' %q' "$@"
        printf ' %s 2>%q\n' "${OUT:-">$(printf '%q' "$WORK/out")"}" "$WORK/err"
        printf 'echo $? >%q\n' "$WORK/rc"
        printf 'sleep 600\n'
    } >"$WORK/run.sh"
    open_session
}

screen() { tmux -L "$SOCK" capture-pane -p -t "$S"; }

# Waits until the screen shows the text (a fixed string).
wait_for() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}

wait_gone() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" || return 0
        sleep 0.1
    done
    fail "the screen still shows: $1"
}

# Waits for rfdialog to end; checks its exit status.
wait_end() {
    for _ in $(seq 100); do
        [ -s "$WORK/rc" ] && break
        sleep 0.1
    done
    [ -s "$WORK/rc" ] || fail "rfdialog did not end"
    local rc
    rc=$(cat "$WORK/rc")
    [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"
    local state
    state=$(tmux -L "$SOCK" display -p -t "$S" '#{alternate_on} #{mouse_any_flag}')
    [ "$state" = "0 0" ] || fail "the terminal was not given back ($state)"
}

keys() { tmux -L "$SOCK" send-keys -t "$S" "$@"; sleep 0.15; }
text() { tmux -L "$SOCK" send-keys -t "$S" -l "$1"; sleep 0.15; }
# A left click at a 0-based column and row, as the terminal reports it.
click() {
    local x=$(($1 + 1)) y=$(($2 + 1))
    text $'\e[<0;'"$x;$y"'M'
    text $'\e[<0;'"$x;$y"'m'
}

expect_out() {
    local got
    got=$(cat "$WORK/out")
    [ "$got" = "$1" ] || fail "stdout was '$got', expected '$1'"
}

expect_file() {
    local got
    got=$(cat "$WORK/dir/$1" 2>/dev/null || echo "<missing>")
    [ "$got" = "$2" ] || fail "$1 holds '$got', expected '$2'"
}

mkdir -p "$WORK/dir/SUB"
printf 'old' >"$WORK/dir/A.DAT"
printf 'bee' >"$WORK/dir/B.DAT"
printf 'txt' >"$WORK/dir/C.TXT"
printf 'sub' >"$WORK/dir/SUB/X.DAT"
printf 'new' >"$WORK/dir/IN.BIN"

case $SCENARIO in
restore)
    # The pane holds lines, some in colour, more than fit (so some are in
    # its scroll-back), and a cursor after a prompt; rfdialog runs on it
    # once all that is captured.
    {
        printf 'seq -f "line %%g" 1 40\n'
        printf "printf '\\033[33mcoloured\\033[0m prompt> '\n"
        printf 'while [ ! -e %q ]; do sleep 0.05; done\n' "$WORK/go"
        printf '%q msgbox "Save changes?" "(Y)es (N)o" >%q 2>%q\n' "$RFD" "$WORK/out" "$WORK/err"
        printf 'echo $? >%q\n' "$WORK/rc"
        printf 'sleep 600\n'
    } >"$WORK/run.sh"
    open_session
    wait_for "prompt>"
    pane() {
        tmux -L "$SOCK" capture-pane -p -e -S - -E - -t "$S"
        tmux -L "$SOCK" display -p -t "$S" 'cursor #{cursor_x},#{cursor_y} history #{history_size}'
    }
    before=$(pane)
    touch "$WORK/go"
    wait_for "Save changes?"
    text y
    wait_end 0
    after=$(pane)
    [ "$after" = "$before" ] || fail "the pane changed:
--- before
$before
--- after
$after"
    ;;
ascii)
    # A locale whose character set is not UTF-8: the frame comes through the
    # terminal's line-drawing set (double lines as single ones), the shade
    # of the backdrop as its checkerboard, and the answer is the same.
    RUN_ENV=LC_ALL=C start msgbox "Save changes?" "(Y)es (N)o"
    wait_for "Save changes?"
    # tmux keeps the line-drawing set as a mark on the cells (SO where it
    # starts, in a capture with attributes) and the VT100 characters in them.
    all=$(tmux -L "$SOCK" capture-pane -p -e -t "$S")
    case $all in *$'\x0e'*) ;; *) fail "the line-drawing set was never selected" ;; esac
    screen | sed -n 8p | grep -qF "lqqqqqqqqqqqqqqqqk" || fail "the frame's top edge is not drawn in lines"
    screen | sed -n 9p | grep -qF "x Save changes?" || fail "the frame's side is not a line"
    screen | sed -n 1p | grep -qF "aaaa" || fail "the backdrop is not the checkerboard"
    printf '%s' "$all" | LC_ALL=C grep -q $'[\x80-\xff]' && fail "a byte above 0x7F reached the pane"
    text n
    wait_end 0
    code=$(cat "$WORK/out")
    [ $((code & 255)) = 110 ] || fail "answer $code is not an n"
    ;;
msgbox)
    # Answered by a key: the whole key code, whose low byte is the letter.
    start msgbox "Save changes?" "(Y)es (N)o"
    wait_for "Save changes?"
    screen | head -1 | grep -qF "░░░░" || fail "no background behind the box"
    text n
    wait_end 0
    code=$(cat "$WORK/out")
    [ $((code & 255)) = 110 ] || fail "answer $code is not an n"
    # Answered by a click on the Y of (Y)es: exactly that character.
    start msgbox "Save changes?" "(Y)es (N)o"
    wait_for "(Y)es (N)o"
    # W = 13: the texts start at column 34 of rows 8 and 9.
    click 35 9
    wait_end 0
    expect_out 89
    ;;
line)
    start line 5 3 20 abc
    wait_for "abc"
    text de
    keys BSpace
    text x
    wait_for "abcdx"
    keys Enter
    wait_end 0
    expect_out "5 abcdx"
    ;;
cursor)
    # The terminal's cursor shows only at the caret of a line being typed;
    # over the backdrop and the other dialogs it is hidden.
    cursor() { tmux -L "$SOCK" display -p -t "$S" '#{cursor_flag} #{cursor_x},#{cursor_y}'; }
    start msgbox "Save changes?" "(Y)es (N)o"
    wait_for "(Y)es (N)o"
    sleep 0.2
    [ "$(cursor | cut -d' ' -f1)" = 0 ] || fail "the cursor shows over the message box: $(cursor)"
    text n
    wait_end 0
    start line 5 3 20 abc
    wait_for "abc"
    text de
    wait_for "abcde"
    sleep 0.2
    [ "$(cursor)" = "1 10,3" ] || fail "the cursor is not at the caret: $(cursor)"
    keys Enter
    wait_end 0
    start menu 10 5 12 1 One Two Three
    wait_for "Three"
    sleep 0.2
    [ "$(cursor | cut -d' ' -f1)" = 0 ] || fail "the cursor shows over the menu: $(cursor)"
    keys Enter
    wait_end 0
    ;;
menu)
    start menu 10 5 12 1 One Two Three
    wait_for "Three"
    keys Down
    keys Down
    keys Enter
    wait_end 0
    expect_out 3
    start menu 10 5 12 1 One Two Three
    wait_for "Three"
    click 12 6
    wait_end 0
    expect_out 2
    ;;
select)
    start select 5 7 "Pick: " .DAT
    # The list holds the two .DAT files, not C.TXT.
    wait_for "║B        ║"
    screen | grep -qF "║A        ║" || fail "A is not listed"
    screen | grep -qF "C   " && fail "C.TXT is listed"
    text 'sub\'
    wait_for "║X        ║"
    keys Down
    wait_for 'sub\X'
    keys Enter
    wait_end 0
    expect_out '5 sub\X.DAT'
    # A name that does not exist: Reenter, then Exit.
    start select 5 7 "Pick: " .DAT
    wait_for "║B        ║"
    text zz
    keys Enter
    wait_for "Sorry, the file does not exist!"
    text R
    wait_gone "Sorry, the file does not exist!"
    screen | grep -qF "Pick:  zz" || fail "the typed name is gone"
    keys Enter
    wait_for "Sorry, the file does not exist!"
    text E
    wait_end 1
    expect_out 0
    ;;
save)
    # Over an existing file: c saves, D does not.
    start save "Save: " .DAT A IN.BIN
    wait_for "Save: A"
    keys Enter
    wait_for "This file already exists!"
    text c
    wait_end 0
    expect_out 1
    expect_file A.DAT new
    printf 'old' >"$WORK/dir/A.DAT"
    start save "Save: " .DAT A IN.BIN
    wait_for "Save: A"
    keys Enter
    wait_for "This file already exists!"
    text D
    wait_end 1
    expect_out 0
    expect_file A.DAT old
    ;;
delete)
    start delete "Delete: " .DAT ""
    wait_for "║A        ║"
    keys Down
    keys Enter
    wait_for "Are you sure you want to delete A.DAT"
    text d
    wait_end 0
    expect_out 1
    expect_file A.DAT "<missing>"
    expect_file B.DAT bee
    ;;
remember)
    # A load that remembers, then a save that offers the loaded name and
    # writes over it without a question.
    start load "Load: " .DAT "" 3 BLOCK.BIN remember save "Save: " .DAT OTHER IN.BIN
    wait_for "║A        ║"
    keys Down
    keys Enter
    wait_for "Save: A"
    keys Enter
    wait_end 0
    expect_out $'1\n1'
    expect_file BLOCK.BIN old
    expect_file A.DAT new
    screen | grep -qF "already exists" && fail "the save asked"
    ;;
lost_answers)
    # Answers that cannot be written: said on standard error, status 2.
    OUT='>/dev/full' start msgbox Hello "(O)k"
    wait_for "Hello"
    text o
    wait_end 2
    grep -qF "cannot write the answers" "$WORK/err" || fail "nothing said about the lost answer"
    # Standard output closed: said before any dialog is shown.
    OUT='>&-' start msgbox Hello "(O)k"
    wait_end 2
    grep -qF "standard output is closed" "$WORK/err" || fail "nothing said about the closed output"
    ;;
*)
    echo "unknown scenario $SCENARIO"
    exit 2
    ;;
esac
echo "ok [$SCENARIO]"

#!/usr/bin/env bash
# How the shell blames a start, in a tmux pane of 80x25; the shell runs from
# a current directory of its own, beside a folder that holds rf.
#   start_failures_tmux.sh BUILD_DIR SCENARIO
# outcomes: a setup that starts but cannot get going is reported and the
#   menu stays (a loader that cannot map its libraries under a small
#   `ulimit -v`, status 127; a crash at once); one ended at once by the
#   person's keys, a hang-up or a kill is not reported, nor one that runs and
#   is given up; an entry beside rf that cannot be run is "not a program",
#   never passed over for the current directory's program of that name.
# no_proc: with /proc hidden (a mount namespace of its own; skipped where
#   none can be made) the shell still finds its own folder, by a relative
#   path and along PATH; where the folder has gone, the shell says after its
#   end that it could look in the current directory only.
set -uo pipefail
export LC_ALL=C.UTF-8

BUILD=$1 SCENARIO=$2
if [ "$SCENARIO" = no_proc ] &&
    ! unshare -rm sh -c 'mount -t tmpfs none /proc && ! test -e /proc/self/exe' 2>/dev/null; then
    echo "SKIP: no mount namespace with /proc hidden can be made here"
    exit 77
fi
. "$(dirname "$0")/lib.sh" "rf_start_failures_$SCENARIO" "$SCENARIO"

SUITE=$WORK/suite HERE=$WORK/here
mkdir -p "$SUITE" "$HERE"
for p in rf joysetup joystat; do
    cp "$BUILD/$p" "$SUITE/$p" || fail "no $p in $BUILD"
done
# The current directory's programs of the suite's names, which must never
# stand in for the suite's own.
for p in joysetup.exe joystat.exe; do
    printf '#!/bin/sh\necho ran > "%s/wrong"\n' "$WORK" > "$HERE/$p"
    chmod 755 "$HERE/$p"
done
# A stand-in for the setup beside rf: the script given.
stand_in() {
    rm -rf "$SUITE/joysetup"
    printf '#!/bin/sh\n%s\n' "$1" > "$SUITE/joysetup"
    chmod 755 "$SUITE/joysetup"
}
# Starts the setup (the menu is on it while there is no options file) and
# waits for the text, which the next key answers.
expect_message() {
    T send-keys -t rf Enter
    wait_text "$1"
    T send-keys -t rf c
    wait_gone "$1"
    wait_text "Utilities"
}

case $SCENARIO in
outcomes)
    printf '%s\n' "cd '$HERE' && RF_JOYSTICK=demo ../suite/rf; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
    T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
    wait_text "Utilities"
    mv "$SUITE/joysetup" "$SUITE/joysetup.real"

    # (status 127 from the loader; a sanitizer build's own start-up dies by
    # a signal there instead)
    stand_in "ulimit -v 3000; exec '$SUITE/joysetup.real'"
    expect_message "Unable to start joysetup.exe: it"
    stand_in "kill -SEGV \$\$"
    expect_message "Unable to start joysetup.exe: it was ended at once by signal 11."

    # Ended at once, but not by a fault of its start: the menu again.
    for sig in INT QUIT TERM HUP KILL; do
        stand_in "echo ran > '$WORK/ran_$sig'; kill -$sig \$\$"
        T send-keys -t rf Enter
        wait_file "$WORK/ran_$sig"
        sleep 0.3
        wait_text "Utilities"
        pane | grep -qF "Unable to start" && fail "a setup ended by SIG$sig was reported as not started"
    done

    # Entries beside rf that cannot be run.
    stand_in "exit 0"
    chmod 644 "$SUITE/joysetup"
    expect_message "joysetup.exe is not a program."
    rm "$SUITE/joysetup" && mkdir "$SUITE/joysetup"
    expect_message "joysetup.exe is not a program."
    rmdir "$SUITE/joysetup" && ln -s nowhere "$SUITE/joysetup"
    expect_message "joysetup.exe is not a program."
    [ -e "$WORK/wrong" ] && fail "the current directory's joysetup.exe ran instead"

    # The real setup, given up at its first step: its own ending, said
    # nothing of.
    rm "$SUITE/joysetup" && mv "$SUITE/joysetup.real" "$SUITE/joysetup"
    T send-keys -t rf Enter
    wait_text "Step 1 of 3: centre the stick,"
    T send-keys -t rf Escape
    wait_gone "Step 1 of 3"
    wait_text "Utilities"
    sleep 0.3
    pane | grep -qF "Unable to start" && fail "a setup given up was reported"
    T send-keys -t rf Escape
    wait_status
    ;;

no_proc)
    # Each way of starting the shell, then the report, which must be the
    # suite's.
    n=0
    for start in "../suite/rf" "PATH='$SUITE':\$PATH rf"; do
        n=$((n + 1))
        rm -f "$WORK/status"
        cat > "$WORK/run$n.sh" <<SH
mount -t tmpfs none /proc || exit 9
cd '$HERE' && RF_JOYSTICK=demo $start 2> '$WORK/err$n'
echo \$? > '$WORK/status'
exec sleep 600
SH
        T new-session -d -s "rf" -x 80 -y 25 "unshare -rm sh '$WORK/run$n.sh'" || fail "tmux would not start"
        wait_text "Utilities"
        T send-keys -t rf Down Enter
        wait_text "Measure a stick:  (A) stick A   (B) stick B"
        T send-keys -t rf Escape
        wait_text "Utilities"
        T send-keys -t rf Escape
        wait_status
        [ -e "$WORK/wrong" ] && fail "started by $start: the current directory's joystat.exe ran"
        [ -s "$WORK/err$n" ] && fail "started by $start, the shell said: $(cat "$WORK/err$n")"
        T kill-session -t rf
    done

    # The suite's folder renamed while the shell runs: nothing tells where
    # it is, and the shell says so once it has ended.
    rm -f "$WORK/status"
    cat > "$WORK/run_moved.sh" <<SH
mount -t tmpfs none /proc || exit 9
cd '$HERE' && RF_JOYSTICK=demo '$SUITE/rf' 2> '$WORK/err_moved'
echo \$? > '$WORK/status'
exec sleep 600
SH
    T new-session -d -s "rf" -x 80 -y 25 "unshare -rm sh '$WORK/run_moved.sh'" || fail "tmux would not start"
    wait_text "Utilities"
    mv "$SUITE" "$WORK/moved"
    T send-keys -t rf Down Enter
    wait_file "$WORK/wrong"
    wait_text "Utilities"
    T send-keys -t rf Escape
    wait_status
    grep -qF "rf: its own folder could not be told" "$WORK/err_moved" ||
        fail "the shell did not say its folder was not found: $(cat "$WORK/err_moved")"
    ;;

*)
    echo "unknown scenario $SCENARIO"
    exit 2
    ;;
esac
echo "PASS ($SCENARIO)"

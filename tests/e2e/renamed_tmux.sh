#!/usr/bin/env bash
# The suite's folder renamed under the running shell, and its old path made
# again by someone else with programs of the same names: the shell starts
# the setup from the folder it runs from, wherever that is now.
#   renamed_tmux.sh BIN_DIR
# BIN_DIR holds rf, joytest and joysetup; they are copied into a scratch
# folder first.  There is no stick, so the real setup says there is no game
# port; the impostor would leave a file behind.
set -uo pipefail
export LC_ALL=C.UTF-8

BIN=$1
. "$(dirname "$0")/lib.sh" rf_renamed renamed

mkdir "$WORK/suite" || fail "no scratch folder"
for p in rf joytest joysetup; do
    cp "$BIN/$p" "$WORK/suite/$p" || fail "no $p in $BIN"
done
printf '%s\n' "cd '$WORK/suite' && RF_JOYSTICK=none ./rf; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
wait_text "Utilities"
wait_at 11 28 " Joystick setup"

mv "$WORK/suite" "$WORK/moved" || fail "could not rename the folder"
mkdir "$WORK/suite"
for p in joysetup joytest rf; do
    printf '#!/bin/sh\necho %s > "%s/impostor"\n' "$p" "$WORK" > "$WORK/suite/$p"
    chmod +x "$WORK/suite/$p"
done

T send-keys -t rf Enter
for ((i = 0; i < 100; ++i)); do
    [ -e "$WORK/impostor" ] && fail "the impostor's $(cat "$WORK/impostor") ran from the old path"
    pane | grep -qF "does not have a game port" && break
    sleep 0.1
done
wait_text "does not have a game port"
T send-keys -t rf Enter
wait_gone "does not have a game port"
wait_text "Utilities"
T send-keys -t rf Escape
wait_status
[ -e "$WORK/impostor" ] && fail "the impostor's $(cat "$WORK/impostor") ran from the old path"
echo "PASS (renamed)"

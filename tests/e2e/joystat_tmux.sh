#!/usr/bin/env bash
# The joystick report as a person uses it, in a tmux pane of 80x25, started
# from the shell's menu.
#   joystat_tmux.sh BUILD_DIR [SCENARIO]
# fifo (the default): the live view of both sticks, stick A measured (a
# noisy rest, then two circles round its edge) and written as JOYSTAT.TXT,
# then stick B the same way under another name, back to the menu, quit.  The
# sticks are a FIFO carrying joystick events; the files are checked line by
# line.
# demo: both sticks left to the demo stick, each chosen a while after the
# screen before it showed; both reports are whole (every direction reached,
# a steady rest, a suggested calibration), and a second write says what it
# will replace.
# paste: text pasted into the report's live view and the setup's first step,
# then Esc: back in the menu within a second.
set -uo pipefail
export LC_ALL=C.UTF-8

BUILD=$1 SCENARIO=${2:-fifo}
. "$(dirname "$0")/lib.sh" "rf_joystat_$SCENARIO" "joystat $SCENARIO"

for p in rf joystat joysetup; do
    cp "$BUILD/$p" "$WORK/$p" || fail "no $p in $BUILD"
done

# The value of a fact of a report file.
fact() { sed -n "s/^$2 //p" "$1"; }
# Starts the shell on the demo stick in the pane; its status goes to
# $WORK/status.
start_on_demo() {
    printf '%s\n' "cd '$WORK' && RF_JOYSTICK=demo ./rf; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
    T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"
    wait_text "Utilities"
}
# Whether the report on the screen is whole: nothing said to be missing.
expect_whole_report() {
    local shown
    shown=$(pane)
    for bad in "  -  " "  - " "moved while" "not measured" "too small"; do
        grep -qF -- "$bad" <<<"$shown" && fail "the report shows '$bad'"
    done
    return 0
}
# A report file's facts: each direction reached, the rest steady at the
# centre, the range whole and a suggestion made; circularity from lo to hi
# (the readings catch a glide's corner as nearly as the passes fall).
expect_whole_file() {
    local file=$1 lo=$2 hi=$3 d c
    [ -f "$file" ] || fail "no $(basename "$file")"
    for d in up up-right right down-right down down-left left up-left; do
        [[ "$(fact "$file" "reach.$d")" =~ ^[0-9]+$ ]] || fail "$(basename "$file"): reach.$d is '$(fact "$file" "reach.$d")'"
    done
    [ "$(fact "$file" rest.steady)" = yes ] || fail "$(basename "$file"): the rest was not steady"
    [ "$(fact "$file" rest.x.mean) $(fact "$file" rest.y.mean)" = "250 250" ] || fail "$(basename "$file"): rest not at 250 250"
    [ "$(fact "$file" range)" = ok ] || fail "$(basename "$file"): range $(fact "$file" range)"
    c=$(fact "$file" circularity)
    [[ "$c" =~ ^[0-9]+$ ]] && ((c >= lo && c <= hi)) || fail "$(basename "$file"): circularity $c"
    [[ "$(fact "$file" suggested.x.low) $(fact "$file" suggested.y.high)" =~ ^[0-9]+\ [0-9]+$ ]] ||
        fail "$(basename "$file"): no suggestion"
}

case $SCENARIO in
demo)
    start_on_demo
    T send-keys -t rf Down Enter
    wait_text "Measure a stick:  (A) stick A   (B) stick B"
    # Well into the demo's own cycle: it has left the centre by then.
    sleep 4
    T send-keys -t rf a
    wait_text "Let go of the stick"
    wait_text "At rest            mean" 25
    expect_whole_report
    wait_text "At rest it reads: centre"
    wait_text "(W)rite report   (N)ew measurement   Esc quits"
    write_report
    wait_text "(W)rite again replaces JOYSTAT.TXT without asking."
    wait_text "(W)rite again   (N)ew measurement   Esc quits"
    T send-keys -t rf n
    wait_text "Measure a stick:"
    sleep 4
    T send-keys -t rf b
    wait_text "Let go of the stick"
    wait_text "then press its button 3 or Enter." 10
    wait_text "At rest            mean" 25
    expect_whole_report
    wait_text "Stick B has no saved calibration."
    # A second write: the name offered is the one written, and it is
    # written over without a question.
    wait_text "(W)rite again replaces JOYSTAT.TXT without asking."
    cp "$WORK/JOYSTAT.TXT" "$WORK/first.txt"
    T send-keys -t rf w
    wait_text "Write the report to: JOYSTAT "
    T send-keys -t rf Enter
    wait_text "Written to JOYSTAT.TXT."
    pane | grep -qF "already exists" && fail "the second write asked"
    T send-keys -t rf Escape
    wait_text "Utilities"
    wait_gone "Joystick report: stick B"
    T send-keys -t rf Down Enter
    wait_status
    expect_whole_file "$WORK/first.txt" 137 141
    expect_whole_file "$WORK/JOYSTAT.TXT" 97 101
    [ "$(head -1 "$WORK/first.txt")" = "stick A" ] || fail "the first write is not stick A's"
    [ "$(head -1 "$WORK/JOYSTAT.TXT")" = "stick B" ] || fail "the second write did not replace the first"
    echo "PASS (joystat demo)"
    exit 0
    ;;
paste)
    start_on_demo
    text=$(awk 'BEGIN { s = "The quick fox jumps over the idle dog, 0123456789 times; "; while (length(t) < 2000) t = t s; print substr(t, 1, 2000) }')
    # Pastes `n` characters, then Esc, and waits for the menu; the time it
    # took, in milliseconds, is in $took.
    paste_then_esc() {
        local n=$1 gone=$2 start
        T set-buffer -- "${text:0:n}"
        start=$(date +%s%N)
        T paste-buffer -t rf
        T send-keys -t rf Escape
        for ((i = 0; i < 300; ++i)); do
            if ! pane | grep -qF -- "$gone"; then break; fi
            sleep 0.02
        done
        took=$(( ($(date +%s%N) - start) / 1000000 ))
        wait_text "Utilities"
        ((took <= 1000)) || fail "Esc after $n pasted characters took $took ms ($gone)"
        echo "Esc after $n pasted characters: $took ms ($gone)"
    }
    for n in 400 2000; do
        # The menu opens on the setup while there is no options file.
        T send-keys -t rf Enter
        wait_text "Step 1 of 3: centre the stick,"
        paste_then_esc "$n" "Step 1 of 3"
        T send-keys -t rf Down Enter
        wait_text "Measure a stick:"
        paste_then_esc "$n" "Measure a stick:"
        T send-keys -t rf Up
    done
    [ -e "$WORK/runeforg.opt" ] && fail "the setup saved"
    T send-keys -t rf Down Down Enter
    wait_status
    echo "PASS (joystat paste)"
    exit 0
    ;;
fifo) ;;
*) fail "no scenario $SCENARIO" ;;
esac
mkfifo "$WORK/js"
exec 9<>"$WORK/js"

# Axis values that give whole counts: 250 + v * 250 / 32767, truncated.
count() { echo $(( 250 + $1 * 250 / 32767 )); }
# Stick A is axes 0 and 1, stick B axes 2 and 3.  A stick's two records go
# in one write, as a joystick device reports a move: read between two
# writes, the old Y with the new X would be a reading the stick never gave.
pair() { { js_event "$1" 0x02 "$3"; js_event "$2" 0x02 "$4"; } | dd bs=16 count=1 iflag=fullblock status=none >&9; }
stick_a() { pair "$1" "$2" 0 1; }
stick_b() { pair "$1" "$2" 2 3; }
button() { js_event "$2" 0x01 "$1" >&9; }
centred() { stick_a 0 0; stick_b 0 0; }

# A rest that jitters by `noise` counts each way round the centre, each
# value held long enough to be read, until the step after it shows.
jitter() {
    local set=$1 v=$2
    while ! pane | grep -qF "Move the stick round its edge"; do
        "$set" "$v" "-$v"
        sleep 0.3
        "$set" "-$v" "$v"
        sleep 0.3
    done
}
# Two circles round the whole edge, 16 points a lap, each held 0.15 s.
circles() {
    local set=$1 k
    for ((k = 0; k < 32; ++k)); do
        read -r x y < <(awk -v k="$k" 'function r(v) { return int(v + (v < 0 ? -0.5 : 0.5)) }
            BEGIN { a = k * atan2(0, -1) / 8; printf "%d %d\n", r(cos(a) * 32767), r(sin(a) * 32767) }')
        "$set" "$x" "$y"
        sleep 0.15
    done
    "$set" 0 0
    sleep 0.2
}

# The report file's lines against a list of patterns (extended regular
# expressions, whole lines), in order.
expect_lines() {
    local file=$1
    shift
    [ -f "$file" ] || fail "no $(basename "$file")"
    grep -q $'\r' "$file" && fail "$(basename "$file") has CR LF lines, not LF"
    local n=0 line
    while IFS= read -r line; do
        ((n < $#)) || break
        local want=${@:n+1:1}
        [[ "$line" =~ ^($want)$ ]] || fail "$(basename "$file") line $((n + 1)): '$line' is not '$want'"
        n=$((n + 1))
    done < "$file"
    ((n == $#)) || fail "$(basename "$file") has $n of the $# lines looked for"
}
# A number from lo to hi, as a pattern.
between() {
    local lo=$1 hi=$2 alts=() v
    for ((v = lo; v <= hi; ++v)); do alts+=("$v"); done
    local IFS='|'
    echo "(${alts[*]})"
}

js_event 0 0x82 0 >&9; js_event 0 0x82 1 >&9; js_event 0 0x82 2 >&9; js_event 0 0x82 3 >&9

printf '%s\n' "cd '$WORK' && RF_JOYSTICK='$WORK/js' ./rf; echo \$? > '$WORK/status'; sleep 600" > "$WORK/run.sh"
T new-session -d -s rf -x 80 -y 25 "sh '$WORK/run.sh'" || fail "tmux would not start"

# A fresh start opens on the setup; the report is the next item.
wait_text "Utilities"
expect_at 12 28 " Joystick report"
T send-keys -t rf Down Enter
wait_text "Measure a stick:  (A) stick A   (B) stick B"
# The report opens the FIFO afresh: the sticks' state again, then apart.
centred
stick_b 16384 -16384
wait_at 4 5 "Stick A  X:250  Y:250"
wait_at 4 43 "Stick B  X:375  Y:125"
expect_at 18 5 "Lines: the built-in calibration (no RUNEFORG.OPT)."
button 2 1
wait_text "3:Down  4:Up"
button 2 0
wait_text "3:Up    4:Up"
stick_b 0 0

# Stick A: rest, sweep, button 1.
T send-keys -t rf a
wait_text "Let go of the stick"
jitter stick_a 1311   # 10 counts
wait_text "then press its button 1 or Enter."
circles stick_a
# The button is held until the report shows: a press shorter than the
# report's pass between two readings is not seen.
button 0 1
wait_text "At rest            mean"
button 0 0
wait_text "At rest it reads: centre"
write_report

# Stick B: a noisier rest, swept the same way, ended by its button 3.
T send-keys -t rf n
wait_text "Measure a stick:"
T send-keys -t rf b
wait_text "Let go of the stick"
jitter stick_b 3933   # 30 counts
wait_text "then press its button 3 or Enter."
circles stick_b
button 2 1
wait_text "At rest            mean"
button 2 0
wait_text "Stick B has no saved calibration."
write_report STICKB

# Esc: back at the menu, on the report; Quit ends the shell with 0.
T send-keys -t rf Escape
wait_text "Utilities"
wait_gone "Joystick report: stick B"
T send-keys -t rf Down Enter
wait_status

# Stick A's file.  The rest's mean depends on which jittered readings the
# 3 seconds caught; everything the rule derives from it is checked from it.
A=$WORK/JOYSTAT.TXT
mx=$(fact "$A" rest.x.mean) my=$(fact "$A" rest.y.mean)
[[ "$mx" =~ ^[0-9]+$ && "$my" =~ ^[0-9]+$ ]] || fail "JOYSTAT.TXT: no rest means ('$mx', '$my')"
near100=$(between 99 101)
expect_lines "$A" \
    "stick A" "calibration built-in" "rest.readings 120" \
    "rest.x.mean $(between 240 260)" "rest.x.lowest 240" "rest.x.highest 260" "rest.x.spread 20" \
    "rest.y.mean $(between 240 260)" "rest.y.lowest 240" "rest.y.highest 260" "rest.y.spread 20" \
    "rest.direction centre" "rest.steady yes" "sweep.readings [0-9]+" \
    "reach.x.lowest 0" "reach.x.highest 500" "reach.y.lowest 0" "reach.y.highest 500" \
    "reach.up 100" "reach.up-right $near100" "reach.right 100" "reach.down-right $near100" \
    "reach.down 100" "reach.down-left $near100" "reach.left 100" "reach.up-left $near100" \
    "circularity $near100" "range ok" \
    "suggested.x.min 0" "suggested.x.low $((mx / 2))" "suggested.x.centre $mx" \
    "suggested.x.high $((mx + (500 - mx) / 2))" "suggested.x.max 500" \
    "suggested.y.min 0" "suggested.y.low $((my / 2))" "suggested.y.centre $my" \
    "suggested.y.high $((my + (500 - my) / 2))" "suggested.y.max 500" \
    "saved.x.min 0" "saved.x.low 125" "saved.x.centre 250" "saved.x.high 375" "saved.x.max 500" \
    "saved.y.min 0" "saved.y.low 125" "saved.y.centre 250" "saved.y.high 375" "saved.y.max 500" \
    "" \
    "Stick A at rest, over 120 readings: X $mx \(240 to 260, a spread of 20\), Y $my \(240 to 260, a spread of 20\)\." \
    "At rest it reads: centre\." \
    "Round the edge, over [0-9]+ readings: X 0 to 500, Y 0 to 500\." \
    "Reach: up 100 %, up-right $near100 %, right 100 %, down-right $near100 %, down 100 %, down-left $near100 %, left 100 %, up-left $near100 %\." \
    "Circularity: $near100 % \(about 100 % for a round gate, about 141 % for a square one\)\." \
    "Suggested calibration: X 0 $((mx / 2)) $mx $((mx + (500 - mx) / 2)) 500, Y 0 $((my / 2)) $my $((my + (500 - my) / 2)) 500 \(lowest, threshold, centre, threshold, highest\)\." \
    "Built-in calibration: X 0 125 250 375 500, Y 0 125 250 375 500 \(lowest, threshold, centre, threshold, highest\)\."
[ "$(wc -l < "$A")" = 56 ] || fail "JOYSTAT.TXT has $(wc -l < "$A") lines, not 56"

# Stick B's: 30 counts of jitter each way (a spread of 60, just short of the
# quarter of the centre's count that would be a move) put each threshold
# three spreads (180) out from the mean, further than halfway to the ends;
# no saved calibration.
B=$WORK/STICKB.TXT
bx=$(fact "$B" rest.x.mean) by=$(fact "$B" rest.y.mean)
[[ "$bx" =~ ^[0-9]+$ && "$by" =~ ^[0-9]+$ ]] || fail "STICKB.TXT: no rest means ('$bx', '$by')"
expect_lines "$B" \
    "stick B" "calibration built-in" "rest.readings 120" \
    "rest.x.mean $(between 220 280)" "rest.x.lowest 220" "rest.x.highest 280" "rest.x.spread 60" \
    "rest.y.mean $(between 220 280)" "rest.y.lowest 220" "rest.y.highest 280" "rest.y.spread 60" \
    "rest.direction none" "rest.steady yes" "sweep.readings [0-9]+" \
    "reach.x.lowest 0" "reach.x.highest 500" "reach.y.lowest 0" "reach.y.highest 500" \
    "reach.up 100" "reach.up-right $(between 97 103)" "reach.right 100" "reach.down-right $(between 97 103)" \
    "reach.down 100" "reach.down-left $(between 97 103)" "reach.left 100" "reach.up-left $(between 97 103)" \
    "circularity $(between 97 103)" "range ok" \
    "suggested.x.min 0" "suggested.x.low $((bx - 180))" "suggested.x.centre $bx" \
    "suggested.x.high $((bx + 180))" "suggested.x.max 500" \
    "suggested.y.min 0" "suggested.y.low $((by - 180))" "suggested.y.centre $by" \
    "suggested.y.high $((by + 180))" "suggested.y.max 500" \
    "" \
    "Stick B at rest, over 120 readings: .*" \
    "Stick B has no saved calibration: only stick A is calibrated\."
grep -q "^saved\." "$B" && fail "STICKB.TXT carries stick A's saved calibration"
echo "PASS (joystat)"

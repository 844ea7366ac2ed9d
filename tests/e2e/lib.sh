# What the tmux runs of the suite's programs share; sourced by them.
#   . lib.sh NAME LABEL
# NAME names the scratch folder ($WORK) and the tmux server of the run, LABEL
# is what its failures are marked with.  The pane is an 80x25 session "rf"
# in a server of the run's own, which the run's end takes down with $WORK.
# Every wait polls the pane with a time limit.

E2E_LABEL=$2
if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
fi

WORK=$(mktemp -d "/tmp/$1.XXXXXX")
SOCKET="$1_$$"
cleanup() {
    tmux -L "$SOCKET" kill-server 2>/dev/null
    exec 9>&- 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
cat > "$WORK/tmux.conf" <<'CONF'
set -g status off
set -g remain-on-exit on
set -g default-terminal tmux-256color
CONF
T() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

fail() {
    echo "FAIL ($E2E_LABEL): $*"
    echo "--- pane:"
    T capture-pane -p -t rf 2>/dev/null
    exit 1
}

pane() { T capture-pane -p -t rf; }
pane_colours() { T capture-pane -p -e -t rf; }
row() { pane | sed -n "$(($1 + 1))p"; }

# Waits until the pane shows the text (a fixed string), at most $2 seconds.
wait_text() {
    local limit=$(( ${2:-10} * 10 ))
    for ((i = 0; i < limit; ++i)); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "did not see: $1"
}
# Waits until the pane no longer shows the text, at most 10 seconds.
wait_gone() {
    for ((i = 0; i < 100; ++i)); do
        pane | grep -qF -- "$1" || return 0
        sleep 0.1
    done
    fail "still showing: $1"
}
# Waits until the file is there and not empty, at most 10 seconds.
wait_file() {
    for ((i = 0; i < 100; ++i)); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    fail "no file $1"
}
# Waits until the pane's shell has written the exit status of what it ran
# to $WORK/status, at most 10 seconds; it must be 0.
wait_status() {
    for ((i = 0; i < 100; ++i)); do
        [ -s "$WORK/status" ] && break
        sleep 0.1
    done
    [ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] || fail "the shell ended with status $(cat "$WORK/status" 2>/dev/null)"
}
# The report's (W)rite: the name offered, or NAME typed in its place; waits
# until the report says it was written.
write_report() {
    T send-keys -t rf w
    wait_text "Write the report to:"
    if [ -n "${1:-}" ]; then
        T send-keys -t rf BSpace BSpace BSpace BSpace BSpace BSpace BSpace
        T send-keys -t rf -l "$1"
    fi
    T send-keys -t rf Enter
    wait_text "Written to ${1:-JOYSTAT}.TXT."
}
# The text at a column of a row.
expect_at() {
    local r=$1 c=$2 text=$3
    local line got
    line=$(row "$r")
    got=${line:c:${#text}}
    [ "$got" = "$text" ] || fail "row $r column $c: expected '$text', got '$got'"
}
# Waits until the text stands at a column of a row, at most 10 seconds.
wait_at() {
    local line
    for ((i = 0; i < 100; ++i)); do
        line=$(row "$1")
        [ "${line:$2:${#3}}" = "$3" ] && return 0
        sleep 0.1
    done
    expect_at "$@"
}
# The terminal was given back: alternate screen left, mouse reporting off,
# cursor shown.
expect_given_back() {
    local flags
    flags=$(T display -p -t rf '#{alternate_on} #{mouse_any_flag} #{cursor_flag}')
    [ "$flags" = "0 0 1" ] || fail "terminal not given back: alternate, mouse, cursor = $flags"
}
# One js_event record: value, type, number (time 0).
js_event() {
    local v=$(( $1 & 0xFFFF ))
    printf "\\x00\\x00\\x00\\x00\\x$(printf %02x $((v & 0xFF)))\\x$(printf %02x $((v >> 8)))\\x$(printf %02x "$2")\\x$(printf %02x "$3")"
}

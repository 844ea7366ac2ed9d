#!/usr/bin/env bash
# The installed package, as a program of another project uses it.
#
#   menu_demo.sh build WORK BUILD_DIR SOURCE_DIR GENERATOR CXX
#       installs the build into WORK/prefix, checks what was installed, and
#       configures and builds examples/menu_demo against WORK/prefix alone
#   menu_demo.sh pkgconfig WORK SOURCE_DIR CXX VERSION
#       builds the example's source with the compiler alone, its flags from
#       pkg-config's runeforge-ui in WORK/prefix, into WORK/pkgconfig
#   menu_demo.sh run WORK [PROGRAM]
#       runs the example built there (or PROGRAM) in a tmux pane of 80x25
#       and answers it
set -uo pipefail
export LC_ALL=C.UTF-8

MODE=$1 WORK=$2 RUN=$2

fail() {
    echo "FAIL ($MODE): $*"
    [ "$MODE" = run ] && { echo "--- pane:"; T capture-pane -p -t demo 2>/dev/null; }
    exit 1
}

build() {
    local build_dir=$1 source_dir=$2 generator=$3 cxx=$4
    local prefix=$WORK/prefix
    rm -rf "$WORK"
    mkdir -p "$WORK"
    # The library alone: the install's "development" component (the whole
    # install adds the programs and their pages).
    cmake --install "$build_dir" --prefix "$prefix" --component development >"$WORK/install.log" || {
        cat "$WORK/install.log"
        fail "cmake --install failed"
    }

    # The headers as the code includes them, the archives and the package
    # configuration; nothing of the programs, the tests or the DOS side.
    local config lib f
    config=$(find "$prefix" -name RuneForgeUIConfig.cmake)
    [ -n "$config" ] || fail "no package configuration installed"
    lib=${config%/cmake/RuneForgeUI/RuneForgeUIConfig.cmake}
    lib=${lib#"$prefix"/}
    for f in include/screen/screen.h include/mouse/mouse.h include/ui/menu.h include/ui/filedlg.h \
             include/joystick/joystick.h include/platform/platform.h include/platform/codes.h \
             include/platform/common/cp437.h include/platform/host/terminal/terminal_frontend.h \
             "$lib"/librflib.a "$lib"/librf_pc_common.a "$lib"/librf_pc_host.a "$lib"/librf_pc_sticks.a \
             "$lib"/librf_pc_tty.a "$lib"/librf_pc_terminal.a \
             "$lib"/cmake/RuneForgeUI/RuneForgeUIConfigVersion.cmake; do
        [ -f "$prefix/$f" ] || fail "not installed: $f"
    done
    local stray
    stray=$(cd "$prefix" && find . -path '*joytest*' -o -path '*rfdialog*' -o -path '*support*' \
        -o -path '*platform/dos*' -o -name '*.cpp' -o -type f -path './bin/*')
    [ -z "$stray" ] || fail "installed but not part of the library: $stray"
    ! grep -rlF -- "$source_dir" "$prefix/$lib/cmake" || fail "the package configuration names the source tree"

    # The example's own project: it knows the package only by the prefix.
    cmake -S "$source_dir/examples/menu_demo" -B "$WORK/build" -G "$generator" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        || fail "the example did not configure against the installed package"
    cmake --build "$WORK/build" || fail "the example did not build against the installed package"
    [ -x "$WORK/build/menu_demo" ] || fail "no menu_demo program"
}

pkgconfig() {
    local source_dir=$1 cxx=$2 version=$3
    local prefix=$WORK/prefix out=$WORK/pkgconfig pc
    command -v pkg-config >/dev/null || { echo "SKIP: pkg-config is not installed"; exit 77; }
    pc=$(find "$prefix" -name runeforge-ui.pc)
    [ -n "$pc" ] || fail "no runeforge-ui.pc installed"
    # Only the staged prefix: none of the machine's own .pc files.
    export PKG_CONFIG_LIBDIR=${pc%/runeforge-ui.pc} PKG_CONFIG_PATH=
    [ "$(pkg-config --modversion runeforge-ui)" = "$version" ] || fail "runeforge-ui's version: $(pkg-config --modversion runeforge-ui)"
    local flags
    flags=$(pkg-config --cflags --libs runeforge-ui) || fail "pkg-config runeforge-ui"
    case " $flags " in *" -I$prefix/"*) ;; *) fail "the flags name no include folder in the prefix: $flags" ;; esac
    ! grep -qF -- "$source_dir" <<<"${flags//"$prefix"/}" || fail "the flags name the source tree: $flags"
    rm -rf "$out"
    mkdir -p "$out"
    # shellcheck disable=SC2086
    "$cxx" -std=c++17 -o "$out/menu_demo" "$source_dir/examples/menu_demo/main.cpp" $flags ||
        fail "the example did not build with pkg-config's flags: $flags"
}

T() { tmux -L "$SOCKET" -f "$RUN/tmux.conf" "$@"; }
pane() { T capture-pane -p -t demo; }
wait_text() {
    for ((i = 0; i < 100; ++i)); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "did not see: $1"
}

run() {
    if ! command -v tmux >/dev/null; then
        echo "SKIP: tmux is not installed"
        exit 77
    fi
    local demo=${1:-$WORK/build/menu_demo} run
    [ -x "$demo" ] || fail "no program $demo"
    # A folder of this run's own: the two programs built (by the package's
    # CMake configuration and by pkg-config) run side by side.
    run=$(mktemp -d "$WORK/run.XXXXXX")
    RUN=$run
    SOCKET="rf_menu_demo_$$"
    trap 'tmux -L "$SOCKET" kill-server 2>/dev/null' EXIT
    printf 'set -g status off\nset -g remain-on-exit on\nset -g default-terminal tmux-256color\n' >"$run/tmux.conf"
    printf '%s\n' "cd '$run' && RF_JOYSTICK=none '$demo' >out 2>err; echo \$? >status; sleep 600" >"$run/run.sh"
    T new-session -d -s demo -x 80 -y 25 "sh '$run/run.sh'" || fail "tmux would not start"

    wait_text "Level editor"
    wait_text "Open level"
    # The title bar is one row: nothing of it runs on into the row below.
    [ -z "$(pane | sed -n 2p | tr -d ' ')" ] || fail "the title bar runs on into row 2: '$(pane | sed -n 2p)'"
    T send-keys -t demo Down
    sleep 0.2
    T send-keys -t demo Enter
    wait_text 'You chose "Open level".'
    T send-keys -t demo x
    for ((i = 0; i < 100; ++i)); do
        [ -s "$run/status" ] && break
        sleep 0.1
    done
    [ -s "$run/status" ] || fail "menu_demo did not end"
    [ "$(cat "$run/status")" = 0 ] || fail "exit status $(cat "$run/status"); stderr: $(cat "$run/err")"
    [ "$(cat "$run/out")" = 2 ] || fail "printed '$(cat "$run/out")', expected the second item, 2"
    # Given back as found: none of the program's screen stays on the
    # terminal, only what was there before it started.
    [ -z "$(pane | tr -d ' ')" ] || fail "left on the terminal: $(pane | grep -v '^ *$')"
    local flags
    flags=$(T display -p -t demo '#{alternate_on} #{mouse_any_flag}')
    [ "$flags" = "0 0" ] || fail "terminal not given back: alternate, mouse = $flags"
}

case $MODE in
build) shift 2; build "$@" ;;
pkgconfig) shift 2; pkgconfig "$@" ;;
run) shift 2; run "$@" ;;
*) echo "usage: $0 build WORK BUILD_DIR SOURCE_DIR GENERATOR CXX | pkgconfig WORK SOURCE_DIR CXX VERSION | run WORK [PROGRAM]" >&2; exit 2 ;;
esac
echo "ok"

#!/usr/bin/env bash
# What scripts/release.sh made, as its users get it:
#   - SHA256SUMS holds every artefact and each sum is right;
#   - the two Debian packages: their names, version, fields and contents,
#     and lintian (where installed) reports no error;
#   - RUNEFORG.ZIP unpacked into a fresh folder runs in DOSBox (the archive
#     case of tests/dos/dosbox_e2e.py, where DOSBox is installed);
#   - the web tarball unpacked and served by a plain static server gives the
#     page's three files, the .wasm as application/wasm;
#   - as root, on a throwaway basis: apt-get installs both packages,
#     rf --version and man -w rf work, the suite runs from /usr/bin in an
#     empty folder under tmux, a program of another project builds on the
#     installed library, and removing the packages leaves none of their files.
#     Set RF_RELEASE_INSTALL=0 to leave that out.
#   release_test.sh RELEASE_DIR DOS_BUILD RELEASE_BUILD
# RELEASE_BUILD's release-info.txt gives the version and the programs.
set -uo pipefail
REL=$(realpath "$1") DOS=$(realpath "$2")
VERSION=$(sed -n 1p "$3/release-info.txt")
IFS=';' read -r -a PROGRAMS < <(sed -n 2p "$3/release-info.txt")
DOS_PROGRAMS=$(sed -n 3p "$3/release-info.txt")
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/../.." && pwd)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
WORK=$(mktemp -d /tmp/rf_release.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
arch=$(dpkg --print-architecture)
programs_deb=runeforge-joystick_${VERSION}_$arch.deb
dev_deb=libruneforge-ui-dev_${VERSION}_$arch.deb
tarball=runeforge-web-$VERSION.tar.gz

# --- the sums
want=$(printf '%s\n' RUNEFORG.ZIP SHA256SUMS "$dev_deb" "$programs_deb" "$tarball" | sort)
[ "$(ls "$REL" | sort)" = "$want" ] || fail "the release holds: $(ls "$REL" | tr '\n' ' ')"
[ "$(awk '{print $2}' "$REL/SHA256SUMS" | sort)" = "$(grep -vx SHA256SUMS <<<"$want")" ] || fail "SHA256SUMS lists: $(awk '{print $2}' "$REL/SHA256SUMS" | tr '\n' ' ')"
(cd "$REL" && sha256sum --quiet -c SHA256SUMS) || fail "a sum in SHA256SUMS is wrong"

# --- the packages
field() { dpkg-deb -f "$REL/$1" "$2"; }
listing() { dpkg-deb -c "$REL/$1" | awk '{print $NF}'; }
for deb in "$programs_deb" "$dev_deb"; do
    [ "$(field "$deb" Version)" = "$VERSION" ] || fail "$deb: version $(field "$deb" Version)"
    field "$deb" Maintainer | grep -q "Rune-Forge joystick suite's authors <.*@.*>" || fail "$deb: maintainer $(field "$deb" Maintainer)"
    [ "$(field "$deb" Description | wc -l)" -ge 3 ] || fail "$deb: no long description"
    package=$(field "$deb" Package)
    grep -qx "./usr/share/doc/$package/copyright" <<<"$(listing "$deb")" || fail "$deb: no copyright file"
done
field "$programs_deb" Depends | grep -q 'libc6' || fail "$programs_deb: dependencies not computed: $(field "$programs_deb" Depends)"
field "$dev_deb" Depends | grep -q runeforge-joystick && fail "$dev_deb depends on the programs"
contents=$(listing "$programs_deb")
for p in "${PROGRAMS[@]}"; do
    grep -qx "./usr/bin/$p" <<<"$contents" || fail "$programs_deb: no /usr/bin/$p"
    grep -qx "./usr/share/man/man1/$p.1.gz" <<<"$contents" || fail "$programs_deb: no manual page $p.1.gz"
done
dev_contents=$(listing "$dev_deb")
grep -q '^\./usr/bin/' <<<"$dev_contents" && fail "$dev_deb holds programs"
grep -qx './usr/include/runeforge/ui/menu\.h' <<<"$dev_contents" || fail "$dev_deb: no headers"
grep -qx './usr/share/doc/libruneforge-ui-dev/README' <<<"$dev_contents" || fail "$dev_deb: no README"
# A program built with the compiler alone on pkg-config's flags for the
# development package unpacked into a folder of its own (as its root).
pc=$(grep -x '\./usr/lib/.*pkgconfig/runeforge-ui\.pc' <<<"$dev_contents")
if [ -z "$pc" ]; then
    fail "$dev_deb: no pkg-config file"
elif command -v pkg-config >/dev/null; then
    stage=$WORK/dev-root
    dpkg-deb -x "$REL/$dev_deb" "$stage" || fail "$dev_deb does not unpack"
    flags=$(PKG_CONFIG_LIBDIR=$stage/$(dirname "$pc") PKG_CONFIG_PATH= PKG_CONFIG_SYSROOT_DIR=$stage \
        pkg-config --cflags --libs runeforge-ui) || fail "pkg-config runeforge-ui on $dev_deb"
    # shellcheck disable=SC2086
    g++ -std=c++17 -o "$WORK/pc_demo" "$SRC/examples/menu_demo/main.cpp" $flags >"$WORK/pc_demo.log" 2>&1 ||
        { cat "$WORK/pc_demo.log"; fail "menu_demo does not build with pkg-config's flags for $dev_deb: $flags"; }
    rm -rf "$stage"
fi
if command -v lintian >/dev/null; then
    said=$(lintian --no-cfg "$REL/$programs_deb" "$REL/$dev_deb" 2>&1 | grep -v 'running with root privileges')
    [ -n "$said" ] && echo "lintian: $said"
    grep -q '^E:' <<<"$said" && fail "lintian reports errors"
else
    echo "SKIP lintian: not installed"
fi

# --- the DOS archive
if command -v dosbox >/dev/null; then
    python3 "$SRC/tests/dos/dosbox_e2e.py" --programs "$DOS" --archive "$REL/RUNEFORG.ZIP" --work "$WORK/dos" \
        --token unused "--archive-programs=$DOS_PROGRAMS" archive || fail "RUNEFORG.ZIP in DOSBox"
else
    echo "SKIP RUNEFORG.ZIP in DOSBox: dosbox is not installed"
fi

# --- the web tarball on a static server
mkdir "$WORK/web"
tar -xzf "$REL/$tarball" -C "$WORK/web" || fail "$tarball does not unpack"
top=$WORK/web/runeforge-web-$VERSION
[ "$(ls "$WORK/web")" = "runeforge-web-$VERSION" ] || fail "$tarball's top folder: $(ls "$WORK/web")"
[ "$(ls "$top" | tr '\n' ' ')" = "LICENSE README.txt icon-192.png icon-512.png index.html index.js index.wasm manifest.webmanifest sw.js " ] ||
    fail "$tarball holds: $(ls "$top" | tr '\n' ' ')"
head -1 "$top/README.txt" | grep -q "version $VERSION\$" || fail "$tarball's README.txt names no version: $(head -1 "$top/README.txt")"
cmp -s "$top/LICENSE" "$SRC/LICENSE" || fail "$tarball: LICENSE differs"
python3 - "$top" <<'PY' || fail "the unpacked page is not served whole"
import http.server, os, sys, threading, urllib.request
top = sys.argv[1]
http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
handler = lambda *a: http.server.SimpleHTTPRequestHandler(*a, directory=top)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
ok = True
for name, kind in (("", "text/html"), ("index.js", "javascript"), ("index.wasm", "application/wasm"),
                   ("sw.js", "javascript"), ("icon-192.png", "image/png")):
    with urllib.request.urlopen("http://127.0.0.1:%d/%s" % (server.server_address[1], name), timeout=10) as r:
        body, got = r.read(), r.headers.get("Content-Type", "")
    with open(os.path.join(top, name or "index.html"), "rb") as f:
        same = f.read() == body
    if kind not in got or not same:
        print("%s: %s, %s" % (name or "/", got, "same bytes" if same else "other bytes"))
        ok = False
server.shutdown()
sys.exit(0 if ok else 1)
PY

# --- installed for real, then removed
install_reason=
if [ "$(id -u)" != 0 ]; then install_reason="not root"
elif [ "${RF_RELEASE_INSTALL:-1}" = 0 ]; then install_reason="RF_RELEASE_INSTALL=0"
elif ! command -v apt-get >/dev/null; then install_reason="no apt-get"
fi
if [ -n "$install_reason" ]; then
    echo "SKIP installing the packages: $install_reason"
else
    # One install at a time on a machine, and never over an installed one.
    exec 8>/tmp/rf_release_install.lock
    flock 8
    if dpkg-query -W -f='${Status}' runeforge-joystick libruneforge-ui-dev 2>/dev/null | grep -q installed; then
        fail "runeforge-joystick or libruneforge-ui-dev is installed already: not touched"
    else
        remove() {
            DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 \
                runeforge-joystick libruneforge-ui-dev >"$WORK/purge.log" 2>&1
        }
        trap 'remove; rm -rf "$WORK"' EXIT
        if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 \
                "$REL/$programs_deb" "$REL/$dev_deb" >"$WORK/install.log" 2>&1; then
            cat "$WORK/install.log"
            fail "apt-get install"
        else
            files=$(dpkg -L runeforge-joystick libruneforge-ui-dev | sort -u)
            [ "$(/usr/bin/rf --version | head -1)" = "rf $VERSION" ] || fail "installed rf --version"
            if command -v man >/dev/null; then
                [ "$(man -w rf)" = /usr/share/man/man1/rf.1.gz ] || fail "man -w rf: $(man -w rf 2>&1)"
            fi
            bash "$SRC/tests/e2e/elsewhere_tmux.sh" /usr/bin || fail "the suite from /usr/bin"
            # A program of another project on the installed development package alone.
            if cmake -S "$SRC/examples/menu_demo" -B "$WORK/demo" -G Ninja >"$WORK/demo.log" 2>&1 &&
               cmake --build "$WORK/demo" >>"$WORK/demo.log" 2>&1; then
                [ -x "$WORK/demo/menu_demo" ] || fail "no menu_demo built"
            else
                cat "$WORK/demo.log"
                fail "menu_demo does not build on the installed library"
            fi
            if command -v pkg-config >/dev/null; then
                # shellcheck disable=SC2046
                g++ -std=c++17 -o "$WORK/pc_demo" "$SRC/examples/menu_demo/main.cpp" \
                    $(pkg-config --cflags --libs runeforge-ui) >"$WORK/pc_demo.log" 2>&1 ||
                    { cat "$WORK/pc_demo.log"; fail "menu_demo does not build with pkg-config on the installed library"; }
            fi
            remove || { cat "$WORK/purge.log"; fail "apt-get purge"; }
            trap 'rm -rf "$WORK"' EXIT
            left=
            while IFS= read -r f; do
                [ -e "$f" ] || continue
                [ -d "$f" ] && [ -n "$(dpkg -S "$f" 2>/dev/null)" ] && continue  # a folder other packages own
                [ -d "$f" ] && [ "$f" = /. ] && continue
                left+="$f "
            done <<<"$files"
            [ -z "$left" ] || fail "left behind after removal: $left"
            echo "installed, run and removed: $programs_deb $dev_deb"
        fi
    fi
    flock -u 8
fi

[ $failures = 0 ] && echo "PASS (release $VERSION)"
[ $failures = 0 ]

// Fuzzing the emulated PC's side of the platform boundary: program starts in
// both modes by any of a set of names (plain, in other letters, with a drive
// or a folder, Linux executables for NAME.EXE, directories, missing ones),
// with and without a folder of the program's own; keys, pauses, the cursor,
// the I/O ports, the interrupt flag and the mouse driver; with a front end
// of the harness's own or none at all.
//
// Checked against the documented rules:
// - a start reaches the front end exactly when the name leads to a file:
//   for a plain name first in the program's own folder, then in the current
//   directory; in each the file the name names (a regular file, in any
//   letters' case), else for NAME.EXE the executable NAME; the table of
//   names below says which file each one must start.  The front end gets
//   the mode and the arguments unchanged, and its status comes back; a
//   start that found nothing, or that the front end could not make, gives
//   -1 and says why (naming the program), one that worked leaves no reason;
//   without a front end nothing starts;
// - keys come out in order, a waiting key of code 0 is taken out by
//   kbd_ready and reads as 0xFFFF from kbd_read, and with no key kbd_read
//   waits on the front end (0xFFFF without one); every look at the keyboard
//   or a mouse status polls the front end;
// - pauses reach the front end with their length; the cursor moves only to
//   a place on the screen; only the game port answers (0xFF with nothing
//   plugged in) and a write elsewhere fires nothing; the interrupt flag
//   follows irq_disable and irq_enable; the mouse driver answers its services
//   as a model of them says, the pointer within its ranges, and the mouse
//   module's confinement keeps its corners in order whichever way given;
// - what the port follows is written as printable ASCII (any other byte a
//   '?'), cut to the buffer and ended with a NUL, not a byte past it, as it
//   stands after a front end that looks at its stick only when asked has
//   done so; what the program asks of a stick reaches the front end as
//   asked; a front end that takes no notice of either leaves the port's
//   words as they were.
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <utility>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "mouse/mouse.h"
#include "platform/host/pc/machine.h"
#include "support/scripted_machine.h"

namespace {

// A folder of the program's own ("own") and the current directory ("cwd").
struct Tree {
    std::string base;
    Tree() {
        const char* at = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        base = std::string(at) + "/machine_fuzz." + std::to_string(getpid());
        for (const char* d : {"", "/own", "/own/dirx.exe", "/cwd", "/cwd/sub", "/cwd/D.EXE"}) {
            mkdir((base + d).c_str(), 0755);
        }
        struct {
            const char* name;
            mode_t mode;
        } files[] = {
            {"/own/OWN.EXE", 0644}, {"/own/tool", 0755},    {"/own/A.EXE", 0644},    {"/cwd/A.EXE", 0644},
            {"/cwd/b", 0755},       {"/cwd/c", 0644},       {"/cwd/d", 0755},        {"/cwd/sub/E.EXE", 0644},
            {"/cwd/Mixed.Exe", 0644}, {"/own/blocked", 0644},
        };
        for (const auto& f : files) {
            int fd = open((base + f.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, f.mode);
            if (fd < 0) finding("cannot make the tree");
            close(fd);
            chmod((base + f.name).c_str(), f.mode);
        }
        if (symlink("../own/tool", (base + "/cwd/link").c_str()) != 0) finding("cannot make the tree");
    }
    ~Tree() {
        std::string rm = "rm -rf '" + base + "'";
        if (system(rm.c_str()) != 0) fprintf(stderr, "could not remove %s\n", base.c_str());
    }
};

const Tree& tree() {
    static Tree t;
    return t;
}

// Each name, and the file a start of it must find below the tree's base
// with the program's own folder set and without it ("" nothing).
const struct Name {
    const char* dos;
    const char* with_own;
    const char* without_own;
    bool unusable_beside = false;  // with the own folder: an entry there that cannot run
} kNames[] = {
    {"A.EXE", "/own/A.EXE", "/cwd/A.EXE"},             // the own folder first
    {"a.exe", "/own/A.EXE", "/cwd/A.EXE"},             // in any letters
    {"B.EXE", "/cwd/b", "/cwd/b"},                     // the Linux executable for NAME.EXE
    {"b.Exe", "/cwd/b", "/cwd/b"},
    {"B", "/cwd/b", "/cwd/b"},                         // the DOS name B is the file b
    {"C.EXE", "", ""},                                 // c is not executable
    {"D.EXE", "/cwd/d", "/cwd/d"},                     // a directory D.EXE is no file
    {"SUB\\E.EXE", "/cwd/sub/E.EXE", "/cwd/sub/E.EXE"},  // a path: only where it leads
    {"sub\\e.exe", "/cwd/sub/E.EXE", "/cwd/sub/E.EXE"},
    {"MIXED.EXE", "/cwd/Mixed.Exe", "/cwd/Mixed.Exe"},
    {"OWN.EXE", "/own/OWN.EXE", ""},
    {"TOOL.EXE", "/own/tool", ""},
    {"DIRX.EXE", "", "", true},                        // a folder beside: not a program
    {"NONE.EXE", "", ""},
    {"C:A.EXE", "/cwd/A.EXE", "/cwd/A.EXE"},           // a drive: not a plain name
    {"C:\\CWD\\A.EXE", "/cwd/A.EXE", "/cwd/A.EXE"},
    {"..\\CWD\\B.EXE", "/cwd/b", "/cwd/b"},
    {"X:A.EXE", "", ""},                               // no such drive
    {"A.EX", "", ""},
    {"", "", ""},                                      // the current directory itself is no file
    {"\\", "", ""},
    {"SUB", "", ""},
    {"NO\n\tNE\x1b.EXE", "", ""},                       // said with its control bytes spelt out
    {"BLOCKED.EXE", "", "", true},                     // blocked beside without its execute bit
};

std::string real(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? buf : "(" + path + ")";
}

// The harness's front end: keys it hands out when the program waits, the
// status its starts give, and a count of everything it was asked.
struct Front : host::Frontend {
    std::deque<uint16_t> waiting_keys;
    int16_t status = 0;
    int error = 0;  // a failed start's system error, noted as the launcher notes it
    unsigned polls[2] = {0, 0}, waits = 0;
    std::vector<uint16_t> delays;
    struct Start {
        int16_t mode;
        std::string path;
        std::vector<std::string> args;
    };
    std::vector<Start> starts;
    // What the stick says of itself once it is looked at; the asks it got.
    std::string looked_at;
    unsigned queries = 0;
    std::vector<std::pair<int16_t, int16_t>> asks;

    void poll(Poll what) override { ++polls[what]; }
    void on_stick_query() override {
        ++queries;
        host::machine().port.set_source(looked_at);
    }
    void on_stick_ask(int16_t stick, int16_t move) override { asks.push_back({stick, move}); }
    void wait_for_key() override {
        ++waits;
        CHECK(!waiting_keys.empty());
        host::machine().keyboard.push(waiting_keys.front());
        waiting_keys.pop_front();
    }
    void delay(uint16_t ms) override { delays.push_back(ms); }
    int16_t run(int16_t mode, const std::string& path, const std::vector<std::string>& args) override {
        starts.push_back({mode, path, args});
        if (status == -1 && error != 0) host::note_start_error(host::machine(), error);
        return status;
    }
};

// A front end with none of the hooks: the stick's words and asks go by it.
struct PlainFront : host::Frontend {
    void poll(Poll) override {}
    void wait_for_key() override { finding("the plain front end was waited on"); }
    void delay(uint16_t) override {}
    int16_t run(int16_t, const std::string&, const std::vector<std::string>&) override { return -1; }
};

// The mouse driver by its services: reset, show and hide (the pointer shows
// at level 0 only, and show never goes past it), status, position and the
// two ranges (swapped when reversed); the pointer always within them.
struct Mouse {
    int min_x = 0, max_x = 639, min_y = 0, max_y = 199, x = 320, y = 100, hide = -1;
    uint16_t buttons = 0;
    void clamp() {
        x = x < min_x ? min_x : x > max_x ? max_x : x;
        y = y < min_y ? min_y : y > max_y ? max_y : y;
    }
    MouseRegs call(MouseRegs r) {
        switch (r.ax) {
        case MOUSE_RESET:
            *this = Mouse{0, 639, 0, 199, 320, 100, -1, buttons};
            r.ax = MOUSE_INSTALLED, r.bx = 3;
            break;
        case MOUSE_SHOW: hide = hide < 0 ? hide + 1 : hide; break;
        case MOUSE_HIDE: --hide; break;
        case MOUSE_STATUS: r.bx = buttons, r.cx = static_cast<uint16_t>(x), r.dx = static_cast<uint16_t>(y); break;
        case MOUSE_SET_POSITION: x = static_cast<int16_t>(r.cx), y = static_cast<int16_t>(r.dx), clamp(); break;
        case MOUSE_X_RANGE:
        case MOUSE_Y_RANGE: {
            int lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
            if (hi < lo) std::swap(lo, hi);
            (r.ax == MOUSE_X_RANGE ? min_x : min_y) = lo;
            (r.ax == MOUSE_X_RANGE ? max_x : max_y) = hi;
            clamp();
            break;
        }
        default: break;
        }
        return r;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Tree& t = tree();
    // The current directory named relatively, as a terminal's program names
    // it (from where this process runs, without moving it).
    static const std::string relative_cwd = [&t] {
        char here[PATH_MAX];
        CHECK(getcwd(here, sizeof here) != nullptr);
        std::string up;
        for (const char* c = here; *c; ++c) {
            if (*c == '/' && c[1] != '\0') up += "../";
        }
        return up + (t.base.c_str() + 1) + "/cwd";
    }();
    // The folder of this program's own executable.
    static const bool own_dir_checked = [] {
        std::string dir = host::own_program_dir();
        CHECK(!dir.empty() && real(dir + "/machine_fuzz") == real("/proc/self/exe"));
        return true;
    }();
    (void)own_dir_checked;
    host::machine_reset();
    host::Machine& m = host::machine();
    mouse_present = 0;  // the module has not looked for the fresh machine's driver yet
    m.files.root = t.base;
    m.files.cwd = t.base + "/cwd";
    Front front;
    PlainFront plain;
    m.frontend = &front;

    // The driver from a reset on.
    MouseRegs reset{MOUSE_RESET, 0, 0, 0};
    mouse_call(&reset);
    Mouse mouse;
    mouse.buttons = m.mouse.buttons();
    std::deque<uint16_t> keys;  // the model of the BIOS buffer
    int16_t column = 1, row = 1;
    bool irq = true;
    ByteReader in(data, size);
    for (int ops = 0; !in.done() && ops < 128; ++ops) {
        switch (in.u8() % 12) {
        case 0: {  // keys arrive, zeros among them
            int n = 1 + in.u8() % 20;
            for (int i = 0; i < n; ++i) {
                uint16_t code = in.u8() & 1 ? 0 : in.u16();
                bool taken = m.keyboard.push(code);
                CHECK(taken == (keys.size() < host::Keyboard::kCapacity));
                if (taken) keys.push_back(code);
            }
            CHECK(m.keyboard.size() == keys.size());
            break;
        }
        case 1: {  // kbd_ready
            uint16_t got = kbd_ready();
            while (!keys.empty() && keys.front() == 0) keys.pop_front();
            CHECK(got == (keys.empty() ? 0 : keys.front()));
            if (m.frontend) CHECK(front.polls[host::Frontend::POLL_KEYBOARD] > 0);
            break;
        }
        case 2: {  // kbd_read, waiting for a key the front end brings when none is there
            uint16_t brought = in.u16();
            if (keys.empty() && m.frontend) front.waiting_keys.push_back(brought);
            unsigned waits = front.waits;
            uint16_t got = kbd_read();
            if (keys.empty()) {
                CHECK(got == (m.frontend ? (brought == 0 ? 0xFFFF : brought) : 0xFFFF));
                CHECK(front.waits == waits + (m.frontend ? 1 : 0));
            } else {
                CHECK(got == (keys.front() == 0 ? 0xFFFF : keys.front()));
                keys.pop_front();
                CHECK(front.waits == waits);
            }
            CHECK(front.waiting_keys.empty());
            break;
        }
        case 3: {  // delay_ms
            uint16_t ms = in.u16();
            size_t before = front.delays.size();
            delay_ms(ms);
            CHECK(front.delays.size() == before + (m.frontend ? 1 : 0));
            if (m.frontend) CHECK(front.delays.back() == ms);
            break;
        }
        case 4: {  // cursor_to anywhere
            int16_t c = static_cast<int16_t>(in.below(90) - 5), r = static_cast<int16_t>(in.below(35) - 5);
            if (in.u8() & 1) c = in.s16(), r = in.s16();
            cursor_to(c, r);
            if (c >= 1 && c <= 80 && r >= 1 && r <= 25) column = c, row = r;
            CHECK(m.cursor_column == column && m.cursor_row == row);
            break;
        }
        case 5: {  // the interrupt flag
            if (in.u8() & 1) irq_disable(), irq = false;
            else irq_enable(), irq = true;
            CHECK(m.interrupts_enabled == irq);
            break;
        }
        case 6: {  // the ports, with nothing plugged into the game port
            uint16_t port = in.u16();
            port_out(port, in.u8());
            CHECK(port_in(port) == 0xFF && port_in(GAME_PORT) == 0xFF);
            CHECK(m.port.reads_since_fire() == 0);
            break;
        }
        case 7: {  // the mouse driver's services, and the pointing device moving
            uint8_t b = in.u8();
            if (b & 0x80) {
                int x = in.s16(), y = in.s16();
                uint16_t held = in.u8() & 7;
                m.mouse.move_to(x, y);
                m.mouse.set_buttons(held);
                mouse.x = x, mouse.y = y, mouse.buttons = held;
                mouse.clamp();
            } else {
                uint16_t service = static_cast<uint16_t>(b % 10);
                MouseRegs r{service, in.u16(), in.u16(), in.u16()};
                MouseRegs was = r;
                unsigned before = front.polls[host::Frontend::POLL_MOUSE];
                mouse_call(&r);
                CHECK(front.polls[host::Frontend::POLL_MOUSE] == before + (service == MOUSE_STATUS && m.frontend ? 1 : 0));
                MouseRegs want = mouse.call(was);
                CHECK(r.ax == want.ax && r.bx == want.bx && r.cx == want.cx && r.dx == want.dx);
            }
            CHECK(m.mouse.x() == mouse.x && m.mouse.y() == mouse.y && m.mouse.buttons() == mouse.buttons);
            CHECK(m.mouse.min_x() == mouse.min_x && m.mouse.max_x() == mouse.max_x);
            CHECK(m.mouse.min_y() == mouse.min_y && m.mouse.max_y() == mouse.max_y);
            CHECK(m.mouse.cursor_shown() == (mouse.hide == 0));
            break;
        }
        case 8: {  // the front end goes away or comes back, the own folder set or not, the
                   // current directory named in full or relatively (as in a terminal)
            uint8_t b = in.u8();
            m.frontend = b & 1 ? nullptr : &front;
            m.program_dir = b & 2 ? t.base + "/own" : "";
            m.files.cwd = b & 4 ? relative_cwd : t.base + "/cwd";
            if (b & 8) {
                // The rule for a program that ended at once, as the launcher
                // asks it.
                int status = in.u8(), signal = in.u8() % 4 == 0 ? in.u8() % 32 : 0;
                long ms = in.u16();
                int16_t reason = 99, detail = 99;
                bool at_once = host::ended_at_once(status, signal, ms, reason, detail);
                // Only a crash or a loader's status; an interrupt, a hang-up
                // or a kill is the program's own ending.
                bool crash = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGABRT;
                bool want = ms < host::kAtOnceMs && (crash || status == 126 || status == 127);
                CHECK(at_once == want);
                if (want && crash) CHECK(reason == RUN_ENDED_SIGNAL && detail == signal);
                if (want && !crash) CHECK(reason == RUN_ENDED_STATUS && detail == status);
                if (!want) CHECK(reason == 99 && detail == 99);
            }
            if (b & 8) {
                // A system error by kind, as codes.h names them.
                static const struct {
                    int error;
                    int16_t reason;
                } kinds[] = {{ENOENT, RUN_NOT_FOUND},   {ENOTDIR, RUN_NOT_FOUND},  {ENOMEM, RUN_NO_MEMORY},
                             {E2BIG, RUN_NO_MEMORY},    {ENOEXEC, RUN_NOT_PROGRAM}, {EACCES, RUN_NOT_PROGRAM},
                             {EPERM, RUN_REFUSED},      {EIO, RUN_REFUSED}};
                const auto& k = kinds[in.below(8)];
                CHECK(host::start_reason_of(k.error) == k.reason);
            }
            if (b & 64) {
                // Where /proc says, what the process was started as does not
                // matter: the folder is the executable's own.
                static const char* const argv0s[] = {nullptr, "", "nosuch", "/bin/sh", "own/tool", "b"};
                host::note_program_start(argv0s[in.below(sizeof argv0s / sizeof argv0s[0])]);
                std::string exe = real("/proc/self/exe");
                CHECK(host::own_program_dir() == exe.substr(0, exe.rfind('/')));
            }
            if (b & 32) {
                // The own folder where /proc cannot say: from the path the
                // start gave, else argv[0] (along PATH for a plain name), each
                // from the start directory; the folder a link leads to.
                const std::string B = real(t.base), C = B + "/cwd", own = B + "/own";
                bool in_cwd = in.u8() & 1;  // started in cwd, else in the base
                const std::string start = in_cwd ? C : B;
                // execfn, and what it alone gives from the base and from cwd
                // ("" leaves it to argv[0]).
                const struct {
                    std::string execfn, from_base, from_cwd;
                } execfns[] = {
                    {"", "", ""},
                    {B + "/own/tool", own, own},
                    {"own/tool", own, ""},
                    {C + "/c", "", ""},           // no execute bit
                    {B + "/gone/x", "", ""},      // gone since
                    {C + "/link", own, own},      // a link: where it leads
                    {B + "/own/dirx.exe", "", ""},  // a folder
                    {"b", "", C},                 // a plain name, from where it started
                };
                const std::string paths[] = {"", C + ":" + own, "own"};
                // argv[0], and what it gives for each PATH above, from the
                // base and from cwd.
                const struct {
                    const char* argv0;
                    std::string from_base[3], from_cwd[3];
                } argv0s[] = {
                    {"tool", {"", own, own}, {"", own, ""}},
                    {"b", {"", C, ""}, {C, C, ""}},
                    {"c", {"", "", ""}, {"", "", ""}},  // on PATH, but no program
                    {"own/tool", {own, own, own}, {"", "", ""}},
                    {"nosuch", {"", "", ""}, {"", "", ""}},
                };
                const auto& e = execfns[in.below(sizeof execfns / sizeof execfns[0])];
                const auto& a = argv0s[in.below(sizeof argv0s / sizeof argv0s[0])];
                unsigned p = in.below(3);
                bool with_proc = in.u8() & 1;
                std::string got = host::program_dir_from(with_proc ? "/x/y/z" : "", e.execfn, a.argv0, start, paths[p]);
                const std::string& by_execfn = in_cwd ? e.from_cwd : e.from_base;
                std::string want = with_proc ? "/x/y" : !by_execfn.empty() ? by_execfn
                                                      : in_cwd ? a.from_cwd[p] : a.from_base[p];
                if (got != want) {
                    fprintf(stderr, "execfn \"%s\" argv0 \"%s\" PATH \"%s\" from %s: \"%s\", not \"%s\"\n",
                            e.execfn.c_str(), a.argv0, paths[p].c_str(), start.c_str(), got.c_str(), want.c_str());
                    finding("the own folder against the rule");
                }
            }
            if (b & 16) {
                // Setting the text mode changes nothing on the emulated PC.
                std::vector<uint8_t> before(m.video.bytes(), m.video.bytes() + host::Video::kBytes);
                vid_text_mode();
                CHECK(memcmp(before.data(), m.video.bytes(), before.size()) == 0);
                CHECK(m.cursor_column == column && m.cursor_row == row);
            }
            break;
        }
        case 10: {  // the words for what the port follows, and asks of the stick
            uint8_t b = in.u8();
            host::Frontend* was = m.frontend;
            if (b & 1) m.frontend = &plain;
            auto any_text = [&in] {
                std::string text(in.u8() % 48, '\0');
                for (char& c : text) c = static_cast<char>(in.u8());
                return text;
            };
            std::string set = any_text();
            front.looked_at = any_text();
            m.port.set_source(set);
            uint16_t size = static_cast<uint16_t>(in.below(56));
            char buf[64];
            memset(buf, 0x5A, sizeof buf);
            unsigned queries = front.queries;
            pc_stick_source(buf, size);
            bool hooked = m.frontend == &front;
            // A buffer of no bytes (outside the contract) is left alone at once.
            CHECK(front.queries == queries + (hooked && size > 0 ? 1 : 0));
            const std::string& words = hooked ? front.looked_at : set;
            size_t n = size == 0 ? 0 : words.size() < size ? words.size() : size - 1u;
            for (size_t i = 0; i < n; ++i) {
                unsigned char c = static_cast<unsigned char>(words[i]);
                CHECK(buf[i] == (c >= 0x20 && c <= 0x7E ? words[i] : '?'));
            }
            if (size > 0) CHECK(buf[n] == 0);
            for (size_t i = size == 0 ? 0 : n + 1; i < sizeof buf; ++i) CHECK(buf[i] == 0x5A);
            int16_t stick = in.s16(), move = in.s16();
            size_t asks = front.asks.size();
            stick_ask(stick, move);
            CHECK(front.asks.size() == asks + (hooked ? 1 : 0));
            if (hooked) CHECK(front.asks.back() == std::make_pair(stick, move));
            m.frontend = was;
            break;
        }
        case 11: {  // the mouse module's confinement, corners in either order
            if (in.u8() & 1) {
                CHECK(mouse_init() == 1 && mouse_present == 1);
                mouse.call({MOUSE_RESET, 0, 0, 0});
            }
            int16_t c[4];
            for (int16_t& v : c) v = in.s16();
            CHECK(mouse_limit(c[0], c[1], c[2], c[3]) == mouse_present);
            if (mouse_present) {
                mouse.call({MOUSE_X_RANGE, 0, static_cast<uint16_t>(c[0]), static_cast<uint16_t>(c[2])});
                mouse.call({MOUSE_Y_RANGE, 0, static_cast<uint16_t>(c[1]), static_cast<uint16_t>(c[3])});
                // The module keeps the corners as left, top, right, bottom.
                CHECK(mouse_bounds[0] == std::min(c[0], c[2]) && mouse_bounds[2] == std::max(c[0], c[2]));
                CHECK(mouse_bounds[1] == std::min(c[1], c[3]) && mouse_bounds[3] == std::max(c[1], c[3]));
            }
            CHECK(m.mouse.min_x() == mouse.min_x && m.mouse.max_x() == mouse.max_x);
            CHECK(m.mouse.min_y() == mouse.min_y && m.mouse.max_y() == mouse.max_y);
            CHECK(m.mouse.x() == mouse.x && m.mouse.y() == mouse.y);
            break;
        }
        default: {  // a program start
            const unsigned count = sizeof kNames / sizeof kNames[0];
            unsigned pick = in.below(count + 1);
            bool null_name = pick == count;  // no name at all
            const Name& name = kNames[null_name ? 0 : pick];
            int16_t mode = in.u8() & 1 ? RUN_REPLACE : RUN_WAIT;
            front.status = static_cast<int16_t>(in.u8() & 3 ? in.u8() : -1);
            static const int errors[] = {0, ENOENT, ENOTDIR, ENOMEM, E2BIG, ENOEXEC, EACCES, EPERM, EIO};
            front.error = errors[in.below(sizeof errors / sizeof errors[0])];
            std::vector<std::string> args;
            int n = in.u8() % 4;
            for (int i = 0; i < n; ++i) args.push_back(std::string(in.u8() % 6, static_cast<char>('a' + i)));
            const char* a[4];
            for (int i = 0; i < 4; ++i) a[i] = i < n ? args[static_cast<size_t>(i)].c_str() : nullptr;
            size_t starts = front.starts.size();
            const char* file = null_name ? nullptr : name.dos;
            int16_t status = run_program(mode, file, a[0], a[1], a[2], a[3], static_cast<const char*>(nullptr));
            const char* want = m.program_dir.empty() ? name.without_own : name.with_own;
            bool found = !null_name && m.frontend && *want != '\0';
            if (front.starts.size() != starts + (found ? 1 : 0)) {
                fprintf(stderr, "a start of \"%s\" %s\n", file ? file : "(null)",
                        found ? "did not reach the front end" : ("reached it with " + front.starts.back().path).c_str());
                finding("a start reached the front end or not against the rule");
            }
            int16_t detail = 7;
            int16_t reason = run_failure(&detail);
            if (!found) {
                CHECK(status == -1);
                bool unusable = !null_name && m.frontend && name.unusable_beside && !m.program_dir.empty();
                CHECK(reason == (unusable ? RUN_NOT_PROGRAM : RUN_NOT_FOUND) && detail == 0);
                if (unusable) {
                    CHECK(m.start_failure.find("is not a program") != std::string::npos);
                } else if (!null_name && m.frontend) {
                    CHECK(m.start_failure.find("could not start") == 0);
                    for (unsigned char c : m.start_failure) CHECK(c >= 0x20 && c != 0x7F);
                    if (strchr(name.dos, '\n')) CHECK(m.start_failure.find("NO\\n\\tNE\\x1b.EXE") != std::string::npos);
                }
                break;
            }
            const Front::Start& s = front.starts.back();
            CHECK(s.mode == mode);
            CHECK(s.args == args);
            if (real(s.path) != real(t.base + want)) {
                fprintf(stderr, "%s started %s, not %s\n", name.dos, s.path.c_str(), want);
                finding("the start found another file");
            }
            CHECK(status == front.status);
            CHECK(m.start_failure.empty() == (status != -1));
            // Why it failed: the launcher's error by kind (a file that is
            // there but cannot run, whatever the error says of a missing
            // file), else refused; the message names the file in full.
            int16_t want_reason = RUN_STARTED, want_detail = 0;
            if (status == -1) {
                switch (front.error) {
                case ENOENT: case ENOTDIR: case ENOEXEC: case EACCES: want_reason = RUN_NOT_PROGRAM; break;
                case ENOMEM: case E2BIG: want_reason = RUN_NO_MEMORY; break;
                case 0: want_reason = RUN_REFUSED; break;
                default: want_reason = RUN_REFUSED, want_detail = static_cast<int16_t>(front.error); break;
                }
                CHECK(m.start_failure.find("could not start " + real(t.base)) == 0);
            }
            CHECK(reason == want_reason && detail == want_detail);
            break;
        }
        }
    }
    m.frontend = nullptr;
    m.program_dir.clear();
    return 0;
}

// Fuzzing the joystick module on the emulated game port: any sequence of
// sticks plugged in and pulled out (counts past the poll limit included),
// raw port reads and writes, readings, classifications, the test window's
// readout, waits for the buttons to be let go and setup checks.
//
// Checked against models written from the port's and the module's rules:
// - the port: a write fires the one-shots of the sticks plugged in; an axis
//   bit reads 1 for exactly its count's reads after that (for ever past 768,
//   always on a stick not plugged in), a button bit 0 while held, and every
//   read 0xFF with nothing plugged in; any other port reads 0xFF and a write
//   there fires nothing;
// - joy_read and joy_read_port give the model's counts (768 at most) and
//   buttons, stop polling as soon as the axes they watch have dropped or at
//   the 768th read, fire the port with the byte they read, mask interrupts
//   around it and unmask them after; without a port everything is -1 and
//   the machine is not touched;
// - joy_direction and joy_classify, on any calibration, give the highest
//   code of the nine regions that hold the reading, or leave the direction
//   as it was (255 and buttons -1 without a port);
// - the readout shows the counts, both buttons' words and the direction's
//   arrow (nothing for a code outside 0-8), and closing the window gives the
//   screen back as it was;
// - joy_wait_release reads and pauses 5 ms until the reading after the
//   buttons were let go (or the port emptied), never sooner;
// - joy_check_setup answers whether a port answered; with one, it loads the
//   options, and only when they cannot be read starts joysetup.exe once,
//   waits for it and loads what it left (a program that fails, is missing
//   or cannot start changes nothing, and one that cannot start is said in a
//   message box that a key answers, the screen given back); no file stays
//   open.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "joystick/joystick.h"
#include "joytest/joytest.h"
#include "support/fresh_start.h"
#include "support/scripted_machine.h"

using host::Record;

namespace {

// The scripted machine, with program starts answered by the harness.
struct JoyMachine : host::ScriptedMachine {
    using ScriptedMachine::ScriptedMachine;
    std::function<int16_t(const std::string&, const std::vector<std::string>&)> starts;
    int16_t run(int16_t, const std::string& path, const std::vector<std::string>& args) override {
        return starts ? starts(path, args) : -1;
    }
};

const std::string& folder() {
    static const std::string path = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string p = std::string(base) + "/joystick_fuzz." + std::to_string(getpid());
        mkdir(p.c_str(), 0777);
        return p;
    }();
    static struct Cleanup {
        ~Cleanup() {
            std::string rm = "rm -rf '" + path + "'";
            if (system(rm.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path.c_str());
        }
    } cleanup;
    return path;
}

constexpr int kLimit = 768;  // polls a reading makes at most

// The port as the hardware behaves: per stick plugged in, counts and held
// buttons; per axis, the reads its one-shot still runs for.
struct Port {
    bool plugged[2] = {false, false};
    int count[4] = {250, 250, 250, 250};
    unsigned held[2] = {0, 0};
    long left[4] = {0, 0, 0, 0};

    bool any() const { return plugged[0] || plugged[1]; }
    void fire() {
        if (!any()) return;
        for (int a = 0; a < 4; ++a) left[a] = count[a] > kLimit ? LONG_MAX : count[a];
    }
    uint8_t read() {
        if (!any()) return 0xFF;
        uint8_t v = 0;
        for (int a = 0; a < 4; ++a) {
            bool running = !plugged[a / 2] || left[a] > 0;
            if (plugged[a / 2] && left[a] > 0) --left[a];
            if (running) v |= static_cast<uint8_t>(1 << a);
        }
        for (int s = 0; s < 2; ++s) {
            unsigned h = plugged[s] ? held[s] : 0;
            if (!(h & 1)) v |= static_cast<uint8_t>(0x10 << (2 * s));
            if (!(h & 2)) v |= static_cast<uint8_t>(0x20 << (2 * s));
        }
        return v;
    }
    void set(host::ScriptedMachine& sm, int stick, int x, int y, unsigned buttons) {
        plugged[stick] = true;
        count[2 * stick] = x;
        count[2 * stick + 1] = y;
        held[stick] = buttons & 3;
        sm.now(stick == 0 ? host::act::stick(x, y, buttons) : host::act::stick_b(x, y, buttons));
    }
};

// A reading as the rules give it: the counts of the axes watched, polls
// until they have all dropped (at most 768), buttons from the last read.
struct Reading {
    int16_t counts[4];
    int16_t buttons;
    unsigned polls;
};

Reading expect_reading(Port& p, int axes) {
    Reading r;
    for (int16_t& c : r.counts) c = -1;
    r.buttons = -1;
    r.polls = 0;
    uint8_t first = p.read();
    if (first == 0xFF) return r;
    p.fire();
    uint8_t v = 0;
    int16_t c[4] = {0, 0, 0, 0};
    uint8_t watched = static_cast<uint8_t>((1 << axes) - 1);
    for (unsigned n = 0; n < static_cast<unsigned>(kLimit); ++n) {
        v = p.read();
        ++r.polls;
        for (int a = 0; a < axes; ++a) c[a] = static_cast<int16_t>(c[a] + ((v >> a) & 1));
        if ((v & watched) == 0) break;
    }
    for (int a = 0; a < axes; ++a) r.counts[a] = c[a];
    r.buttons = static_cast<int16_t>((~v >> 4) & (axes == 2 ? 3 : 15));
    return r;
}

// The machine's record of one reading: interrupts off, the firing write of
// the byte first read, interrupts on; nothing at all without a port.
void check_reading_record(host::ScriptedMachine& sm, bool port, uint8_t first) {
    const std::vector<Record>& log = sm.log();
    if (!port) {
        CHECK(log.empty());
    } else {
        CHECK(log.size() == 3);
        CHECK(log[0].kind == Record::IRQ_OFF);
        CHECK(log[1].kind == Record::PORT_OUT && log[1].port == JOY_PORT && log[1].value == first);
        CHECK(log[2].kind == Record::IRQ_ON);
    }
    CHECK(sm.pc().interrupts_enabled);
    sm.clear_log();
}

// The nine regions, every bound inclusive; the highest code that holds the
// reading wins, and none leaves the direction as it was.
uint8_t classify(uint8_t was, int x, int y, const JoyCalibration& c) {
    const int lo = INT_MIN, hi = INT_MAX;
    const struct {
        int x0, x1, y0, y1;
    } region[9] = {
        {c.x_low, c.x_high, c.y_low, c.y_high}, {c.x_low, c.x_high, lo, c.y_low},
        {c.x_high, hi, lo, c.y_low},            {c.x_high, hi, c.y_low, c.y_high},
        {c.x_high, hi, c.y_high, hi},           {c.x_low, c.x_high, c.y_high, hi},
        {c.x_min, c.x_low, c.y_high, hi},       {c.x_min, c.x_low, c.y_low, c.y_high},
        {lo, c.x_low, lo, c.y_low},
    };
    for (int code = 8; code >= 0; --code) {
        const auto& r = region[code];
        if (r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1) return static_cast<uint8_t>(code);
    }
    return was;
}

JoyCalibration any_calibration(ByteReader& in) {
    int16_t v[10];
    if (in.u8() & 1) {
        for (int16_t& x : v) x = in.s16();  // anything, in any order
    } else {
        // Five rising thresholds an axis, as a setup makes them.
        for (int axis = 0; axis < 2; ++axis) {
            int at = in.u8();
            for (int i = 0; i < 5; ++i) v[axis * 5 + i] = static_cast<int16_t>(at), at += in.u8();
        }
    }
    JoyCalibration c;
    memcpy(&c, v, sizeof c);
    return c;
}

// The arrow cells by direction: line (1-3) and up to two inside columns with
// their glyphs.
const struct {
    int line, n, column[2];
    uint8_t glyph[2];
} kArrows[9] = {
    {2, 1, {4, 0}, {'O', 0}},       {1, 1, {4, 0}, {'^', 0}},       {1, 2, {7, 8}, {0xC4, 0xBF}},
    {2, 1, {8, 0}, {'>', 0}},       {3, 2, {7, 8}, {0xC4, 0xD9}},   {3, 1, {4, 0}, {'v', 0}},
    {3, 2, {0, 1}, {0xC0, 0xC4}},   {2, 1, {0, 0}, {'<', 0}},       {1, 2, {0, 1}, {0xDA, 0xC4}},
};

void check_readout(host::ScriptedMachine& sm, int direction, int x, int y, uint8_t buttons) {
    const char* word[2] = {"Up  ", "Down"};
    char lines[3][81];
    snprintf(lines[0], sizeof lines[0], "             X:%3d      1:%s", x, word[buttons & 1]);
    snprintf(lines[1], sizeof lines[1], "             Y:%3d      2:%s", y, word[buttons >> 1 & 1]);
    snprintf(lines[2], sizeof lines[2], "             ");
    if (direction >= 0 && direction <= 8) {
        const auto& a = kArrows[direction];
        for (int i = 0; i < a.n; ++i) lines[a.line - 1][a.column[i]] = static_cast<char>(a.glyph[i]);
    }
    for (int i = 0; i < 3; ++i) {
        int n = static_cast<int>(strlen(lines[i]));
        CHECK(sm.text(TEST_WIN_X, TEST_WIN_Y + 1 + i, n) == lines[i]);
        CHECK(sm.attrs_are(TEST_WIN_X, TEST_WIN_Y + 1 + i, n, 0x1B));
    }
}

// What is under the options file's name before a setup check.
enum Options { NO_FILE, WHOLE, SHORT, DIRECTORY };
// What the setup program does when started.
enum Setup { MISSING, SAVES, SAVES_SHORT, FAILS, NOT_A_PROGRAM, LINUX_NAME };

void clear_folder(const std::string& dir) {
    for (const char* name : {"runeforg.opt", "joysetup.exe", "joysetup", "runeforg.$$$"}) {
        std::string at = dir + "/" + name;
        unlink(at.c_str());
        rmdir(at.c_str());
    }
}

std::vector<uint8_t> pattern(uint8_t seed, size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(mix(seed * 977u + static_cast<uint32_t>(i)));
    return out;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CHECK(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(fd);
}

void setup_check(JoyMachine& sm, Port& port, ByteReader& in) {
    const std::string& dir = sm.dir();
    clear_folder(dir);
    uint8_t how = in.u8(), seed = in.u8();
    Options options = static_cast<Options>(how & 3);
    Setup setup = static_cast<Setup>((how >> 2) % 6);
    std::vector<uint8_t> file = pattern(seed, options == SHORT ? 20 : OPT_RECORD_BYTES);
    std::vector<uint8_t> saved = pattern(static_cast<uint8_t>(seed + 1), setup == SAVES_SHORT ? 20 : OPT_RECORD_BYTES);
    if (options == WHOLE || options == SHORT) write_bytes(sm.host_path(opt_file_name), file);
    if (options == DIRECTORY) CHECK(mkdir(sm.host_path(opt_file_name).c_str(), 0755) == 0);

    // The file a start finds, and what the start does.
    const char* program = setup == LINUX_NAME ? "joysetup" : "joysetup.exe";
    if (setup != MISSING) {
        write_bytes(sm.host_path(program), {});
        if (setup == LINUX_NAME) CHECK(chmod(sm.host_path(program).c_str(), 0755) == 0);
    }
    int runs = 0;
    sm.starts = [&](const std::string& path, const std::vector<std::string>& args) -> int16_t {
        CHECK(path == sm.host_path(program));
        if (setup == NOT_A_PROGRAM) return -1;
        ++runs;
        CHECK(args.empty());
        if (setup == FAILS) return 1;
        if (options != DIRECTORY) write_bytes(sm.host_path(opt_file_name), saved);
        return 0;
    };

    // The folder was changed behind the file services' back, perhaps in the
    // tick of its clock that their kept names were read in: they start
    // afresh, as a program started now would.
    host::FileServices& files = sm.pc().files;
    std::string root = files.root, cwd = files.cwd;
    files = host::FileServices();
    files.root = root;
    files.cwd = cwd;

    std::unique_ptr<OptionsRecord> rec(new OptionsRecord);
    std::vector<uint8_t> start = pattern(static_cast<uint8_t>(seed + 2), sizeof *rec);
    memcpy(rec.get(), start.data(), sizeof *rec);
    std::vector<uint8_t> want = start;
    // A port that reads 0xFF at the first look is none, stick or not (an
    // axis still running from an earlier firing, no button held).
    bool answered = expect_reading(port, 2).buttons >= 0;
    bool readable = options == WHOLE || options == SHORT;
    bool started = answered && !readable;
    bool ran = started && (setup == SAVES || setup == SAVES_SHORT || setup == FAILS || setup == LINUX_NAME);
    if (answered && readable) memcpy(want.data(), file.data(), file.size());
    if (ran && setup != FAILS && options != DIRECTORY) memcpy(want.data(), saved.data(), saved.size());

    // A setup that cannot start is said in a message box; a key answers it.
    bool said = started && !ran;
    if (said) sm.now(host::act::type("c"));
    std::vector<uint8_t> screen = sm.screen();
    sm.clear_log();
    joy_present = static_cast<uint8_t>(!answered);
    uint8_t result = joy_check_setup(rec.get());
    CHECK(sm.calls(Record::KBD_READ).size() == (said ? 1u : 0u));
    CHECK(sm.pc().keyboard.empty());
    CHECK(sm.screen() == screen);
    CHECK(result == (answered ? 1 : 0));
    CHECK(joy_present == result);
    CHECK(runs == (ran ? 1 : 0));
    std::vector<Record> starts = sm.calls(Record::RUN_PROGRAM);
    CHECK(starts.size() == (started ? 1u : 0u));
    if (started) CHECK(starts[0].mode == RUN_WAIT && starts[0].file == "joysetup.exe" && starts[0].args.empty());
    CHECK(memcmp(rec.get(), want.data(), sizeof *rec) == 0);
    CHECK(sm.pc().files.open_handles() == 0);
    CHECK(sm.pc().interrupts_enabled);
    sm.starts = nullptr;
    sm.clear_log();
}

// joy_wait_release with stick A's buttons, or the port itself, changing at
// scripted times; the last change lets every button go.
void wait_release(host::ScriptedMachine& sm, Port& port, ByteReader& in) {
    struct Change {
        uint64_t at_us;
        int kind;  // 0 stick A's buttons, 1 stick A pulled out, 2 everything pulled out
        unsigned held;
    };
    std::vector<Change> changes;
    uint64_t start = sm.now_us(), at = start;
    int n = 1 + in.u8() % 4;
    for (int i = 0; i < n; ++i) {
        uint8_t b = in.u8();
        at += 1000 * (1 + in.u8() % 40);
        bool last = i == n - 1;
        int kind = (b & 0x0C) == 0x0C ? 2 : (b & 0x0C) == 0x08 ? 1 : 0;
        changes.push_back({at, kind, last && kind == 0 ? 0u : b & 3u});
    }
    for (const Change& c : changes) {
        sm.at_ms(c.at_us / 1000, [c](host::Machine& m) {
            if (c.kind == 0) m.port.set_stick(m.port.x_count(), m.port.y_count(), c.held);
            if (c.kind == 1) {  // stick A out, B as it is
                bool b = m.port.plugged(1);
                m.port.detach();
                if (b) m.port.set_stick_b(m.port.count(2), m.port.count(3), m.port.stick_buttons(1));
            }
            if (c.kind == 2) m.port.detach();
        });
    }
    // The model: reading k comes after k pauses and sees the changes due by
    // then; the wait ends after the pause that follows the first reading
    // with no button held (or no port).
    Port p = port;
    size_t next = 0;
    int readings = 0;
    for (;;) {
        uint64_t now = start + 5000ull * static_cast<uint64_t>(readings);
        while (next < changes.size() && changes[next].at_us <= now) {
            const Change& c = changes[next++];
            if (c.kind == 0) p.plugged[0] = true, p.held[0] = c.held;
            if (c.kind == 1) p.plugged[0] = false;
            if (c.kind == 2) p.plugged[0] = p.plugged[1] = false;
        }
        Reading r = expect_reading(p, 2);
        ++readings;
        CHECK(readings < 1000);
        if (r.buttons <= 0) break;
    }

    sm.clear_log();
    joy_wait_release();
    std::vector<Record> pauses = sm.calls(Record::DELAY);
    CHECK(pauses.size() == static_cast<size_t>(readings));
    for (const Record& r : pauses) CHECK(r.ms == 5);
    CHECK(sm.calls(Record::PORT_OUT).size() <= static_cast<size_t>(readings));
    CHECK(sm.now_us() == start + 5000ull * static_cast<uint64_t>(readings));
    CHECK(sm.pc().interrupts_enabled);

    // The changes still to come happen now, and the model follows.
    if (!changes.empty() && changes.back().at_us > sm.now_us()) sm.delay(static_cast<uint16_t>((changes.back().at_us - sm.now_us()) / 1000 + 1));
    port = p;
    for (; next < changes.size(); ++next) {
        const Change& c = changes[next];
        if (c.kind == 0) port.plugged[0] = true, port.held[0] = c.held;
        if (c.kind == 1) port.plugged[0] = false;
        if (c.kind == 2) port.plugged[0] = port.plugged[1] = false;
    }
    sm.clear_log();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fresh_start();
    JoyMachine sm(folder());
    sm.poll_cost_us = 0;  // time moves only with the pauses
    Port port;
    ByteReader in(data, size);

    bool window = in.u8() & 1;
    std::vector<uint8_t> before;
    if (window) {
        sm.fill_pattern();
        before = sm.screen();
        test_window_open();
        static const char* const labels[6] = {
            "Direction    Position   Buttons", "             X:         1:     ",
            "             Y:         2:     ", "             Strange Directions?",
            " Use joystick setup to correct.", "      Hit any key to Exit       ",
        };
        for (int row = 0; row < 6; ++row) {
            CHECK(sm.text(TEST_WIN_X, TEST_WIN_Y + row, static_cast<int>(strlen(labels[row]))) == labels[row]);
        }
    }
    sm.clear_log();

    static const bool trace = getenv("JOYSTICK_FUZZ_TRACE") != nullptr;  // each operation and the port
    for (int ops = 0; !in.done() && ops < 64; ++ops) {
        uint8_t op = in.u8() % 10;
        if (trace) {
            fprintf(stderr, "op %u: A %s %d,%d held %u; B %s %d,%d held %u\n", op, port.plugged[0] ? "in" : "out",
                    port.count[0], port.count[1], port.held[0], port.plugged[1] ? "in" : "out", port.count[2],
                    port.count[3], port.held[1]);
        }
        switch (op) {
        case 0:
        case 1: {  // a stick plugged in, counts up to past the limit
            int stick = in.u8() & 1;
            int x = in.u16() % 1100, y = in.u16() % 1100;
            port.set(sm, stick, x, y, in.u8());
            break;
        }
        case 2: {  // pulled out: B alone, or both
            if (in.u8() & 1) {
                port.plugged[1] = false;
                sm.pc().port.detach_b();
            } else {
                port.plugged[0] = port.plugged[1] = false;
                sm.now(host::act::unplug_stick());
            }
            break;
        }
        case 3: {  // the port itself: a write here or elsewhere, then reads
            uint8_t b = in.u8();
            uint16_t where = b & 1 ? JOY_PORT : static_cast<uint16_t>(0x202 + (b >> 1));
            port_out(where, in.u8());
            if (where == JOY_PORT) port.fire();
            int reads = in.u16() % 900;
            for (int i = 0; i < reads; ++i) CHECK(port_in(JOY_PORT) == port.read());
            CHECK(port_in(static_cast<uint16_t>(0x201 + 1 + (b >> 1))) == 0xFF);
            sm.clear_log();
            break;
        }
        case 4: {  // joy_read
            Port look = port;
            uint8_t first = look.read();
            Reading want = expect_reading(port, 2);
            int16_t x = 7, y = 7, buttons = 7;
            joy_read(&x, &y, &buttons);
            CHECK(x == want.counts[0] && y == want.counts[1] && buttons == want.buttons);
            if (want.buttons >= 0) CHECK(sm.pc().port.reads_since_fire() == want.polls);
            check_reading_record(sm, want.buttons >= 0, first);
            break;
        }
        case 5: {  // joy_read_port
            Port look = port;
            uint8_t first = look.read();
            Reading want = expect_reading(port, 4);
            int16_t counts[JOY_AXES] = {7, 7, 7, 7}, buttons = 7;
            joy_read_port(counts, &buttons);
            CHECK(memcmp(counts, want.counts, sizeof counts) == 0 && buttons == want.buttons);
            if (want.buttons >= 0) CHECK(sm.pc().port.reads_since_fire() == want.polls);
            check_reading_record(sm, want.buttons >= 0, first);
            break;
        }
        case 6:
        case 7: {  // joy_direction on any calibration, and the readout of it
            JoyCalibration cal = any_calibration(in);
            uint8_t was = in.u8();
            Reading want = expect_reading(port, 2);
            uint8_t direction = was;
            int16_t buttons = 7;
            joy_direction(&direction, &buttons, &cal);
            if (want.buttons < 0) CHECK(direction == JOY_NO_PORT && buttons == -1);
            else CHECK(direction == classify(was, want.counts[0], want.counts[1], cal) && buttons == want.buttons);
            sm.clear_log();
            if (window) {
                test_readout(direction, want.counts[0], want.counts[1], static_cast<uint8_t>(buttons));
                check_readout(sm, direction, want.counts[0], want.counts[1], static_cast<uint8_t>(buttons));
            }
            // Counts of any value, classified without a reading.
            int16_t x = in.s16(), y = in.s16();
            uint8_t d = was;
            joy_classify(&d, x, y, &cal);
            CHECK(d == classify(was, x, y, cal));
            CHECK(sm.log().empty());
            break;
        }
        case 8:
            wait_release(sm, port, in);
            break;
        default:
            setup_check(sm, port, in);
            break;
        }
    }

    if (window) {
        // The readout of a code outside 0-8 shows no arrow.
        test_readout(static_cast<int16_t>(9 + in.u8()), -1, 768, 0xFF);
        check_readout(sm, 9, -1, 768, 0xFF);
        test_window_close();
        CHECK(sm.screen() == before);
    }
    JoyCalibration def;
    joy_default_calibration(&def);
    const int16_t axis[5] = {0, 125, 250, 375, 500};
    CHECK(memcmp(&def.x_min, axis, sizeof axis) == 0 && memcmp(&def.y_min, axis, sizeof axis) == 0);
    clear_folder(folder());
    return 0;
}

// Fuzzing the joystick report's arithmetic and text, and the calibration rule
// beneath it: a saved calibration as any options file could leave it, a
// rest and a sweep of any readings a port can give (the counts' limits, a
// still stick, jitter, jumps from one end to the other, long runs of one
// reading), then the result and its text in a buffer of any size.
//
// Checked against models written from the rules, in wide arithmetic:
// - the rest: its count, mean (rounded to the nearest), lowest, highest and
//   spread; whether it lay at the limit (a reading within 16 counts of it on
//   both axes, not at it on both); whether it moved (a spread as far as the
//   least reach an end must have); at every reading, whether a stick is
//   there (not with a count of -1, nor with both at the poll limit);
// - the sweep: its count (never wrapping), lowest and highest from the rest's
//   mean out;
// - the rule: the reach an end must have (a quarter of the centre, at least
//   3, at least three spreads); the calibration fitted (the ends reached, the
//   thresholds halfway) and the axes too small; a calibration fitted round a
//   centre between its ends is in order, and so is the report's suggestion;
// - the reach by direction lies between 0 and 142 % (none, -1, where the
//   sweep never went), and circularity is -1 unless every direction was
//   reached;
// - the saved calibration: no file or a short one gives the built-in values
//   (never the file's first bytes mixed in), values out of order no usable
//   calibration, and the rest's direction is classified only under a usable
//   one, for stick A;
// - the text: never past its buffer, NUL-ended, its length returned; whole
//   in a buffer of REPORT_TEXT_MAX, every line ended by the line end asked
//   for, with the facts the models give;
// - with bit 4 of the first byte, the lettered choices of the report's
//   screens (msg_poll_choice, msg_take_keys, msg_poll_answer) on the
//   scripted machine: keys waiting are all taken, Esc among them acting,
//   else the first that is a choice; without keys, a button that goes down
//   after all were up answers with the character under the pointer once it
//   is let go, and a button held from before answers nothing;
// - with bit 5, the notices the report and the test show when they cannot
//   go on (the report's own lines of any text, the test's two): the lines
//   shown where they belong, null ones blank, answered by any key (taken)
//   or a button (let go first), and the screen given back as it was.
#include <stdint.h>
#include <string.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <string>

#include "fuzz_check.h"
#include "joystat/joystat.h"
#include "joytest/joytest.h"
#include "joystick/calibrate.h"
#include "joystick/joystick.h"
#include "mouse/mouse.h"
#include "platform/codes.h"
#include "screen/screen.h"
#include "support/fresh_start.h"
#include "support/scripted_machine.h"
#include "ui/msgbox.h"

namespace {

constexpr int kLimit = JOY_MAX_POLLS;

// A count as the port gives it, from one or two bytes: the limits and their
// neighbours often, anything from 0 to 768 otherwise.
int16_t count(ByteReader& in) {
    static const int16_t special[] = {0, 1, 2, kLimit - CAL_NEAR_LIMIT - 1, kLimit - CAL_NEAR_LIMIT, kLimit - 1,
                                      kLimit, 250, 500};
    uint8_t b = in.u8();
    if (b < 2 * sizeof special / sizeof special[0]) return special[b / 2];
    return static_cast<int16_t>(((b << 8) | in.u8()) % (kLimit + 1));
}

struct RestModel {
    long n = 0, sum[2] = {0, 0};
    int lo[2] = {0, 0}, hi[2] = {0, 0};
    bool at_limit = false;
    void add(int x, int y) {
        int v[2] = {x, y};
        for (int i = 0; i < 2; ++i) {
            if (n == 0 || v[i] < lo[i]) lo[i] = v[i];
            if (n == 0 || v[i] > hi[i]) hi[i] = v[i];
            sum[i] += v[i];
        }
        int near = kLimit - CAL_NEAR_LIMIT;
        if (x >= near && y >= near && !(x >= kLimit && y >= kLimit)) at_limit = true;
        ++n;
    }
    int mean(int i) const { return n ? static_cast<int>((sum[i] + n / 2) / n) : 0; }
    int spread(int i) const { return hi[i] - lo[i]; }
};

long need(long centre, long spread) {
    long n = centre / 4;
    if (n < 3) n = 3;
    if (spread * 3 > n) n = spread * 3;
    return n;
}

// The calibration's ten fields, X first.
void fields(const JoyCalibration* c, int16_t out[10]) { memcpy(out, c, 10 * sizeof(int16_t)); }

bool ordered(const int16_t f[10]) {
    for (int a = 0; a < 2; ++a)
        for (int k = 0; k < 4; ++k)
            if (f[5 * a + k] > f[5 * a + k + 1]) return false;
    return true;
}

// The direction the regions give, the later region winning, or `was`.
uint8_t classify(int x, int y, const int16_t f[10], uint8_t was) {
    int xmin = f[0], xl = f[1], xh = f[3], yl = f[6], yh = f[8];
    uint8_t d = was;
    bool mid_x = xl <= x && x <= xh, mid_y = yl <= y && y <= yh;
    if (mid_y && mid_x) d = JOY_CENTRE;
    if (y <= yl && mid_x) d = JOY_UP;
    if (y <= yl && x >= xh) d = JOY_UP_RIGHT;
    if (mid_y && x >= xh) d = JOY_RIGHT;
    if (y >= yh && x >= xh) d = JOY_DOWN_RIGHT;
    if (y >= yh && mid_x) d = JOY_DOWN;
    if (y >= yh && xmin <= x && x <= xl) d = JOY_DOWN_LEFT;
    if (mid_y && xmin <= x && x <= xl) d = JOY_LEFT;
    if (y <= yl && x <= xl) d = JOY_UP_LEFT;
    return d;
}

bool has_line(const std::string& text, const std::string& line, const char* eol) {
    std::string whole = std::string(eol) + line + eol;
    return text.find(whole) != std::string::npos || text.rfind(line + eol, 0) == 0;
}

const std::string& folder() {
    static const std::string path = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string p = std::string(base) + "/report_fuzz." + std::to_string(getpid());
        mkdir(p.c_str(), 0777);
        return p;
    }();
    static struct Cleanup {
        ~Cleanup() { rmdir(path.c_str()); }
    } cleanup;
    return path;
}

// The scripted machine with a click's button let go at the mouse read after
// the one that saw it down, as the wait for its release reads again.
struct ClickMachine : host::ScriptedMachine {
    using ScriptedMachine::ScriptedMachine;
    int let_go = 0;  // mouse reads to come before the button goes up; 0 none
    void poll(Poll what) override {
        if (what == POLL_MOUSE && let_go > 0 && --let_go == 0) pc().mouse.set_buttons(0);
        ScriptedMachine::poll(what);
    }
};

// The screens' lettered choices against the rule.
void choices(ByteReader& in) {
    fresh_start();
    ClickMachine sm(folder());
    sm.poll_cost_us = 0;
    sm.recording = false;
    mouse_init();
    for (int16_t row = 0; row < 25; ++row)
        for (int16_t column = 0; column < 80; ++column)
            scr_putc(column, row, 0x07, static_cast<uint8_t>(" aAbBnNwWxy\r\x1b" [(row * 80 + column) % 14]));
    static const char* const sets[4] = {"AB", "\r", "", "WN"};
    const char* acts = sets[in.u8() % 4];
    static const uint16_t codes[] = {0x1E61, 0x1E41, 0x3062, 0x3042, KEY_ENTER, KEY_ESC, KEY_UP, 0x2D78, 0x1177, 0x314E};
    int16_t released = 0;
    bool model_released = false, held = in.u8() & 1;
    sm.pc().mouse.set_buttons(held ? host::MouseDriver::LEFT : 0);
    std::deque<uint16_t> waiting;
    int steps = in.u8() % 48;
    for (int s = 0; s < steps; ++s) {
        uint8_t op = in.u8();
        uint8_t want = 0;
        bool click = false;
        if (op % 4 == 0) {
            int n = 1 + in.u8() % 4;
            for (int k = 0; k < n; ++k) {
                uint16_t code = codes[in.u8() % (sizeof codes / sizeof codes[0])];
                sm.now(host::act::key(code));
                waiting.push_back(code);
            }
        } else if (op % 4 == 1 && !held) {
            int column = in.u8() % 80, row = in.u8() % 25;
            sm.pc().mouse.move_to(column * 8, row * 8);
            sm.pc().mouse.set_buttons(host::MouseDriver::LEFT);
            held = true;
            if (model_released) {
                // Let go while the answer waits for it.
                click = true;
                want = static_cast<uint8_t>(scr_getc(static_cast<int16_t>(column), static_cast<int16_t>(row)));
                sm.let_go = 2;
            }
        } else if (op % 4 == 2) {
            sm.pc().mouse.set_buttons(0);
            held = false;
        }
        if (!waiting.empty()) {
            CHECK(!click);
            for (uint16_t code : waiting) {
                uint8_t c = static_cast<uint8_t>(code);
                if (c == CHAR_ESC) want = CHAR_ESC;
                if (want != 0 || c == 0) continue;
                uint8_t upper = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
                if (strchr(acts, upper) && upper != 0) want = upper;
            }
            waiting.clear();
        } else if (!held) {
            model_released = true;
        } else if (click) {
            model_released = false;
            held = false;
        }
        std::vector<uint8_t> before = sm.screen();
        uint8_t got = msg_poll_choice(&released, acts);
        CHECK(got == want);
        CHECK(sm.screen() == before);
        if (click) CHECK(sm.pc().mouse.buttons() == 0 && mouse_cursor_state == 1);
    }
}

// A notice, shown and answered.
void notice(ByteReader& in) {
    fresh_start();
    ClickMachine sm(folder());
    sm.poll_cost_us = 0;
    sm.recording = false;
    mouse_init();
    sm.fill_pattern();
    std::vector<uint8_t> before = sm.screen();
    uint8_t pick = in.u8();
    std::string text[5];
    const char* lines[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        size_t n = in.u8() % NOTICE_W;  // what fits inside
        for (size_t k = 0; k < n; ++k) text[i] += static_cast<char>(' ' + in.u8() % 95);
        if (pick & (2 << i)) lines[i] = text[i].c_str();
    }
    static const char* const no_port[5] = {"This machine does not have a game port installed!", 0,
                                          "You cannot configure a joystick until you have",
                                          "      installed a game port and joystick.", 0};
    const char* const* shown = pick % 3 == 2 ? no_port : lines;
    bool by_key = in.u8() & 1;
    uint16_t code = in.u16();
    bool seen = true;
    sm.at_poll(sm.polls() + 1, [&](host::Machine& m) {
        for (int i = 0; i < 5 && pick % 3 != 1; ++i) {
            std::string want = shown[i] ? shown[i] : "";
            std::string row = sm.text(NOTICE_X + 1, NOTICE_Y + 1 + i, NOTICE_W - 1);
            if (row.compare(0, want.size(), want) != 0) seen = false;
            if (row.find_first_not_of(' ', want.size()) != std::string::npos) seen = false;
        }
        if (by_key) {
            m.keyboard.push(code == 0 ? 0x1C0D : code);
        } else {
            m.mouse.set_buttons(host::MouseDriver::LEFT);
            sm.let_go = 2;
        }
    });
    if (pick % 3 == 0) notice_show(lines);
    else if (pick % 3 == 1) notice_no_data();
    else notice_no_port();
    CHECK(seen);
    CHECK(sm.screen() == before);
    CHECK(kbd_ready() == 0);
    CHECK(sm.pc().mouse.buttons() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    uint8_t head = in.u8();
    int16_t stick = head & 1 ? REPORT_STICK_B : REPORT_STICK_A;
    const char* eol = head & 2 ? "\r\n" : "\n";

    // The saved calibration: what opt_load gave, how many bytes the file
    // held, and the record's first 20 bytes as it left them.
    ReportSaved saved;
    int16_t loaded = head & 4 ? 0 : 1;
    uint16_t bytes = static_cast<uint16_t>(in.u8() * 3);  // 0 to 765: short, exact and long files
    uint8_t raw[20];
    for (uint8_t& b : raw) b = in.u8();
    if (head & 8) {  // a calibration the setup could have made, perhaps nudged out of order
        int16_t f[10] = {0, 125, 250, 375, 500, 0, 125, 250, 375, 500};
        f[raw[0] % 10] = static_cast<int16_t>(f[raw[0] % 10] + (raw[1] % 5) * 70 - 140);
        memcpy(raw, f, sizeof raw);
    }
    memcpy(&saved.cal, raw, sizeof raw);
    report_saved_from(&saved, loaded, bytes);
    int16_t sf[10];
    fields(&saved.cal, sf);
    JoyCalibration builtin;
    joy_default_calibration(&builtin);
    int16_t bf[10];
    fields(&builtin, bf);
    if (loaded != 1) {
        CHECK(saved.source == REPORT_CAL_BUILT_IN);
    } else if (bytes < 20) {
        CHECK(saved.source == REPORT_CAL_SHORT);
        CHECK(saved.bytes == bytes);
    } else {
        int16_t rf[10];
        memcpy(rf, raw, sizeof rf);
        CHECK(saved.source == (ordered(rf) ? REPORT_CAL_FILE : REPORT_CAL_UNUSABLE));
        CHECK(memcmp(sf, rf, sizeof rf) == 0);
    }
    if (saved.source == REPORT_CAL_BUILT_IN || saved.source == REPORT_CAL_SHORT) CHECK(memcmp(sf, bf, sizeof bf) == 0);
    CHECK((report_usable(&saved) == nullptr) == (saved.source == REPORT_CAL_UNUSABLE));
    char problem[REPORT_WIN_W + 1];
    memset(problem, 0, sizeof problem);
    const char* said = report_saved_problem(&saved, problem, sizeof problem);
    CHECK((said != nullptr) == (saved.source == REPORT_CAL_SHORT || saved.source == REPORT_CAL_UNUSABLE));
    if (said) CHECK(strlen(said) <= REPORT_WIN_W - 2);

    // The rest: readings in steps, each a reading, jitter round it or a run.
    ReportMeasure m;
    report_begin(&m, stick);
    RestModel rest;
    int steps = in.u8() % 64;
    int16_t x = 250, y = 250;
    for (int s = 0; s < steps && rest.n < 2000; ++s) {
        uint8_t op = in.u8();
        if (op % 4 == 0) {
            x = count(in);
            y = count(in);
        }
        int times = op % 4 == 3 ? 1 + in.u8() : 1;
        int jitter = op % 4 == 2 ? in.u8() % 32 : 0;
        for (int t = 0; t < times; ++t) {
            int16_t jx = static_cast<int16_t>(x + (jitter ? (t * 7) % (2 * jitter + 1) - jitter : 0));
            int16_t jy = static_cast<int16_t>(y + (jitter ? (t * 5) % (2 * jitter + 1) - jitter : 0));
            if (jx < 0) jx = 0;
            if (jx > kLimit) jx = kLimit;
            if (jy < 0) jy = 0;
            if (jy > kLimit) jy = kLimit;
            // A stick is there unless a count is -1 (the port gone) or
            // both are at the poll limit (nothing plugged in).
            CHECK(report_plugged(jx, jy) == !(jx == JOY_MAX_POLLS && jy == JOY_MAX_POLLS));
            CHECK(!report_plugged(-1, jy) && !report_plugged(jx, -1));
            report_rest(&m, jx, jy);
            rest.add(jx, jy);
        }
    }
    CHECK(m.rest.readings == rest.n);
    CHECK(cal_rest_at_limit(&m.rest) == (rest.at_limit ? 1 : 0));
    report_rest_done(&m);
    for (int i = 0; i < 2; ++i) {
        CHECK(m.centre[i] == rest.mean(i));
        CHECK(m.spread[i] == rest.spread(i));
    }

    // The sweep, from the mean out; long runs stand for minutes of readings.
    int lo[2] = {m.centre[0], m.centre[1]}, hi[2] = {m.centre[0], m.centre[1]};
    long readings = 0;
    steps = in.u8();
    for (int s = 0; s < steps; ++s) {
        uint8_t op = in.u8();
        x = count(in);
        y = count(in);
        long times = 1;
        if (op % 8 == 7) times = 1 + in.u16() % 4096;
        if (op == 0xFF) times = 40000;  // past what 16 bits count
        for (long t = 0; t < times; ++t) report_sweep(&m, x, y);
        readings += times;
        int v[2] = {x, y};
        for (int i = 0; i < 2; ++i) {
            if (v[i] < lo[i]) lo[i] = v[i];
            if (v[i] > hi[i]) hi[i] = v[i];
        }
    }
    CHECK(m.sweep_readings == readings);

    ReportResult r;
    report_result(&m, &saved, &r);
    CHECK(r.sweep_readings == readings);
    CHECK(r.rest_readings == rest.n);
    CHECK(r.rest_at_limit == (rest.at_limit ? 1 : 0));
    uint8_t small = 0, moved = 0;
    for (int i = 0; i < 2; ++i) {
        int c = rest.mean(i);
        CHECK(r.mean[i] == c && r.spread[i] == rest.spread(i));
        CHECK(r.rest_lo[i] == rest.lo[i] && r.rest_hi[i] == rest.hi[i]);
        CHECK(r.reach_lo[i] == lo[i] && r.reach_hi[i] == hi[i]);
        long n = need(c, rest.spread(i));
        CHECK(cal_need(static_cast<int16_t>(c), static_cast<int16_t>(rest.spread(i))) == n);
        bool low_end = c - lo[i] >= n || lo[i] <= 0;
        bool high_end = hi[i] - c >= n || hi[i] >= kLimit;
        if (!low_end || !high_end) small |= i == 0 ? CAL_AXIS_X : CAL_AXIS_Y;
        if (rest.spread(i) >= need(c, 0)) moved |= i == 0 ? CAL_AXIS_X : CAL_AXIS_Y;
    }
    CHECK(r.small == small);
    CHECK(r.rest_moved == moved);

    // The rule on its own: the fitted calibration, and in order round a
    // centre between its ends.
    JoyCalibration fit;
    int16_t centre[2] = {r.mean[0], r.mean[1]}, spread[2] = {r.spread[0], r.spread[1]};
    int16_t los[2] = {static_cast<int16_t>(lo[0]), static_cast<int16_t>(lo[1])};
    int16_t his[2] = {static_cast<int16_t>(hi[0]), static_cast<int16_t>(hi[1])};
    CHECK(cal_fit(&fit, centre, spread, los, his) == small);
    int16_t ff[10];
    fields(&fit, ff);
    for (int i = 0; i < 2; ++i) {
        int c = centre[i];
        CHECK(ff[5 * i] == lo[i] && ff[5 * i + 2] == c && ff[5 * i + 4] == hi[i]);
        CHECK(ff[5 * i + 1] == lo[i] + (c - lo[i]) / 2);
        CHECK(ff[5 * i + 3] == c + (hi[i] - c) / 2);
    }
    CHECK(ordered(ff));
    CHECK(cal_ordered(&fit));
    int16_t sug[10];
    fields(&r.suggested, sug);
    if (small == 0) CHECK(ordered(sug));

    bool every = true;
    for (int d = 1; d < REPORT_DIRS; ++d) {
        CHECK(r.reach[d] >= -1 && r.reach[d] <= 142);
        if (r.reach[d] < 0) every = false;
    }
    if (!every) CHECK(r.circularity == -1);
    CHECK(r.circularity >= -1);

    uint8_t want_direction = JOY_NO_PORT;
    if (stick == REPORT_STICK_A && saved.source != REPORT_CAL_UNUSABLE) {
        want_direction = classify(r.mean[0], r.mean[1], sf, JOY_NO_PORT);
    }
    CHECK(r.rest_direction == want_direction);

    // The text, in a buffer of any size with a guard past its end.
    static char out[REPORT_TEXT_MAX + 64];
    uint16_t room = static_cast<uint16_t>(1 + in.u16() % REPORT_TEXT_MAX);
    memset(out, 0x5A, sizeof out);
    uint16_t n = report_text(&r, eol, out, room);
    CHECK(n < room);
    CHECK(out[n] == '\0' && strlen(out) == n);
    for (size_t i = room; i < sizeof out; ++i) CHECK(out[i] == 0x5A);

    n = report_text(&r, eol, out, REPORT_TEXT_MAX);
    CHECK(n + 1 < REPORT_TEXT_MAX);  // never cut
    std::string text(out, n);
    size_t eol_len = strlen(eol);
    CHECK(n >= eol_len && text.compare(n - eol_len, eol_len, eol) == 0);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(eol, at);
        CHECK(end != std::string::npos);
        // With CR LF, no bare LF within a line; with LF, no CR at all.
        std::string one = text.substr(at, end - at);
        CHECK(one.find('\n') == std::string::npos && one.find('\r') == std::string::npos);
        at = end + eol_len;
    }
    CHECK(has_line(text, stick == REPORT_STICK_A ? "stick A" : "stick B", eol));
    CHECK(has_line(text, "rest.readings " + std::to_string(rest.n), eol));
    CHECK(has_line(text, "sweep.readings " + std::to_string(readings), eol));
    static const char* const sources[4] = {"calibration built-in", "calibration runeforg.opt",
                                           "calibration built-in short-file", "calibration unusable-file"};
    std::string source_line = sources[saved.source];
    if (saved.source == REPORT_CAL_SHORT) source_line += " " + std::to_string(saved.bytes);
    CHECK(has_line(text, source_line, eol));
    CHECK(has_line(text, small == 0 ? "range ok" : "range too-small" + std::string(small & CAL_AXIS_X ? " x" : "") +
                                                       (small & CAL_AXIS_Y ? " y" : ""),
                   eol));
    if (said && stick == REPORT_STICK_A) CHECK(text.find(said) != std::string::npos);
    if (head & 16) choices(in);
    if (head & 32) notice(in);
    return 0;
}

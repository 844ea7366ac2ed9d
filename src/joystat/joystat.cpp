// The joystick report's program: the live view until the person picks a
// stick, the rest and the sweep of that stick, then the report, which (W)rite
// saves as a text file.  Esc leaves at any point.
#include <stdio.h>
#include <string.h>

#include "joystat/joystat.h"
#include "joystick/joystick.h"
#include "joytest/joytest.h"
#include "mouse/mouse.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "ui/filedlg.h"
#include "ui/msgbox.h"

// The report as it is written, kept for the file dialog.
static char report_file[REPORT_TEXT_MAX];

static bool report_is(uint8_t c, char letter) { return c == static_cast<uint8_t>(letter) || c == letter + 32; }

// The stick's two counts and the port's buttons (bits as joy_read_port
// gives them); false without a port.  Stick A is read by joy_read, which
// does not wait for stick B's one-shots: with nothing on stick B those run
// the whole 768 polls, a slow reading on a slow machine.
static bool report_read(int16_t stick, int16_t* x, int16_t* y, int16_t* buttons) {
    if (stick == REPORT_STICK_A) {
        joy_read(x, y, buttons);
        return *x != -1 && *y != -1;
    }
    int16_t counts[JOY_AXES];
    joy_read_port(counts, buttons);
    *x = counts[2 * stick];
    *y = counts[2 * stick + 1];
    return *x != -1 && *y != -1;
}

// Whether the port has gone for the stick being measured: a reading of -1
// REPORT_GONE_READINGS times in a row (a machine too fast for the port can
// read as none now and then, while a one-shot fired before still runs).
static bool report_gone(bool read, int16_t* missed) {
    *missed = read ? 0 : static_cast<int16_t>(*missed + 1);
    return *missed >= REPORT_GONE_READINGS;
}

// What a measurement came to.
enum { REPORT_MEASURED, REPORT_LEFT, REPORT_GONE };

// The stick's own first button (1 on stick A, 3 on stick B).
static int16_t report_first_button(int16_t stick) { return stick == REPORT_STICK_A ? 1 : 4; }

// Waits until the stick's buttons are up (or the port has gone: what comes
// next finds it gone).
static void report_wait_release(int16_t stick) {
    for (;;) {
        int16_t x, y, buttons;
        if (!report_read(stick, &x, &y, &buttons) || (buttons & (3 << (2 * stick))) == 0) return;
        delay_ms(REPORT_PASS_MS);
    }
}

// The live view until (A), (B) or Esc: the letter in capitals, or CHAR_ESC.
static uint8_t report_live_loop(const ReportSaved* saved) {
    report_clear("Joystick report");
    report_line(18, 14, "Measure a stick:  (A) stick A   (B) stick B");
    report_line(REPORT_ROW_KEYS, 14, "Esc quits");
    int16_t shown[JOY_AXES] = {-2, -2, -2, -2}, shown_buttons = -2;
    int16_t released = 0;
    // Readings since each stick last read as plugged in, up to
    // REPORT_UNPLUGGED_PASSES.
    int16_t since_plugged[2] = {REPORT_UNPLUGGED_PASSES, REPORT_UNPLUGGED_PASSES};
    stick_ask(REPORT_STICK_A, STICK_ANY);
    stick_ask(REPORT_STICK_B, STICK_ANY);
    char shown_source[REPORT_WIN_W] = "";
    mouse_cursor(1);
    for (;;) {
        char source[REPORT_WIN_W];
        pc_stick_source(source, sizeof source);
        if (strcmp(source, shown_source) != 0) {
            mouse_cursor(0);
            report_source(source);
            mouse_cursor(1);
            strcpy(shown_source, source);
        }
        int16_t counts[JOY_AXES], buttons;
        joy_read_port(counts, &buttons);
        // Stick A's counts as the test and the setup read them: the whole
        // port's longer loop counts fewer polls for the same position on a
        // real PC, and the thresholds drawn are in joy_read's counts.
        // A machine too fast for the port can find it looking absent so
        // soon after the whole port's reading: that one's counts stay.
        int16_t a_x, a_y, a_buttons;
        if (counts[0] != -1) {
            joy_read(&a_x, &a_y, &a_buttons);
            if (a_x != -1) counts[0] = a_x, counts[1] = a_y;
        }
        for (int16_t s = 0; s < 2; ++s) {
            if (report_plugged(counts[2 * s], counts[2 * s + 1])) since_plugged[s] = 0;
            else if (since_plugged[s] < REPORT_UNPLUGGED_PASSES) ++since_plugged[s];
        }
        if (memcmp(counts, shown, sizeof counts) != 0 || buttons != shown_buttons) {
            mouse_cursor(0);
            report_live(counts, buttons, saved);
            mouse_cursor(1);
            memcpy(shown, counts, sizeof shown);
            shown_buttons = buttons;
        }
        uint8_t c = msg_poll_choice(&released, "AB");
        if (c == CHAR_ESC) break;
        if (report_is(c, 'A') || report_is(c, 'B')) {
            mouse_cursor(0);
            int16_t stick = report_is(c, 'A') ? REPORT_STICK_A : REPORT_STICK_B;
            if (since_plugged[stick] < REPORT_UNPLUGGED_PASSES) return report_is(c, 'A') ? 'A' : 'B';
            msg_box(stick == REPORT_STICK_A ? "Stick A is not plugged in." : "Stick B is not plugged in.",
                    "Plug it in first.  (C)ontinue");
            mouse_cursor(1);
        }
        delay_ms(REPORT_PASS_MS);
    }
    mouse_cursor(0);
    return CHAR_ESC;
}

// The rest, then the sweep: REPORT_MEASURED, REPORT_LEFT when the person
// left with Esc, REPORT_GONE when the stick went away.
static int16_t report_measure(int16_t stick, const JoyCalibration* cal, ReportMeasure* m) {
    char title[32], text[REPORT_WIN_W + 1];
    snprintf(title, sizeof title, "Joystick report: stick %c", 'A' + stick);
    report_begin(m, stick);
    stick_ask(stick, STICK_REST);

    report_clear(title);
    report_line(2, 15, "Let go of the stick: its rest is measured for 3 seconds.");
    report_line(REPORT_ROW_KEYS, 14, "Esc quits");
    report_wait_release(stick);
    int16_t missed = 0;
    while (m->rest.readings < REPORT_REST_READINGS) {
        int16_t x, y, buttons;
        bool read = report_read(stick, &x, &y, &buttons);
        if (report_gone(read, &missed)) return REPORT_GONE;
        if (read) report_rest(m, x, y);
        char bar[41];
        int16_t done = static_cast<int16_t>(m->rest.readings * 40 / REPORT_REST_READINGS);
        for (int16_t i = 0; i < 40; ++i) bar[i] = static_cast<char>(i < done ? 0xDB : 0xB0);
        bar[40] = '\0';
        snprintf(text, sizeof text, "X:%3d  Y:%3d   %s", x, y, bar);
        report_line(4, 11, text);
        if (msg_take_keys("") == CHAR_ESC) return REPORT_LEFT;
        delay_ms(REPORT_PASS_MS);
    }
    report_rest_done(m);
    stick_ask(stick, STICK_SWEEP);

    report_line(2, 15, "Move the stick round its edge, twice, slowly;");
    snprintf(text, sizeof text, "then press its button %d or Enter.", stick == REPORT_STICK_A ? 1 : 3);
    report_line(3, 15, text);
    report_line(4, 11, "");
    uint8_t trail[REPORT_PLOT_W * REPORT_PLOT_H];
    memset(trail, 0, sizeof trail);
    report_wait_release(stick);
    missed = 0;
    for (;;) {
        int16_t x, y, buttons;
        bool read = report_read(stick, &x, &y, &buttons);
        if (report_gone(read, &missed)) return REPORT_GONE;
        if (read) {
            report_sweep(m, x, y);
            if (buttons & report_first_button(stick)) break;
        }
        for (int16_t i = 0; i < 2; ++i) {
            snprintf(text, sizeof text, "%c:%3d   lowest %3d   highest %3d", 'X' + i, i == 0 ? x : y, m->sweep_lo[i],
                     m->sweep_hi[i]);
            report_line(static_cast<int16_t>(6 + i), 11, text);
        }
        report_plot(48, 6, x, y, cal, trail);
        uint8_t c = msg_take_keys("\r");
        if (c == CHAR_ESC) return REPORT_LEFT;
        if (c == CHAR_ENTER) break;
        delay_ms(REPORT_PASS_MS);
    }
    // The button that ended the sweep may stay down: nothing after it reads
    // the stick's buttons before the next measurement waits for them.
    return REPORT_MEASURED;
}

// The report until (N)ew measurement (true) or Esc (false); (W)rite saves
// it and makes `written` 1.
static bool report_show_loop(const ReportResult* r, int16_t* written) {
    uint16_t length = report_text(r, pc_line_end, report_file, sizeof report_file);
    report_show(r);
    report_write_keys(file_current_name);
    int16_t released = 0;
    mouse_cursor(1);
    for (;;) {
        uint8_t c = msg_poll_answer(&released);
        if (c == CHAR_ESC || report_is(c, 'N')) {
            mouse_cursor(0);
            return c != CHAR_ESC;
        }
        if (report_is(c, 'W')) {
            mouse_cursor(0);
            if (file_save("Write the report to: ", ".TXT", "JOYSTAT", length, report_file) == 1) {
                *written = 1;
                // The dialog keeps no path longer than its name's storage.
                char text[REPORT_WIN_W + 1];
                if (file_current_name[0] != '\0') snprintf(text, sizeof text, "Written to %s.", file_current_name);
                else snprintf(text, sizeof text, "Written; the name is too long to be offered again.");
                report_line(REPORT_ROW_WRITTEN, 15, text);
                report_write_keys(file_current_name);
            }
            mouse_cursor(1);
        }
    }
}

// The saved calibration and where it comes from.  opt_load leaves what the
// record held past a short file's end, so the file's length is looked at
// apart: a calibration that is only partly the file's is not the file's.
static void report_load(ReportSaved* saved) {
    OptionsRecord options;
    memset(&options, 0, sizeof options);
    joy_default_calibration(&options.calibration);
    int16_t loaded = opt_load(&options);
    uint16_t bytes = 0;
    if (loaded == 1) {
        JoyCalibration head;
        int16_t handle = dos_open(opt_file_name, "rb");
        if (handle >= 0) {
            bytes = dos_read(handle, &head, sizeof head);
            dos_close(handle);
        }
    }
    saved->cal = options.calibration;
    report_saved_from(saved, loaded, bytes);
}

int report_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (vid_colour_display() == 0) return REPORT_NOT_WRITTEN;
    mouse_init();
    int16_t counts[JOY_AXES], buttons;
    joy_read_port(counts, &buttons);
    if (counts[0] == -1) {
        // The test's notice, in the report's words: it configures nothing.
        static const char* const lines[5] = {
            "This machine does not have a game port installed!",
            0,
            "You cannot measure a joystick until you have",
            "      installed a game port and joystick.",
            0,
        };
        notice_show(lines);
        return REPORT_NO_PORT;
    }
    ReportSaved saved;
    report_load(&saved);

    int16_t written = 0;
    report_window_open();
    for (;;) {
        uint8_t choice = report_live_loop(&saved);
        if (choice == CHAR_ESC) break;
        int16_t stick = choice == 'A' ? REPORT_STICK_A : REPORT_STICK_B;
        ReportMeasure measure;
        int16_t how = report_measure(stick, report_usable(&saved), &measure);
        if (how == REPORT_LEFT) break;
        if (how == REPORT_GONE) {
            char gone[] = "Stick A went away during its measurement.";
            gone[6] = static_cast<char>('A' + stick);
            msg_box(gone, "Plug it in and measure again.  (C)ontinue");
            continue;
        }
        ReportResult result;
        report_result(&measure, &saved, &result);
        if (!report_show_loop(&result, &written)) break;
    }
    report_window_close();
    return written ? REPORT_WRITTEN : REPORT_NOT_WRITTEN;
}

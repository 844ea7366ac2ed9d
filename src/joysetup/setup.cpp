// The joystick setup utility: three steps in one window.
//
// 1. The stick is centred and button 1 or Enter starts the measurement of
//    its rest, once the buttons have been let go: half a second of readings
//    gives the centre and the spread of the counts.
// 2. The stick goes round its whole range while the counts follow it; the
//    lowest and highest count of each axis are kept, and button 1 or Enter
//    ends the step.  A range that does not reach far enough from the centre
//    on every side (joysetup.h) is refused and the step is repeated.
// 3. The directions are shown live with the new calibration, and (Y)es saves
//    it, (N)o quits without saving.
// Esc quits at any step; nothing is written unless the person says yes.
#include <stdio.h>
#include <string.h>

#include "joysetup/joysetup.h"
#include "joystick/calibrate.h"
#include "joystick/joystick.h"
#include "joytest/joytest.h"
#include "mouse/mouse.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "ui/msgbox.h"
#include "ui/window.h"

static uint8_t setup_save[2 * (SETUP_WIN_W + 4) * (SETUP_WIN_H + 3)];
static uint8_t setup_colour = 16;

// Rows of the window's inside.
enum { SETUP_ROW_TITLE = 0, SETUP_ROW_TEXT = 2, SETUP_ROW_READOUT = 5, SETUP_ROW_PROMPT = 9 };
// Inside column of the readout's left edge (the arrow's first column).
enum { SETUP_READOUT_COL = 3 };

// What ended a step.
enum { SETUP_GO = 1, SETUP_ESC = 2 };

// One row of the inside, blanked to the window's width and written from its
// second column on.
static void setup_line(int16_t row, int16_t fg, const char* text) {
    char line[SETUP_WIN_W + 1];
    snprintf(line, sizeof line, " %-*s", SETUP_WIN_W - 1, text);
    scr_puts(SETUP_WIN_X, static_cast<int16_t>(SETUP_WIN_Y + row), setup_colour + fg, line);
}

static void setup_texts(const char* first, const char* second, const char* prompt) {
    setup_line(SETUP_ROW_TEXT, 14, first);
    setup_line(SETUP_ROW_TEXT + 1, 14, second);
    setup_line(SETUP_ROW_PROMPT, 14, prompt);
}

// The three readout rows: the arrow for `direction` (none outside 0-8) in
// the first nine columns, then the texts of the three rows.
static void setup_readout(int16_t direction, const char* first, const char* second, const char* third) {
    char lines[3][81];
    const char* texts[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) snprintf(lines[i], sizeof lines[i], "%9s   %-44s", "", texts[i]);
    test_arrow_into(lines, direction);
    for (int16_t i = 0; i < 3; ++i) {
        scr_puts(SETUP_WIN_X + SETUP_READOUT_COL, static_cast<int16_t>(SETUP_WIN_Y + SETUP_ROW_READOUT + i),
                 setup_colour + 11, lines[i]);
    }
}

// Esc, Enter or nothing from the keys waiting, all of which are taken.
static int16_t setup_key(void) {
    uint8_t c = msg_take_keys("\r");
    if (c == CHAR_ESC) return SETUP_ESC;
    if (c == CHAR_ENTER) return SETUP_GO;
    return 0;
}

// Follows the stick until button 1 or Enter (SETUP_GO) or Esc.  With
// `range` the lowest and highest counts of each axis are kept in lo and hi,
// which come in holding the centre.  `third` is the readout's third line.  A
// button held when the step starts answers nothing until it has been let go.
static int16_t setup_follow(bool range, int16_t lo[2], int16_t hi[2], const char* third) {
    joy_wait_release();
    int16_t shown[2] = {-2, -2}, shown_lo[2] = {-2, -2}, shown_hi[2] = {-2, -2};
    for (;;) {
        int16_t now[2], buttons;
        joy_read(&now[0], &now[1], &buttons);
        if (range && now[0] != -1 && now[1] != -1) {
            for (int i = 0; i < 2; ++i) {
                if (now[i] < lo[i]) lo[i] = now[i];
                if (now[i] > hi[i]) hi[i] = now[i];
            }
        }
        if (now[0] != shown[0] || now[1] != shown[1] ||
            (range && (lo[0] != shown_lo[0] || lo[1] != shown_lo[1] || hi[0] != shown_hi[0] || hi[1] != shown_hi[1]))) {
            char t[2][48];
            for (int i = 0; i < 2; ++i) {
                if (range) {
                    snprintf(t[i], sizeof t[i], "%c:%3d   lowest %3d   highest %3d", "XY"[i], now[i], lo[i], hi[i]);
                } else {
                    snprintf(t[i], sizeof t[i], "%c:%3d", "XY"[i], now[i]);
                }
                shown[i] = now[i];
                shown_lo[i] = lo[i];
                shown_hi[i] = hi[i];
            }
            setup_readout(JOY_NO_PORT, t[0], t[1], third);
        }
        int16_t key = setup_key();
        if (key != 0) {
            if (key == SETUP_GO) joy_wait_release();
            return key;
        }
        if (buttons > 0 && (buttons & 1)) {
            joy_wait_release();
            return SETUP_GO;
        }
        delay_ms(SETUP_PASS_MS);
    }
}

// The stick at rest, read SETUP_REST_READINGS times: the mean of each axis
// into centre, its highest less its lowest into spread, and into *at_limit
// whether it lay at the limit of the count.  False when the port stopped
// answering meanwhile.
static bool setup_rest(int16_t centre[2], int16_t spread[2], int16_t* at_limit) {
    CalRest rest;
    memset(&rest, 0, sizeof rest);
    stick_ask(0, STICK_REST);
    while (rest.readings < SETUP_REST_READINGS) {
        int16_t x, y, buttons;
        joy_read(&x, &y, &buttons);
        if (x == -1 || y == -1) return false;
        cal_rest_add(&rest, x, y);
        delay_ms(SETUP_PASS_MS);
    }
    cal_rest_measure(&rest, centre, spread);
    *at_limit = cal_rest_at_limit(&rest);
    return true;
}

// Step 1: the stick at rest, measured once the buttons are let go.  A port
// that stopped answering gives no centre, nor does a rest at the limit of
// the count, whose counts say nothing of where the stick is: the person is
// told, and the step is asked again.
static int16_t setup_centre(int16_t centre[2], int16_t spread[2]) {
    for (;;) {
        setup_texts("Step 1 of 3: centre the stick,", "then press button 1 or Enter.", "Esc quits without saving.");
        stick_ask(0, STICK_PRESS);
        int16_t lo[2] = {0, 0}, hi[2] = {0, 0};  // not kept in this step
        if (setup_follow(false, lo, hi, "") == SETUP_ESC) return SETUP_ESC;
        setup_line(SETUP_ROW_PROMPT, 14, "Measuring the centre: leave the stick where it is.");
        uint16_t answer;
        int16_t at_limit = 0;
        if (!setup_rest(centre, spread, &at_limit)) {
            answer = msg_box("The game port did not answer: no centre was taken.", "(T)ry again");
        } else if (at_limit) {
            char hint[MSG_TEXT_MAX + 1];
            snprintf(hint, sizeof hint, "%s   (T)ry again", cal_limit_dosbox);
            answer = msg_box(cal_limit_message, hint);
        } else {
            return SETUP_GO;
        }
        if (static_cast<uint8_t>(answer) == CHAR_ESC) return SETUP_ESC;
    }
}

// Step 2: the range, until it reaches far enough on both axes.
static int16_t setup_range(const int16_t centre[2], const int16_t spread[2], JoyCalibration* cal) {
    char need[48];
    snprintf(need, sizeof need, "each end X %d, Y %d or more from centre", cal_need(centre[0], spread[0]),
             cal_need(centre[1], spread[1]));
    for (;;) {
        setup_texts("Step 2 of 3: move the stick round its whole range,", "then press button 1 or Enter.",
                    "Esc quits without saving.");
        stick_ask(0, STICK_SWEEP);
        int16_t lo[2] = {centre[0], centre[1]}, hi[2] = {centre[0], centre[1]};
        if (setup_follow(true, lo, hi, need) == SETUP_ESC) return SETUP_ESC;
        uint8_t small = cal_fit(cal, centre, spread, lo, hi);
        if (small == 0) return SETUP_GO;
        if (static_cast<uint8_t>(msg_box(cal_small_message(small), "Move the stick to every end.  (T)ry again")) == CHAR_ESC) return SETUP_ESC;
    }
}

// Step 3: the directions live with the new calibration, until (Y)es, (N)o
// or Esc, typed or clicked.  SETUP_GO for yes.
static int16_t setup_check(const JoyCalibration* cal) {
    setup_texts("Step 3 of 3: move the stick and check the directions shown", "with the new calibration.",
                "Save this calibration?   (Y)es   (N)o");
    stick_ask(0, STICK_ANY);
    joy_wait_release();
    int16_t shown_x = -2, shown_y = -2;
    uint8_t direction = JOY_NO_PORT, shown_direction = 0xFE;
    int16_t released = 0;
    mouse_cursor(1);
    for (;;) {
        int16_t x, y, buttons;
        joy_read(&x, &y, &buttons);
        delay_ms(SETUP_PASS_MS);
        joy_direction(&direction, &buttons, cal);
        if (x != shown_x || y != shown_y || direction != shown_direction) {
            char t[2][16];
            snprintf(t[0], sizeof t[0], "X:%3d", x);
            snprintf(t[1], sizeof t[1], "Y:%3d", y);
            const char* name = direction <= 8 ? cal_direction_names[direction] : "";
            mouse_cursor(0);  // the driver's pointer must not be written over
            setup_readout(direction, t[0], t[1], name);
            mouse_cursor(1);
            shown_x = x;
            shown_y = y;
            shown_direction = direction;
        }

        uint8_t answer = msg_poll_choice(&released, "YN");
        if (answer == 'Y' || answer == 'y' || answer == 'N' || answer == 'n' || answer == CHAR_ESC) {
            mouse_cursor(0);
            return answer == 'Y' || answer == 'y' ? SETUP_GO : SETUP_ESC;
        }
    }
}

// Whether anything by the options file's name is there, readable or not.
static bool setup_file_exists(void) {
    FindRecord found;
    return find_first(opt_file_name, &found, FA_READONLY | FA_HIDDEN | FA_SYSTEM | FA_DIRECTORY | FA_ARCHIVE) == 0;
}

// The options file as it is now into rec (zeros where it has nothing, all
// of it with no file).  A file that is there but cannot be read is said so,
// and gives false.
static bool setup_load(OptionsRecord* rec) {
    memset(rec, 0, sizeof *rec);
    if (opt_load(rec) == 1 || !setup_file_exists()) return true;
    msg_box("RUNEFORG.OPT is there but cannot be read, so it is left alone.", "(E)xit");
    return false;
}

static int setup_run(void) {
    int16_t centre[2], spread[2];
    JoyCalibration cal;
    if (setup_centre(centre, spread) == SETUP_ESC) return SETUP_QUIT;
    if (setup_range(centre, spread, &cal) == SETUP_ESC) return SETUP_QUIT;
    if (setup_check(&cal) == SETUP_ESC) return SETUP_QUIT;
    for (;;) {
        // The rest of the record belongs to the suite's other programs, which
        // may have changed it while the setup ran: it is read again at each
        // try and carried as the file holds it then (zeros start a new file).
        OptionsRecord rec;
        if (!setup_load(&rec)) return SETUP_QUIT;
        rec.calibration = cal;
        if (opt_save(&rec) == 1) return SETUP_SAVED;
        // opt_save leaves the file that was there untouched when it fails.
        uint8_t a = static_cast<uint8_t>(
            msg_box("Unable to save RUNEFORG.OPT!  Nothing in it has changed.", "(R)etry (E)xit"));
        if (a != 'R' && a != 'r') return SETUP_QUIT;
    }
}

int setup_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    // Before the mouse driver is reset for the mode; a monochrome display
    // has been told what it lacks.
    if (vid_text_mode() == 0) return SETUP_QUIT;
    mouse_init();
    int16_t x, y, buttons;
    joy_read(&x, &y, &buttons);
    if (x == -1 && y == -1) {
        notice_no_port();
        return SETUP_NO_PORT;
    }

    // A file that is there but cannot be read would have the other
    // programs' settings replaced with zeros: the setup does not start.
    OptionsRecord rec;
    if (!setup_load(&rec)) return SETUP_QUIT;

    setup_colour = static_cast<uint8_t>(win_open(SETUP_WIN_X, SETUP_WIN_Y, SETUP_WIN_W, SETUP_WIN_H, setup_save));
    char title[SETUP_WIN_W + 1];
    snprintf(title, sizeof title, "%*s", (SETUP_WIN_W + 14) / 2, "Joystick setup");
    scr_puts(SETUP_WIN_X, SETUP_WIN_Y + SETUP_ROW_TITLE, setup_colour + 15, title);
    int status = setup_run();
    win_close(SETUP_WIN_X, SETUP_WIN_Y, SETUP_WIN_W, SETUP_WIN_H, setup_save);
    return status;
}

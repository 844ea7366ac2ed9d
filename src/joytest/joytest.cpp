// Entry, launch check and the test loop of the joystick test utility.
#include <string.h>

#include "joystick/joystick.h"
#include "joytest/joytest.h"
#include "mouse/mouse.h"
#include "platform/platform.h"
#include "screen/screen.h"

#ifndef RF_LAUNCH_TOKEN
#error "RF_LAUNCH_TOKEN must be set to the five-character launch token"
#endif

static const char test_token[] = RF_LAUNCH_TOKEN;
static_assert(sizeof test_token == 6, "the launch token has five characters");

// The shell started us when the first argument begins with the token;
// whatever follows its fifth character is not looked at.
static bool test_launched_by_shell(int argc, char** argv) {
    if (argc < 2) return false;
    for (int i = 0; i < 5; ++i) {
        if (argv[1][i] != test_token[i]) return false;  // a short argument stops at its NUL
    }
    return true;
}

// Hands control back to the shell; returns only when it could not start.
static int16_t test_return_to_shell(void) {
    return run_program(RUN_REPLACE, "rf.exe", "rf.exe", "U5", test_token, static_cast<const char*>(0));
}

int joytest_main(int argc, char** argv) {
    if (!test_launched_by_shell(argc, argv)) {
        scr_puts(19, 20, 14, "This program must be run under Rune-Forge!");
        return 1;
    }
    // Any mode the test finds is kept, but a monochrome display shows none
    // of the colour text buffer.
    if (vid_colour_display() == 0) return 1;
    mouse_init();

    int16_t x, y, buttons;
    joy_read(&x, &y, &buttons);
    if (x == -1 && y == -1) {
        notice_no_port();
        test_return_to_shell();  // when the shell cannot start, test anyway
    }

    // The record starts out holding the default calibration, so that a file
    // too short to hold a whole calibration leaves defaults, not garbage, in
    // the thresholds it does not reach.
    OptionsRecord options;
    memset(&options, 0, sizeof options);
    joy_default_calibration(&options.calibration);
    if (opt_load(&options) != 1) {
        notice_no_data();
        joy_default_calibration(&options.calibration);
    }
    test_window_open();

    // Nothing reads as buttons 4, so the first pass always draws.
    int16_t drawn_x = 0, drawn_y = 0, drawn_buttons = 4;
    uint8_t drawn_direction = 5;
    uint8_t direction = JOY_NO_PORT;  // no arrow until a reading sets one
    while (kbd_ready() == 0) {
        joy_read(&x, &y, &buttons);
        delay_ms(50);
        joy_direction(&direction, &buttons, &options.calibration);
        if (x != drawn_x || y != drawn_y || direction != drawn_direction || buttons != drawn_buttons) {
            test_readout(direction, x, y, static_cast<uint8_t>(buttons));
            drawn_x = x;
            drawn_y = y;
            drawn_direction = direction;
            drawn_buttons = buttons;
        }
    }
    kbd_read();  // any key ends the test; which one does not matter
    test_window_close();
    return test_return_to_shell();
}

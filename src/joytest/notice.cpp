// The notices shown while the test sets up.
#include "joytest/joytest.h"
#include "mouse/mouse.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "ui/window.h"

// The colour of the last window opened, shared with the test window.
uint8_t test_win_colour = 0;

void notice_show(const char* const lines[5]) {
    uint8_t save[1000];
    test_win_colour = static_cast<uint8_t>(win_open(NOTICE_X, NOTICE_Y, NOTICE_W, NOTICE_H, save));
    for (int16_t i = 0; i < 5; ++i) {
        if (lines[i] == 0) continue;
        int16_t attr = i == 0 ? test_win_colour + 14 : test_win_colour + 11;
        scr_puts(NOTICE_X + 1, static_cast<int16_t>(NOTICE_Y + 1 + i), attr, lines[i]);
    }

    int16_t mx, my;
    int16_t mbuttons = 0;
    while (kbd_ready() == 0 && mbuttons == 0) mouse_read(&mx, &my, &mbuttons);
    if (kbd_ready() != 0) {
        kbd_read();  // the answer is consumed so that it ends nothing else
    } else {
        mouse_wait_release();
    }
    win_close(NOTICE_X, NOTICE_Y, NOTICE_W, NOTICE_H, save);
}

void notice_no_data(void) {
    static const char* const lines[5] = {
        "      The joystick Data file is missing!",
        "To make a data file, choose the joystick setup",
        "option in the utilities menu.  Since this file",
        "is missing, the joystick directions may not be",
        "accurate in this program.",
    };
    notice_show(lines);
}

void notice_no_port(void) {
    static const char* const lines[5] = {
        "This machine does not have a game port installed!",
        0,
        "You cannot configure a joystick until you have",
        "      installed a game port and joystick.",
        0,
    };
    notice_show(lines);
}

// The shell: a backdrop, the utilities menu in a window, and the programs it
// starts.  The test replaces the shell and starts it again with "U5" and the
// token when it ends; the setup and the report are waited for, and the menu
// comes back.
#include <string.h>

#include "joystick/joystick.h"
#include "mouse/mouse.h"
#include "platform/platform.h"
#include "rf/rf.h"
#include "screen/screen.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/window.h"

#ifndef RF_LAUNCH_TOKEN
#error "RF_LAUNCH_TOKEN must be set to the five-character launch token"
#endif

static const char shell_token[] = RF_LAUNCH_TOKEN;
static_assert(sizeof shell_token == 6, "the launch token has five characters");

const char shell_test_file[] = "joytest.exe";
const char shell_setup_file[] = "joysetup.exe";
const char shell_report_file[] = "joystat.exe";

static uint8_t shell_save[2 * (SHELL_WIN_W + 4) * (SHELL_WIN_H + 3)];

static const char* const shell_items[SHELL_ITEMS] = {
    " Joystick test",
    " Joystick setup",
    " Joystick report",
    " Quit",
};

int16_t shell_first_item(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "U5") == 0 && strcmp(argv[2], shell_token) == 0) return SHELL_ITEM_TEST;
    OptionsRecord probe;
    return opt_load(&probe) == 1 ? SHELL_ITEM_TEST : SHELL_ITEM_SETUP;
}

// Row 0, right-aligned after "Rune-Forge": what the programs' game port
// follows (a pad's name, the demo stick, or that there is none).
static void shell_show_source(void) {
    char text[SHELL_SOURCE_MAX + 1];
    pc_stick_source(text, sizeof text);
    scr_fill(SHELL_SOURCE_LEFT, 0, 79, 0, 0x70);
    scr_puts(static_cast<int16_t>(78 - strlen(text)), 0, 0x70, text);
}

static void shell_backdrop(void) {
    scr_fill(0, 0, 79, 24, 0x17);
    for (int16_t row = 1; row < 24; ++row) {
        for (int16_t column = 0; column < 80; ++column) scr_putc(column, row, 0x17, 0xB1);
    }
    scr_fill(0, 0, 79, 0, 0x70);
    scr_puts(2, 0, 0x70, "Rune-Forge");
    scr_fill(0, 24, 79, 24, 0x70);
    scr_puts(2, 24, 0x70, "Up and Down choose, Enter starts, Esc quits");
}

static void shell_menu_open(void) {
    int16_t colour = win_open(SHELL_WIN_X, SHELL_WIN_Y, SHELL_WIN_W, SHELL_WIN_H, shell_save);
    scr_puts(SHELL_WIN_X + 1, SHELL_WIN_Y, colour + 15, "Utilities");
    for (int16_t i = 0; i < SHELL_ITEMS; ++i) {
        scr_puts(SHELL_WIN_X, static_cast<int16_t>(SHELL_WIN_Y + SHELL_MENU_ROW + i), colour + 14, shell_items[i]);
    }
}

static void shell_menu_close(void) { win_close(SHELL_WIN_X, SHELL_WIN_Y, SHELL_WIN_W, SHELL_WIN_H, shell_save); }

int shell_main(int argc, char** argv) {
    int16_t item = shell_first_item(argc, argv);
    // Whatever ran before may have left a graphics or another text mode;
    // the mouse driver is reset for the mode after it.
    if (vid_text_mode() == 0) return 1;
    mouse_init();
    shell_backdrop();
    shell_show_source();
    cursor_to(80, 25);
    for (;;) {
        shell_menu_open();
        int16_t chosen = menu_list(SHELL_WIN_X, SHELL_WIN_Y + SHELL_MENU_ROW, SHELL_WIN_W, SHELL_ITEMS, item);
        shell_menu_close();
        // A click chooses on its press: its button comes up here, so that the
        // program started next never begins with a button held that it did
        // not see pressed (on DOS and in the page the programs share one
        // mouse driver; on Linux the release would reach that program).
        mouse_wait_release();
        if (chosen == 0 || chosen == SHELL_ITEM_QUIT) break;
        item = chosen;
        if (chosen == SHELL_ITEM_TEST) {
            // The test comes back by starting the shell again.
            run_program(RUN_REPLACE, shell_test_file, shell_test_file, shell_token, static_cast<const char*>(0));
            msg_cannot_start(shell_test_file);
        } else {
            // The setup and the report get no arguments and are waited for;
            // the setup as the joystick module starts it.
            const char* file = chosen == SHELL_ITEM_SETUP ? shell_setup_file : shell_report_file;
            int16_t status = run_program(RUN_WAIT, file, static_cast<const char*>(0));
            if (status == -1) msg_cannot_start(file);
            if (status == 0 && chosen == SHELL_ITEM_SETUP) item = SHELL_ITEM_TEST;  // saved: test it next
            mouse_init();  // the program reset the driver: its state is ours again
            shell_show_source();  // a pad may have come or gone meanwhile
        }
    }
    // Back to a plain screen, the cursor at its top, as a DOS prompt expects.
    scr_fill(0, 0, 79, 24, 0x07);
    cursor_to(1, 1);
    return 0;
}

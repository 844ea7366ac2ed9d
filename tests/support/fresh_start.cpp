/*
 * Puts the variables that outlive a call back to what a newly started program has. fresh_start
 * resets the emulated machine first and then runs the routine of each module, which touches that
 * module's variables alone.
 */
#include "support/fresh_start.h"

#include <string.h>

#include "joystick/joystick.h"
#include "joytest/joytest.h"
#include "mouse/mouse.h"
#include "support/scripted_machine.h"
#include "ui/alloc.h"
#include "ui/filedlg.h"
#include "ui/menu.h"
#include "ui/window.h"

void mouse_reset_state(void) {
    mouse_present = 0;
    mouse_cursor_state = 0;
    const int16_t whole_screen[4] = {0, 0, 639, 199};
    // The size copied is that of mouse_bounds, which must therefore not outgrow these four values.
    memcpy(mouse_bounds, whole_screen, sizeof mouse_bounds);
}

void win_reset(void) {
    win_depth = 0;
    memset(bar_saved, 0, sizeof bar_saved);
}

void menu_reset(void) { menu_buttons = 0; }

void file_dialogs_reset(void) { memset(file_current_name, 0, sizeof file_current_name); }

void ui_alloc_reset(void) { ui_alloc_budget = -1; }

void joy_reset(void) { joy_present = 0; }

void test_reset(void) { test_win_colour = 0; }

void fresh_start() {
    host::machine_reset();
    mouse_reset_state();
    win_reset();
    menu_reset();
    file_dialogs_reset();
    ui_alloc_reset();
    joy_reset();
    test_reset();
}

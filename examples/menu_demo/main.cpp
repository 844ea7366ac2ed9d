// A small program on the text-mode user-interface library: a menu in a
// pop-up window, then a message box that says what was chosen.  It prints the
// number of the item chosen (0 after Escape) once the terminal is given back,
// with nothing of its screen left on it.
#include <stdint.h>
#include <stdio.h>

#include "mouse/mouse.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

const char* const kItems[] = {"New level", "Open level", "Options", "Quit"};
const int16_t kCount = sizeof kItems / sizeof kItems[0];

// The window's inside: a title row, then the items, one a row.
const int16_t kX = 30, kY = 8, kW = 20, kH = kCount + 1;

int16_t chosen = 0;

int demo(int, char**) {
    mouse_init();
    scr_fill(0, 0, 79, 24, 0x07);
    scr_fill(0, 0, 79, 0, 0x70);
    scr_puts(1, 0, 0x70, "Menu demo: arrows or the mouse pick, Enter or a click chooses, Esc leaves");

    uint8_t save[2 * (kW + 4) * (kH + 3)];
    int16_t colour = win_open(kX, kY, kW, kH, save);
    scr_puts(kX, kY, colour + 15, "   Level editor");
    for (int16_t k = 0; k < kCount; ++k) {
        char row[kW + 1];
        snprintf(row, sizeof row, " %-*s", kW - 1, kItems[k]);
        scr_puts(kX, static_cast<int16_t>(kY + 1 + k), colour + 14, row);
    }
    chosen = menu_list(kX, kY + 1, kW, kCount, 1);
    win_close(kX, kY, kW, kH, save);

    char line[MSG_TEXT_MAX + 1];
    if (chosen == 0) {
        snprintf(line, sizeof line, "Nothing was chosen.");
    } else {
        snprintf(line, sizeof line, "You chose \"%s\".", kItems[chosen - 1]);
    }
    msg_box(line, "Press any key to end.");
    // A cleared screen at the end: on Linux the last screen stays on the
    // terminal as text, and this program leaves nothing of its own there.
    scr_fill(0, 0, 79, 24, 0x07);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!pc_can_ask()) {
        fputs("menu_demo: no terminal to show the menu on\n", stderr);
        return 2;
    }
    int status = pc_start(demo, argc, argv);
    printf("%d\n", chosen);
    return status;
}

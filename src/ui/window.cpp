/*
 * Draws a window over cells it first copies into the caller's buffer, then moves the pointer
 * inside and confines it there; closing with the same rectangle and buffer puts the cells back and
 * widens the mouse limits. The highlight bar recolours part of a row and undoes that from
 * bar_saved, which has room for one bar, so bar_off must run before the next bar_on.
 */
#include "ui/window.h"

#include "mouse/mouse.h"
#include "screen/screen.h"

int16_t win_depth = 0;
int8_t bar_saved[4] = {0, 0, 0, 0};

int16_t win_open(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* save) {
    ++win_depth;
    scr_save(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), static_cast<int16_t>(x + w + 2),
             static_cast<int16_t>(y + h + 1), save);
    scr_frame(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), static_cast<int16_t>(x + w),
              static_cast<int16_t>(y + h), 0x1E, 2, 0x70);
    scr_fill(x, y, static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1), 0x1E);
    mouse_move(static_cast<int16_t>((x + 1) * 8), static_cast<int16_t>((y + 1) * 8));
    mouse_limit(static_cast<int16_t>(x * 8), static_cast<int16_t>(y * 8), static_cast<int16_t>((x + w - 1) * 8),
                static_cast<int16_t>((y + h - 1) * 8));
    mouse_cursor(0);
    return 16;
}

void win_close(int16_t x, int16_t y, int16_t w, int16_t h, const uint8_t* save) {
    mouse_cursor(0);
    scr_restore(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), static_cast<int16_t>(x + w + 2),
                static_cast<int16_t>(y + h + 1), save);
    mouse_limit(0, 0, 640, 400);
    --win_depth;
}

void bar_on(int16_t first, int16_t row, int16_t last, int16_t attr) {
    mouse_cursor(0);
    // The first cell's attribute stands for the whole bar, so the row must have one colour there
    // beforehand.
    bar_saved[0] = static_cast<int8_t>(scr_getc(first, row) >> 8);
    bar_saved[1] = static_cast<int8_t>(first);
    bar_saved[2] = static_cast<int8_t>(row);
    bar_saved[3] = static_cast<int8_t>(last);
    for (int16_t column = first; column <= last; ++column) scr_putc(column, row, attr, 256);
}

void bar_off(void) {
    // Back through uint8_t, or an attribute such as 0x9E would widen to a negative number.
    int16_t attr = static_cast<uint8_t>(bar_saved[0]);
    for (int16_t column = bar_saved[1]; column <= bar_saved[3]; ++column) {
        scr_putc(column, bar_saved[2], attr, 256);
    }
}

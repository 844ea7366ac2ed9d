/*
 * Both menus poll the keyboard and then the mouse in one loop, moving a highlight bar over text
 * that is already on the screen. The selected item is kept from 0 and returned from 1. The pointer
 * is hidden but still tracked, and each arrow key moves it along with the bar, because the mouse
 * half of the same pass selects whatever item the pointer is on. Without a mouse the keys do all
 * the work.
 */
#include "ui/menu.h"

#include <stdarg.h>

#include "mouse/mouse.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "ui/window.h"

// Both menus set this on entry and again when a button ends them; after an ending by key it still
// holds the entry state.
int16_t menu_buttons = 0;

// Turns a starting item counted from 1 into one within 1 to n; n must be at least 1, which both
// callers check first.
static int16_t menu_clamp(int16_t start, int16_t n) {
    if (start < 1) return 1;
    if (start > n) return n;
    return start;
}

int16_t menu_list(int16_t x, int16_t y, int16_t w, int16_t n, int16_t start) {
    if (n < 1) return 0;
    int16_t s = static_cast<int16_t>(menu_clamp(start, n) - 1);
    // A button still held from an earlier click must be seen up once before a press counts as a
    // choice.
    int16_t released = 0;
    int16_t done = 0;
    int16_t mx = 0, my = 0, mb = 0;
    int16_t last = static_cast<int16_t>(x + w - 1);

    mouse_cursor(0);
    mouse_move(static_cast<int16_t>(x * 8), static_cast<int16_t>((y + s) * 8));
    mouse_read(&mx, &my, &menu_buttons);
    mouse_limit(static_cast<int16_t>(x * 8), static_cast<int16_t>(y * 8), static_cast<int16_t>(last * 8),
                static_cast<int16_t>((y + n - 1) * 8));
    bar_on(x, static_cast<int16_t>(y + s), last, 0x7F);

    while (!done) {
        if (kbd_ready() != 0) {
            uint16_t key = kbd_read();
            uint8_t c = static_cast<uint8_t>(key & 0xFF);
            if (c == CHAR_ENTER) {
                done = 1;
            } else if (c == CHAR_ESC) {
                done = 1;
                // The -1 stands for Escape during the rest of this pass: the mouse test below
                // leaves it alone, and the final s + 1 turns it into 0.
                s = -1;
            } else if (c == 0) {
                uint8_t scan = static_cast<uint8_t>(key >> 8);
                if (scan == SCAN_UP || scan == SCAN_DOWN) {
                    bar_off();
                    if (scan == SCAN_UP) s = static_cast<int16_t>(s == 0 ? n - 1 : s - 1);
                    else s = static_cast<int16_t>(s == n - 1 ? 0 : s + 1);
                    // Without this the mouse half would pull the bar straight back to the old row.
                    // With y 5 and s now 1 the pointer goes to 48, and 48 / 8 - 5 gives 1 again.
                    mouse_move(static_cast<int16_t>(last * 8), static_cast<int16_t>((y + s) * 8));
                    bar_on(x, static_cast<int16_t>(y + s), last, 0x7F);
                }
            }
        }
        if (mouse_present) {
            mouse_read(&mx, &my, &mb);
            if (mb == 0) released = 1;
            int16_t t = static_cast<int16_t>(my / 8 - y);
            // The confinement keeps t on an item; the lower bound guards a
            // driver that lets the pointer slip above the menu.
            if (t >= 0 && t < n && t != s && s != -1) {
                bar_off();
                s = t;
                bar_on(x, static_cast<int16_t>(y + s), last, 0x7F);
            }
            if (mb > 0 && released) {
                menu_buttons = mb;
                done = 1;
            }
        }
    }
    bar_off();
    return static_cast<int16_t>(s + 1);
}

int16_t menu_bar(int16_t n, int16_t start, int row, ...) {
    int16_t c[MENU_BAR_MAX + 1];
    if (n < 1) return 0;
    // Must come before the arguments are read, since c has room for just MENU_BAR_MAX + 1 columns.
    if (n > MENU_BAR_MAX) n = MENU_BAR_MAX;
    va_list ap;
    va_start(ap, row);
    // Runs to n inclusive: the extra value is the column just past the last item, so c[s + 1] is
    // valid for each item.
    for (int16_t k = 0; k <= n; ++k) c[k] = static_cast<int16_t>(va_arg(ap, int));
    va_end(ap);

    int16_t r = static_cast<int16_t>(row);
    int16_t s = static_cast<int16_t>(menu_clamp(start, n) - 1);
    int16_t done = 0;
    int16_t mx = 0, my = 0, mb = 0;
    int16_t row_px = static_cast<int16_t>(r * 8);

    mouse_cursor(0);
    // Half the sum of the two columns times 8 is the sum times 4, the item's middle: columns 10
    // and 20 give 120, which is column 15.
    mouse_move(static_cast<int16_t>((c[s] + c[s + 1]) * 4), row_px);
    // The buttons as they are now are the state to compare with, so letting go of a button held on
    // entry also ends the menu.
    mouse_read(&mx, &my, &menu_buttons);
    mouse_limit(0, row_px, 640, row_px);
    bar_on(c[s], r, static_cast<int16_t>(c[s + 1] - 1), 0x7F);

    while (!done) {
        if (kbd_ready() != 0) {
            uint16_t key = kbd_read();
            uint8_t ch = static_cast<uint8_t>(key & 0xFF);
            int16_t down = 0;
            if (ch == 0) {
                uint8_t scan = static_cast<uint8_t>(key >> 8);
                if (scan == SCAN_LEFT) {
                    bar_off();
                    s = static_cast<int16_t>(s == 0 ? n - 1 : s - 1);
                    mouse_move(static_cast<int16_t>((c[s] + 1) * 8), row_px);
                    bar_on(c[s], r, static_cast<int16_t>(c[s + 1] - 1), 0x7F);
                } else if (scan == SCAN_RIGHT) {
                    bar_off();
                    s = static_cast<int16_t>(s == n - 1 ? 0 : s + 1);
                    // The item's last column, so that the mouse half finds this same item under
                    // the pointer.
                    mouse_move(static_cast<int16_t>((c[s + 1] - 1) * 8), row_px);
                    bar_on(c[s], r, static_cast<int16_t>(c[s + 1] - 1), 0x7F);
                } else if (scan == SCAN_DOWN) {
                    down = 1;
                }
            }
            if (ch == CHAR_ENTER || down) done = 1;
        }
        if (mouse_present) {
            mouse_read(&mx, &my, &mb);
            int16_t p = static_cast<int16_t>(mx / 8);
            int16_t item;
            if (p < c[0]) {
                item = 0;
            } else {
                // A column right of all items keeps this default, the last item. With columns 2,
                // 10 and 20, column 1 gives item 0, 9 gives 0, 10 gives 1 and 25 gives 1.
                item = static_cast<int16_t>(n - 1);
                for (int16_t i = 0; i < n; ++i) {
                    if (c[i] <= p && p < c[i + 1]) {
                        item = i;
                        break;
                    }
                }
            }
            if (item != s) {
                bar_off();
                s = item;
                bar_on(c[s], r, static_cast<int16_t>(c[s + 1] - 1), 0x7F);
            }
            if (mb != menu_buttons) {
                // Keeps the new state, by which a caller can tell a press (not 0) from a release
                // (0).
                menu_buttons = mb;
                done = 1;
            }
        }
    }
    bar_off();
    return static_cast<int16_t>(s + 1);
}

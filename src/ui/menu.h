// Vertical and horizontal menus over items the caller has already written on
// the screen.  The selected item carries the highlight bar in 0x7F; the arrow
// keys move it, wrapping at the ends, and the mouse moves it to the item under
// the pointer.
#ifndef UI_MENU_H
#define UI_MENU_H

#include <stdint.h>

// The mouse button word as last taken by a menu.
extern int16_t menu_buttons;

// Longest menu bar: its column values lie on the 80-column screen.
enum { MENU_BAR_MAX = 80 };

// n items of width w, one a row from column x, row y.  Returns the item chosen
// (1 to n) by Enter or a click, 0 after Escape.  A starting item outside 1 to
// n starts on the nearest end; n below 1 returns 0 at once.
int16_t menu_list(int16_t x, int16_t y, int16_t w, int16_t n, int16_t start);

// n items side by side on row r; the n + 1 column values c0 < c1 < ... < cn
// follow as further int arguments, item k covering columns c(k-1) to c(k) - 1.
// Ends with Enter, Down or any change of the mouse buttons and returns the
// item chosen, 1 to n.  The starting item is clamped as for menu_list; n is
// at most MENU_BAR_MAX, and n below 1 returns 0 at once.  The row is an int:
// the argument before the variable ones must not be one that is promoted.
int16_t menu_bar(int16_t n, int16_t start, int r, ...);

#endif

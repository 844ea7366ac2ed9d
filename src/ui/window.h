// Pop-up windows with a double frame and a drop shadow, and the highlight bar.
// A window is its inside's top-left cell x, y and its inside's width w and
// height h; it covers (w + 4) x (h + 3) cells, frame and shadow included,
// which the caller's save buffer must hold (2 bytes a cell).  Windows close in
// the reverse order of opening.
#ifndef UI_WINDOW_H
#define UI_WINDOW_H

#include <stdint.h>

extern int16_t win_depth;     // windows open
extern int8_t bar_saved[4];   // attribute, first column, row, last column

// Returns 16, the inside's background colour; add a foreground to write in it.
int16_t win_open(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* save);
void win_close(int16_t x, int16_t y, int16_t w, int16_t h, const uint8_t* save);
void bar_on(int16_t first, int16_t row, int16_t last, int16_t attr);
void bar_off(void);

#endif

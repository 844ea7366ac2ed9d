// Mouse services: a thin layer over the mouse driver.  Positions are the
// driver's pixels; a text cell is 8x8 pixels.  Without a mouse every routine
// does nothing and reports 0, so callers use them unconditionally.
#ifndef MOUSE_MOUSE_H
#define MOUSE_MOUSE_H

#include <stdint.h>

extern int16_t mouse_present;       // 1 once the driver answered the reset
extern int16_t mouse_cursor_state;  // the mode last handed over: 0 hidden, 1 shown
extern int16_t mouse_bounds[4];     // left, top, right, bottom last set

int16_t mouse_init(void);
int16_t mouse_cursor(int16_t mode);  // 0 hide, 1 show, 2 query
int16_t mouse_move(int16_t x, int16_t y);
int16_t mouse_read(int16_t* x, int16_t* y, int16_t* buttons);
int16_t mouse_limit(int16_t left, int16_t top, int16_t right, int16_t bottom);
int16_t mouse_get_limit(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom);
void mouse_wait_release(void);

#endif

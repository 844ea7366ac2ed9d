// Line input at the end of a text in place on the screen, and the one-row
// input dialog around it.
#ifndef UI_INPUT_H
#define UI_INPUT_H

#include <stdint.h>

// Edits the NUL-terminated text in `text` at column x, row y: characters are
// added at the end up to `max`, Backspace takes them off, Enter accepts
// (result: the length) and Escape abandons (result 0).  The buffer holds max
// characters and the NUL, or its text on entry when that is longer.
int16_t line_input(int16_t x, int16_t y, int16_t max, char* text);

// A one-row window at x, y holding `prompt` with the field right behind it.
int16_t input_box(int16_t x, int16_t y, int16_t max, const char* prompt, char* text);

#endif

// Text-mode video primitives: rectangles, framed boxes with shadows, strings
// and single cells, written straight into the 80x25 colour text buffer.
// Nothing is checked: every coordinate and buffer is the caller's matter.
#ifndef SCREEN_SCREEN_H
#define SCREEN_SCREEN_H

#include <stdint.h>

// Frame styles: 0 blanks, 1 single line, 2 double line; each six glyphs in the
// order top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
extern const uint8_t box_styles[3][6];

void scr_fill(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t attr);
void scr_save(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer);
void scr_restore(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint8_t* buffer);
void scr_swap(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer);
void scr_frame(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t frame_attr, int16_t style,
               int16_t shadow_attr);
void scr_copy_page(int16_t source, int16_t destination);
// An attribute (and, for scr_putc, a character) of 256 or more leaves what
// the screen holds there.
void scr_puts(int16_t column, int16_t row, int16_t attr, const char* text);
void scr_putc(int16_t column, int16_t row, int16_t attr, int16_t character);
uint16_t scr_getc(int16_t column, int16_t row);

#endif

/*
 * Edits a text directly on the screen, one key at a time, always at its end. The dialog opens a
 * window, draws the prompt, runs the editing loop on the field behind it and passes the loop's
 * result back once the window is closed. Escape and Enter on an empty field both give 0.
 */
#include "ui/input.h"

#include <string.h>

#include "mouse/mouse.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "ui/window.h"

int16_t line_input(int16_t x, int16_t y, int16_t max, char* text) {
    int16_t i = static_cast<int16_t>(strlen(text));
    int16_t result = 0;
    scr_puts(x, y, 256, text);
    // Cursor positions count from 1 and character cells from 0, hence the + 1 on both.
    cursor_to(static_cast<int16_t>(x + i + 1), static_cast<int16_t>(y + 1));
    for (;;) {
        uint16_t key = kbd_read();
        // -1 is a key whose code is 0 (Ctrl+Break), no character.
        if (key == 0xFFFF) continue;
        uint8_t c = static_cast<uint8_t>(key & 0xFF);
        if (c == 0) continue;  // arrows, function keys, Alt combinations
        if (c == CHAR_ENTER) {
            // Typing overwrites the old terminator, and only Enter writes a new one.
            text[i] = '\0';
            result = i;
            break;
        }
        if (c == CHAR_ESC) {
            result = 0;
            break;
        }
        if (c == CHAR_BACKSPACE) {
            if (i > 0) {
                --i;
                scr_putc(static_cast<int16_t>(x + i), y, 256, ' ');
            }
            cursor_to(static_cast<int16_t>(x + i + 1), static_cast<int16_t>(y + 1));
            continue;
        }
        if (i < max) {
            text[i] = static_cast<char>(c);
            scr_putc(static_cast<int16_t>(x + i), y, 256, c);
            ++i;
            cursor_to(static_cast<int16_t>(x + i + 1), static_cast<int16_t>(y + 1));
        }
    }
    cursor_to(80, 25);
    return result;
}

int16_t input_box(int16_t x, int16_t y, int16_t max, const char* prompt, char* text) {
    uint8_t save[4000];
    int16_t p = static_cast<int16_t>(strlen(prompt));
    // One column stands before the prompt and one after the field, for the cursor behind a full
    // text: with x 10, a prompt of 6 and max 8, the window spans 10 to 25 and the field 17 to 24.
    int16_t w = static_cast<int16_t>(p + max + 2);
    int16_t colour = win_open(x, y, w, 1, save);
    mouse_cursor(0);
    scr_puts(static_cast<int16_t>(x + 1), y, static_cast<int16_t>((colour + 14) & 0xFF), prompt);
    int16_t result = line_input(static_cast<int16_t>(x + p + 1), y, max, text);
    win_close(x, y, w, 1, save);
    return result;
}

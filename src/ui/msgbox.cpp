/*
 * Shows a two-line box and turns a key or a click into one answer, and gives screens that keep
 * updating the same choice without a wait. A click's answer is the character on the screen cell
 * under the pointer, so text already drawn there serves as the buttons. In both the waiting and
 * the polling form, a press counts only after the buttons were seen up, which keeps one click from
 * answering twice. The polling calls leave that flag with their caller between passes.
 */
#include "ui/msgbox.h"

#include <stdio.h>
#include <string.h>

#include "mouse/mouse.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "screen/screen.h"

// Copies at most MSG_TEXT_MAX characters of `text` and returns their count.
static int16_t msg_cut(const char* text, char* out) {
    int16_t n = 0;
    while (n < MSG_TEXT_MAX && text[n] != '\0') {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
    return n;
}

uint16_t msg_box(const char* first, const char* second) {
    char line1[MSG_TEXT_MAX + 1];
    char line2[MSG_TEXT_MAX + 1];
    uint8_t save[1000];
    int16_t mx = 0, my = 0, mb = 0;
    int16_t released = 0;
    int16_t kl, kt, kr, kb;

    int16_t w = msg_cut(first, line1);
    int16_t w2 = msg_cut(second, line2);
    if (w2 > w) w = w2;
    int16_t left = static_cast<int16_t>(39 - w / 2);
    // At the longest text, w = 70 gives left 4 and right 76. The saved block is then columns 3 to
    // 79 by rows 7 to 11, 77 x 5 cells or 770 bytes at two a cell, which fits save.
    int16_t right = static_cast<int16_t>(left + w + 2);

    mouse_cursor(0);
    mouse_get_limit(&kl, &kt, &kr, &kb);
    scr_save(static_cast<int16_t>(left - 1), 7, static_cast<int16_t>(right + 3), 11, save);
    scr_frame(static_cast<int16_t>(left - 1), 7, static_cast<int16_t>(right + 1), 10, 0x4C, 2, 0x70);
    scr_fill(left, 8, right, 9, 0x4C);
    scr_puts(static_cast<int16_t>(left + 1), 8, 0x4C, line1);
    scr_puts(static_cast<int16_t>(left + 1), 9, 0x4C, line2);
    mouse_move(static_cast<int16_t>(left * 8), 64);
    // Mouse positions are 8 units a cell: 64 to 72 confines the pointer to rows 8 and 9, the two
    // text lines.
    mouse_limit(static_cast<int16_t>(left * 8), 64, static_cast<int16_t>(right * 8), 72);
    mouse_cursor(1);

    // A button already held when the box appears must be let go first.
    for (;;) {
        mouse_read(&mx, &my, &mb);
        if (mb == 0) released = 1;
        if (kbd_ready() != 0) break;
        if (mb != 0 && released) break;
    }

    // Hidden before reading the screen, so the cell shows its own character.
    mouse_cursor(0);
    uint16_t answer;
    // A key wins over a click when both are there. The loop only looked at the key, so it is still
    // waiting to be read here.
    if (kbd_ready() != 0) {
        answer = kbd_read();
    } else {
        answer = static_cast<uint16_t>(scr_getc(static_cast<int16_t>(mx / 8), static_cast<int16_t>(my / 8)) & 0xFF);
    }

    scr_restore(static_cast<int16_t>(left - 1), 7, static_cast<int16_t>(right + 3), 11, save);
    mouse_limit(kl, kt, kr, kb);
    mouse_wait_release();
    return answer;
}

// Only the key code's low byte is returned, so a key whose low byte is 0 is taken yet reads as no
// answer.
uint8_t msg_poll_answer(int16_t* released) {
    if (kbd_ready() != 0) return static_cast<uint8_t>(kbd_read());
    int16_t mx, my, mbuttons;
    mouse_read(&mx, &my, &mbuttons);
    if (mbuttons == 0) *released = 1;
    if (mbuttons == 0 || !*released) return 0;
    mouse_cursor(0);  // read the character, not the pointer
    uint8_t c = static_cast<uint8_t>(scr_getc(static_cast<int16_t>(mx / 8), static_cast<int16_t>(my / 8)));
    mouse_wait_release();
    mouse_cursor(1);
    *released = 0;
    return c;
}

uint8_t msg_take_keys(const char* acts) {
    uint8_t chosen = 0;
    while (kbd_ready() != 0) {
        uint8_t c = static_cast<uint8_t>(kbd_read());
        // Esc replaces a letter already chosen: "c" then Esc gives CHAR_ESC. Once something is
        // chosen the loop goes on only to empty the buffer and look for Esc.
        if (c == CHAR_ESC) chosen = CHAR_ESC;
        if (chosen != 0 || c == 0) continue;
        uint8_t upper = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
        for (const char* a = acts; *a != '\0'; ++a) {
            if (static_cast<uint8_t>(*a) == upper) chosen = upper;
        }
    }
    return chosen;
}

uint8_t msg_poll_choice(int16_t* released, const char* acts) {
    if (kbd_ready() != 0) return msg_take_keys(acts);
    return msg_poll_answer(released);
}

void msg_cannot_start(const char* file) {
    // By reason: the message, with the file's name and the reason's detail.
    static const char* const said[] = {
        "Unable to start %s!",                                   // RUN_STARTED: no reason given
        "Unable to start %s!",                                   // RUN_NOT_FOUND
        "Not enough memory to start %s.",                        // RUN_NO_MEMORY
        "%s is not a program.",                                  // RUN_NOT_PROGRAM
        "Unable to start %s (error %d).",                        // RUN_REFUSED
        "Unable to start %s: it ended at once with status %d.",  // RUN_ENDED_STATUS
        "Unable to start %s: it was ended at once by signal %d.",  // RUN_ENDED_SIGNAL
    };
    char line[MSG_TEXT_MAX + 1];
    int16_t detail = 0;
    int16_t reason = run_failure(&detail);
    // The reason indexes the table, so the entries must stay in the order of the RUN_ values.
    // Unknown reasons, and a refusal with no error number, fall back to the plain message.
    if (reason < 0 || reason > RUN_ENDED_SIGNAL || (reason == RUN_REFUSED && detail == 0)) reason = RUN_STARTED;
    snprintf(line, sizeof line, said[reason], file, detail);
    msg_box(line, reason <= RUN_NOT_FOUND ? "It must be in the current directory.  (C)ontinue" : "(C)ontinue");
}

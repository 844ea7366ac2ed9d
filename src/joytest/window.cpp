// The test window and its live readout.
#include <stdio.h>
#include <string.h>

#include "joystick/joystick.h"
#include "joytest/joytest.h"
#include "screen/screen.h"
#include "ui/window.h"

static uint8_t test_save[1000];

static const char* const test_labels[6] = {
    "Direction    Position   Buttons",
    "             X:         1:     ",
    "             Y:         2:     ",
    "             Strange Directions?",
    " Use joystick setup to correct.",
    "      Hit any key to Exit       ",
};

// Indexed by a button's bit: set (held) reads "Down".
static const char test_button_label[2][5] = {"Up  ", "Down"};

// The arrow for each direction code: up to two cells on one of the three
// readout lines (1 to 3), by inside column.
struct TestArrow {
    uint8_t line;
    uint8_t count;
    uint8_t column[2];
    uint8_t glyph[2];
};

static const TestArrow test_arrows[9] = {
    {2, 1, {4, 0}, {0x4F, 0}},     // centre: O
    {1, 1, {4, 0}, {0x5E, 0}},     // up: ^
    {1, 2, {7, 8}, {0xC4, 0xBF}},  // up-right
    {2, 1, {8, 0}, {0x3E, 0}},     // right: >
    {3, 2, {7, 8}, {0xC4, 0xD9}},  // down-right
    {3, 1, {4, 0}, {0x76, 0}},     // down: v
    {3, 2, {0, 1}, {0xC0, 0xC4}},  // down-left
    {2, 1, {0, 0}, {0x3C, 0}},     // left: <
    {1, 2, {0, 1}, {0xDA, 0xC4}},  // up-left
};

void test_arrow_into(char lines[3][81], int16_t direction) {
    if (direction < 0 || direction > 8) return;
    const TestArrow& a = test_arrows[direction];
    for (uint8_t i = 0; i < a.count; ++i) lines[a.line - 1][a.column[i]] = static_cast<char>(a.glyph[i]);
}

void test_window_open(void) {
    test_win_colour = static_cast<uint8_t>(win_open(TEST_WIN_X, TEST_WIN_Y, TEST_WIN_W, TEST_WIN_H, test_save));
    for (int16_t row = 0; row < 6; ++row) {
        int16_t attr = row == 1 || row == 2 ? test_win_colour + 11 : test_win_colour + 14;
        if (row == 5) attr = 0x3F;  // the way out reads as a cyan bar
        scr_puts(TEST_WIN_X, static_cast<int16_t>(TEST_WIN_Y + row), attr, test_labels[row]);
    }
}

void test_window_close(void) { win_close(TEST_WIN_X, TEST_WIN_Y, TEST_WIN_W, TEST_WIN_H, test_save); }

void test_readout(int16_t direction, int16_t x, int16_t y, uint8_t buttons) {
    char lines[3][81];
    snprintf(lines[0], sizeof lines[0], "             X:%3d      1:%s", x, test_button_label[buttons & 1]);
    snprintf(lines[1], sizeof lines[1], "             Y:%3d      2:%s", y, test_button_label[(buttons >> 1) & 1]);
    snprintf(lines[2], sizeof lines[2], "             ");

    test_arrow_into(lines, direction);
    for (int16_t i = 0; i < 3; ++i) {
        scr_puts(TEST_WIN_X, static_cast<int16_t>(TEST_WIN_Y + 1 + i), test_win_colour + 11, lines[i]);
    }
}

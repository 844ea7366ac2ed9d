// The joystick test utility: the entry routine, the test window with its live
// readout, and the notices shown while setting up.
#ifndef JOYTEST_JOYTEST_H
#define JOYTEST_JOYTEST_H

#include <stdint.h>

// The program's entry: launch check, set-up, the test loop until a key, then
// back to the shell.  1 when the launch check fails; otherwise it returns
// only when the shell could not be started, with run_program's -1.
int joytest_main(int argc, char** argv);

// The colour that the last window opened by this module came up with (the
// inside's background); text attributes add a foreground to it.
extern uint8_t test_win_colour;

// The test window: inside at column 20, row 5, 32 wide, 6 high.
enum { TEST_WIN_X = 20, TEST_WIN_Y = 5, TEST_WIN_W = 32, TEST_WIN_H = 6 };
void test_window_open(void);
void test_window_close(void);
// Redraws the arrow, the counts and the button states from one reading.
void test_readout(int16_t direction, int16_t x, int16_t y, uint8_t buttons);
// The nine-way arrow: writes the marks of a direction code into three lines
// (the readout's lines 1 to 3), at columns 0 to 8; the lines must already be
// at least nine characters long.  A code outside 0-8 marks nothing.
void test_arrow_into(char lines[3][81], int16_t direction);

// The notices: inside at column 13, row 8, 51 wide, 6 high.  Each waits for a
// key or a mouse button and leaves the screen as it was.
enum { NOTICE_X = 13, NOTICE_Y = 8, NOTICE_W = 51, NOTICE_H = 6 };
void notice_no_data(void);
void notice_no_port(void);
// A notice of five lines, from screen row 9 on, the first yellow and the
// others light cyan; a null line stays blank.  For another program's notice
// in the same layout.
void notice_show(const char* const lines[5]);

#endif

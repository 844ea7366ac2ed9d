// The joystick setup utility: takes the stick's centre and range, lets the
// person check the directions with the new calibration, and stores it at the
// head of the suite's options file.
#ifndef JOYSETUP_JOYSETUP_H
#define JOYSETUP_JOYSETUP_H

#include <stdint.h>

#include "joystick/joystick.h"

// Exit statuses of the program.
enum { SETUP_SAVED = 0, SETUP_QUIT = 1, SETUP_NO_PORT = 2 };

// The program's entry; takes no arguments.
int setup_main(int argc, char** argv);

// Step 1 reads the stick at rest SETUP_REST_READINGS times, SETUP_PASS_MS
// apart (about half a second), for the rest of joystick/calibrate.h; step 2
// asks each end of each axis for the reach of its rule.
enum { SETUP_PASS_MS = 25, SETUP_REST_READINGS = 20 };

// The setup window: inside at column 10, row 6, 60 wide, 10 high.
enum { SETUP_WIN_X = 10, SETUP_WIN_Y = 6, SETUP_WIN_W = 60, SETUP_WIN_H = 10 };

#endif

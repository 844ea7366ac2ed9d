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

// Fewest counts the stick must travel from its centre towards each end of an
// axis for the thresholds between them to tell the directions apart.
enum { SETUP_MIN_RANGE = 20 };
// Axes whose range is too small, as bits of setup_calibrate's result.
enum { SETUP_AXIS_X = 1, SETUP_AXIS_Y = 2 };

// The calibration for a stick centred at (cx, cy) that reached x_min to x_max
// and y_min to y_max: per axis min, low, centre, high, max with the low and
// high thresholds halfway between the centre and each end.  The calibration
// is always filled in; the result has a bit set for each axis on which the
// stick went less than SETUP_MIN_RANGE counts from the centre either way.
uint8_t setup_calibrate(JoyCalibration* cal, int16_t cx, int16_t x_min, int16_t x_max, int16_t cy, int16_t y_min,
                        int16_t y_max);

// The setup window: inside at column 10, row 6, 60 wide, 10 high.
enum { SETUP_WIN_X = 10, SETUP_WIN_Y = 6, SETUP_WIN_W = 60, SETUP_WIN_H = 10 };

#endif

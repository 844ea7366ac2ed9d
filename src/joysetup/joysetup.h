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

// Counts scale with the CPU's speed, so the range the stick must cover is
// measured against the stick itself.  Step 1 reads the stick at rest
// SETUP_REST_READINGS times, SETUP_PASS_MS apart (about half a second): the
// centre is the readings' mean and the spread their highest less their
// lowest.  In step 2 each end of each axis must lie at least
// setup_need(centre, spread) counts from the centre: a quarter of the
// centre's count, no fewer than SETUP_MIN_REACH, and three times the spread,
// so that neither a stick never touched nor its jitter passes for a range.
// An end at the limit of the count (0 or JOY_MAX_POLLS) is as far as the
// port can tell, and counts as reached.
enum { SETUP_PASS_MS = 25, SETUP_REST_READINGS = 20, SETUP_MIN_REACH = 3 };
int16_t setup_need(int16_t centre, int16_t spread);

// A stick's rest as its readings come in, X first: how many, their sums,
// their lowest and their highest.  Zeroed to begin.
struct SetupRest {
    int16_t readings;
    int32_t sum[2];
    int16_t lo[2], hi[2];
};
void setup_rest_add(SetupRest* rest, int16_t x, int16_t y);
// The readings' mean, rounded to the nearest count (0 for no readings), and
// their spread, the highest less the lowest.
void setup_rest_measure(const SetupRest* rest, int16_t centre[2], int16_t spread[2]);

// Axes whose range is too small, as bits of setup_calibrate's result.
enum { SETUP_AXIS_X = 1, SETUP_AXIS_Y = 2 };

// The calibration for a stick whose rest was measured as centre[] and
// spread[] (X first) and that reached lo[] to hi[]: per axis min, low,
// centre, high, max with the low and high thresholds halfway between the
// centre and each end.  The calibration is always filled in; the result has
// a bit set for each axis with an end short of setup_need.
uint8_t setup_calibrate(JoyCalibration* cal, const int16_t centre[2], const int16_t spread[2], const int16_t lo[2],
                        const int16_t hi[2]);
// What the person is told about the axes of setup_calibrate's result (not 0).
const char* setup_small_message(uint8_t small);
// The direction codes' names: "centre", "up", ... "up-left".
extern const char* const setup_direction_names[9];

// The setup window: inside at column 10, row 6, 60 wide, 10 high.
enum { SETUP_WIN_X = 10, SETUP_WIN_Y = 6, SETUP_WIN_W = 60, SETUP_WIN_H = 10 };

#endif

// A calibration measured against the stick itself: the rest taken from
// readings, the reach each end must have from the centre, the calibration
// that fits a stick's rest and range, and the directions' names.  The setup
// and the joystick report both stand on it.
#ifndef JOYSTICK_CALIBRATE_H
#define JOYSTICK_CALIBRATE_H

#include <stdint.h>

#include "joystick/joystick.h"

// Counts scale with the CPU's speed, so the range a stick must cover is
// measured against the stick itself: its rest is the readings' mean and
// spread, their highest less their lowest.  Each end of each axis must lie
// at least cal_need(centre, spread) counts from the centre: a quarter of the
// centre's count, no fewer than CAL_MIN_REACH, and three times the spread,
// so that neither a stick never touched nor its jitter passes for a range.
// An end at the limit of the count (0 or JOY_MAX_POLLS) is as far as the
// port can tell, and counts as reached.
enum { CAL_MIN_REACH = 3 };
int16_t cal_need(int16_t centre, int16_t spread);

// A stick's rest as its readings come in, X first: how many, their sums,
// their lowest and their highest, and how many lay at the limit of the
// count (cal_rest_at_limit).  Zeroed to begin.
struct CalRest {
    int16_t readings;
    int32_t sum[2];
    int16_t lo[2], hi[2];
    int16_t at_limit;
};
void cal_rest_add(CalRest* rest, int16_t x, int16_t y);
// The readings' mean, rounded to the nearest count (0 for no readings), and
// their spread, the highest less the lowest.
void cal_rest_measure(const CalRest* rest, int16_t centre[2], int16_t spread[2]);

// A rest at the limit of the count: a reading of it within CAL_NEAR_LIMIT
// counts of JOY_MAX_POLLS on both axes, but not at it on both, which is a
// stick not plugged in.  A stick at rest reads so only where the machine
// counts polls faster than the port's one-shots can be timed (an emulator
// run at a very high speed), and its counts tell nothing of where it is.
// 1 when so.
enum { CAL_NEAR_LIMIT = 16 };
int16_t cal_rest_at_limit(const CalRest* rest);
// What the person is told about such a rest, and what to do in DOSBox.
extern const char cal_limit_message[];
extern const char cal_limit_dosbox[];

// Axes whose range is too small, as bits of cal_fit's result.
enum { CAL_AXIS_X = 1, CAL_AXIS_Y = 2 };

// The calibration for a stick whose rest was measured as centre[] and
// spread[] (X first) and that reached lo[] to hi[]: per axis min, low,
// centre, high, max with the low and high thresholds halfway between the
// centre and each end.  The calibration is always filled in; the result has
// a bit set for each axis with an end short of cal_need.
uint8_t cal_fit(JoyCalibration* cal, const int16_t centre[2], const int16_t spread[2], const int16_t lo[2],
                const int16_t hi[2]);
// Whether a calibration's values are in order on each axis: min <= low <=
// centre <= high <= max.
bool cal_ordered(const JoyCalibration* cal);
// What the person is told about the axes of cal_fit's result (not 0).
const char* cal_small_message(uint8_t small);
// The direction codes' names: "centre", "up", ... "up-left".
extern const char* const cal_direction_names[9];

#endif

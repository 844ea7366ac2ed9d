// The joystick report: a live view of the whole game port, and a measurement
// of one stick that tells what it really does in the counts a DOS game reads
// (its rest and the noise on it, where that rest lies under the saved
// calibration, how far it reaches in each direction, how round its gate is,
// and a calibration that fits it), shown on the screen and written as text.
#ifndef JOYSTAT_JOYSTAT_H
#define JOYSTAT_JOYSTAT_H

#include <stdint.h>

#include "joystick/calibrate.h"
#include "joystick/joystick.h"

// Exit statuses of the program.
enum { REPORT_WRITTEN = 0, REPORT_NOT_WRITTEN = 1, REPORT_NO_PORT = 2 };

// The program's entry; takes no arguments.
int report_main(int argc, char** argv);

// The sticks: A is the port's axes 0 and 1 with buttons 1 and 2, B its axes
// 2 and 3 with buttons 3 and 4.
enum { REPORT_STICK_A = 0, REPORT_STICK_B = 1 };

// The rest is this many readings, one every REPORT_PASS_MS: 3 seconds.
enum { REPORT_PASS_MS = 25, REPORT_REST_READINGS = 120 };

// Whether a stick is there: neither count -1 (the port itself has gone) nor
// both at the poll limit (nothing plugged in).  A measurement ends when the
// port reads as gone for REPORT_GONE_READINGS readings in a row (half a
// second); counts at the limit while it goes on are a machine too fast for
// the port as much as a stick pulled out, and are measured.
bool report_plugged(int16_t x, int16_t y);
enum { REPORT_GONE_READINGS = 20 };
// A stick is chosen for a measurement unless the live view's last
// REPORT_UNPLUGGED_PASSES readings all found it not plugged in: a machine
// too fast for the port reads a stick at the limit now and then.
enum { REPORT_UNPLUGGED_PASSES = 4 };

// The sweep's readings are kept by angle round the rest, in bins of 11.25
// degrees: the farthest reading of each.
enum { REPORT_BINS = 32 };

// A measurement as it is taken: the rest first, then the sweep round the
// edge.  Counts of one stick, X then Y.
struct ReportMeasure {
    int16_t stick;
    CalRest rest;
    int16_t centre[2], spread[2];  // the rest's mean and spread, once it is done
    int32_t sweep_readings;  // stops at INT32_MAX
    int16_t sweep_lo[2], sweep_hi[2];
    int16_t bin_x[REPORT_BINS], bin_y[REPORT_BINS];
    int32_t bin_far[REPORT_BINS];  // squared distance from the centre; -1 empty
};

void report_begin(ReportMeasure* m, int16_t stick);
void report_rest(ReportMeasure* m, int16_t x, int16_t y);
// Ends the rest: its mean becomes the centre the sweep is measured from.
void report_rest_done(ReportMeasure* m);
void report_sweep(ReportMeasure* m, int16_t x, int16_t y);

// Where the report's calibration comes from.
enum {
    REPORT_CAL_BUILT_IN = 0,  // no runeforg.opt could be opened
    REPORT_CAL_FILE = 1,      // the calibration at the head of runeforg.opt
    REPORT_CAL_SHORT = 2,     // runeforg.opt ends inside the calibration
    REPORT_CAL_UNUSABLE = 3   // runeforg.opt's values are not in order
};
struct ReportSaved {
    // The built-in calibration for REPORT_CAL_BUILT_IN and REPORT_CAL_SHORT,
    // the file's values (usable or not) for the others.
    JoyCalibration cal;
    int16_t source;
    int16_t bytes;  // of the calibration's 20, how many the file holds
};
// The source from opt_load's result, the calibration it read over the
// built-in one and how many of the calibration's bytes the file held; a
// short file's leftovers are replaced by the built-in calibration.
void report_saved_from(ReportSaved* s, int16_t loaded, uint16_t bytes);
// The calibration to classify and draw by: none for REPORT_CAL_UNUSABLE.
const JoyCalibration* report_usable(const ReportSaved* s);
// What a short or unusable file means for the calibration, as one line of at
// most REPORT_WIN_W - 2 characters (in `out` or a constant); 0 for the other
// sources.
const char* report_saved_problem(const ReportSaved* s, char* out, uint16_t size);

// Direction slots of the reach, by direction code: 1 up to 8 up-left.
enum { REPORT_DIRS = 9 };

// What the report says.
struct ReportResult {
    int16_t stick;
    int16_t rest_readings;
    int32_t sweep_readings;
    int16_t mean[2], rest_lo[2], rest_hi[2], spread[2];
    int16_t reach_lo[2], reach_hi[2];
    // Per direction code 1 to 8: the farthest reading that way, as a
    // percentage of the axes' reach from the rest (100 along an axis), and
    // its counts; -1 when the sweep went nowhere that way.
    int16_t reach[REPORT_DIRS];
    int16_t far_x[REPORT_DIRS], far_y[REPORT_DIRS];
    // The diagonals' mean reach against the axes', in per cent: about 100
    // for a round gate, 141 for a square one; -1 unless every direction
    // was reached.
    int16_t circularity;
    // The axes too small to classify (CAL_AXIS_X, CAL_AXIS_Y), by the
    // calibration rule round the rest's mean; 0 when the range will do.
    uint8_t small;
    // The setup's calibration round the rest's mean, each threshold at
    // least three spreads of the rest away from it.
    JoyCalibration suggested;
    ReportSaved saved;
    // Where the rest lies under the saved calibration (stick A only; stick
    // B has none): a direction code, JOY_NO_PORT for no region or no
    // usable calibration.
    uint8_t rest_direction;
    // The axes (CAL_AXIS_X, CAL_AXIS_Y) whose rest spread reaches as far
    // as the setup asks an end to lie from the centre: the stick moved while
    // it was to rest, and the measurement says little.
    uint8_t rest_moved;
    // 1 when the rest lies at the limit of the count (cal_rest_at_limit):
    // the machine counts too fast for the port, and no count says much.
    int16_t rest_at_limit;
};

void report_result(const ReportMeasure* m, const ReportSaved* saved, ReportResult* r);

// The report as text: one fact a line ("rest.x.mean 251"), then the same as
// sentences, each line ended by `eol`.  Returns the length written (at most
// size - 1, with a NUL after it).  The longest report, every count at the
// width of its widest value and every line in the longer of its two forms,
// is about 1,800 bytes with CR LF line ends.
enum { REPORT_TEXT_MAX = 2560 };
uint16_t report_text(const ReportResult* r, const char* eol, char* out, uint16_t size);

// ---------------------------------------------------------------------------
// The program's one window: inside at column 3, row 2, 74 wide and 20 high;
// the live view, the measurement's steps and the report take turns in it.
enum { REPORT_WIN_X = 3, REPORT_WIN_Y = 2, REPORT_WIN_W = 74, REPORT_WIN_H = 20 };
// Rows of the inside.
enum { REPORT_ROW_TITLE = 0, REPORT_ROW_WRITTEN = 17, REPORT_ROW_WRITE = 18, REPORT_ROW_KEYS = 19 };

void report_window_open(void);
void report_window_close(void);
// Row `row` of the inside blanked and `text` written from its second column
// in foreground `fg`.
void report_line(int16_t row, int16_t fg, const char* text);
// The inside blanked and a title on its first row.
void report_clear(const char* title);

// A stick's plot: a grid of REPORT_PLOT_W x REPORT_PLOT_H cells with its
// top-left cell at inside column, row, spanning counts 0 to twice the
// calibration's centre on each axis, the calibration's thresholds drawn as
// lines, and a mark at (x, y) (none for a count of -1 or an axis with
// nothing plugged in).  Without a calibration (0) the grid spans the
// built-in one's counts and has no lines.  With `trail` the cells the stick has been in stay
// marked: REPORT_PLOT_W x REPORT_PLOT_H bytes the caller zeroes first.
enum { REPORT_PLOT_W = 21, REPORT_PLOT_H = 9 };
void report_plot(int16_t column, int16_t row, int16_t x, int16_t y, const JoyCalibration* cal, uint8_t* trail);

// The live view from one reading of the whole port.
void report_live(const int16_t counts[JOY_AXES], int16_t buttons, const ReportSaved* saved);
// The live view's line that says what the port follows (pc_stick_source).
void report_source(const char* text);
// The report in the window.
void report_show(const ReportResult* r);
// The report's key line.  `last` is the file the save dialog last wrote in
// this run ("" for none): the dialog offers that name again and writes over
// that file without asking, and the screen says so.
void report_write_keys(const char* last);

#endif

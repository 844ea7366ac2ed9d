// The joystick module: the game-port reader, the calibration and the nine-way
// direction classification, the suite's options file and the two setup
// routines built on them.
#ifndef JOYSTICK_JOYSTICK_H
#define JOYSTICK_JOYSTICK_H

#include <stdint.h>

// ---------------------------------------------------------------------------
// Game port.  Counts are polls of port 0x201 during which the axis one-shot
// was still running, 0 to 768; buttons bit 0 = button 1 held, bit 1 = button 2
// held.  All three are -1 when no game port answers.
enum { JOY_PORT = 0x201, JOY_MAX_POLLS = 0x300 };

void joy_read(int16_t* x, int16_t* y, int16_t* buttons);

// The whole port in one reading, with the same timing loop and poll limit as
// joy_read: counts[0] and counts[1] are stick A's X and Y, counts[2] and
// counts[3] stick B's, each 0 to 768 (768 for an axis with nothing plugged
// in); buttons bit 0 to bit 3 are buttons 1 to 4 held (1 and 2 on stick A, 3
// and 4 on stick B).  The loop ends once all four one-shots have dropped.
// Everything is -1 when no game port answers.
enum { JOY_AXES = 4 };
void joy_read_port(int16_t counts[JOY_AXES], int16_t* buttons);

// ---------------------------------------------------------------------------
// Calibration: five thresholds per axis in count units.  A small X is left,
// a small Y is up.  This is also the first 20 bytes of the options file.
struct JoyCalibration {
    int16_t x_min;
    int16_t x_low;
    int16_t x_centre;
    int16_t x_high;
    int16_t x_max;
    int16_t y_min;
    int16_t y_low;
    int16_t y_centre;
    int16_t y_high;
    int16_t y_max;
};

// Direction codes: 0 centre, 1 to 8 clockwise from up, 255 no game port.
enum {
    JOY_CENTRE = 0,
    JOY_UP = 1,
    JOY_UP_RIGHT = 2,
    JOY_RIGHT = 3,
    JOY_DOWN_RIGHT = 4,
    JOY_DOWN = 5,
    JOY_DOWN_LEFT = 6,
    JOY_LEFT = 7,
    JOY_UP_LEFT = 8,
    JOY_NO_PORT = 255
};

// The calibration used when no options file can be read: 0, 125, 250, 375,
// 500 on both axes.
void joy_default_calibration(JoyCalibration* cal);

// Takes a reading of its own and classifies it.  The direction is written
// only when the reading lies in a region or shows no port; the buttons are
// always overwritten with the reading's buttons.
void joy_direction(uint8_t* direction, int16_t* buttons, const JoyCalibration* cal);
// The same classification of counts already taken: the direction of (x, y),
// written under the same rule (left as it was for a reading in no region).
void joy_classify(uint8_t* direction, int16_t x, int16_t y, const JoyCalibration* cal);

// ---------------------------------------------------------------------------
// The suite's options file "runeforg.opt": one record, its raw memory image,
// integers little-endian.  The joystick module owns only the calibration; the
// rest is carried whole for the other programs of the suite.
enum { OPT_RECORD_BYTES = 492, OPT_SUITE_BYTES = 472 };

struct OptionsRecord {
    JoyCalibration calibration;
    uint8_t suite_settings[OPT_SUITE_BYTES];
};

static_assert(sizeof(JoyCalibration) == 20, "the calibration is ten 16-bit integers");
static_assert(sizeof(OptionsRecord) == OPT_RECORD_BYTES, "the options file holds exactly one 492-byte record");

extern const char opt_file_name[];  // "runeforg.opt"
extern const char opt_temp_name[];  // where opt_save writes before replacing it

// 1 when the file could be opened (whatever its length: bytes past a short
// file's end keep what the record held), 0 when not (record untouched).
int16_t opt_load(OptionsRecord* rec);
// 1 when the whole record is in the file, 0 when not; on failure the file
// that was there before is left as it was.
int16_t opt_save(const OptionsRecord* rec);

// 1 when a game port answered, 0 when none did.  Set by joy_check_setup.
extern uint8_t joy_present;

// Probes the port; with a port, loads the options and, when there are none,
// runs "joysetup.exe", waits for it and loads once more.  A setup that could
// not be started (or ended at once) is reported in a message box, which
// waits for a key or a click.  1 when a game port
// answered (whether or not calibration data was found), 0 when none did.
uint8_t joy_check_setup(OptionsRecord* rec);

// Waits until no joystick button is held (or there is no port), reading the
// port every 5 ms; always at least one reading and one pause.
void joy_wait_release(void);

#endif

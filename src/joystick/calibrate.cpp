// A calibration measured against the stick: the rest from its readings, the
// reach each end must have from the centre, the thresholds halfway between
// the centre and each end, the words for a range too small to classify, and
// the directions' names.
#include <string.h>

#include "joystick/calibrate.h"

const char* const cal_direction_names[9] = {
    "centre", "up", "up-right", "right", "down-right", "down", "down-left", "left", "up-left",
};

int16_t cal_need(int16_t centre, int16_t spread) {
    int16_t need = static_cast<int16_t>(centre / 4);
    if (need < CAL_MIN_REACH) need = CAL_MIN_REACH;
    if (spread * 3 > need) need = static_cast<int16_t>(spread * 3);
    return need;
}

void cal_rest_add(CalRest* rest, int16_t x, int16_t y) {
    int16_t v[2] = {x, y};
    for (int i = 0; i < 2; ++i) {
        if (rest->readings == 0 || v[i] < rest->lo[i]) rest->lo[i] = v[i];
        if (rest->readings == 0 || v[i] > rest->hi[i]) rest->hi[i] = v[i];
        rest->sum[i] += v[i];
    }
    const int16_t near = JOY_MAX_POLLS - CAL_NEAR_LIMIT;
    if (x >= near && y >= near && (x < JOY_MAX_POLLS || y < JOY_MAX_POLLS)) ++rest->at_limit;
    ++rest->readings;
}

void cal_rest_measure(const CalRest* rest, int16_t centre[2], int16_t spread[2]) {
    int32_t n = rest->readings;
    for (int i = 0; i < 2; ++i) {
        // Counts are never negative, so adding half rounds to the nearest.
        centre[i] = static_cast<int16_t>(n > 0 ? (rest->sum[i] + n / 2) / n : 0);
        spread[i] = static_cast<int16_t>(rest->hi[i] - rest->lo[i]);
    }
}

const char cal_limit_message[] = "Counts at their limit: this machine counts too fast for the game port.";
const char cal_limit_dosbox[] = "In DOSBox: lower its cycles.";

int16_t cal_rest_at_limit(const CalRest* rest) { return rest->at_limit > 0; }

uint8_t cal_fit(JoyCalibration* cal, const int16_t centre[2], const int16_t spread[2], const int16_t lo[2],
                        const int16_t hi[2]) {
    int16_t fields[10];  // the calibration's layout: five an axis, X first
    uint8_t small = 0;
    for (int i = 0; i < 2; ++i) {
        int16_t* f = fields + 5 * i;
        int16_t c = centre[i];
        f[0] = lo[i];
        f[1] = static_cast<int16_t>(lo[i] + (c - lo[i]) / 2);
        f[2] = c;
        f[3] = static_cast<int16_t>(c + (hi[i] - c) / 2);
        f[4] = hi[i];
        int16_t need = cal_need(c, spread[i]);
        bool low_end = c - lo[i] >= need || lo[i] <= 0;
        bool high_end = hi[i] - c >= need || hi[i] >= JOY_MAX_POLLS;
        if (!low_end || !high_end) small |= i == 0 ? CAL_AXIS_X : CAL_AXIS_Y;
    }
    memcpy(cal, fields, sizeof fields);
    return small;
}

bool cal_ordered(const JoyCalibration* cal) {
    int16_t fields[10];
    memcpy(fields, cal, sizeof fields);
    for (int i = 0; i < 10; ++i) {
        if (i % 5 != 4 && fields[i] > fields[i + 1]) return false;
    }
    return true;
}

const char* cal_small_message(uint8_t small) {
    if (small == CAL_AXIS_X) return "The X range (left and right) is too small to classify!";
    if (small == CAL_AXIS_Y) return "The Y range (up and down) is too small to classify!";
    return "The X and the Y range are too small to classify!";
}

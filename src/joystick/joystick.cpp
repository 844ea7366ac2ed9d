#include "joystick/joystick.h"

#include "platform/platform.h"

void joy_read(int16_t* x, int16_t* y, int16_t* buttons) {
    *x = -1;
    *y = -1;
    *buttons = -1;
    uint8_t value = port_in(JOY_PORT);
    if (value == 0xFF) return;  // no game port: every line floats high

    int16_t x_count = 0;
    int16_t y_count = 0;
    // The count is polls, not time: an interrupt in the middle would
    // stretch it, so the loop runs with interrupts masked.
    irq_disable();
    port_out(JOY_PORT, value);  // any write fires the one-shots
    for (uint16_t left = JOY_MAX_POLLS; left != 0; --left) {
        value = port_in(JOY_PORT);
        if (value & 0x01) ++x_count;
        if (value & 0x02) ++y_count;
        if ((value & 0x03) == 0) break;
    }
    *x = x_count;
    *y = y_count;
    // Button lines read 0 while held.
    *buttons = static_cast<int16_t>((~value >> 4) & 0x03);
    irq_enable();
}

void joy_read_port(int16_t counts[JOY_AXES], int16_t* buttons) {
    for (int i = 0; i < JOY_AXES; ++i) counts[i] = -1;
    *buttons = -1;
    uint8_t value = port_in(JOY_PORT);
    if (value == 0xFF) return;

    int16_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    irq_disable();
    port_out(JOY_PORT, value);
    for (uint16_t left = JOY_MAX_POLLS; left != 0; --left) {
        value = port_in(JOY_PORT);
        if (value & 0x01) ++c0;
        if (value & 0x02) ++c1;
        if (value & 0x04) ++c2;
        if (value & 0x08) ++c3;
        if ((value & 0x0F) == 0) break;
    }
    counts[0] = c0;
    counts[1] = c1;
    counts[2] = c2;
    counts[3] = c3;
    *buttons = static_cast<int16_t>((~value >> 4) & 0x0F);
    irq_enable();
}

static void joy_default_axis(int16_t min, int16_t max, int16_t* low, int16_t* centre, int16_t* high) {
    *centre = static_cast<int16_t>(min + (max - min) / 2);
    *low = static_cast<int16_t>(min + (*centre - min) / 2);
    *high = static_cast<int16_t>(*centre + (max - *centre) / 2);
}

void joy_default_calibration(JoyCalibration* cal) {
    cal->x_min = 0;
    cal->y_min = 0;
    cal->x_max = 500;
    cal->y_max = 500;
    joy_default_axis(cal->x_min, cal->x_max, &cal->x_low, &cal->x_centre, &cal->x_high);
    joy_default_axis(cal->y_min, cal->y_max, &cal->y_low, &cal->y_centre, &cal->y_high);
}

void joy_direction(uint8_t* direction, int16_t* buttons, const JoyCalibration* cal) {
    int16_t x, y, b;
    joy_read(&x, &y, &b);
    if (x == -1 && y == -1) {
        *direction = JOY_NO_PORT;
        *buttons = -1;
        return;
    }
    joy_classify(direction, x, y, cal);
    *buttons = b;
}

void joy_classify(uint8_t* direction, int16_t x, int16_t y, const JoyCalibration* cal) {
    // Regions are tested in code order and a later one overrides an earlier
    // one, so a reading on a shared edge goes to the higher code.
    bool top = y <= cal->y_low;
    bool middle_row = cal->y_low <= y && y <= cal->y_high;
    bool bottom = y >= cal->y_high;
    bool middle_column = cal->x_low <= x && x <= cal->x_high;
    bool right = x >= cal->x_high;
    bool left_bounded = cal->x_min <= x && x <= cal->x_low;
    bool left = x <= cal->x_low;

    if (middle_row && middle_column) *direction = JOY_CENTRE;
    if (top && middle_column) *direction = JOY_UP;
    if (top && right) *direction = JOY_UP_RIGHT;
    if (middle_row && right) *direction = JOY_RIGHT;
    if (bottom && right) *direction = JOY_DOWN_RIGHT;
    if (bottom && middle_column) *direction = JOY_DOWN;
    if (bottom && left_bounded) *direction = JOY_DOWN_LEFT;
    if (middle_row && left_bounded) *direction = JOY_LEFT;
    if (top && left) *direction = JOY_UP_LEFT;
}

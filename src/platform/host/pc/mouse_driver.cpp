/*
 * Answers the mouse interrupt from state held in the driver object. The input side sets position
 * and buttons through move_to() and set_buttons(), and call() lets the program read or change that
 * state through registers. Each change of position or range ends in clamp(), so the pointer stays
 * inside the range in force.
 */
#include "platform/host/pc/mouse_driver.h"

#include <utility>

namespace host {

void MouseDriver::reset() {
    min_x_ = 0;
    max_x_ = 639;
    min_y_ = 0;
    max_y_ = 199;
    x_ = 320;
    y_ = 100;
    hide_level_ = -1;
}

void MouseDriver::clamp() {
    if (x_ < min_x_) x_ = min_x_;
    if (x_ > max_x_) x_ = max_x_;
    if (y_ < min_y_) y_ = min_y_;
    if (y_ > max_y_) y_ = max_y_;
}

void MouseDriver::move_to(int x, int y) {
    x_ = x;
    y_ = y;
    clamp();
}

// Services 7 and 8: CX and DX are the bounds, swapped when reversed; the
// pointer is pulled inside at once.
void MouseDriver::set_range(const MouseRegs& r, int& low, int& high) {
    low = static_cast<int16_t>(r.cx);
    high = static_cast<int16_t>(r.dx);
    // CX=600 and DX=100 give the range 100 to 600, and a pointer at 50 then moves to 100.
    if (high < low) std::swap(low, high);
    clamp();
}

void MouseDriver::call(MouseRegs& r) {
    if (!installed) return;
    switch (r.ax) {
    case MOUSE_RESET:
        reset();
        r.ax = reset_answer;
        r.bx = 3;
        break;
    case MOUSE_SHOW:
        // Hides nest: after a reset (-1) and one hide (-2), two shows are needed. Shows beyond 0
        // are not saved up.
        if (hide_level_ < 0) ++hide_level_;
        break;
    case MOUSE_HIDE:
        --hide_level_;
        break;
    case MOUSE_STATUS:
        r.bx = buttons_;
        r.cx = static_cast<uint16_t>(x_);
        r.dx = static_cast<uint16_t>(y_);
        break;
    case MOUSE_SET_POSITION:
        // Read as signed, so 0xFFFF is -1 and ends at the lower bound.
        x_ = static_cast<int16_t>(r.cx);
        y_ = static_cast<int16_t>(r.dx);
        clamp();
        break;
    case MOUSE_X_RANGE:
        set_range(r, min_x_, max_x_);
        break;
    case MOUSE_Y_RANGE:
        set_range(r, min_y_, max_y_);
        break;
    default:
        break;
    }
}

}  // namespace host

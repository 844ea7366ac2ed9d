/*
 * Answers mouse calls, chosen by AX, in the caller's own registers. Position, ranges and hide
 * level persist between calls. Whatever moves the pointer or sets a range finishes with clamp(),
 * leaving the pointer inside both ranges.
 */
#include "platform/host/mouse_driver.h"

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

void MouseDriver::call(MouseRegs& r) {
    // AX keeps its 0 after a reset call, so no answer is given.
    if (!installed) return;
    switch (r.ax) {
    case 0:
        reset();
        r.ax = reset_answer;
        r.bx = 3;
        break;
    case 1:
        // Stops at 0: a reset (-1) and two hides (-3) need three shows.
        if (hide_level_ < 0) ++hide_level_;
        break;
    case 2:
        --hide_level_;
        break;
    case 3:
        r.bx = buttons_;
        r.cx = static_cast<uint16_t>(x_);
        r.dx = static_cast<uint16_t>(y_);
        break;
    case 4:
        // Read as signed: 0xFFFF is -1 and clamps to the low end.
        x_ = static_cast<int16_t>(r.cx);
        y_ = static_cast<int16_t>(r.dx);
        clamp();
        break;
    case 7: {
        int lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
        if (hi < lo) std::swap(lo, hi);
        min_x_ = lo;
        max_x_ = hi;
        clamp();
        break;
    }
    case 8: {
        int lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
        if (hi < lo) std::swap(lo, hi);
        min_y_ = lo;
        max_y_ = hi;
        clamp();
        break;
    }
    default:
        break;
    }
}

}  // namespace host

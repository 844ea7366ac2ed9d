// The mouse driver of the emulated PC, answering interrupt 0x33 services 0, 1,
// 2, 3, 4, 7 and 8 as a DOS driver does in 80x25 text mode: a virtual screen
// of 640x200 pixels, 8x8 pixels a cell.  The cursor is only a flag here: it is
// drawn by whatever presents the screen, never written into video memory.
#ifndef HOST_MOUSE_DRIVER_H
#define HOST_MOUSE_DRIVER_H

#include <cstdint>

#include "platform/codes.h"
#include "platform/platform.h"

namespace host {

class MouseDriver {
public:
    enum : uint16_t { LEFT = MOUSE_LEFT, RIGHT = MOUSE_RIGHT, MIDDLE = MOUSE_MIDDLE };

    // Whether a pointing device and its driver are there.  Without one the
    // interrupt changes no register, so service 0 answers 0.
    bool installed = true;
    // What an installed driver answers the reset with in AX; a driver that
    // answers neither 0xFFFF nor 0 can be stood in for with another value.
    uint16_t reset_answer = 0xFFFF;

    void call(MouseRegs& regs);

    // Input side: where the pointing device has put the pointer, in pixels
    // (clamped to the range in force), and which buttons are held.
    void move_to(int x, int y);
    void set_buttons(uint16_t buttons) { buttons_ = buttons; }

    int x() const { return x_; }
    int y() const { return y_; }
    uint16_t buttons() const { return buttons_; }
    bool cursor_shown() const { return installed && hide_level_ == 0; }
    int min_x() const { return min_x_; }
    int max_x() const { return max_x_; }
    int min_y() const { return min_y_; }
    int max_y() const { return max_y_; }

private:
    void reset();
    void clamp();
    void set_range(const MouseRegs& r, int& low, int& high);

    int x_ = 320, y_ = 100;
    uint16_t buttons_ = 0;
    int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
    int hide_level_ = -1;  // the cursor shows at 0; a reset leaves it at -1
};

}  // namespace host

#endif

// The game port fed from the browser's Gamepad API: the first connected pad,
// looked at whenever the program fires the port, so pads plugged in or
// pulled out later are followed.  Axis 0 is X and axis 1 is Y, a value v of
// -1..1 becoming the count 250 + v * 250, truncated toward zero (0 full left
// or up, 250 centred, 500 full right or down, as on the terminal); buttons 0
// and 1 are buttons 1 and 2.  Stick B is a second connected pad's axes 0
// and 1 and buttons 0 and 1 while there is one, else the first pad's axes 2
// and 3 (the standard mapping's right stick) and buttons 2 and 3 (the port's
// buttons 3 and 4).  While no pad is connected the page's
// "demo stick" switch puts the demo stick on the port; otherwise the port
// reads as empty.  The page is told which pad it shows.
#ifndef WEB_GAMEPAD_H
#define WEB_GAMEPAD_H

#include "platform/host/pc/game_port.h"
#include "platform/host/sticks/stick_demo.h"

namespace web {

int pad_axis_to_count(double value);

class Gamepad {
public:
    // Sets the port from the pad, the demo stick or nothing; `now_ms` is a
    // monotonic clock.
    void update(host::GamePort& port, double now_ms);

private:
    host::DemoStick demo_;
};

}  // namespace web

#endif

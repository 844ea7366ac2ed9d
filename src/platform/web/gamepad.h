// The game port fed from the browser's Gamepad API: the first connected pad,
// looked at when the front end says (whenever the program starts using the
// port after a wait, or asks what the port follows), so pads plugged in or
// pulled out later are followed.  Axis 0 is X and axis 1 is Y, a value v
// of -1..1 becoming the count 250 + v * 250, truncated toward zero (0 full
// left or up, 250 centred, 500 full right or down, as on the terminal);
// buttons 0 and 1 are buttons 1 and 2.  Stick B is the pad's own second
// stick: axes 2 and 3 with buttons 2 and 3 (the port's buttons 3 and 4) of
// a pad with the browser's standard mapping (its right stick, its west and
// north buttons), or of a pad of another mapping that has exactly four
// axes.  Only a first pad without one gives stick B to a second connected
// pad's axes 0 and 1 and buttons 0 and 1; with neither, stick B is not
// plugged in.  While no pad is connected the page's "demo stick" switch
// puts the demo stick on the port; otherwise the port reads as empty.  The
// page's pad line names the pad and whether its layout is known, and the
// port's source (pc_stick_source) names it too.
#ifndef WEB_GAMEPAD_H
#define WEB_GAMEPAD_H

#include <string>

#include "platform/host/pc/game_port.h"
#include "platform/host/sticks/stick_demo.h"

namespace web {

int pad_axis_to_count(double value);

// What the page read of the pads: `found` bit 0 with a first pad, bit 2
// with a second pad; the first pad's axes 0 to 3 in axes[0..3] and its
// buttons 0 to 3 as the bits of buttons[0], the second pad's axes 0 and 1
// in axes[4..5] and its buttons 0 and 1 in buttons[1]; the first pad's
// number of axes, whether its mapping is "standard", and both pads' ids.
struct PadReading {
    int found = 0;
    double axes[6] = {0, 0, 0, 0, 0, 0};
    int buttons[2] = {0, 0};
    int axes_count = 0;
    int standard = 0;
    char name[64] = "";
    char second_name[64] = "";
};

// What the port follows before any program has used it, when no pad has
// been looked for yet.
inline constexpr char kPadNotSeenText[] = "pad: press one of its buttons once a program uses the port";

// The pad line while no pad is connected.
inline constexpr char kNoPadLine[] = "No gamepad connected";

class Gamepad {
public:
    // Sets the port from the pad, the demo stick or nothing; `now_ms` is a
    // monotonic clock.
    void update(host::GamePort& port, double now_ms);
    // The same from what was read: the pad when one is connected, else the
    // demo stick while `demo_on`, else nothing.
    void feed(host::GamePort& port, const PadReading& pad, bool demo_on, double now_ms);
    // A program starts: the demo stick plays its cycle from the start for it,
    // as each program on the terminal sees it.
    void program_started() { demo_.restart(); }
    // What the program asks of a stick (stick_ask), for the demo stick.
    void ask(int stick, int move) { demo_.ask(stick, move); }
    // The program has left the port alone: the browser may stop sampling
    // pads until they are asked for again.
    static void rest();
    // The page's pad line as of the last reading.
    const std::string& pad_line() const { return line_; }

private:
    host::DemoStick demo_;
    std::string line_ = kNoPadLine;
};

}  // namespace web

#endif

// The demo stick: moves through all nine directions, gliding from one to the
// next, and presses and releases both buttons, so the test shows live motion
// on a machine without a joystick.  Its position is a function of time.
//
// Its second stick (stick B) circles on its own: round the edge of a round
// gate clockwise from up, through the eight directions at the full radius
// of 250 counts (the diagonals at 250 +- 177), gliding straight from one to
// the next, one lap every 8 x kStepBMs; button 3 is held on the way from up
// to right and button 4 on the way from down to left.
#ifndef HOST_STICK_DEMO_H
#define HOST_STICK_DEMO_H

#include "platform/host/sticks/stick.h"

namespace host {

class DemoStick : public Stick {
public:
    // The time one direction takes: a glide there, then a hold.
    static constexpr uint64_t kStepMs = 900;
    static constexpr uint64_t kGlideMs = 300;

    struct State {
        int x, y;
        unsigned buttons;
    };
    // Where the stick is `ms` after it started.
    static State at(uint64_t ms);

    // Stick B: the time from one direction to the next, and where it is
    // `ms` after the start (buttons: bit 0 for button 3, bit 1 for 4).
    static constexpr uint64_t kStepBMs = 450;
    static State second_at(uint64_t ms);

    void update(GamePort& port, uint64_t now_ms) override;

private:
    bool started_ = false;
    uint64_t start_ms_ = 0;
};

}  // namespace host

#endif

// The demo stick: moves through all nine directions, gliding from one to the
// next, and presses and releases both buttons, so the test shows live motion
// on a machine without a joystick.  Its position is a function of time.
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

    void update(GamePort& port, uint64_t now_ms) override;

private:
    bool started_ = false;
    uint64_t start_ms_ = 0;
};

}  // namespace host

#endif

/*
 * Keeps one move and its start time for each of two sticks; asking only records the move, and the
 * next update starts its clock.
 */
#include "platform/host/sticks/stick_demo.h"

#include "platform/codes.h"
#include "platform/common/demo_stick.h"

namespace host {

void DemoStick::ask(int stick, int move) {
    if (stick < 0 || stick > 1) return;
    doing_[stick].move = move;
    // Asking for the move already playing restarts it too.
    doing_[stick].started = false;
}

void DemoStick::restart() {
    for (Doing& d : doing_) d = Doing();
}

void DemoStick::update(GamePort& port, uint64_t now_ms) {
    DemoStickState s[2];
    for (int i = 0; i < 2; ++i) {
        Doing& d = doing_[i];
        if (!d.started) {
            d.started = true;
            d.since_ms = now_ms;
        }
        // Started at 5000, an update at 5040 passes 40.
        s[i] = demo_stick_doing(static_cast<int16_t>(i), static_cast<int16_t>(d.move), now_ms - d.since_ms);
    }
    port.set_stick(s[0].x, s[0].y, s[0].buttons);
    port.set_stick_b(s[1].x, s[1].y, s[1].buttons);
}

}  // namespace host

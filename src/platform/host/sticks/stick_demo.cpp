/*
 * Plays both demo sticks into the game port from one elapsed time, keeping them in step.
 */
#include "platform/host/sticks/stick_demo.h"

#include "platform/common/demo_stick.h"

namespace host {

void DemoStick::update(GamePort& port, uint64_t now_ms) {
    // The first update's clock becomes time 0.
    if (!started_) {
        started_ = true;
        start_ms_ = now_ms;
    }
    DemoStickState a = demo_stick_at(now_ms - start_ms_);
    port.set_stick(a.x, a.y, a.buttons);
    DemoStickState b = demo_stick_b_at(now_ms - start_ms_);
    port.set_stick_b(b.x, b.y, b.buttons);
}

}  // namespace host

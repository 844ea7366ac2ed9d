// The demo stick on the emulated game port: the cycle of
// platform/common/demo_stick.h on stick A and its circling second stick on
// stick B, played from their start from the first update on, so each program
// that follows the demo sees it from its start.
#ifndef HOST_STICK_DEMO_H
#define HOST_STICK_DEMO_H

#include "platform/host/sticks/stick.h"

namespace host {

class DemoStick : public Stick {
public:
    void update(GamePort& port, uint64_t now_ms) override;
    std::string source() const override { return "demo stick"; }
    // The next update starts the cycle again.
    void restart() { started_ = false; }

private:
    bool started_ = false;
    uint64_t start_ms_ = 0;
};

}  // namespace host

#endif

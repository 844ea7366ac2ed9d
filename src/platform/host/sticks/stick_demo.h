// The demo stick on the emulated game port: the moves of
// platform/common/demo_stick.h on sticks A and B, each move played from the
// first update after it was asked for; a fresh demo stick plays STICK_ANY on
// both from its first update on, so each program that follows the demo sees
// it from its start.
#ifndef HOST_STICK_DEMO_H
#define HOST_STICK_DEMO_H

#include "platform/host/sticks/stick.h"

namespace host {

class DemoStick : public Stick {
public:
    void update(GamePort& port, uint64_t now_ms) override;
    std::string source() const override { return "demo stick"; }
    void ask(int stick, int move) override;
    // Both sticks back to STICK_ANY from the next update on.
    void restart();

private:
    struct Doing {
        int move = 0;  // STICK_ANY
        bool started = false;
        uint64_t since_ms = 0;
    };
    Doing doing_[2];
};

}  // namespace host

#endif

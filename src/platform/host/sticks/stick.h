// Joysticks from the real world, feeding the emulated game port.
//
// Axis 0 is X and axis 1 is Y; button 0 is button 1 and button 1 is button 2.
// An axis value (-32767..32767; -32768 counts as -32767) becomes the count
// 250 + v * 250 / 32767, truncated toward zero: 0 full left or up, 250 centred,
// 500 full right or down.
#ifndef HOST_STICK_H
#define HOST_STICK_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/pc/game_port.h"

namespace host {

int axis_to_count(int value);

class Stick {
public:
    virtual ~Stick() = default;
    // A descriptor that becomes readable when the stick has news, or -1 when
    // the stick must simply be updated now and then.
    virtual int wait_fd() const { return -1; }
    // Whether update() must also run now and then while wait_fd() stays
    // quiet: a stick read by polling, or one that moves by itself.
    virtual bool needs_timed_updates() const { return wait_fd() < 0; }
    // Takes in what happened since the last update and sets the port;
    // `now_ms` is a monotonic clock.
    virtual void update(GamePort& port, uint64_t now_ms) = 0;
    // What the port follows, in words for the person at the screen: a
    // pad's name, "demo stick", a js_event file, or that there is no pad.
    // As of the last update.
    virtual std::string source() const = 0;
    // What the program asks the person to do with stick 0 (A) or 1 (B), a
    // STICK_* move of codes.h (stick_ask): a real stick takes no notice.
    virtual void ask(int stick, int move) { (void)stick, (void)move; }
};

// No stick: the port reads 0xFF.
class NoStick : public Stick {
public:
    bool needs_timed_updates() const override { return false; }
    void update(GamePort& port, uint64_t) override { port.detach(); }
    std::string source() const override { return kNoPadText; }
};

// The stick that RF_JOYSTICK names: unset or "auto" the first SDL joystick
// (hot-plugged; `fallback` stands in while none is plugged in, when given),
// "none", "demo", or the path of a js_event stream.  `error` says why a
// named device could not be opened (the port then reads 0xFF).
std::unique_ptr<Stick> make_stick(const char* setting, const char* fallback, std::string& error);

}  // namespace host

#endif

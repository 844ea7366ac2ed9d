// The first joystick that SDL2's joystick subsystem finds (no video),
// hot-plugged: the port answers from the moment one is plugged in and reads
// 0xFF once it is unplugged, or follows the fallback stick while none is.
#ifndef HOST_STICK_SDL_H
#define HOST_STICK_SDL_H

#include <memory>

#include "platform/host/sticks/stick.h"

struct _SDL_Joystick;

namespace host {

class SdlStick : public Stick {
public:
    explicit SdlStick(std::unique_ptr<Stick> fallback = nullptr) : fallback_(std::move(fallback)) {}
    ~SdlStick() override;
    // False when SDL's joystick subsystem cannot start.
    bool start();
    void update(GamePort& port, uint64_t now_ms) override;
    bool has_stick() const { return joystick_ != nullptr; }

private:
    // While no joystick is there: the fallback stick, or an empty port.
    void stand_in(GamePort& port, uint64_t now_ms);

    bool started_ = false;
    _SDL_Joystick* joystick_ = nullptr;
    std::unique_ptr<Stick> fallback_;
};

}  // namespace host

#endif

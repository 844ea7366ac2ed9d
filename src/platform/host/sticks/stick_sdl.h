// The first joystick that SDL2's joystick subsystem finds (no video),
// hot-plugged: the port answers from the moment one is plugged in and reads
// 0xFF once it is unplugged, or follows the fallback stick while none is.
// SDL2 is loaded when start() is called, not before.
// Its axes 0 and 1 and buttons 0 and 1 are stick A.  Stick B is a second
// joystick's axes 0 and 1 and buttons 0 and 1 while one is plugged in, else
// the first joystick's axes 2 and 3 and buttons 2 and 3 when it has them;
// with neither, stick B is not plugged in.
#ifndef HOST_STICK_SDL_H
#define HOST_STICK_SDL_H

#include <memory>
#include <string>

#include "platform/host/sticks/stick.h"

struct _SDL_Joystick;

namespace host {

struct SdlLibrary;  // SDL2's routines, once loaded

class SdlStick : public Stick {
public:
    explicit SdlStick(std::unique_ptr<Stick> fallback = nullptr) : fallback_(std::move(fallback)) {}
    ~SdlStick() override;
    // Loads SDL2 and starts its joystick subsystem; false, with `error`
    // saying why, when either fails (the fallback then stands in).
    bool start(std::string& error);
    void update(GamePort& port, uint64_t now_ms) override;
    bool has_stick() const { return joystick_ != nullptr; }

private:
    // While no joystick is there: the fallback stick, or an empty port.
    void stand_in(GamePort& port, uint64_t now_ms);

    const SdlLibrary* sdl_ = nullptr;  // loaded, its joystick subsystem started
    _SDL_Joystick* joystick_ = nullptr;
    _SDL_Joystick* second_ = nullptr;  // stick B, while a second one is there
    std::unique_ptr<Stick> fallback_;
};

}  // namespace host

#endif

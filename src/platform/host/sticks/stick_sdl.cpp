#include "platform/host/sticks/stick_sdl.h"

#include <SDL.h>

namespace host {

SdlStick::~SdlStick() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlStick::start() {
    // The terminal front end owns the signals; SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // Read by hand after each update: no event queue to fill up.
    SDL_JoystickEventState(SDL_IGNORE);
    started_ = true;
    return true;
}

void SdlStick::stand_in(GamePort& port, uint64_t now_ms) {
    if (fallback_) fallback_->update(port, now_ms);
    else port.detach();
}

void SdlStick::update(GamePort& port, uint64_t now_ms) {
    if (!started_) return stand_in(port, now_ms);
    SDL_JoystickUpdate();  // reads the devices and looks for new ones
    if (joystick_ && !SDL_JoystickGetAttached(joystick_)) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }
    if (!joystick_ && SDL_NumJoysticks() > 0) {
        joystick_ = SDL_JoystickOpen(0);
        if (joystick_) SDL_JoystickUpdate();
    }
    if (!joystick_) return stand_in(port, now_ms);
    int x = SDL_JoystickNumAxes(joystick_) > 0 ? SDL_JoystickGetAxis(joystick_, 0) : 0;
    int y = SDL_JoystickNumAxes(joystick_) > 1 ? SDL_JoystickGetAxis(joystick_, 1) : 0;
    unsigned buttons = 0;
    int nbuttons = SDL_JoystickNumButtons(joystick_);
    if (nbuttons > 0 && SDL_JoystickGetButton(joystick_, 0)) buttons |= 1;
    if (nbuttons > 1 && SDL_JoystickGetButton(joystick_, 1)) buttons |= 2;
    port.set_stick(axis_to_count(x), axis_to_count(y), buttons);
}

}  // namespace host

#include "platform/host/sticks/stick_sdl.h"

#include <dlfcn.h>

#include <SDL.h>

namespace host {

namespace {

// SDL2 is mapped into the process only when a stick asks for it: a program
// told to use no stick, the demo or a js_event stream carries none of SDL's
// libraries (and their dozens of dependencies).  SDL's own header gives the
// routines' types; the library is the one its run-time package installs.
struct SdlLibrary {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_JoystickEventState) JoystickEventState = nullptr;
    decltype(&SDL_JoystickUpdate) JoystickUpdate = nullptr;
    decltype(&SDL_NumJoysticks) NumJoysticks = nullptr;
    decltype(&SDL_JoystickOpen) JoystickOpen = nullptr;
    decltype(&SDL_JoystickClose) JoystickClose = nullptr;
    decltype(&SDL_JoystickGetAttached) JoystickGetAttached = nullptr;
    decltype(&SDL_JoystickNumAxes) JoystickNumAxes = nullptr;
    decltype(&SDL_JoystickNumButtons) JoystickNumButtons = nullptr;
    decltype(&SDL_JoystickGetAxis) JoystickGetAxis = nullptr;
    decltype(&SDL_JoystickGetButton) JoystickGetButton = nullptr;
    bool loaded = false;
};

template <typename F>
bool bind(void* library, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// Loaded once and kept for the rest of the process: SDL may leave threads
// of its own running, which must not lose their code.
const SdlLibrary* sdl_library(std::string& error) {
    static SdlLibrary sdl;
    static bool tried = false;
    static std::string why;
    if (!tried) {
        tried = true;
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* e = dlerror();
            why = std::string("SDL2 could not be loaded: ") + (e ? e : "libSDL2-2.0.so.0 not found");
        } else if (bind(library, sdl.SetHint, "SDL_SetHint") && bind(library, sdl.InitSubSystem, "SDL_InitSubSystem") &&
                   bind(library, sdl.QuitSubSystem, "SDL_QuitSubSystem") && bind(library, sdl.GetError, "SDL_GetError") &&
                   bind(library, sdl.JoystickEventState, "SDL_JoystickEventState") &&
                   bind(library, sdl.JoystickUpdate, "SDL_JoystickUpdate") &&
                   bind(library, sdl.NumJoysticks, "SDL_NumJoysticks") &&
                   bind(library, sdl.JoystickOpen, "SDL_JoystickOpen") &&
                   bind(library, sdl.JoystickClose, "SDL_JoystickClose") &&
                   bind(library, sdl.JoystickGetAttached, "SDL_JoystickGetAttached") &&
                   bind(library, sdl.JoystickNumAxes, "SDL_JoystickNumAxes") &&
                   bind(library, sdl.JoystickNumButtons, "SDL_JoystickNumButtons") &&
                   bind(library, sdl.JoystickGetAxis, "SDL_JoystickGetAxis") &&
                   bind(library, sdl.JoystickGetButton, "SDL_JoystickGetButton")) {
            sdl.loaded = true;
        } else {
            why = "SDL2 (libSDL2-2.0.so.0) lacks the joystick routines";
        }
    }
    error = why;
    return sdl.loaded ? &sdl : nullptr;
}

}  // namespace

SdlStick::~SdlStick() {
    std::string unused;
    const SdlLibrary* sdl = started_ ? sdl_library(unused) : nullptr;
    if (!sdl) return;
    if (joystick_) sdl->JoystickClose(joystick_);
    sdl->QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlStick::start(std::string& error) {
    const SdlLibrary* sdl = sdl_library(error);
    if (!sdl) return false;
    // The terminal front end owns the signals; SDL must not take them.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (sdl->InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        error = std::string("the SDL joystick subsystem did not start: ") + sdl->GetError();
        return false;
    }
    // Read by hand after each update: no event queue to fill up.
    sdl->JoystickEventState(SDL_IGNORE);
    started_ = true;
    return true;
}

void SdlStick::stand_in(GamePort& port, uint64_t now_ms) {
    if (fallback_) fallback_->update(port, now_ms);
    else port.detach();
}

void SdlStick::update(GamePort& port, uint64_t now_ms) {
    std::string unused;
    const SdlLibrary* sdl = started_ ? sdl_library(unused) : nullptr;
    if (!sdl) return stand_in(port, now_ms);
    sdl->JoystickUpdate();  // reads the devices and looks for new ones
    if (joystick_ && !sdl->JoystickGetAttached(joystick_)) {
        sdl->JoystickClose(joystick_);
        joystick_ = nullptr;
    }
    if (!joystick_ && sdl->NumJoysticks() > 0) {
        joystick_ = sdl->JoystickOpen(0);
        if (joystick_) sdl->JoystickUpdate();
    }
    if (!joystick_) return stand_in(port, now_ms);
    int x = sdl->JoystickNumAxes(joystick_) > 0 ? sdl->JoystickGetAxis(joystick_, 0) : 0;
    int y = sdl->JoystickNumAxes(joystick_) > 1 ? sdl->JoystickGetAxis(joystick_, 1) : 0;
    unsigned buttons = 0;
    int nbuttons = sdl->JoystickNumButtons(joystick_);
    if (nbuttons > 0 && sdl->JoystickGetButton(joystick_, 0)) buttons |= 1;
    if (nbuttons > 1 && sdl->JoystickGetButton(joystick_, 1)) buttons |= 2;
    port.set_stick(axis_to_count(x), axis_to_count(y), buttons);
}

}  // namespace host

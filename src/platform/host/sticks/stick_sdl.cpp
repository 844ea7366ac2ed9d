#include "platform/host/sticks/stick_sdl.h"

#include <dlfcn.h>

#include <SDL.h>

namespace host {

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
    decltype(&SDL_JoystickInstanceID) JoystickInstanceID = nullptr;
    decltype(&SDL_JoystickGetDeviceInstanceID) JoystickGetDeviceInstanceID = nullptr;
    bool loaded = false;
};

namespace {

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
                   bind(library, sdl.JoystickGetButton, "SDL_JoystickGetButton") &&
                   bind(library, sdl.JoystickInstanceID, "SDL_JoystickInstanceID") &&
                   bind(library, sdl.JoystickGetDeviceInstanceID, "SDL_JoystickGetDeviceInstanceID")) {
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
    if (!sdl_) return;
    if (second_) sdl_->JoystickClose(second_);
    if (joystick_) sdl_->JoystickClose(joystick_);
    sdl_->QuitSubSystem(SDL_INIT_JOYSTICK);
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
    sdl_ = sdl;
    return true;
}

void SdlStick::stand_in(GamePort& port, uint64_t now_ms) {
    if (fallback_) fallback_->update(port, now_ms);
    else port.detach();
}

namespace {

// One of a joystick's sticks: its axes `axis` and `axis` + 1 and its buttons
// `button` and `button` + 1.  False when it has no such axes.
bool read_pair(const SdlLibrary* sdl, SDL_Joystick* j, int axis, int button, int& x, int& y, unsigned& buttons) {
    if (sdl->JoystickNumAxes(j) < axis + 2) return false;
    x = axis_to_count(sdl->JoystickGetAxis(j, axis));
    y = axis_to_count(sdl->JoystickGetAxis(j, axis + 1));
    buttons = 0;
    int nbuttons = sdl->JoystickNumButtons(j);
    if (nbuttons > button && sdl->JoystickGetButton(j, button)) buttons |= 1;
    if (nbuttons > button + 1 && sdl->JoystickGetButton(j, button + 1)) buttons |= 2;
    return true;
}

// A joystick that went away is closed.
void drop_if_gone(const SdlLibrary* sdl, SDL_Joystick*& j) {
    if (j && !sdl->JoystickGetAttached(j)) {
        sdl->JoystickClose(j);
        j = nullptr;
    }
}

}  // namespace

void SdlStick::update(GamePort& port, uint64_t now_ms) {
    const SdlLibrary* sdl = sdl_;
    if (!sdl) return stand_in(port, now_ms);
    sdl->JoystickUpdate();  // reads the devices and looks for new ones
    drop_if_gone(sdl, joystick_);
    drop_if_gone(sdl, second_);
    if (!joystick_ && second_) {
        // The second joystick is all there is now: it moves up to stick A.
        joystick_ = second_;
        second_ = nullptr;
    }
    int n = sdl->NumJoysticks();
    if (!joystick_ && n > 0) {
        joystick_ = sdl->JoystickOpen(0);
        if (joystick_) sdl->JoystickUpdate();
    }
    if (joystick_ && !second_ && n > 1) {
        // The first device that is not stick A's.
        SDL_JoystickID a = sdl->JoystickInstanceID(joystick_);
        for (int i = 0; i < n && !second_; ++i) {
            if (sdl->JoystickGetDeviceInstanceID(i) != a) second_ = sdl->JoystickOpen(i);
        }
        if (second_) sdl->JoystickUpdate();
    }
    if (!joystick_) return stand_in(port, now_ms);
    int x = 250, y = 250;
    unsigned buttons = 0;
    read_pair(sdl, joystick_, 0, 0, x, y, buttons);
    port.set_stick(x, y, buttons);
    // Stick B: a second joystick's first stick, else the joystick's axes 2 and 3.
    if ((second_ && read_pair(sdl, second_, 0, 0, x, y, buttons)) || read_pair(sdl, joystick_, 2, 2, x, y, buttons)) {
        port.set_stick_b(x, y, buttons);
    } else {
        port.detach_b();
    }
}

}  // namespace host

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
    decltype(&SDL_JoystickName) JoystickName = nullptr;
    decltype(&SDL_IsGameController) IsGameController = nullptr;
    decltype(&SDL_GameControllerEventState) GameControllerEventState = nullptr;
    decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
    decltype(&SDL_GameControllerClose) GameControllerClose = nullptr;
    decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick = nullptr;
    decltype(&SDL_GameControllerHasAxis) GameControllerHasAxis = nullptr;
    decltype(&SDL_GameControllerGetAxis) GameControllerGetAxis = nullptr;
    decltype(&SDL_GameControllerGetButton) GameControllerGetButton = nullptr;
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
                   bind(library, sdl.JoystickGetDeviceInstanceID, "SDL_JoystickGetDeviceInstanceID") &&
                   bind(library, sdl.JoystickName, "SDL_JoystickName") &&
                   bind(library, sdl.IsGameController, "SDL_IsGameController") &&
                   bind(library, sdl.GameControllerEventState, "SDL_GameControllerEventState") &&
                   bind(library, sdl.GameControllerOpen, "SDL_GameControllerOpen") &&
                   bind(library, sdl.GameControllerClose, "SDL_GameControllerClose") &&
                   bind(library, sdl.GameControllerGetJoystick, "SDL_GameControllerGetJoystick") &&
                   bind(library, sdl.GameControllerHasAxis, "SDL_GameControllerHasAxis") &&
                   bind(library, sdl.GameControllerGetAxis, "SDL_GameControllerGetAxis") &&
                   bind(library, sdl.GameControllerGetButton, "SDL_GameControllerGetButton")) {
            sdl.loaded = true;
        } else {
            why = "SDL2 (libSDL2-2.0.so.0) lacks the joystick and game-controller routines";
        }
    }
    error = why;
    return sdl.loaded ? &sdl : nullptr;
}

}  // namespace

SdlStick::~SdlStick() {
    if (!sdl_) return;
    close_pad(second_);
    close_pad(first_);
    sdl_->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlStick::start(std::string& error) {
    const SdlLibrary* sdl = sdl_library(error);
    if (!sdl) return false;
    // The terminal front end owns the signals; SDL must not take them.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The game-controller subsystem starts the joystick one; it reads its
    // database and the mappings SDL_GAMECONTROLLERCONFIG and
    // SDL_GAMECONTROLLERCONFIG_FILE give.
    if (sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("the SDL joystick subsystem did not start: ") + sdl->GetError();
        return false;
    }
    // Read by hand after each update: no event queue to fill up.
    sdl->JoystickEventState(SDL_IGNORE);
    sdl->GameControllerEventState(SDL_IGNORE);
    sdl_ = sdl;
    return true;
}

void SdlStick::stand_in(GamePort& port, uint64_t now_ms) {
    if (fallback_) fallback_->update(port, now_ms);
    else port.detach();
}

void SdlStick::open_pad(int index, Pad& pad) {
    if (sdl_->IsGameController(index)) {
        pad.controller = sdl_->GameControllerOpen(index);
        if (pad.controller) pad.joystick = sdl_->GameControllerGetJoystick(pad.controller);
    }
    if (!pad.joystick) {
        pad.controller = nullptr;
        pad.joystick = sdl_->JoystickOpen(index);
    }
    const char* name = pad.joystick ? sdl_->JoystickName(pad.joystick) : nullptr;
    pad.name = name && *name ? name : "joystick";
}

void SdlStick::close_pad(Pad& pad) {
    if (pad.controller) sdl_->GameControllerClose(pad.controller);
    else if (pad.joystick) sdl_->JoystickClose(pad.joystick);
    pad = Pad();
}

void SdlStick::drop_if_gone(Pad& pad) {
    if (pad.joystick && !sdl_->JoystickGetAttached(pad.joystick)) close_pad(pad);
}

bool SdlStick::read_stick(const Pad& pad, int which, int& x, int& y, unsigned& buttons) const {
    const SdlLibrary* sdl = sdl_;
    buttons = 0;
    if (pad.controller) {
        // By the mapping: the left stick with the south and east buttons,
        // the right stick with the west and north ones.  Triggers, the
        // d-pad and the other buttons feed nothing.
        SDL_GameControllerAxis ax = which == 0 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
        SDL_GameControllerAxis ay = which == 0 ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY;
        // A pad without a right stick has no stick B; one without a left
        // stick (a d-pad-only pad) still gives stick A, centred, with its
        // buttons.
        bool has = sdl->GameControllerHasAxis(pad.controller, ax) && sdl->GameControllerHasAxis(pad.controller, ay);
        if (!has && which == 1) return false;
        x = has ? axis_to_count(sdl->GameControllerGetAxis(pad.controller, ax)) : 250;
        y = has ? axis_to_count(sdl->GameControllerGetAxis(pad.controller, ay)) : 250;
        SDL_GameControllerButton b1 = which == 0 ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_X;
        SDL_GameControllerButton b2 = which == 0 ? SDL_CONTROLLER_BUTTON_B : SDL_CONTROLLER_BUTTON_Y;
        if (sdl->GameControllerGetButton(pad.controller, b1)) buttons |= 1;
        if (sdl->GameControllerGetButton(pad.controller, b2)) buttons |= 2;
        return true;
    }
    // A joystick SDL has no mapping for: its axes 0 and 1 with buttons 0
    // and 1, and its axes 2 and 3 with buttons 2 and 3.
    int axis = 2 * which, button = 2 * which;
    if (sdl->JoystickNumAxes(pad.joystick) < axis + 2) return false;
    x = axis_to_count(sdl->JoystickGetAxis(pad.joystick, axis));
    y = axis_to_count(sdl->JoystickGetAxis(pad.joystick, axis + 1));
    int nbuttons = sdl->JoystickNumButtons(pad.joystick);
    if (nbuttons > button && sdl->JoystickGetButton(pad.joystick, button)) buttons |= 1;
    if (nbuttons > button + 1 && sdl->JoystickGetButton(pad.joystick, button + 1)) buttons |= 2;
    return true;
}

void SdlStick::update(GamePort& port, uint64_t now_ms) {
    const SdlLibrary* sdl = sdl_;
    if (!sdl) return stand_in(port, now_ms);
    sdl->JoystickUpdate();  // reads the devices and looks for new ones
    drop_if_gone(first_);
    drop_if_gone(second_);
    if (!first_.joystick && second_.joystick) {
        // The second pad is all there is now: it moves up to stick A.
        first_ = second_;
        second_ = Pad();
    }
    int n = sdl->NumJoysticks();
    if (!first_.joystick && n > 0) {
        open_pad(0, first_);
        if (first_.joystick) sdl->JoystickUpdate();
    }
    if (first_.joystick && !second_.joystick && n > 1) {
        // The first device that is not stick A's.
        SDL_JoystickID a = sdl->JoystickInstanceID(first_.joystick);
        for (int i = 0; i < n && !second_.joystick; ++i) {
            if (sdl->JoystickGetDeviceInstanceID(i) != a) open_pad(i, second_);
        }
        if (second_.joystick) sdl->JoystickUpdate();
    }
    b_from_second_ = false;
    if (!first_.joystick) return stand_in(port, now_ms);
    int x = 250, y = 250;
    unsigned buttons = 0;
    read_stick(first_, 0, x, y, buttons);
    port.set_stick(x, y, buttons);
    // Stick B: the first pad's right stick (or axes 2 and 3), else a second
    // pad's left stick (or axes 0 and 1).
    if (read_stick(first_, 1, x, y, buttons)) {
        port.set_stick_b(x, y, buttons);
    } else if (second_.joystick && read_stick(second_, 0, x, y, buttons)) {
        port.set_stick_b(x, y, buttons);
        b_from_second_ = true;
    } else {
        port.detach_b();
    }
}

std::string SdlStick::source() const {
    if (!first_.joystick) return fallback_ ? fallback_->source() : kNoPadText;
    if (b_from_second_) return first_.name + ", stick B: " + second_.name;
    return first_.name;
}

}  // namespace host

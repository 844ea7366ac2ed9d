// The first joystick that SDL2 finds (no video), hot-plugged: the port
// answers from the moment one is plugged in and reads 0xFF once it is
// unplugged, or follows the fallback stick while none is.  SDL2 is loaded
// when start() is called, not before.
//
// A pad SDL knows as a game controller (its database, SDL_GAMECONTROLLERCONFIG,
// SDL_GAMECONTROLLERCONFIG_FILE) is read by its mapping: stick A is the left
// stick with the south and east face buttons (the port's buttons 1 and 2),
// stick B the right stick with the west and north ones (buttons 3 and 4).
// Triggers, the d-pad and the other buttons feed nothing.  A joystick SDL
// has no mapping for (a wheel, a flight stick, an old stick behind an
// adapter) gives its axes 0 and 1 with buttons 0 and 1 as stick A, and its
// axes 2 and 3 with buttons 2 and 3 as stick B.
// Stick B is the first pad's own second stick when it has one; only when it
// has none is it a second pad's first stick.  With neither, stick B is not
// plugged in.
#ifndef HOST_STICK_SDL_H
#define HOST_STICK_SDL_H

#include <memory>
#include <string>

#include "platform/host/sticks/stick.h"

struct _SDL_Joystick;
struct _SDL_GameController;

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
    // The first pad's name, with the second's when it gives stick B; while
    // none is plugged in, the fallback's source or that there is no pad.
    std::string source() const override;
    // Told to the fallback, which may be standing in now or later.
    void ask(int stick, int move) override {
        if (fallback_) fallback_->ask(stick, move);
    }
    bool has_stick() const { return first_.joystick != nullptr; }

private:
    // An open joystick, with its game controller when SDL has a mapping
    // for it (the controller owns the joystick then).
    struct Pad {
        _SDL_Joystick* joystick = nullptr;
        _SDL_GameController* controller = nullptr;
        std::string name;
    };
    // While no joystick is there: the fallback stick, or an empty port.
    void stand_in(GamePort& port, uint64_t now_ms);
    void open_pad(int device_index, Pad& pad);
    void close_pad(Pad& pad);
    // A pad that went away is closed.
    void drop_if_gone(Pad& pad);
    // A pad's first (0) or second (1) stick as counts and its two buttons;
    // false when it has no such stick.
    bool read_stick(const Pad& pad, int which, int& x, int& y, unsigned& buttons) const;

    const SdlLibrary* sdl_ = nullptr;  // loaded, its joystick subsystem started
    Pad first_;
    Pad second_;                 // a second pad, while one is there
    bool b_from_second_ = false; // stick B is the second pad's, at the last update
    std::unique_ptr<Stick> fallback_;
};

}  // namespace host

#endif

/*
 * Picks the stick for a setting and hands its ownership to the caller. A stick always comes back,
 * even on failure, so callers read `error` to learn of trouble.
 */
#include "platform/host/sticks/stick.h"

#include <cstring>

#include "platform/host/sticks/stick_demo.h"
#include "platform/host/sticks/stick_jsdev.h"
#include "platform/host/sticks/stick_sdl.h"

namespace host {

std::unique_ptr<Stick> make_stick(const char* setting, const char* fallback, std::string& error) {
    if (setting && std::strcmp(setting, "none") == 0) return std::make_unique<NoStick>();
    if (setting && std::strcmp(setting, "demo") == 0) return std::make_unique<DemoStick>();
    if (!setting || !*setting || std::strcmp(setting, "auto") == 0) {
        std::unique_ptr<Stick> stand_in;
        if (fallback && std::strcmp(fallback, "demo") == 0) stand_in = std::make_unique<DemoStick>();
        // Noted before the move below, which leaves stand_in null.
        bool demo = stand_in != nullptr;
        auto sdl = std::make_unique<SdlStick>(std::move(stand_in));
        if (!sdl->start(error) && !error.empty())
            error += demo ? "; the demo stick stands in" : "; the game port reads as empty";
        return sdl;
    }
    // Any other setting is taken as a path.
    auto js = std::make_unique<JsdevStick>();
    if (!js->open(setting, error)) {
        error += "; the game port reads as empty";
        return std::make_unique<NoStick>();
    }
    return js;
}

}  // namespace host

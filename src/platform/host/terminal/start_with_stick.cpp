// pc_start for the programs that follow a joystick: the stick RF_JOYSTICK
// names (SDL's first joystick unless it says otherwise), and the last screen
// kept on the terminal after the end, as on DOS, by a program started alone.
#include <cstdlib>

#include "platform/host/sticks/stick.h"
#include "platform/host/terminal/host_main.h"
#include "platform/platform.h"

namespace {

std::unique_ptr<host::Stick> stick_from_environment(std::string& error) {
    return host::make_stick(std::getenv("RF_JOYSTICK"), std::getenv("RF_JOYSTICK_FALLBACK"), error);
}

}  // namespace

int host::start_following_stick(int (*entry)(int argc, char** argv), int argc, char** argv, bool keep_last_screen) {
    host::ProgramSetup setup;
    setup.make_stick = stick_from_environment;
    setup.keep_last_screen = keep_last_screen;
    return host::run_on_terminal(entry, argc, argv, setup);
}

int pc_start(int (*entry)(int argc, char** argv), int argc, char** argv) {
    return host::start_following_stick(entry, argc, argv, true);
}

// The joystick setup's program entry on Linux: --help and --version, then
// the setup on the emulated PC.
#include "joysetup/joysetup.h"
#include "platform/host/terminal/host_main.h"
#include "platform/host/terminal/program_info.h"
#include "platform/platform.h"

namespace {

const char kHelp[] =
    "usage: joysetup [-h | --help | --version]\n"
    "\n"
    "The Rune-Forge joystick suite's joystick setup: centre the stick and press\n"
    "button 1 or Enter, move it round its whole range and press again, check\n"
    "the directions, then (Y)es saves the calibration into runeforg.opt in the\n"
    "current directory; (N)o or Esc leaves without saving.\n"
    "\n"
    RF_HELP_OPTIONS
    "\n"
    RF_HELP_STICK_ENVIRONMENT
    "\n"
    "Exit status: 0 saved, 1 quit without saving, 2 no game port.\n"
    "\n"
    RF_HELP_PAD
    "\n"
    "See joysetup(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = host::answer_info_options(argc, argv, "joysetup", kHelp);
    if (answered >= 0) return answered;
    int refused = host::refuse_unknown_options(1, argc, argv, "joysetup", kHelp);
    if (refused >= 0) return refused;
    // Its window closed leaves nothing worth keeping: the terminal goes back
    // as it was found.
    return host::start_following_stick(setup_main, argc, argv, false);
}

// The joystick setup's program entry on Linux: --help and --version, then
// the setup on the emulated PC.
#include "joysetup/joysetup.h"
#include "platform/host/terminal/host_main.h"
#include "platform/host/terminal/program_info.h"
#include "platform/platform.h"

namespace {

const char kHelp[] =
    "usage: joysetup [--help | --version]\n"
    "\n"
    "The Rune-Forge joystick suite's joystick setup: centre the stick and press\n"
    "button 1 or Enter, move it round its whole range and press again, check\n"
    "the directions, then (Y)es saves the calibration into runeforg.opt in the\n"
    "current directory; (N)o or Esc leaves without saving.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Environment:\n"
    "  RF_JOYSTICK           the stick: auto (the first joystick SDL2 finds, the\n"
    "                        default), none, demo, or the path of a joystick device\n"
    "                        or of a file or FIFO of js_event records\n"
    "  RF_JOYSTICK_FALLBACK  demo: the demo stick while no joystick is plugged in\n"
    "  RF_COLORS             truecolor, 256, 16 or mono (default: the best the\n"
    "                        terminal has)\n"
    "  RF_TTY                the terminal device to draw on (default /dev/tty)\n"
    "\n"
    "Exit status: 0 saved, 1 quit without saving, 2 no game port.\n"
    "\n"
    "See joysetup(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = host::answer_info_options(argc, argv, "joysetup", kHelp);
    if (answered >= 0) return answered;
    // Its window closed leaves nothing worth keeping: the terminal goes back
    // as it was found.
    return host::start_following_stick(setup_main, argc, argv, false);
}

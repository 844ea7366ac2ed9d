// The joystick test's program entry on Linux: --help and --version, then the
// test on the emulated PC (which checks its launch token first).
#include "joytest/joytest.h"
#include "platform/host/terminal/program_info.h"
#include "platform/platform.h"

namespace {

const char kHelp[] =
    "usage: joytest TOKEN\n"
    "       joytest --help | --version\n"
    "\n"
    "The Rune-Forge joystick suite's joystick test: the direction the stick is\n"
    "held in, its X and Y counts and its two buttons, live, until a key is\n"
    "pressed.  The suite's shell, rf, starts it with the launch token TOKEN;\n"
    "without it the test says so and ends with status 1.  The calibration is\n"
    "read from runeforg.opt in the current directory.  At the end the test\n"
    "starts rf (from its own folder, else the current directory), or ends with\n"
    "status 255 when there is none.\n"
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
    "See joytest(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = host::answer_info_options(argc, argv, "joytest", kHelp);
    if (answered >= 0) return answered;
    return pc_start(joytest_main, argc, argv);
}

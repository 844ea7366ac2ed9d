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
    RF_HELP_LONG_OPTIONS
    "\n"
    RF_HELP_STICK_ENVIRONMENT
    "\n"
    RF_HELP_PAD
    "\n"
    "See joytest(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = host::answer_info_options(argc, argv, "joytest", kHelp, false);
    if (answered >= 0) return answered;
    return pc_start(joytest_main, argc, argv);
}

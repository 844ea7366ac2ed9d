// The shell's program entry on Linux: --help and --version, then the shell
// on the emulated PC.
#include <cstring>

#include "platform/host/terminal/program_info.h"
#include "platform/platform.h"
#include "rf/rf.h"

namespace {

const char kHelp[] =
    "usage: rf [-h | --help | --version]\n"
    "\n"
    "The Rune-Forge joystick suite's shell: a utilities menu on the 80x25 text\n"
    "screen that starts the joystick test (joytest), the joystick setup\n"
    "(joysetup) and the joystick report (joystat).  They are looked for in rf's\n"
    "own folder first, then in the current directory; the setup's calibration,\n"
    "runeforg.opt, is kept in the current directory.  Up, Down and Enter or the\n"
    "mouse choose; Esc or Quit ends the shell with status 0.\n"
    "\n"
    RF_HELP_OPTIONS
    "\n"
    RF_HELP_STICK_ENVIRONMENT
    "  (the joystick settings are for the programs that rf starts; rf names the\n"
    "  pad they follow at the right of its top bar)\n"
    "\n"
    RF_HELP_PAD
    "\n"
    "See rf(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = host::answer_info_options(argc, argv, "rf", kHelp);
    if (answered >= 0) return answered;
    // The test starts the shell again with "U5" and the launch token, which
    // may be anything; no other argument of rf's begins with '-'.
    bool from_test = argc >= 3 && std::strcmp(argv[1], "U5") == 0 && std::strcmp(argv[2], RF_LAUNCH_TOKEN) == 0;
    int refused = host::refuse_unknown_options(from_test ? 3 : 1, argc, argv, "rf", kHelp);
    if (refused >= 0) return refused;
    return pc_start(shell_main, argc, argv);
}

// The shell's program entry on Linux: --help and --version, then the shell
// on the emulated PC.
#include "platform/host/terminal/program_info.h"
#include "platform/platform.h"
#include "rf/rf.h"

namespace {

// The RF_HELP_ macros join this text at compile time, so they have to expand to string literals.
const char kHelp[] =
    "usage: rf [--help | --version]\n"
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
    "  (the joystick settings are for the programs that rf starts)\n"
    "\n"
    "See rf(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = host::answer_info_options(argc, argv, "rf", kHelp);
    // Zero or more is the exit status of an option already answered, and the emulated PC is never
    // started; a negative result goes on to the shell.
    if (answered >= 0) return answered;
    // The arguments go on unchanged, so that shell_first_item() can find "U5" and the token among
    // them.
    return pc_start(shell_main, argc, argv);
}

// The shell's program entry on Linux: --help and --version, then the shell
// on the emulated PC.
#include "platform/host/terminal/program_info.h"
#include "platform/platform.h"
#include "rf/rf.h"

namespace {

const char kHelp[] =
    "usage: rf [--help | --version]\n"
    "\n"
    "The Rune-Forge joystick suite's shell: a utilities menu on the 80x25 text\n"
    "screen that starts the joystick test (joytest) and the joystick setup\n"
    "(joysetup).  They are looked for in rf's own folder first, then in the\n"
    "current directory; the setup's calibration, runeforg.opt, is kept in the\n"
    "current directory.  Up, Down and Enter or the mouse choose; Esc or Quit\n"
    "ends the shell with status 0.\n"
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
    "  (the joystick settings are for the test and the setup that rf starts)\n"
    "\n"
    "See rf(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = host::answer_info_options(argc, argv, "rf", kHelp);
    if (answered >= 0) return answered;
    return pc_start(shell_main, argc, argv);
}

// The joystick report's program entry on Linux: --help and --version, then
// the report on the emulated PC.
#include "joystat/joystat.h"
#include "platform/host/terminal/program_info.h"
#include "platform/platform.h"

namespace {

const char kHelp[] =
    "usage: joystat [-h | --help | --version]\n"
    "\n"
    "The Rune-Forge joystick suite's joystick report: both sticks of the game\n"
    "port live, then, for the stick picked with A or B, its rest for 3 seconds\n"
    "and its reach round the edge, and a report of the noise at rest, where the\n"
    "rest lies under the saved calibration, the reach in each direction, how\n"
    "round the gate is and a calibration that fits; (W)rite saves it as text.\n"
    "\n"
    RF_HELP_OPTIONS
    "\n"
    RF_HELP_STICK_ENVIRONMENT
    "\n"
    "Exit status: 0 the report was written, 1 it was not, 2 no game port.\n"
    "\n"
    RF_HELP_PAD
    "\n"
    "See joystat(1).\n";

}  // namespace

int main(int argc, char** argv) {
    // Zero or above is an exit status: an information option was answered and the program ends
    // with it. A negative value means there was none, and the start goes on.
    int answered = host::answer_info_options(argc, argv, "joystat", kHelp);
    if (answered >= 0) return answered;
    // Both checks come before pc_start, so a command line that is answered or refused here ends
    // without starting the emulated PC. As above, only a negative value lets the run continue.
    int refused = host::refuse_unknown_options(1, argc, argv, "joystat", kHelp);
    if (refused >= 0) return refused;
    return pc_start(report_main, argc, argv);
}

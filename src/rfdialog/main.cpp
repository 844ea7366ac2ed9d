// rfdialog's program entry: the answers go to standard output only after the
// terminal has been given back, as it was found, so that a caller can capture
// them.  It follows no joystick.
#include <stdio.h>

#include <string>

#include "platform/host/terminal/host_main.h"
#include "platform/host/terminal/program_info.h"
#include "platform/platform.h"
#include "rfdialog/rfdialog.h"

namespace {

const char kHelpMore[] =
    "\n"
    "Runs dialogs of the text-screen user-interface library from the command\n"
    "line, one step after another on the terminal (/dev/tty), and prints each\n"
    "step's answer on standard output, one line a step, once the terminal has\n"
    "been given back.  Files are named as DOS paths relative to the current\n"
    "directory.\n"
    "\n"
    RF_HELP_OPTIONS
    "\n"
    "Environment:\n"
    "  RF_COLORS  truecolor, 256, 16 or mono (default: the best the terminal has)\n"
    "  RF_TTY     the terminal device to draw on (default /dev/tty)\n"
    "\n"
    "Exit status: 0 every step ran, 1 a step was given up (it prints 0), 2 a\n"
    "usage error, no terminal, or the answers could not be written, 3 a file\n"
    "could not be deleted.\n"
    "\n"
    "See rfdialog(1).\n";

}  // namespace

int main(int argc, char** argv) {
    std::string help = std::string(rfdialog_usage) + kHelpMore;
    int answered = host::answer_info_options(argc, argv, "rfdialog", help.c_str());
    if (answered >= 0) return answered;
    // Only where a step's name is due: the steps' own arguments may begin
    // with '-'.
    int refused = host::refuse_unknown_options(1, argc < 2 ? argc : 2, argv, "rfdialog", help.c_str());
    if (refused >= 0) return refused;
    char why[200];
    if (rfdialog_check(argc, argv, why, sizeof why) != 0) {
        fprintf(stderr, "rfdialog: %s\n%s", why, rfdialog_usage);
        return RFD_USAGE;
    }
    if (!pc_can_ask()) {
        fprintf(stderr, "rfdialog: no terminal to show the dialogs on (set RF_TTY to a terminal device)\n");
        return RFD_USAGE;
    }
    // Say so before any dialog when the answers could not go anywhere.
    if (!host::standard_output_open()) {
        fprintf(stderr, "rfdialog: cannot write the answers: standard output is closed\n");
        return RFD_USAGE;
    }
    host::ProgramSetup setup;
    setup.keep_last_screen = false;
    int status = host::run_on_terminal(rfdialog_main, argc, argv, setup);
    if (rfdialog_error()[0] != '\0') fprintf(stderr, "rfdialog: %s\n", rfdialog_error());
    return rfdialog_finish(status, rfdialog_output(), stdout, stderr);
}

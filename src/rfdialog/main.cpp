// rfdialog's program entry: the answers go to standard output only after the
// terminal has been given back, as it was found, so that a caller can capture
// them.  It follows no joystick.
#include <stdio.h>

#include "platform/host/terminal/host_main.h"
#include "platform/platform.h"
#include "rfdialog/rfdialog.h"

int main(int argc, char** argv) {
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

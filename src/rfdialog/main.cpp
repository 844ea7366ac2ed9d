// rfdialog's program entry: the answers go to standard output only after the
// terminal has been given back, so that a caller can capture them.
#include <stdio.h>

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
    int status = pc_start(rfdialog_main, argc, argv);
    fputs(rfdialog_output(), stdout);
    if (rfdialog_error()[0] != '\0') fprintf(stderr, "rfdialog: %s\n", rfdialog_error());
    return status;
}

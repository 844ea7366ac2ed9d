// rfdialog: runs dialogs of the user-interface library from the command line,
// one after another in one run, and reports each step's answer, one line a
// step, for shell scripts.
#ifndef RFDIALOG_RFDIALOG_H
#define RFDIALOG_RFDIALOG_H

enum { RFD_DONE = 0, RFD_GAVE_UP = 1, RFD_USAGE = 2 };

// Checks the command line without touching the machine.  0 when it can run;
// otherwise RFD_USAGE with a message in `why`.
int rfdialog_check(int argc, char** argv, char* why, int why_size);

// The program's entry on the machine: draws the background and runs the
// steps.  Stops at the first step the user gave up.  RFD_DONE, RFD_GAVE_UP or
// RFD_USAGE (a file named on the command line could not be read or written).
int rfdialog_main(int argc, char** argv);

// The answers so far, one line a step, for printing once the screen is given
// back; a failure message after a usage error found while running.
const char* rfdialog_output(void);
const char* rfdialog_error(void);

// The command summary printed with a usage error.
extern const char rfdialog_usage[];

#endif

// rfdialog: runs dialogs of the user-interface library from the command line,
// one after another in one run, and reports each step's answer, one line a
// step, for shell scripts.
#ifndef RFDIALOG_RFDIALOG_H
#define RFDIALOG_RFDIALOG_H

#include <stdio.h>

enum { RFD_DONE = 0, RFD_GAVE_UP = 1, RFD_USAGE = 2, RFD_FAILED = 3 };

// Checks the command line without touching the machine.  0 when it can run;
// otherwise RFD_USAGE with a message in `why`.
int rfdialog_check(int argc, char** argv, char* why, int why_size);

// The program's entry on the machine: draws the background and runs the
// steps.  Stops at the first step the user gave up or that failed.
// RFD_DONE, RFD_GAVE_UP, RFD_USAGE (a file named on the command line could
// not be read or written) or RFD_FAILED (the file to delete could not be
// deleted), with a message in rfdialog_error().
int rfdialog_main(int argc, char** argv);

// The answers so far, one line a step, for printing once the screen is given
// back; a failure message after a usage error found while running.
const char* rfdialog_output(void);
const char* rfdialog_error(void);

// Writes the answers to `out` once the run is over and gives the exit
// status: the run's own, or RFD_USAGE, said on `err`, when the answers could
// not all be written.
int rfdialog_finish(int status, const char* answers, FILE* out, FILE* err);

// The command summary printed with a usage error.
extern const char rfdialog_usage[];

#endif

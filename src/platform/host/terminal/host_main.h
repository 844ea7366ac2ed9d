// Program entry on Linux: the emulated PC on the terminal, for a program's
// own start routine.  The programs that follow a stick hand over how their
// stick is made (pc_start in start_with_stick.cpp does so for them), and
// the shell a stick it only names (start_naming_stick.cpp); a program that
// does neither (rfdialog, the tests' stand-ins) takes no joystick code at
// all and sets no title.
#ifndef HOST_HOST_MAIN_H
#define HOST_HOST_MAIN_H

#include <memory>
#include <string>

#include "platform/host/sticks/stick.h"

namespace host {

struct ProgramSetup {
    // Makes the stick the game port follows; null for none (the port reads
    // as empty).  `error` says why a stick that was asked for is missing.
    std::unique_ptr<Stick> (*make_stick)(std::string& error) = nullptr;
    // Whether the last screen stays on the terminal as text after the end,
    // as on DOS, when the program was started alone; otherwise, and always
    // for a program started by another of the suite (which was handed its
    // caller's screen and hands the terminal back to it), the terminal is
    // given back as it was found.
    bool keep_last_screen = true;
};

// Readies the terminal and the machine, runs `entry` and gives the terminal
// back; its exit status.  Without a terminal, or with one that cannot place
// the cursor, says so in one line on standard error and returns 2.
int run_on_terminal(int (*entry)(int argc, char** argv), int argc, char** argv, const ProgramSetup& setup);

// pc_start of the programs that follow a stick (library pc_terminal), for a
// program that says whether its last screen stays when it was started alone.
int start_following_stick(int (*entry)(int argc, char** argv), int argc, char** argv, bool keep_last_screen);

// Whether standard output is open.  With it closed, whatever the program
// opened next would take its place and receive what it prints.
bool standard_output_open();

}  // namespace host

#endif

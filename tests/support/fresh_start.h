// Every test starts on a freshly started program: the modules' variables as a
// program starts with them and the emulated PC as it is switched on, whatever
// ran before it in the same process (a whole run, a shuffled or repeated one,
// a run of one test from an IDE).  The test program's main (test_main.cpp)
// calls fresh_start() before each test; a test needs to do nothing.
//
// One routine a module that keeps state between calls.  What is not reset is
// scratch that every call writes before it reads it: the frame corners of
// scr_frame, the save buffers of the test, setup and shell windows (written
// when they open, read when they close), the setup window's colour
// (taken when it opens), and rfdialog's answers, which rfdialog_main empties
// itself before its first step.
#ifndef SUPPORT_FRESH_START_H
#define SUPPORT_FRESH_START_H

// Mouse services: no driver seen, cursor hidden, bounds the whole screen.
void mouse_reset_state(void);
// Windows: none open, no highlight bar recorded.
void win_reset(void);
// Menus: no button word taken.
void menu_reset(void);
// File dialogs: no current file name.
void file_dialogs_reset(void);
// The library's heap blocks: no budget other than the heap's.
void ui_alloc_reset(void);
// Joystick module: no game port seen.
void joy_reset(void);
// The test utility's windows: no window colour taken.
void test_reset(void);

// All of the above, and the emulated PC switched on afresh
// (host::machine_reset in scripted_machine.h).
void fresh_start();

#endif

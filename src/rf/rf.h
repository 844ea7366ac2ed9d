// The suite's shell: a utilities menu that starts the joystick test and the
// joystick setup from the current directory.
#ifndef RF_RF_H
#define RF_RF_H

#include <stdint.h>

// The program's entry.  Started with "U5" and the launch token, as the test
// hands back, it opens the menu on the test; with anything else it starts
// fresh.  Ends with status 0 when the person quits.
int shell_main(int argc, char** argv);

// The utilities menu: items in this order, one a row of the window.
enum { SHELL_ITEM_TEST = 1, SHELL_ITEM_SETUP = 2, SHELL_ITEM_REPORT = 3, SHELL_ITEM_QUIT = 4, SHELL_ITEMS = 4 };
// Its window: inside at column 28, row 8, 24 wide, 6 high; the items from
// the inside's third row on.
enum { SHELL_WIN_X = 28, SHELL_WIN_Y = 8, SHELL_WIN_W = 24, SHELL_WIN_H = 6, SHELL_MENU_ROW = 2 };
// The top bar's right part, from column SHELL_SOURCE_LEFT: what the game port
// follows, right-aligned to column 77, at most SHELL_SOURCE_MAX characters.
enum { SHELL_SOURCE_LEFT = 13, SHELL_SOURCE_MAX = 64 };

// The program files it starts, from the current directory.
extern const char shell_test_file[];   // "joytest.exe"
extern const char shell_setup_file[];  // "joysetup.exe"
extern const char shell_report_file[];  // "joystat.exe"

// The item a start selects: the test when the arguments are "U5" and the
// token; otherwise the setup while no options file can be read, else the
// test.
int16_t shell_first_item(int argc, char** argv);

#endif

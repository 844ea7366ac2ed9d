// Codes both sides of the platform boundary share: the BIOS key codes the
// modules compare against and the mouse driver's service numbers.
//
// A key code holds the scan code in the high byte and the character in the
// low byte; an extended key has character 0 and is told by its scan code.
// Freestanding: included by the modules, the platform sides and the tests.
#ifndef PLATFORM_CODES_H
#define PLATFORM_CODES_H

#include <stdint.h>

// Characters of the keys the dialogs act on.
enum {
    CHAR_BACKSPACE = 0x08,
    CHAR_TAB = 0x09,
    CHAR_ENTER = 0x0D,
    CHAR_ESC = 0x1B,
    CHAR_BACKSLASH = 0x5C
};

// Scan codes of the extended keys (character 0).
enum {
    SCAN_F1 = 0x3B,
    SCAN_HOME = 0x47,
    SCAN_UP = 0x48,
    SCAN_PGUP = 0x49,
    SCAN_LEFT = 0x4B,
    SCAN_RIGHT = 0x4D,
    SCAN_END = 0x4F,
    SCAN_DOWN = 0x50,
    SCAN_PGDN = 0x51,
    SCAN_INS = 0x52,
    SCAN_DEL = 0x53
};

// Whole key codes of the US layout.
enum : uint16_t {
    KEY_ENTER = 0x1C0D,
    KEY_ESC = 0x011B,
    KEY_BACKSPACE = 0x0E08,
    KEY_CTRL_BACKSPACE = 0x0E7F,
    KEY_TAB = 0x0F09,
    KEY_UP = SCAN_UP << 8,
    KEY_DOWN = SCAN_DOWN << 8,
    KEY_LEFT = SCAN_LEFT << 8,
    KEY_RIGHT = SCAN_RIGHT << 8,
    KEY_HOME = SCAN_HOME << 8,
    KEY_END = SCAN_END << 8,
    KEY_PGUP = SCAN_PGUP << 8,
    KEY_PGDN = SCAN_PGDN << 8,
    KEY_INS = SCAN_INS << 8,
    KEY_DEL = SCAN_DEL << 8,
    KEY_F1 = SCAN_F1 << 8
};

// Mouse driver services (AX on the call to interrupt 0x33).
enum : uint16_t {
    MOUSE_RESET = 0,          // out AX 0xFFFF when a driver is there, BX buttons
    MOUSE_SHOW = 1,           // show the pointer
    MOUSE_HIDE = 2,           // hide the pointer
    MOUSE_STATUS = 3,         // out BX buttons, CX x, DX y
    MOUSE_SET_POSITION = 4,   // in CX x, DX y
    MOUSE_X_RANGE = 7,        // in CX lowest, DX highest x
    MOUSE_Y_RANGE = 8         // in CX lowest, DX highest y
};

// The reset service's answer when a driver is installed.
enum : uint16_t { MOUSE_INSTALLED = 0xFFFF };

// Button bits of the status service.
enum { MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 4 };

// Why a program start failed, as run_failure gives it.
enum {
    RUN_STARTED = 0,       // it started (the last start did not fail)
    RUN_NOT_FOUND = 1,     // no such program (DOS errors 2, 3; ENOENT, ENOTDIR)
    RUN_NO_MEMORY = 2,     // not enough memory to start it (DOS 8; ENOMEM, E2BIG)
    RUN_NOT_PROGRAM = 3,   // the file is not a program (DOS 5, 11, a file of no bytes; ENOEXEC, EACCES)
    RUN_REFUSED = 4,       // refused for another reason; the detail is the system's error number, or 0
    RUN_ENDED_STATUS = 5,  // it ran and ended at once with status 126 or 127; the detail is the status
    RUN_ENDED_SIGNAL = 6   // it ran and was ended at once by a signal; the detail is the signal
};

// The game port's I/O address.
enum : uint16_t { GAME_PORT = 0x201 };

// What a program asks the person to do with a stick (stick_ask).
enum {
    STICK_ANY = 0,    // nothing in particular: it may go anywhere
    STICK_REST = 1,   // let go of it: still at its centre, its buttons up
    STICK_SWEEP = 2,  // round its whole edge at least twice, then its first button
    STICK_PRESS = 3   // centre it, then press its first button
};

#endif

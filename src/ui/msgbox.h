// The message box: two lines of text in a red box centred across the screen,
// answered by a key or by a click on a character of the box.
#ifndef UI_MSGBOX_H
#define UI_MSGBOX_H

#include <stdint.h>

// Longest text shown; a longer one is cut to this many characters, which keeps
// the box and its shadow on the screen.
enum { MSG_TEXT_MAX = 70 };

// Shows `first` on row 8 and `second` on row 9 and waits.  The answer is the
// whole key code when a key answered, or the character under the pointer (high
// byte 0) when a click did.  The screen and the mouse confinement come back as
// they were; the pointer is left hidden and no button is held on return.
uint16_t msg_box(const char* first, const char* second);

// An answer without waiting, for a screen that offers lettered choices
// while it goes on updating: a typed character, or the character under the
// pointer when a button went down after all were up (the pointer hidden to
// read it and shown again once the button is let go); 0 for neither.
// `released` carries, between calls, whether the buttons have been seen up
// since the last click: 0 to begin with, so a button already held answers
// nothing.
uint8_t msg_poll_answer(int16_t* released);

// The keys of one pass of a screen that takes input between timed waits:
// every key waiting is taken, so that a paste cannot bury Esc behind it.
// CHAR_ESC when Esc is among them; otherwise the first whose character is in
// `acts` (letters in either case, given in capitals), given as in `acts`;
// 0 when none is.  The other keys are dropped.
uint8_t msg_take_keys(const char* acts);
// msg_poll_answer for such a screen: its keys as msg_take_keys takes them,
// else, with no key waiting, the character under a click.
uint8_t msg_poll_choice(int16_t* released, const char* acts);

// Says in a message box why the last run_program of `file` failed, as
// run_failure tells it, and waits for the answer ("(C)ontinue").
void msg_cannot_start(const char* file);

#endif

// The demo stick: a stick that moves by itself, for a machine without one.
// Every front end that offers it (the terminal, the web page) plays this one
// cycle, from its start when a program starts:
//
//   rest at the centre, press and release button 1 there, rest again;
//   glide to each of the eight directions clockwise from up, to the very end
//   of each axis, holding button 2 at some of them and both buttons at the
//   last (up-left); glide back to the centre; and round again.
//
// So a joystick test shows every direction and every button state within
// one cycle, and a joystick setup left alone takes its centre at the centre
// (the press, with the stick still well before and after it), sees the whole
// range in one sweep, and is ended by the press of both buttons at its end.
// Freestanding.
#ifndef PLATFORM_COMMON_DEMO_STICK_H
#define PLATFORM_COMMON_DEMO_STICK_H

#include <stdint.h>

// Where the stick is: counts 0 (full left or up) to 500 (full right or
// down), 250 centred, and the buttons, bit 0 for button 1, bit 1 for 2.
struct DemoStickState {
    int16_t x, y;
    uint8_t buttons;
};

// One stop of the cycle: a glide of glide_ms from the stop before (buttons
// up), then hold_ms at (x, y) with `buttons` held.
struct DemoStop {
    uint16_t glide_ms, hold_ms;
    int16_t x, y;
    uint8_t buttons;
};

extern const DemoStop demo_stops[];
extern const int demo_stop_count;

// The length of one cycle in milliseconds.
uint32_t demo_cycle_ms(void);
// Where the stick is `ms` after the cycle started; it repeats.
DemoStickState demo_stick_at(uint64_t ms);

// The second stick (stick B) circles on its own, from the same start: round
// the edge of a round gate clockwise from up, through the eight directions
// at the full radius of 250 counts (the diagonals at 250 +- 177), gliding
// straight from one to the next, one lap every 8 x DEMO_B_STEP_MS; button 3
// (bit 0) is held on the way from up to right and button 4 (bit 1) on the
// way from down to left.
enum { DEMO_B_STEP_MS = 450 };
DemoStickState demo_stick_b_at(uint64_t ms);

#endif

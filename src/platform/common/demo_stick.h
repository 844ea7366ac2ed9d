// The demo stick: a stick that moves by itself, for a machine without one.
// Every front end that offers it (the terminal, the web page) plays these
// moves, each from the moment it is asked for (stick_ask in platform.h); a
// program starts with STICK_ANY on both sticks.
//
// STICK_ANY, stick A: one cycle, round and round:
//   rest at the centre, press and release button 1 there, rest again;
//   glide to each of the eight directions clockwise from up, to the very end
//   of each axis, holding button 2 at some of them and both buttons at the
//   last (up-left); glide back to the centre; and round again.
// So a joystick test shows every direction and every button state within
// one cycle.
// STICK_ANY, stick B: round the edge of a round gate, without end.
// STICK_REST: still at the centre, buttons up, until asked again.
// STICK_PRESS: still at the centre for DEMO_REST_MS, the stick's first
//   button held for DEMO_PRESS_MS, then still again.
// STICK_SWEEP: from the centre out to up, DEMO_SWEEP_LAPS laps round the
//   stick's edge (stick A's square gate through the cycle's eight ends, stick
//   B's round one), DEMO_LEG_MS from one direction to the next, back to the
//   centre, then its first button held for DEMO_PRESS_MS; then still.
// A stick's first button is button 1 on stick A and button 3 on stick B.
// Freestanding.
#ifndef PLATFORM_COMMON_DEMO_STICK_H
#define PLATFORM_COMMON_DEMO_STICK_H

#include <stdint.h>

// Where a stick is: counts 0 (full left or up) to 500 (full right or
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

enum { DEMO_REST_MS = 1500, DEMO_PRESS_MS = 400, DEMO_LEG_MS = 300, DEMO_SWEEP_LAPS = 2 };
// The glides of a sweep: out, the laps, and back to the centre.
enum { DEMO_SWEEP_LEGS = 1 + 8 * DEMO_SWEEP_LAPS + 1 };
// Where stick 0 (A) or 1 (B) is `ms` after `move` (codes.h's STICK_*) was
// asked of it; buttons as for that stick alone (bit 0 its first button).
// A move it does not know is taken as STICK_ANY.
DemoStickState demo_stick_doing(int16_t stick, int16_t move, uint64_t ms);

#endif

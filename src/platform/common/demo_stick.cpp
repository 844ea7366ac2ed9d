#include "platform/common/demo_stick.h"

#include "platform/codes.h"

// Counts: full left or up, the centre, full right or down.
enum { DEMO_LOW = 0, DEMO_MID = 250, DEMO_HIGH = 500 };
enum { DEMO_GLIDE_MS = 300, DEMO_HOLD_MS = 600 };

const DemoStop demo_stops[] = {
    {0, DEMO_REST_MS, DEMO_MID, DEMO_MID, 0},
    {0, DEMO_PRESS_MS, DEMO_MID, DEMO_MID, 1},
    {0, DEMO_REST_MS, DEMO_MID, DEMO_MID, 0},
    {DEMO_GLIDE_MS, DEMO_HOLD_MS, DEMO_MID, DEMO_LOW, 0},     // up
    {DEMO_GLIDE_MS, DEMO_HOLD_MS, DEMO_HIGH, DEMO_LOW, 2},   // up-right
    {DEMO_GLIDE_MS, DEMO_HOLD_MS, DEMO_HIGH, DEMO_MID, 0},    // right
    {DEMO_GLIDE_MS, DEMO_HOLD_MS, DEMO_HIGH, DEMO_HIGH, 2},  // down-right
    {DEMO_GLIDE_MS, DEMO_HOLD_MS, DEMO_MID, DEMO_HIGH, 0},    // down
    {DEMO_GLIDE_MS, DEMO_HOLD_MS, DEMO_LOW, DEMO_HIGH, 2},   // down-left
    {DEMO_GLIDE_MS, DEMO_HOLD_MS, DEMO_LOW, DEMO_MID, 0},     // left
    {DEMO_GLIDE_MS, DEMO_HOLD_MS, DEMO_LOW, DEMO_LOW, 3},    // up-left
    {DEMO_GLIDE_MS, 0, DEMO_MID, DEMO_MID, 0},                 // back to the centre
};
const int demo_stop_count = sizeof demo_stops / sizeof demo_stops[0];
// The cycle's stop at up, the first of the eight ends.
enum { DEMO_FIRST_END = 3 };

uint32_t demo_cycle_ms(void) {
    uint32_t total = 0;
    for (int i = 0; i < demo_stop_count; ++i) total += demo_stops[i].glide_ms + demo_stops[i].hold_ms;
    return total;
}

DemoStickState demo_stick_at(uint64_t ms) {
    uint32_t into = static_cast<uint32_t>(ms % demo_cycle_ms());
    // The cycle ends where it starts, so the stop before the first is the last.
    const DemoStop* from = &demo_stops[demo_stop_count - 1];
    for (int i = 0; i < demo_stop_count; ++i) {
        const DemoStop* to = &demo_stops[i];
        if (into < to->glide_ms) {
            DemoStickState s;
            s.x = static_cast<int16_t>(from->x + (to->x - from->x) * static_cast<int32_t>(into) / to->glide_ms);
            s.y = static_cast<int16_t>(from->y + (to->y - from->y) * static_cast<int32_t>(into) / to->glide_ms);
            s.buttons = 0;
            return s;
        }
        into -= to->glide_ms;
        if (into < to->hold_ms) {
            DemoStickState s = {to->x, to->y, to->buttons};
            return s;
        }
        into -= to->hold_ms;
        from = to;
    }
    DemoStickState end = {from->x, from->y, 0};  // not reached: `into` is within the cycle
    return end;
}

// Stick B's round: clockwise from up, on a circle of radius 250.
static const int16_t demo_circle[8][2] = {
    {250, 0}, {427, 73}, {500, 250}, {427, 427}, {250, 500}, {73, 427}, {0, 250}, {73, 73},
};
// Held while gliding away from each point: button 3 from up to right,
// button 4 from down to left.
static const uint8_t demo_circle_buttons[8] = {1, 1, 0, 0, 2, 2, 0, 0};

DemoStickState demo_stick_b_at(uint64_t ms) {
    int step = static_cast<int>(ms / DEMO_B_STEP_MS % 8);
    int32_t k = static_cast<int32_t>(ms % DEMO_B_STEP_MS);
    const int16_t* from = demo_circle[step];
    const int16_t* to = demo_circle[(step + 1) % 8];
    DemoStickState s;
    s.x = static_cast<int16_t>(from[0] + (to[0] - from[0]) * k / DEMO_B_STEP_MS);
    s.y = static_cast<int16_t>(from[1] + (to[1] - from[1]) * k / DEMO_B_STEP_MS);
    s.buttons = demo_circle_buttons[step];
    return s;
}

static DemoStickState demo_at(int16_t x, int16_t y, uint8_t buttons) {
    DemoStickState s = {x, y, buttons};
    return s;
}

// Still at the centre, the first button held from `press` on for
// DEMO_PRESS_MS.
static DemoStickState demo_press_at(uint64_t ms, uint64_t press) {
    return demo_at(DEMO_MID, DEMO_MID, ms >= press && ms < press + DEMO_PRESS_MS ? 1 : 0);
}

// Direction `i` (0 up, clockwise, taken round) of the stick's edge.
static void demo_edge(int16_t stick, int i, int16_t* x, int16_t* y) {
    i %= 8;
    if (stick == 0) {
        *x = demo_stops[DEMO_FIRST_END + i].x;
        *y = demo_stops[DEMO_FIRST_END + i].y;
    } else {
        *x = demo_circle[i][0];
        *y = demo_circle[i][1];
    }
}

// The sweep's glides: leg 0 out from the centre to up, the laps, and the
// last leg from up back to the centre.
static DemoStickState demo_sweep_at(int16_t stick, uint64_t ms) {
    uint64_t sweep = static_cast<uint64_t>(DEMO_SWEEP_LEGS) * DEMO_LEG_MS;
    if (ms >= sweep) return demo_press_at(ms, sweep);
    int leg = static_cast<int>(ms / DEMO_LEG_MS);
    int32_t k = static_cast<int32_t>(ms % DEMO_LEG_MS);
    int16_t fx = DEMO_MID, fy = DEMO_MID, tx = DEMO_MID, ty = DEMO_MID;
    if (leg > 0) demo_edge(stick, leg - 1, &fx, &fy);
    if (leg < DEMO_SWEEP_LEGS - 1) demo_edge(stick, leg, &tx, &ty);
    return demo_at(static_cast<int16_t>(fx + (tx - fx) * k / DEMO_LEG_MS),
                   static_cast<int16_t>(fy + (ty - fy) * k / DEMO_LEG_MS), 0);
}

DemoStickState demo_stick_doing(int16_t stick, int16_t move, uint64_t ms) {
    switch (move) {
    case STICK_REST: return demo_at(DEMO_MID, DEMO_MID, 0);
    case STICK_PRESS: return demo_press_at(ms, DEMO_REST_MS);
    case STICK_SWEEP: return demo_sweep_at(stick, ms);
    default: break;
    }
    return stick == 0 ? demo_stick_at(ms) : demo_stick_b_at(ms);
}

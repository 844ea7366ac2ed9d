#include "platform/host/sticks/stick_demo.h"

namespace host {

namespace {

// Centre, then clockwise from up, as the direction codes count.
const int kPath[9][2] = {
    {250, 250}, {250, 0}, {500, 0}, {500, 250}, {500, 500}, {250, 500}, {0, 500}, {0, 250}, {0, 0},
};
// Buttons held while at each stop: each alone, both together, and none.
const unsigned kButtons[9] = {0, 1, 0, 2, 0, 3, 0, 1, 2};

}  // namespace

DemoStick::State DemoStick::at(uint64_t ms) {
    uint64_t step = ms / kStepMs % 9;
    uint64_t into = ms % kStepMs;
    const int* to = kPath[step];
    const int* from = kPath[(step + 8) % 9];
    State s;
    if (into < kGlideMs) {
        int k = static_cast<int>(into);
        int glide = static_cast<int>(kGlideMs);
        s.x = from[0] + (to[0] - from[0]) * k / glide;
        s.y = from[1] + (to[1] - from[1]) * k / glide;
        s.buttons = 0;
    } else {
        s.x = to[0];
        s.y = to[1];
        s.buttons = kButtons[step];
    }
    return s;
}

namespace {

// Stick B's round: clockwise from up, on a circle of radius 250.
const int kCircle[8][2] = {
    {250, 0}, {427, 73}, {500, 250}, {427, 427}, {250, 500}, {73, 427}, {0, 250}, {73, 73},
};
// Held while gliding away from each point: button 3 from up to right,
// button 4 from down to left.
const unsigned kButtonsB[8] = {1, 1, 0, 0, 2, 2, 0, 0};

}  // namespace

DemoStick::State DemoStick::second_at(uint64_t ms) {
    uint64_t step = ms / kStepBMs % 8;
    int k = static_cast<int>(ms % kStepBMs);
    int span = static_cast<int>(kStepBMs);
    const int* from = kCircle[step];
    const int* to = kCircle[(step + 1) % 8];
    State s;
    s.x = from[0] + (to[0] - from[0]) * k / span;
    s.y = from[1] + (to[1] - from[1]) * k / span;
    s.buttons = kButtonsB[step];
    return s;
}

void DemoStick::update(GamePort& port, uint64_t now_ms) {
    if (!started_) {
        started_ = true;
        start_ms_ = now_ms;
    }
    State s = at(now_ms - start_ms_);
    port.set_stick(s.x, s.y, s.buttons);
    State b = second_at(now_ms - start_ms_);
    port.set_stick_b(b.x, b.y, b.buttons);
}

}  // namespace host

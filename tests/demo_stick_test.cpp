// The demo stick's cycle, shared by the terminal and the page: what the
// joystick test sees of it in one cycle, and the stillness around its button
// press that a setup left alone needs.
#include <gtest/gtest.h>

#include <set>

#include "joystick/joystick.h"
#include "platform/common/demo_stick.h"
#include "support/scripted_machine.h"

namespace act = host::act;

TEST(DemoStick, OneCycleShowsTheTestEveryDirectionAndButtonStateAndReachesEveryEnd) {
    host::ScriptedMachine sm;
    JoyCalibration cal;
    joy_default_calibration(&cal);
    std::set<int> directions, buttons;
    int lowest[2] = {500, 500}, highest[2] = {0, 0};
    for (uint64_t ms = 0; ms < demo_cycle_ms(); ms += 10) {
        DemoStickState s = demo_stick_at(ms);
        sm.now(act::stick(s.x, s.y, s.buttons));
        uint8_t direction = JOY_NO_PORT;
        int16_t held = -1;
        joy_direction(&direction, &held, &cal);  // as the test window classifies
        directions.insert(direction);
        buttons.insert(held);
        const int16_t xy[2] = {s.x, s.y};
        for (int i = 0; i < 2; ++i) {
            if (xy[i] < lowest[i]) lowest[i] = xy[i];
            if (xy[i] > highest[i]) highest[i] = xy[i];
        }
    }
    EXPECT_EQ(directions, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(buttons, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(lowest[0], 0);
    EXPECT_EQ(lowest[1], 0);
    EXPECT_EQ(highest[0], 500);
    EXPECT_EQ(highest[1], 500);
    DemoStickState first = demo_stick_at(0), again = demo_stick_at(demo_cycle_ms());
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);
    EXPECT_EQ(again.buttons, first.buttons) << "it goes round";
}

TEST(DemoStick, ButtonOneComesFirstAtTheStillCentreAndAgainOnlyOnceEveryEndWasReached) {
    // A setup left alone takes the centre at the first press of button 1 and
    // measures how still the stick is around it; its sweep ends at the next.
    const uint32_t cycle = demo_cycle_ms();
    uint32_t press = cycle, release = cycle;
    for (uint32_t ms = 0; ms < cycle && release == cycle; ++ms) {
        uint8_t b = demo_stick_at(ms).buttons;
        if (press == cycle && b != 0) press = ms;
        if (press != cycle && b == 0) release = ms;
    }
    ASSERT_LT(release, cycle);
    EXPECT_EQ(demo_stick_at(press).buttons, 1) << "button 1 alone";
    for (uint32_t ms = 0; ms < release + 1000; ++ms) {
        DemoStickState s = demo_stick_at(ms);
        ASSERT_EQ(s.x, 250) << ms;
        ASSERT_EQ(s.y, 250) << ms;
    }
    EXPECT_GE(press, 1000u) << "still for a second before the press";

    bool ends[4] = {false, false, false, false};  // left, right, up, down
    bool sweep_ended = false;
    for (uint32_t ms = release; ms < cycle && !sweep_ended; ++ms) {
        DemoStickState s = demo_stick_at(ms);
        ends[0] |= s.x == 0;
        ends[1] |= s.x == 500;
        ends[2] |= s.y == 0;
        ends[3] |= s.y == 500;
        if (s.buttons & 1) {
            sweep_ended = true;
            EXPECT_TRUE(ends[0] && ends[1] && ends[2] && ends[3]) << "button 1 again at " << ms << " before every end";
        }
    }
    EXPECT_TRUE(sweep_ended) << "the sweep ends with button 1 within the cycle";
}

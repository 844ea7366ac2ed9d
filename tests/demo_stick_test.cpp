// The demo stick's moves, shared by the terminal and the page: what the
// joystick test sees of its cycle, the stillness around a press, and the
// sweep round each stick's edge that ends with the stick's first button.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "joystick/joystick.h"
#include "platform/codes.h"
#include "platform/common/demo_stick.h"
#include "platform/host/sticks/stick_demo.h"
#include "support/scripted_machine.h"

namespace act = host::act;

// Steps through one cycle 10 ms at a time, puts each state on the scripted machine's port and
// collects what joy_direction makes of it. A state shorter than 10 ms could fall between two
// samples.
TEST(DemoStick, OneCycleShowsTheTestEveryDirectionAndButtonStateAndReachesEveryEnd) {
    host::ScriptedMachine sm;
    JoyCalibration cal;
    joy_default_calibration(&cal);
    std::set<int> directions, buttons;
    // Each extreme starts at the opposite end, so the later checks for 0 and 500 pass only if
    // samples really got there.
    int lowest[2] = {500, 500}, highest[2] = {0, 0};
    for (uint64_t ms = 0; ms < demo_cycle_ms(); ms += 10) {
        DemoStickState s = demo_stick_at(ms);
        sm.now(act::stick(s.x, s.y, s.buttons));
        uint8_t direction = JOY_NO_PORT;
        // -1 lies outside the expected set, so a call that left held unset would fail the test.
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
    // Comparing whole sets also rejects a value outside the list, not just a missing one.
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
    // Left to its cycle, a program that asks nothing of the stick still sees
    // a press at the still centre first and the next only after every end.
    const uint32_t cycle = demo_cycle_ms();
    // The value cycle means "not found yet" for both. Release is set only after a press, so the
    // assertion that it is below cycle covers the press too.
    uint32_t press = cycle, release = cycle;
    for (uint32_t ms = 0; ms < cycle && release == cycle; ++ms) {
        uint8_t b = demo_stick_at(ms).buttons;
        if (press == cycle && b != 0) press = ms;
        if (press != cycle && b == 0) release = ms;
    }
    ASSERT_LT(release, cycle);
    EXPECT_EQ(demo_stick_at(press).buttons, 1) << "button 1 alone";
    // The centre must hold for a further second after the release, so the sweep may not start
    // sooner.
    for (uint32_t ms = 0; ms < release + 1000; ++ms) {
        DemoStickState s = demo_stick_at(ms);
        ASSERT_EQ(s.x, 250) << ms;
        ASSERT_EQ(s.y, 250) << ms;
    }
    EXPECT_GE(press, 1000u) << "still for a second before the press";

    bool ends[4] = {false, false, false, false};  // left, right, up, down
    bool sweep_ended = false;
    // The search starts at the release to leave the first press out. Each sample marks its ends
    // before its button is tested, so an end reached together with the press still counts.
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

TEST(DemoStick, RestAndPressHoldTheCentreAndPressOnlyTheSticksFirstButtonOnce) {
    struct Case {
        int16_t stick, move;
        uint32_t press_from, press_to;  // the first button held in [from, to); 0, 0 for never
    };
    const Case cases[] = {
        {0, STICK_REST, 0, 0},
        {1, STICK_REST, 0, 0},
        {0, STICK_PRESS, DEMO_REST_MS, DEMO_REST_MS + DEMO_PRESS_MS},
        {1, STICK_PRESS, DEMO_REST_MS, DEMO_REST_MS + DEMO_PRESS_MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick << ", move " << c.move);
        // A minute of samples, far past the press, shows that the press does not come round again.
        for (uint32_t ms = 0; ms < 60000; ms += 5) {
            DemoStickState s = demo_stick_doing(c.stick, c.move, ms);
            ASSERT_EQ(s.x, 250) << ms;
            ASSERT_EQ(s.y, 250) << ms;
            // For the resting cases from and to are both 0, an empty range, so 0 is expected
            // throughout. Stick 1 also reports its first button as 1 here: the state numbers
            // buttons within the stick.
            ASSERT_EQ(s.buttons, ms >= c.press_from && ms < c.press_to ? 1 : 0) << ms;
        }
    }
    EXPECT_GE(DEMO_REST_MS, 1000) << "a second still before the press";
}

TEST(DemoStick, ASweepGoesTwiceRoundEachSticksEdgeThenPressesItsFirstButtonAtTheCentre) {
    struct Case {
        int16_t stick;
        double corner;  // distance of the diagonals from the centre
    };
    // A square gate's corner, such as 500, 500, is 250 away on both axes, about 353.6 from the
    // centre. On a round gate the diagonals are no farther out than the 250 of the axes.
    const Case cases[] = {{0, 250 * std::sqrt(2.0)}, {1, 250}};  // A's square gate, B's round one
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick);
        double turned = 0, last_angle = 0, farthest = 0;
        bool out = false, ends[4] = {false, false, false, false};
        uint32_t press = 0, release = 0;
        for (uint32_t ms = 0; ms < 30000; ms += 5) {
            DemoStickState s = demo_stick_doing(c.stick, STICK_SWEEP, ms);
            int dx = s.x - 250, dy = s.y - 250;
            if (s.buttons != 0) {
                ASSERT_EQ(s.buttons, 1) << "the first button alone, at " << ms;
                ASSERT_EQ(dx * dx + dy * dy, 0) << "pressed at the centre, at " << ms;
                // Zero stands for "not seen" in press and release, which works because the sweep
                // does not begin with the button held.
                if (press == 0) press = ms;
                continue;
            }
            if (press != 0 && release == 0) release = ms;
            if (release != 0) {
                ASSERT_EQ(dx * dx + dy * dy, 0) << "still after the press, at " << ms;
                continue;
            }
            ends[0] |= s.x == 0, ends[1] |= s.x == 500, ends[2] |= s.y == 0, ends[3] |= s.y == 500;
            farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy));
            // How far round it has gone, clockwise on the screen, once off
            // the centre.
            if (dx * dx + dy * dy < 200 * 200) continue;
            // y grows downwards, so the angle rises clockwise: right is 0 and down is half of pi.
            double angle = std::atan2(dy, dx);
            if (out) {
                double step = angle - last_angle;
                // atan2 jumps from pi to -pi on the left side. Going from 3.1 to -3.1 gives a step
                // of -6.2, which adding 2 pi turns into the true 0.08.
                if (step > M_PI) step -= 2 * M_PI;
                if (step < -M_PI) step += 2 * M_PI;
                ASSERT_GE(step, 0) << "it turns one way, at " << ms;
                turned += step;
            }
            out = true;
            last_angle = angle;
        }
        // Two laps are 4 pi, about 12.57; the 0.01 allows for rounding of the summed steps.
        EXPECT_GE(turned, 2 * 2 * M_PI - 0.01) << "two laps before the press";
        EXPECT_TRUE(ends[0] && ends[1] && ends[2] && ends[3]);
        EXPECT_NEAR(farthest, c.corner, 1.5);
        EXPECT_GT(press, 0u) << "the sweep ends with the button";
        // Both times are multiples of the 5 ms step, so this equality needs DEMO_PRESS_MS to be
        // one as well.
        EXPECT_EQ(release - press, static_cast<uint32_t>(DEMO_PRESS_MS));
    }
}

TEST(DemoStick, EachStickDoesWhatItWasLastAskedFromTheFirstUpdateAfterwards) {
    host::GamePort port;
    host::DemoStick demo;
    demo.update(port, 1000);  // both sticks start their free moves
    demo.ask(1, STICK_REST);
    demo.update(port, 5000);
    EXPECT_EQ(port.count(2), 250);
    EXPECT_EQ(port.count(3), 250) << "stick B at rest";
    // Stick A's cycle began at the update at 1000, so at 5000 it is 4000 ms in; asking something
    // of stick B must not shift it.
    DemoStickState a = demo_stick_doing(0, STICK_ANY, 4000);
    EXPECT_EQ(port.x_count(), a.x) << "stick A still on its cycle, from the first update";
    EXPECT_EQ(port.y_count(), a.y);
    demo.ask(0, STICK_SWEEP);
    // The 0 has to come first: the update at 6000 is the first after the request and sets the
    // sweep's start, from which the later times are counted.
    for (uint64_t after : {0u, 450u, 2000u, 5401u}) {
        demo.update(port, 6000 + after);
        DemoStickState want = demo_stick_doing(0, STICK_SWEEP, after);
        EXPECT_EQ(port.x_count(), want.x) << after;
        EXPECT_EQ(port.y_count(), want.y) << after;
        EXPECT_EQ(port.buttons() & 3u, want.buttons) << after;
    }
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 0u);
    demo.ask(1, STICK_PRESS);
    // This update only starts the move. Without it the next one would be the start itself and find
    // the stick still at rest, not at the first moment of the press.
    demo.update(port, 20000);
    demo.update(port, 20000 + DEMO_REST_MS);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 1u) << "stick B's first button is the port's button 3";
    demo.ask(7, STICK_REST);  // no such stick: nothing changes
    demo.restart();
    // The first update after the restart counts as time 0 for both sticks, whatever the clock
    // says.
    demo.update(port, 30000);
    EXPECT_EQ(port.y_count(), demo_stick_at(0).y);
    EXPECT_EQ(port.count(3), demo_stick_b_at(0).y) << "a restart puts both back on their free moves";
}

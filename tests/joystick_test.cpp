// The game-port reader and the direction classification.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "joystick/joystick.h"
#include "support/scripted_machine.h"

using host::Record;
using host::ScriptedMachine;
namespace act = host::act;

// One read's traffic: interrupts off from before the write that fires the
// one-shots until the reading is done, and back on after it.
static void expect_one_fire_with_interrupts_off(ScriptedMachine& sm) {
    // The size is asserted, not just expected, because the lines below index the log and would run
    // past its end. Exactly three records hold even for a 768-poll reading, so the log carries
    // port writes but not port reads.
    ASSERT_EQ(sm.log().size(), 3u);
    // An axis value is the number of polls that fit into its one-shot's time. An interrupt handler
    // running between two polls would use up that time and make the count too low.
    EXPECT_EQ(sm.log()[0].kind, Record::IRQ_OFF);
    EXPECT_EQ(sm.log()[1].kind, Record::PORT_OUT);
    EXPECT_EQ(sm.log()[1].port, 0x201);
    EXPECT_EQ(sm.log()[2].kind, Record::IRQ_ON);
    EXPECT_TRUE(sm.pc().interrupts_enabled);
}

TEST(JoyRead, WithoutAGamePortEverythingIsMinusOneAndNothingIsTouched) {
    ScriptedMachine sm;
    // The 7s are neither -1 nor left over from a reading, so an output that joy_read failed to
    // write would show.
    int16_t x = 7, y = 7, b = 7;
    joy_read(&x, &y, &b);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(b, -1);
    EXPECT_TRUE(sm.log().empty()) << "no port write, no interrupt masking";
    EXPECT_TRUE(sm.pc().interrupts_enabled);
}

TEST(JoyRead, CountsThePollsWhileEachOneShotRunsAndSamplesTheButtons) {
    // The poll count is one more than the larger axis, capped at 768. A stick at 3, 1 takes four
    // polls: three find X still high and the fourth finds both axes low. At 5000 the loop gives up
    // after 768 polls and reports 768.
    struct Case {
        int stick_x, stick_y;
        unsigned held;
        int16_t x, y, buttons;
        unsigned polls;  // port reads after the one-shots were fired
    } cases[] = {
        {3, 1, 0, 3, 1, 0, 4},
        {0, 0, 3, 0, 0, 3, 1},          // both low at the first poll: buttons still sampled
        {250, 500, 1, 250, 500, 1, 501},
        {10, 767, 2, 10, 767, 2, 768},  // the 768th poll is the last one
        {768, 5, 0, 768, 5, 0, 768},
        {5000, 20, 3, 768, 20, 3, 768},  // an axis that never drops
        {5000, 5000, 0, 768, 768, 0, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stick_x << "," << c.stick_y << " buttons " << c.held);
        // A new machine for each case keeps the log down to one reading, which the three-record
        // check at the end of the loop needs.
        ScriptedMachine sm;
        sm.now(act::stick(c.stick_x, c.stick_y, c.held));
        int16_t x, y, b;
        joy_read(&x, &y, &b);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(b, c.buttons);
        EXPECT_EQ(sm.pc().port.reads_since_fire(), c.polls);
        expect_one_fire_with_interrupts_off(sm);
    }
}

TEST(JoyCalibration, DefaultsAreAFifthOfFiveHundredApartOnBothAxes) {
    JoyCalibration c;
    joy_default_calibration(&c);
    // Four equal steps of 125 lead from 0 to 500, and Y repeats the values of X. The order here
    // has to match the order of the fields listed in got.
    const int16_t expected[10] = {0, 125, 250, 375, 500, 0, 125, 250, 375, 500};
    const int16_t got[10] = {c.x_min, c.x_low, c.x_centre, c.x_high, c.x_max,
                             c.y_min, c.y_low, c.y_centre, c.y_high, c.y_max};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], expected[i]) << "field " << i;
}

namespace {

// Classifies a stick held at x, y; the direction starts at `before`.
uint8_t classify(ScriptedMachine& sm, const JoyCalibration& cal, int x, int y, uint8_t before = 99,
                 unsigned held = 0, int16_t* buttons_out = nullptr) {
    // The stick position stays in force until it is set again, so joy_direction can read the port
    // more than once and find the same values. The default starting direction, 99, is no code that
    // it stores, so a direction left alone cannot pass for a classified one.
    sm.now(act::stick(x, y, held));
    uint8_t direction = before;
    int16_t buttons = 1234;
    joy_direction(&direction, &buttons, &cal);
    if (buttons_out) *buttons_out = buttons;
    return direction;
}

}  // namespace

TEST(JoyDirection, ClassifiesTheNineRegionsWithTheDefaults) {
    ScriptedMachine sm;
    JoyCalibration cal;
    joy_default_calibration(&cal);
    // Code 0 is the centre, and 1 to 8 run clockwise from up; Y grows downwards, so a small Y is
    // up. At 375,125 the stick is on x_high and y_low at once, where codes 0, 1, 2 and 3 meet, and
    // 3 wins.
    struct Case {
        int x, y;
        uint8_t direction;
    } cases[] = {
        {250, 250, 0}, {250, 100, 1}, {400, 100, 2}, {400, 250, 3}, {400, 400, 4},
        {250, 400, 5}, {100, 400, 6}, {100, 250, 7}, {100, 100, 8},
        // extremes: no region has an upper bound, and up-left no lower one
        {0, 0, 8}, {768, 768, 4}, {768, 0, 2}, {0, 768, 6},
        // shared edges go to the higher code, the centre's edges outward
        {375, 125, 3}, {375, 375, 5}, {125, 375, 7}, {125, 125, 8}, {125, 250, 7}, {250, 125, 1},
        {375, 250, 3}, {250, 375, 5}, {374, 374, 0}, {126, 126, 0},
        {375, 400, 5}, {125, 400, 6}, {375, 100, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify(sm, cal, c.x, c.y), c.direction) << "at " << c.x << "," << c.y;
    }
}

TEST(JoyDirection, BelowXMinOnlyTheUpperRowClassifies) {
    ScriptedMachine sm;
    JoyCalibration cal;
    joy_default_calibration(&cal);
    // Counts start at 0, so with the default x_min of 0 no reading could fall below it. Raising it
    // to 50 puts the stick at 40 outside the left column.
    cal.x_min = 50;
    EXPECT_EQ(classify(sm, cal, 40, 250, 3), 3) << "no region: the direction is left alone";
    EXPECT_EQ(classify(sm, cal, 40, 400, 0), 0);
    // Y 126 is one past y_low 125, so the upper row no longer takes it and the starting 5 stays.
    // One count less, as tested below, gives 8.
    EXPECT_EQ(classify(sm, cal, 40, 126, 5), 5);
    EXPECT_EQ(classify(sm, cal, 40, 100, 5), 8);
    EXPECT_EQ(classify(sm, cal, 40, 125, 5), 8) << "y_low itself is in the upper row";
    EXPECT_EQ(classify(sm, cal, 50, 250, 3), 7) << "x_min itself is in the left column";
    EXPECT_EQ(classify(sm, cal, 50, 400, 3), 6);
}

TEST(JoyDirection, ReportsTheSecondReadingsButtonsAndNoPortAsTwoFiftyFive) {
    ScriptedMachine sm;
    JoyCalibration cal;
    joy_default_calibration(&cal);
    int16_t buttons;
    EXPECT_EQ(classify(sm, cal, 40, 400, 7, 2, &buttons), 6);
    EXPECT_EQ(buttons, 2);
    // The same stick position that gave 6 above now lies below x_min, in no region, so the
    // starting 7 must survive while the buttons are still stored.
    cal.x_min = 50;
    EXPECT_EQ(classify(sm, cal, 40, 400, 7, 3, &buttons), 7);
    EXPECT_EQ(buttons, 3) << "the buttons are stored even when the direction is not";

    // Without a port, whatever the calibration holds.
    sm.now(act::unplug_stick());
    // With a fill of -1, the -1 readings of an absent port equal every threshold. The result must
    // still be 255, so the absent port has to be recognised apart from the region comparisons.
    for (int16_t fill : {int16_t(0), int16_t(-1), int16_t(30000)}) {
        JoyCalibration odd;
        int16_t* f = &odd.x_min;
        // This walks the calibration as ten consecutive int16_t values from x_min on, so it
        // depends on x_min being the first field and on there being no padding.
        for (int i = 0; i < 10; ++i) f[i] = fill;
        uint8_t direction = 3;
        buttons = 0;
        joy_direction(&direction, &buttons, &odd);
        EXPECT_EQ(direction, 255);
        EXPECT_EQ(buttons, -1);
    }
}

TEST(JoyReadPort, CountsAllFourOneShotsUntilTheLastDropsAndSamplesFourButtons) {
    // The counts are in the order A's X, A's Y, B's X, B's Y. Stick A's buttons are bits 0 and 1,
    // stick B's are bits 2 and 3, so holding both on both sticks gives 3 + 12 = 15.
    struct Case {
        const char* what;
        int a_x, a_y;
        unsigned a_held;
        bool b_plugged;
        int b_x, b_y;
        unsigned b_held;
        int16_t counts[4], buttons;
        unsigned polls;
    } cases[] = {
        {"each axis its own count", 3, 7, 0, true, 12, 5, 0, {3, 7, 12, 5}, 0, 13},
        {"stick B alone keeps the loop going", 0, 0, 0, true, 0, 300, 0, {0, 0, 0, 300}, 0, 301},
        {"all low at the first poll", 0, 0, 3, true, 0, 0, 3, {0, 0, 0, 0}, 15, 1},
        {"button 1", 10, 10, 1, true, 10, 10, 0, {10, 10, 10, 10}, 1, 11},
        {"button 2", 10, 10, 2, true, 10, 10, 0, {10, 10, 10, 10}, 2, 11},
        {"button 3", 10, 10, 0, true, 10, 10, 1, {10, 10, 10, 10}, 4, 11},
        {"button 4", 10, 10, 0, true, 10, 10, 2, {10, 10, 10, 10}, 8, 11},
        {"the 768th poll is the last", 767, 20, 0, true, 1, 766, 0, {767, 20, 1, 766}, 0, 768},
        {"an axis that never drops", 100, 5000, 0, true, 5000, 2, 2, {100, 768, 768, 2}, 8, 768},
        {"no stick B: its axes at the limit, its buttons up", 40, 60, 3, false, 0, 0, 3, {40, 60, 768, 768}, 3, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMachine sm;
        sm.now(act::stick(c.a_x, c.a_y, c.a_held));
        // When b_plugged is false, the b values of the case are never applied. That is why the
        // last case can name two held buttons on stick B and still expect only A's 3.
        if (c.b_plugged) sm.now(act::stick_b(c.b_x, c.b_y, c.b_held));
        int16_t counts[4] = {-7, -7, -7, -7}, buttons = -7;
        joy_read_port(counts, &buttons);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(counts[i], c.counts[i]) << "axis " << i;
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(sm.pc().port.reads_since_fire(), c.polls);
        // This has to come before the joy_read below, whose own reading adds records to the same
        // log.
        expect_one_fire_with_interrupts_off(sm);

        // joy_read still answers for stick A alone and stops with its axes.
        int16_t x, y, b;
        joy_read(&x, &y, &b);
        EXPECT_EQ(x, c.counts[0]);
        EXPECT_EQ(y, c.counts[1]);
        // The mask keeps stick A's two bits: 15 becomes 3, and 8, a button of stick B, becomes 0.
        EXPECT_EQ(b, c.buttons & 3);
        // In the first case joy_read stops after max(3, 7) + 1 = 8 polls, although joy_read_port
        // needed 13 for stick B's 12.
        int a_polls = std::min(768, std::max(c.a_x, c.a_y) + 1);
        EXPECT_EQ(sm.pc().port.reads_since_fire(), static_cast<unsigned>(a_polls));
    }
}

TEST(JoyReadPort, WithoutAGamePortEverythingIsMinusOneAndNothingIsTouched) {
    ScriptedMachine sm;
    int16_t counts[4] = {7, 7, 7, 7}, buttons = 7;
    joy_read_port(counts, &buttons);
    for (int16_t c : counts) EXPECT_EQ(c, -1);
    EXPECT_EQ(buttons, -1);
    EXPECT_TRUE(sm.log().empty());
    EXPECT_TRUE(sm.pc().interrupts_enabled);
}

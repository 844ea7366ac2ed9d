// The joystick setup utility on the scripted machine: the calibration it
// makes, the range it refuses, the ways out, and what it does to the
// options file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "joysetup/joysetup.h"
#include "joystick/calibrate.h"
#include "joystick/joystick.h"
#include "platform/codes.h"
#include "platform/common/demo_stick.h"
#include "platform/host/sticks/stick_demo.h"
#include "support/scripted_machine.h"
#include "support/screen_rows.h"

using host::ScriptedMachine;
namespace act = host::act;

namespace {

// The order is minimum, low threshold, centre, high threshold, maximum, first for X and then for
// Y. The expected lists in the tests below are written in this order, so index 2 is the X centre
// and index 5 the Y minimum.
std::vector<int16_t> fields(const JoyCalibration& c) {
    return {c.x_min, c.x_low, c.x_centre, c.x_high, c.x_max, c.y_min, c.y_low, c.y_centre, c.y_high, c.y_max};
}

// The calibration is taken from the front of the options file by a raw copy, so the bytes must
// hold at least a whole JoyCalibration. The tests compare what follows it separately, from offset
// 20 on.
std::vector<int16_t> fields_of_file(const std::string& bytes) {
    JoyCalibration c;
    std::memcpy(&c, bytes.data(), sizeof c);
    return fields(c);
}

// How long step 1 reads the stick at rest after it is answered, and a little
// more: the stick must not move before that is over.
const uint64_t kRest = SETUP_REST_READINGS * SETUP_PASS_MS + 100;

// Screen rows of the window's inside.
const int kTextRow = SETUP_WIN_Y + 2, kReadoutRow = SETUP_WIN_Y + 5, kPromptRow = SETUP_WIN_Y + 9;

// A setup run driven by a timeline: the stick, keys and looks at the screen
// at virtual times.
struct Setup : ::testing::Test {
    ScriptedMachine sm;
    // Filled while the setup runs, in order of virtual time, and compared as one list afterwards,
    // so a step shown twice or out of turn at the looks also fails.
    std::vector<std::string> seen;  // step texts seen at the looks
    // Holds whole window rows rather than a flag, so that a failed comparison with the empty
    // string prints the text that ran too far.
    std::string at_the_frame;        // texts seen running into the window's right edge

    Setup() {
        sm.poll_limit = 2'000'000;
        sm.poll_cost_us = 50;  // the message box polls without pauses
        sm.pc().mouse.installed = true;
    }
    // Returns once the setup has ended, so the whole timeline must be laid down before this call
    // and the results checked after it.
    int run() { return sm.run_app(setup_main, {"joysetup.exe"}).status; }
    void at(uint64_t ms, host::Action a) { sm.at_ms(ms, std::move(a)); }
    // Notes the first 12 characters of the step text, just enough for "Step 1 of 3:", and checks
    // the right edge at the same moment.
    void look(uint64_t ms) {
        at(ms, [this](host::Machine&) {
            seen.push_back(sm.text(SETUP_WIN_X + 1, kTextRow, 12));
            keeps_off_the_frame();
        });
    }
    // The step's texts and prompt leave the window's last column blank.
    void keeps_off_the_frame() {
        // The readout rows are left out; the two text rows and the prompt are the ones held to
        // this rule.
        for (int row : {kTextRow, kTextRow + 1, kPromptRow}) {
            if (sm.text(SETUP_WIN_X + SETUP_WIN_W - 1, row, 1) != " ") at_the_frame += sm.text(SETUP_WIN_X, row, SETUP_WIN_W) + "\n";
        }
    }
    // Centre at (cx, cy) taken by Enter at 100 ms; once the rest has been
    // read the stick visits the given corners, 100 ms each, and Enter ends
    // the sweep.  Returns the time of that Enter.
    uint64_t centre_and_sweep(int cx, int cy, std::vector<std::pair<int, int>> corners) {
        // The stick has to be in place before the run begins, since step 1 takes the centre from
        // where it rests.
        sm.now(act::stick(cx, cy));
        at(100, act::key(KEY_ENTER));
        uint64_t t = 100 + kRest;
        // With two corners the visits fall at 100 + kRest and 200 + kRest, the return to the
        // centre at 300 + kRest and the Enter at 400 + kRest. With no corners the stick stays at
        // the centre and the Enter comes at 200 + kRest.
        for (auto [x, y] : corners) at(t, act::stick(x, y)), t += 100;
        at(t, act::stick(cx, cy));
        at(t + 100, act::key(KEY_ENTER));
        return t + 100;
    }
    // The row is read from the window's left edge, so an offset found in it plus SETUP_WIN_X is a
    // screen column. The mouse tests rely on that.
    std::string prompt() const { return sm.text(SETUP_WIN_X, kPromptRow, SETUP_WIN_W); }
};

}  // namespace

TEST(SetupCalibrate, ThresholdsLieHalfwayBetweenTheCentreAndEachEnd) {
    struct Case {
        int16_t cx, x_min, x_max, cy, y_min, y_max;
        std::vector<int16_t> want;
    };
    // Each threshold is the mean of the centre and one end: (3 + 79) / 2 = 41, and (79 + 160) / 2
    // = 119.5, kept as 119. In the last row the top of Y lies only 68 above its centre of 700,
    // where a quarter would ask for 175; it passes because 768 is the limit of the count.
    const Case cases[] = {
        // The default calibration's own numbers come back.
        {250, 0, 500, 250, 0, 500, {0, 125, 250, 375, 500, 0, 125, 250, 375, 500}},
        // DOSBox at its default speed: odd halves truncated.
        {79, 3, 160, 78, 2, 157, {3, 41, 79, 119, 160, 2, 40, 78, 117, 157}},
        // The largest counts the port gives.
        {384, 0, 768, 700, 0, 768, {0, 192, 384, 576, 768, 0, 350, 700, 734, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.want));
        JoyCalibration cal;
        // With no spread at rest, only the quarter of the centre decides how far an end must
        // reach.
        const int16_t centre[2] = {c.cx, c.cy}, spread[2] = {0, 0};
        const int16_t lo[2] = {c.x_min, c.y_min}, hi[2] = {c.x_max, c.y_max};
        // Zero means that neither axis was refused; a refusal sets the bit of the axis concerned.
        EXPECT_EQ(cal_fit(&cal, centre, spread, lo, hi), 0);
        EXPECT_EQ(fields(cal), c.want);
    }
}

// The range each end of an axis must reach scales with the counts: a quarter
// of the centre (at least 3) and three times the rest's spread; an end at the
// count's limit is as far as the port can tell.  One axis at a time, the
// other given a range that passes.
TEST(SetupCalibrate, EachEndMustReachAQuarterOfTheCentreAndThreeTimesTheRestSpread) {
    struct Case {
        const char* name;
        int16_t centre, spread, lo, hi;
        bool enough;
    };
    // With a centre of 100 and a spread of 10 the need is the larger of 25 and 30, so 70 and 130
    // just pass. At 648 with a spread of 60 it is 180, which would put the top end at 828, beyond
    // the count; there only 768 itself passes. The still sticks fail at the bottom: 624 is just 24
    // below 648, even when the top end touches the limit.
    const Case cases[] = {
        {"a quarter of the centre, exactly", 100, 0, 75, 125, true},
        {"one short of it below", 100, 0, 76, 125, false},
        {"one short of it above", 100, 0, 75, 124, false},
        {"three times the spread when that is more", 100, 10, 70, 130, true},
        {"one short of three times the spread", 100, 10, 70, 129, false},
        {"a slow machine: at least 3 counts", 6, 0, 3, 9, true},
        {"a slow machine, 2 counts short of the centre", 6, 0, 4, 9, false},
        {"a slow machine's still stick", 6, 1, 5, 6, false},
        {"an end at 0 is as low as it goes", 6, 3, 0, 15, true},
        {"a fast machine: the top end at the limit of the count", 648, 60, 0, 768, true},
        {"a fast machine one short of the limit", 648, 60, 0, 767, false},
        {"a fast machine's still stick, jitter upwards only", 648, 114, 624, 738, false},
        {"a still stick whose jitter touches the limit", 648, 144, 624, 768, false},
        {"an axis with nothing plugged in", 768, 0, 768, 768, false},
    };
    for (const Case& c : cases) {
        for (int axis = 0; axis < 2; ++axis) {
            SCOPED_TRACE(std::string(c.name) + (axis ? " (Y)" : " (X)"));
            JoyCalibration cal;
            // Both axes start from a range that passes, 250 counts each way where 62 would do, and
            // the next line replaces one of them. A refusal can then come only from the axis under
            // test.
            int16_t centre[2] = {250, 250}, spread[2] = {0, 0}, lo[2] = {0, 0}, hi[2] = {500, 500};
            centre[axis] = c.centre, spread[axis] = c.spread, lo[axis] = c.lo, hi[axis] = c.hi;
            // The result is compared as a whole, so naming the wrong axis, or both, fails as
            // surely as accepting the range.
            uint8_t want = c.enough ? 0 : axis == 0 ? CAL_AXIS_X : CAL_AXIS_Y;
            EXPECT_EQ(cal_fit(&cal, centre, spread, lo, hi), want);
        }
    }
    JoyCalibration cal;
    // The centre is passed as the low and the high end too, which makes the reach 0 on both axes
    // where 75 is needed. The two bits must come back together.
    const int16_t centre[2] = {300, 300}, spread[2] = {0, 0};
    EXPECT_EQ(cal_fit(&cal, centre, spread, centre, centre), CAL_AXIS_X | CAL_AXIS_Y)
        << "a stick that never moved is refused on both axes";
}

// A machine that counts faster than the port's one-shots can be timed
// reads a stick at rest at or just short of the limit of the count; both
// axes at the limit itself, every time, is a stick not plugged in.
TEST(CalRestAtLimit, AReadingWithin16CountsOfTheLimitOnBothAxesButNotAtItOnBoth) {
    using Readings = std::vector<std::pair<int16_t, int16_t>>;
    // The border is 768 - 16 = 752, and a single reading with both axes there or above is enough
    // if they are not both at 768. In the jitter case only (760, 755) qualifies, while the means
    // are about 717 and 713, so a test of the mean would miss it. In the second case each axis
    // touches 768, but not in the same reading.
    const struct {
        const char* what;
        Readings readings;
        int16_t at_limit;
    } cases[] = {
        {"16 counts short on both", {{752, 752}}, 1},
        {"one axis at the limit", {{768, 752}, {752, 768}}, 1},
        {"one axis 17 short", {{751, 768}, {768, 751}, {751, 751}}, 0},
        {"not plugged in", {{768, 768}, {768, 768}}, 0},
        {"mostly at the limit, once just short", {{768, 768}, {767, 767}, {768, 768}}, 1},
        {"a fast machine's jitter, its mean below", {{690, 700}, {720, 710}, {760, 755}, {700, 690}}, 1},
        {"a stick at rest on a sound machine", {{250, 250}, {251, 249}}, 0},
    };
    for (const auto& c : cases) {
        CalRest rest;
        // The readings add up in this record, so each case has to start from an empty one.
        std::memset(&rest, 0, sizeof rest);
        for (auto [x, y] : c.readings) cal_rest_add(&rest, x, y);
        EXPECT_EQ(cal_rest_at_limit(&rest), c.at_limit) << c.what;
    }
}

TEST_F(Setup, ARestAtTheLimitOfTheCountIsSaidAndNoCentreTaken) {
    // (T)ry again measures afresh (the machine slowed meanwhile); Esc quits.
    for (bool again : {false, true}) {
        SCOPED_TRACE(again ? "tried again" : "quit");
        // Each way out gets a machine of its own, so that the clock, the keys still to come and
        // the disk of the first run cannot reach into the second.
        ScriptedMachine fresh;
        fresh.poll_limit = 2'000'000;
        fresh.poll_cost_us = 50;
        // Both counts are at or above 752 and below 768, which makes this a rest at the limit and
        // not a missing stick.
        fresh.now(act::stick(762, 758));
        fresh.at_ms(100, act::key(KEY_ENTER));
        std::string message;
        // The whole screen is collected, so the checks do not depend on where the message box
        // stands. The look comes after the rest has been read and before any answer is given.
        fresh.at_ms(100 + kRest, [&](host::Machine&) {
            for (int row = 0; row < 25; ++row) message += fresh.text(0, row, 80) + "\n";
        });
        std::string step;
        if (again) {
            // The stick must have moved before the T, or the second measurement could still find
            // the old reading near the limit.
            fresh.at_ms(200 + kRest, act::stick(250, 250));
            fresh.at_ms(300 + kRest, act::type("t"));
            fresh.at_ms(400 + kRest, act::key(KEY_ENTER));
            // The second Enter falls at 400 + kRest and its rest needs up to kRest more, so the
            // step text is looked at 100 ms after that.
            fresh.at_ms(500 + 2 * kRest, [&](host::Machine&) { step = fresh.text(SETUP_WIN_X + 1, kTextRow, 12); });
        }
        // One key serves both runs: it leaves the message box in the first and step 2 in the
        // second.
        fresh.at_ms(600 + 2 * kRest, act::key(KEY_ESC));
        EXPECT_EQ(fresh.run_app(setup_main, {"joysetup.exe"}).status, SETUP_QUIT);
        EXPECT_NE(message.find(cal_limit_message), std::string::npos) << message;
        EXPECT_NE(message.find(cal_limit_dosbox), std::string::npos) << message;
        // Step 2 on the screen would mean that the centre had been taken in spite of the message.
        EXPECT_EQ(message.find("Step 2 of 3"), std::string::npos) << message;
        if (again) EXPECT_EQ(step, "Step 2 of 3:") << "a rest clear of the limit is taken";
        EXPECT_FALSE(fresh.exists("runeforg.opt"));
    }
}

TEST_F(Setup, AStickNotPluggedInIsNoRestAtTheLimit) {
    // Both axes stand at the limit itself in each reading, the one pattern near the limit that
    // must not bring up this message.
    sm.now(act::stick(768, 768));
    at(100, act::key(KEY_ENTER));
    std::string shown;
    at(100 + kRest, [&](host::Machine&) {
        for (int row = 0; row < 25; ++row) shown += sm.text(0, row, 80) + "\n";
    });
    at(200 + kRest, act::key(KEY_ESC));
    EXPECT_EQ(run(), SETUP_QUIT);
    EXPECT_EQ(shown.find(cal_limit_message), std::string::npos) << shown;
}

TEST_F(Setup, ThreeStepsWithEnterAndYesSaveTheMeasuredCalibrationWithZerosInANewFile) {
    // From these corners X runs 20, 300, 600 and Y 10, 200, 580. The thresholds expected in the
    // file follow: 160 and 450 for X, 105 and 390 for Y.
    uint64_t t = centre_and_sweep(300, 200, {{20, 10}, {600, 580}});
    // The first look comes before the Enter at 100 ms, the second 50 ms before the one that ends
    // the sweep, so they catch steps 1 and 2.
    look(50);
    look(t - 50);
    std::string readout, direction_shown;
    at(t + 200, [&](host::Machine&) {
        seen.push_back(sm.text(SETUP_WIN_X + 1, kTextRow, 12));
        keeps_off_the_frame();
        readout = sm.text(SETUP_WIN_X + 3, kReadoutRow + 1, 20);
    });
    // Only X leaves the centre: 20 lies below 160, while Y stays at 200, between 105 and 390. The
    // readout must therefore show plain left, which proves that the check already uses the new
    // calibration before it is saved.
    at(t + 300, act::stick(20, 200));  // left of the new x_low 160
    at(t + 500, [&](host::Machine&) { direction_shown = sm.text(SETUP_WIN_X + 3, kReadoutRow + 1, 20); });
    at(t + 600, act::type("y"));
    EXPECT_EQ(run(), SETUP_SAVED);

    EXPECT_EQ(seen, (std::vector<std::string>{"Step 1 of 3:", "Step 2 of 3:", "Step 3 of 3:"}));
    EXPECT_EQ(at_the_frame, "");
    EXPECT_EQ(readout, "    O       Y:200   ") << "the centre classifies as centre";
    EXPECT_EQ(direction_shown, "<           Y:200   ");
    std::string bytes;
    ASSERT_TRUE(sm.read_file("runeforg.opt", bytes));
    // The file is 20 bytes of calibration and 472 of other settings. With no earlier file to take
    // those from, they are zeros.
    ASSERT_EQ(bytes.size(), 492u);
    EXPECT_EQ(fields_of_file(bytes), (std::vector<int16_t>{20, 160, 300, 450, 600, 10, 105, 200, 390, 580}));
    EXPECT_EQ(bytes.substr(20), std::string(472, '\0'));
    EXPECT_EQ(sm.pc().files.open_handles(), 0);
}

TEST_F(Setup, LeftAloneWithTheDemoStickItTakesTheCentreSweepsOnceAndYSavesTheFullRange) {
    host::DemoStick demo;  // as the terminal and the page play it, told what each step asks
    const uint64_t cycle = demo_cycle_ms();
    // From here the stick's moves and presses come from the demo; the only key the test adds is
    // the Y in step 3.
    sm.follow(&demo);
    uint64_t step3_at = 0;
    bool refused = false, answered = false;
    std::set<std::string> direction_names;
    // A probe is laid down for each 50 ms over three demo cycles before the run starts. That is
    // why t is captured by value while the results are captured by reference.
    for (uint64_t t = 0; t < 3 * cycle; t += 50) {
        at(t, [&, t](host::Machine& m) {
            // Once set, this stays set, so a refusal that has left the screen again is still
            // reported at the end.
            for (int row = 0; row < 25; ++row) refused |= sm.text(0, row, 80).find("too small") != std::string::npos;
            if (sm.text(SETUP_WIN_X + 1, kTextRow, 12) != "Step 3 of 3:") return;
            // Zero stands for "step 3 not seen yet", so only the first sighting sets the time.
            if (step3_at == 0) step3_at = t;
            // Ten characters hold the longest name, "down-right", which then has no blank after
            // it; find gives npos and substr keeps it whole.
            std::string name = sm.text(SETUP_WIN_X + 3 + 12, kReadoutRow + 2, 10);
            direction_names.insert(name.substr(0, name.find(' ')));
            // Y once the check has shown every direction, or a cycle on.
            if (!answered && (direction_names.size() == 9 || t >= step3_at + cycle)) {
                // The action is called on the spot instead of being scheduled, because the moment
                // to answer is only known during the run. The flag keeps later probes from typing
                // a second Y.
                act::type("y")(m);
                answered = true;
            }
        });
    }
    EXPECT_EQ(run(), SETUP_SAVED);
    EXPECT_FALSE(refused) << "the range was refused";
    EXPECT_GT(step3_at, 0u);
    // Waiting for a whole cycle to pass would also reach step 3, only later; this bound tells the
    // two apart.
    EXPECT_LT(step3_at, cycle) << "the steps end at the demo's presses, not at its cycle's";
    EXPECT_EQ(direction_names, (std::set<std::string>{"centre", "up", "up-right", "right", "down-right", "down",
                                                      "down-left", "left", "up-left"}));
    std::string bytes;
    ASSERT_TRUE(sm.read_file("runeforg.opt", bytes));
    EXPECT_EQ(fields_of_file(bytes), (std::vector<int16_t>{0, 125, 250, 375, 500, 0, 125, 250, 375, 500}));
    std::vector<int16_t> asked;
    // The setup tells the stick what it wants next: a press, then rest, then a sweep, then
    // anything. Each must be asked once and in this order, so a request repeated on each pass
    // would fail here.
    for (const host::Record& r : sm.calls(host::Record::STICK_ASK)) {
        EXPECT_EQ(r.stick, 0);
        asked.push_back(r.move);
    }
    EXPECT_EQ(asked, (std::vector<int16_t>{STICK_PRESS, STICK_REST, STICK_SWEEP, STICK_ANY}));
}

TEST_F(Setup, ButtonOneAnswersTheStepsOnceLetGoAndTheOtherSettingsAreKept) {
    std::string old(492, '\0');
    // Neighbouring bytes differ by 7, wrapping at 256, so settings that were shifted by a few
    // bytes or blanked would not compare equal.
    for (int i = 20; i < 492; ++i) old[i] = static_cast<char>(i * 7);
    sm.write_file("RUNEFORG.OPT", old);
    // Button 1 is already held when the setup starts: it answers nothing
    // until it has been let go.
    sm.now(act::stick(300, 300, 1));
    at(100, act::stick(250, 260, 0));
    at(200, act::stick(250, 260, 1));  // centre taken once this is let go
    at(250, act::stick(250, 260, 0));
    // The wait is counted from the release at 250 ms, not from the press at 200 ms, since the
    // release is what gives the answer.
    at(250 + kRest, act::stick(0, 0));
    at(350 + kRest, act::stick(500, 520));
    at(450 + kRest, act::stick(250, 260, 1));
    at(500 + kRest, act::stick(250, 260, 0));
    // A capital Y must be taken like the small one used in the other tests.
    at(700 + kRest, act::type("Y"));
    EXPECT_EQ(run(), SETUP_SAVED);
    std::string bytes;
    ASSERT_TRUE(sm.read_file("RUNEFORG.OPT", bytes));
    EXPECT_EQ(fields_of_file(bytes), (std::vector<int16_t>{0, 125, 250, 375, 500, 0, 130, 260, 390, 520}));
    EXPECT_EQ(bytes.substr(20), old.substr(20)) << "the suite's other 472 bytes are kept";
}

TEST_F(Setup, EscAtAnyStepOrNoAtTheCheckQuitsAndWritesNothing) {
    struct Case {
        const char* name;
        int steps_done;  // 0, 1 or 2 steps answered before the way out
        uint16_t key;
    };
    // The last two keys share the high byte 0x31 and differ in the low one, the ASCII code: 0x6E
    // for n and 0x4E for N. Both cases of the letter must mean no.
    const Case cases[] = {
        {"Esc in step 1", 0, KEY_ESC},
        {"Esc in step 2", 1, KEY_ESC},
        {"Esc in step 3", 2, KEY_ESC},
        {"n in step 3", 2, 0x316E},
        {"N in step 3", 2, 0x314E},
    };
    // The calibration and the rest hold different bytes, neither of them zero, so rewriting either
    // part would show.
    const std::string old = std::string(20, '\x11') + std::string(472, '\x22');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine fresh;
        fresh.poll_cost_us = 50;
        fresh.poll_limit = 2'000'000;
        fresh.write_file("runeforg.opt", old);
        fresh.now(act::stick(250, 250));
        uint64_t t = 100;
        // After this t is the time at which step 2 is open. The sweep below moves it on to 100 ms
        // after its Enter, and the way out is then pressed another 100 ms later.
        if (c.steps_done >= 1) fresh.at_ms(t, act::key(KEY_ENTER)), t += kRest;
        if (c.steps_done >= 2) {
            fresh.at_ms(t, act::stick(0, 0));
            fresh.at_ms(t + 100, act::stick(500, 500));
            fresh.at_ms(t + 200, act::stick(250, 250));
            fresh.at_ms(t + 300, act::key(KEY_ENTER));
            t += 400;
        }
        // A screen full of pattern makes the last check mean something: on a blank one, a window
        // that was merely cleared away would look restored.
        fresh.fill_pattern();
        std::vector<uint8_t> before = fresh.screen();
        fresh.at_ms(t + 100, act::key(c.key));
        EXPECT_EQ(fresh.run_app(setup_main, {"joysetup.exe"}).status, SETUP_QUIT);
        std::string bytes;
        ASSERT_TRUE(fresh.read_file("runeforg.opt", bytes));
        EXPECT_EQ(bytes, old);
        EXPECT_FALSE(fresh.exists("runeforg.$$$"));
        EXPECT_EQ(fresh.screen(), before) << "the window is gone and the screen as it was";
    }
}

TEST_F(Setup, OtherKeysAndClicksBesideTheLettersDoNotAnswerTheCheckAndAClickOnYSaves) {
    uint64_t t = centre_and_sweep(250, 250, {{0, 0}, {500, 500}});
    int y_column = -1, n_column = -1;
    at(t + 100, [&](host::Machine&) {
        // The columns are read from the prompt as shown, so the test does not depend on how it is
        // laid out; the + 1 steps over the bracket to the letter itself.
        std::string p = prompt();
        y_column = SETUP_WIN_X + static_cast<int>(p.find("(Y)es")) + 1;
        n_column = SETUP_WIN_X + static_cast<int>(p.find("(N)o")) + 1;
    });
    at(t + 150, act::type("x"));
    at(t + 160, act::key(KEY_ENTER));
    // A click on the blank before "(Y)es", then one on its Y.
    // Each lasts longer than a pass of the check, so that the check sees it.
    at(t + 200, [&](host::Machine& m) { m.mouse.move_to((y_column - 2) * 8, kPromptRow * 8); });
    at(t + 250, act::buttons(host::MouseDriver::LEFT));
    at(t + 300, act::buttons(0));
    bool still_asking = false;
    // Taken after the x, the Enter and the first click, this shows that none of the three ended
    // the check. The final status alone could not tell which of them had saved.
    at(t + 400, [&](host::Machine&) { still_asking = prompt().find("(Y)es") != std::string::npos; });
    at(t + 450, [&](host::Machine& m) { m.mouse.move_to(y_column * 8, kPromptRow * 8); });
    at(t + 500, act::buttons(host::MouseDriver::LEFT));
    at(t + 550, act::buttons(0));
    EXPECT_EQ(run(), SETUP_SAVED);
    EXPECT_TRUE(still_asking);
    EXPECT_GT(n_column, y_column);
    EXPECT_TRUE(sm.exists("runeforg.opt"));
}

TEST_F(Setup, AClickOnNQuitsWithoutSaving) {
    uint64_t t = centre_and_sweep(250, 250, {{0, 0}, {500, 500}});
    at(t + 100, [&](host::Machine& m) {
        // Finding the letter and moving there in one action leaves the mouse in place 50 ms before
        // the button goes down.
        int n_column = SETUP_WIN_X + static_cast<int>(prompt().find("(N)o")) + 1;
        m.mouse.move_to(n_column * 8, kPromptRow * 8);
    });
    at(t + 150, act::buttons(host::MouseDriver::LEFT));
    at(t + 200, act::buttons(0));
    EXPECT_EQ(run(), SETUP_QUIT);
    EXPECT_FALSE(sm.exists("runeforg.opt"));
}

TEST_F(Setup, ARangeTooSmallOnAnAxisIsRefusedByNameAndTheSweepRepeated) {
    // Only left and right: Y went nowhere.
    uint64_t t = centre_and_sweep(250, 250, {{0, 250}, {500, 262}});
    std::string refusal;
    at(t + 100, [&](host::Machine&) { refusal = sm.text(0, 8, 80); });
    at(t + 150, act::type("t"));
    // After the T the setup must be back in step 2, with the centre kept, and not in step 1.
    look(t + 250);
    // The second sweep starts afresh from the centre: up and down only now
    // is again too small on X.
    at(t + 300, act::stick(250, 0));
    at(t + 400, act::stick(250, 500));
    at(t + 500, act::stick(250, 250));
    at(t + 600, act::key(KEY_ENTER));
    std::string second_refusal;
    at(t + 700, [&](host::Machine&) { second_refusal = sm.text(0, 8, 80); });
    at(t + 750, act::type("t"));
    // The third sweep covers both axes by itself, and the saved numbers come from it and the
    // centre of step 1.
    at(t + 800, act::stick(0, 0));
    at(t + 900, act::stick(500, 500));
    at(t + 1000, act::stick(250, 250));
    at(t + 1100, act::key(KEY_ENTER));
    at(t + 1300, act::type("y"));
    EXPECT_EQ(run(), SETUP_SAVED);
    EXPECT_NE(refusal.find("The Y range (up and down) is too small"), std::string::npos) << refusal;
    EXPECT_NE(second_refusal.find("The X range (left and right) is too small"), std::string::npos) << second_refusal;
    EXPECT_EQ(seen, (std::vector<std::string>{"Step 2 of 3:"}));
    std::string bytes;
    ASSERT_TRUE(sm.read_file("runeforg.opt", bytes));
    EXPECT_EQ(fields_of_file(bytes), (std::vector<int16_t>{0, 125, 250, 375, 500, 0, 125, 250, 375, 500}));
}

TEST_F(Setup, AStickThatJittersAtRestMustGoFurther) {
    // X wavers by 40 counts while step 1 reads the rest, Y stays still: X
    // must then reach 3 x 40 from the centre, Y only a quarter of 250.
    sm.now(act::stick(250, 250));
    at(100, act::key(KEY_ENTER));
    // The integer division makes the side alternate: 110 / 25 = 4 gives 270, 135 / 25 = 5 gives
    // 230, and so on until the rest is over.
    for (uint64_t t = 110; t < 100 + kRest; t += 25) at(t, act::stick(t / 25 % 2 ? 230 : 270, 250));
    uint64_t t = 100 + kRest;
    std::string need, refusal;
    at(t, act::stick(250, 250));
    // The 41 characters include one blank after the text, so a longer line would not match.
    at(t + 50, [&](host::Machine&) { need = sm.text(SETUP_WIN_X + 15, kReadoutRow + 2, 41); });
    // Both axes go 100 counts each way. That is enough for Y, which needs 62, and too little for
    // X, which needs 120, so X alone is refused.
    at(t + 100, act::stick(150, 150));
    at(t + 200, act::stick(350, 350));
    at(t + 300, act::stick(250, 250));
    at(t + 400, act::key(KEY_ENTER));
    at(t + 500, [&](host::Machine&) { refusal = sm.text(0, 8, 80); });
    at(t + 550, act::type("t"));
    // X now ends at 100 and 400. Even with a mean as far off as 230 or 270, both ends would still
    // be 130 away, more than the 120 needed.
    at(t + 600, act::stick(100, 150));
    at(t + 700, act::stick(400, 350));
    at(t + 800, act::stick(250, 250));
    at(t + 900, act::key(KEY_ENTER));
    at(t + 1100, act::type("y"));
    EXPECT_EQ(run(), SETUP_SAVED);
    EXPECT_EQ(need, "each end X 120, Y 62 or more from centre ");
    EXPECT_NE(refusal.find("The X range (left and right) is too small"), std::string::npos) << refusal;
    std::string bytes;
    ASSERT_TRUE(sm.read_file("runeforg.opt", bytes));
    std::vector<int16_t> f = fields_of_file(bytes);
    // Only the ends of X are compared exactly. The thresholds between them depend on the mean of
    // the wavering readings, for which the test allows a range.
    EXPECT_EQ(f[0], 100);
    EXPECT_EQ(f[4], 400);
    EXPECT_TRUE(f[2] > 230 && f[2] < 270) << "the centre is the mean of the readings at rest, not " << f[2];
    EXPECT_EQ((std::vector<int16_t>(f.begin() + 5, f.end())), (std::vector<int16_t>{150, 200, 250, 300, 350}));
}

TEST_F(Setup, EscAnswersTheRefusalAndQuits) {
    // Without corners the stick never leaves the centre, so the Enter that ends the sweep brings
    // up the refusal.
    uint64_t t = centre_and_sweep(250, 250, {});
    at(t + 100, act::key(KEY_ESC));
    EXPECT_EQ(run(), SETUP_QUIT);
    EXPECT_FALSE(sm.exists("runeforg.opt"));
}

TEST_F(Setup, AFailedSaveSaysSoKeepsTheOldFileAndCanBeRetried) {
    const std::string old = std::string(20, '\x01') + std::string(472, '\x02');
    // The disk fills up during the write; or it says every byte was
    // written and none landed.
    for (bool lying : {false, true})
    for (bool retry_works : {false, true}) {
        SCOPED_TRACE(::testing::Message() << (lying ? "a lying disk, " : "a full disk, ")
                                          << (retry_works ? "retried once the disk takes it" : "given up"));
        ScriptedMachine fresh;
        fresh.poll_cost_us = 50;
        fresh.poll_limit = 2'000'000;
        fresh.write_file("runeforg.opt", old);
        // With lost_after at 0 nothing arrives although the write reports success, so the setup
        // cannot go by that report. The other fault allows 100 bytes, which breaks off inside the
        // 492 of the file.
        if (lying) fresh.pc().files.faults.lost_after = 0;
        else fresh.pc().files.faults.write_budget = 100;
        fresh.now(act::stick(250, 250));
        fresh.at_ms(100, act::key(KEY_ENTER));
        fresh.at_ms(100 + kRest, act::stick(0, 0));
        fresh.at_ms(200 + kRest, act::stick(500, 500));
        fresh.at_ms(300 + kRest, act::stick(250, 250));
        fresh.at_ms(400 + kRest, act::key(KEY_ENTER));
        fresh.at_ms(600 + kRest, act::type("y"));
        std::string message, file_meanwhile;
        // This runs between the Y and the answer to the message, so it sees the disk just after
        // the failed save. Clearing the faults here lets the R at 800 + kRest succeed.
        fresh.at_ms(700 + kRest, [&](host::Machine& m) {
            message = fresh.text(0, 8, 80);
            fresh.read_file("runeforg.opt", file_meanwhile);
            if (retry_works) m.files.faults = host::FileFaults();
        });
        fresh.at_ms(800 + kRest, act::type(retry_works ? "r" : "e"));
        int status = fresh.run_app(setup_main, {"joysetup.exe"}).status;
        EXPECT_NE(message.find("Unable to save RUNEFORG.OPT!"), std::string::npos) << message;
        // The old file must still be whole while the message is up, not just put back once the
        // user has given up.
        EXPECT_EQ(file_meanwhile, old);
        std::string bytes;
        ASSERT_TRUE(fresh.read_file("runeforg.opt", bytes));
        // No runeforg.$$$ may be left behind, whether the save was retried or given up.
        EXPECT_FALSE(fresh.exists("runeforg.$$$"));
        if (retry_works) {
            EXPECT_EQ(status, SETUP_SAVED);
            EXPECT_EQ(fields_of_file(bytes), (std::vector<int16_t>{0, 125, 250, 375, 500, 0, 125, 250, 375, 500}));
            EXPECT_EQ(bytes.substr(20), old.substr(20));
        } else {
            EXPECT_EQ(status, SETUP_QUIT);
            EXPECT_EQ(bytes, old);
        }
    }
}

TEST_F(Setup, WithoutAGamePortTheNoticeIsShownAndTheStatusIsTwo) {
    bool notice = false;
    // No stick is ever placed in this test, and the setup is expected to find no port. The look at
    // 1 ms must come before the Enter at 2 ms takes the notice away.
    at(1, [&](host::Machine&) {
        notice = rows::reads(sm, 14, 9, "This machine does not have a game port installed!", 0x1E) &&
                 rows::reads(sm, 14, 11, "You cannot configure a joystick until you have", 0x1B);
    });
    at(2, act::key(KEY_ENTER));
    EXPECT_EQ(run(), SETUP_NO_PORT);
    EXPECT_TRUE(notice);
    EXPECT_FALSE(sm.exists("runeforg.opt"));
}

TEST_F(Setup, AnOptionsFileThatCannotBeReadIsLeftAlone) {
    // A folder by the options file's name: there, but no file to read.
    ASSERT_EQ(::mkdir(sm.host_path("runeforg.opt").c_str(), 0755), 0);
    sm.now(act::stick(250, 250));
    std::string message;
    // The message has to be there at 1 ms, before any step is answered, so the user does not
    // calibrate first and learn of the trouble afterwards.
    at(1, [&](host::Machine&) { message = sm.text(0, 8, 80); });
    at(2, act::key(KEY_ENTER));
    EXPECT_EQ(run(), SETUP_QUIT);
    EXPECT_NE(message.find("cannot be read"), std::string::npos) << message;
}

// The file as another program left it while the setup ran is what the save
// starts from: only the calibration is the setup's.
TEST_F(Setup, TheSaveKeepsWhatTheFileHoldsWhenItSaves) {
    const std::string at_start = std::string(20, '\x01') + std::string(472, '\x02');
    std::string changed = std::string(20, '\x05') + std::string(472, '\x06');
    // The last byte differs from the ones before it, so a save that dropped or repeated the end of
    // the file would be noticed.
    changed[491] = '\x07';
    // What is expected follows the file at the time of the save. Cut to 30 bytes, it still has 10
    // settings bytes after the calibration; those are kept and the other 462 become zeros. Once it
    // is removed, all 472 are zeros, not the 0x02 bytes it held at the start.
    struct Case {
        const char* what;
        std::function<void(ScriptedMachine&)> meanwhile;
        int status;
        std::string rest;  // bytes 20 to 491 afterwards, or the whole file when not saved
        const char* message;
    } cases[] = {
        {"changed", [&](ScriptedMachine& m) { m.write_file("runeforg.opt", changed); }, SETUP_SAVED,
         changed.substr(20), nullptr},
        {"cut short", [&](ScriptedMachine& m) { m.write_file("runeforg.opt", changed.substr(0, 30)); },
         SETUP_SAVED, changed.substr(20, 10) + std::string(462, '\0'), nullptr},
        {"removed", [](ScriptedMachine& m) { ::unlink(m.host_path("runeforg.opt").c_str()); }, SETUP_SAVED,
         std::string(472, '\0'), nullptr},
        {"no longer readable",
         [](ScriptedMachine& m) {
             ::unlink(m.host_path("runeforg.opt").c_str());
             ::mkdir(m.host_path("runeforg.opt").c_str(), 0755);
         },
         SETUP_QUIT, "", "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMachine fresh;
        fresh.poll_cost_us = 50;
        fresh.poll_limit = 2'000'000;
        fresh.write_file("runeforg.opt", at_start);
        fresh.now(act::stick(250, 250));
        fresh.at_ms(100, act::key(KEY_ENTER));
        // At 150 ms the setup is already running and the Y is still far off, so the change falls
        // between its start and its save.
        fresh.at_ms(150, [&](host::Machine&) { c.meanwhile(fresh); });
        fresh.at_ms(100 + kRest, act::stick(0, 0));
        fresh.at_ms(200 + kRest, act::stick(500, 500));
        fresh.at_ms(300 + kRest, act::stick(250, 250));
        fresh.at_ms(400 + kRest, act::key(KEY_ENTER));
        fresh.at_ms(600 + kRest, act::type("y"));
        std::string message;
        fresh.at_ms(700 + kRest, [&](host::Machine&) { message = fresh.text(0, 8, 80); });
        // This dismisses the message in the case that cannot save.
        fresh.at_ms(800 + kRest, act::key(KEY_ENTER));
        EXPECT_EQ(fresh.run_app(setup_main, {"joysetup.exe"}).status, c.status);
        EXPECT_FALSE(fresh.exists("runeforg.$$$"));
        if (c.message != nullptr) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            struct stat st;
            // The folder must still be a folder: the failed save may not have put a file in its
            // place.
            EXPECT_TRUE(::stat(fresh.host_path("runeforg.opt").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
            // There are no bytes to compare in this case, since the name belongs to a folder.
            continue;
        }
        std::string bytes;
        ASSERT_TRUE(fresh.read_file("runeforg.opt", bytes));
        ASSERT_EQ(bytes.size(), 492u);
        EXPECT_EQ(fields_of_file(bytes), (std::vector<int16_t>{0, 125, 250, 375, 500, 0, 125, 250, 375, 500}));
        EXPECT_EQ(bytes.substr(20), c.rest);
    }
}

TEST_F(Setup, EscAfterAPasteQuitsWithinHalfASecondAtEveryStep) {
    struct Case {
        const char* where;
        int steps_done;
    };
    const Case cases[] = {{"step 1", 0}, {"step 2", 1}, {"step 3", 2}};
    // Ordinary text without a letter that answers the check.
    const std::string words = "The quick fox jumps over the idle dog, 0123456789 times; ";
    for (const Case& c : cases) {
        // Esc stands behind the whole text, so its delay grows with the length if the keys before
        // it are worked off slowly. At 2000 characters the half second leaves 0.25 ms for each.
        for (size_t n : {400u, 2000u}) {
            SCOPED_TRACE(testing::Message() << c.where << ", " << n << " characters");
            ScriptedMachine fresh;
            fresh.poll_cost_us = 50;
            fresh.pc().mouse.installed = true;
            fresh.now(act::stick(250, 250));
            uint64_t paste_at = 100;
            if (c.steps_done >= 1) fresh.at_ms(100, act::key(KEY_ENTER)), paste_at = 100 + kRest;
            if (c.steps_done >= 2) {
                fresh.at_ms(paste_at, act::stick(0, 0));
                fresh.at_ms(paste_at + 100, act::stick(500, 500));
                fresh.at_ms(paste_at + 200, act::stick(250, 250));
                fresh.at_ms(paste_at + 300, act::key(KEY_ENTER));
                // The Enter that ends the sweep is 300 ms after the old value, so the paste comes
                // 200 ms after it, with step 3 open.
                paste_at += 500;
            }
            std::string text;
            while (text.size() < n) text += words;
            // The words are repeated past the wanted length and cut here, so the Esc follows
            // exactly n characters.
            text.resize(n);
            std::string step;
            fresh.at_ms(paste_at, [&](host::Machine&) {
                // Read at the moment of the paste, this proves that the text went to the step the
                // case names.
                step = fresh.text(SETUP_WIN_X + 1, kTextRow, 12);
                fresh.paste(text + "\x1b");
            });
            EXPECT_EQ(fresh.run_app(setup_main, {"joysetup.exe"}).status, SETUP_QUIT);
            EXPECT_EQ(step, std::string("Step ") + static_cast<char>('1' + c.steps_done) + " of 3:");
            // The clock counts microseconds, and the limit is half a second of virtual time after
            // the paste.
            EXPECT_LT(fresh.now_us(), (paste_at + 500) * 1000) << "Esc took effect late";
            EXPECT_FALSE(fresh.exists("runeforg.opt"));
        }
    }
}

TEST_F(Setup, WithoutEscTheCheckTakesTheFirstAnswerInAPaste) {
    struct Case {
        const char* paste;
        int status;
    };
    // In "sure, yes; no" the first letter that answers is the y, in "what? no; yes" it is the n.
    // The letters before it are passed over, and the opposite answer after it must not change the
    // outcome.
    const Case cases[] = {{"sure, yes; no", SETUP_SAVED}, {"what? no; yes", SETUP_QUIT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paste);
        ScriptedMachine fresh;
        fresh.poll_cost_us = 50;
        fresh.pc().mouse.installed = true;
        fresh.now(act::stick(250, 250));
        fresh.at_ms(100, act::key(KEY_ENTER));
        uint64_t t = 100 + kRest;
        fresh.at_ms(t, act::stick(0, 0));
        fresh.at_ms(t + 100, act::stick(500, 500));
        fresh.at_ms(t + 200, act::stick(250, 250));
        fresh.at_ms(t + 300, act::key(KEY_ENTER));
        fresh.at_ms(t + 500, [&](host::Machine&) { fresh.paste(c.paste); });
        EXPECT_EQ(fresh.run_app(setup_main, {"joysetup.exe"}).status, c.status);
        // The file did not exist before, so it may appear only in the case that saves.
        EXPECT_EQ(fresh.exists("runeforg.opt"), c.status == SETUP_SAVED);
    }
}

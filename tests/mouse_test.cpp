// The mouse services over the emulated driver.
#include <gtest/gtest.h>

#include <vector>

#include "mouse/mouse.h"
#include "platform/codes.h"
#include "support/scripted_machine.h"

using host::Record;
using host::ScriptedMachine;
namespace act = host::act;

using Services = std::vector<uint16_t>;

TEST(MouseWithoutDriver, EveryServiceReportsZeroAndTouchesNothing) {
    ScriptedMachine sm;
    sm.pc().mouse.installed = false;
    EXPECT_EQ(mouse_init(), 0);
    EXPECT_EQ(mouse_present, 0);
    // The log is emptied after mouse_init so that the final check covers the later calls alone:
    // with mouse_present at 0, none of them may reach the driver.
    sm.clear_log();

    int16_t a = 11, b = 22, c = 33, d = 44;
    EXPECT_EQ(mouse_cursor(1), 0);
    EXPECT_EQ(mouse_cursor(2), 0);
    EXPECT_EQ(mouse_move(8, 8), 0);
    EXPECT_EQ(mouse_read(&a, &b, &c), 0);
    EXPECT_EQ(mouse_limit(100, 50, 20, 10), 0);
    EXPECT_EQ(mouse_get_limit(&a, &b, &c, &d), 0);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(c, 33);
    EXPECT_EQ(d, 44);
    // mouse_limit was refused above, so the bounds keep their starting values and not the 100, 50,
    // 20, 10 it was given.
    const int16_t start[4] = {0, 0, 639, 199};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mouse_bounds[i], start[i]);
    mouse_wait_release();
    EXPECT_TRUE(sm.mouse_services().empty());
}

TEST(MouseInit, ResetsTheDriverAndLeavesCursorAndBoundsAlone) {
    ScriptedMachine sm;
    EXPECT_EQ(mouse_init(), 1);
    EXPECT_EQ(mouse_present, 1);
    EXPECT_EQ(sm.mouse_services(), Services{MOUSE_RESET});
    EXPECT_EQ(mouse_cursor_state, 0);
    // 639 and 199 are the last pixels of 80 by 25 cells of 8 pixels: 80 * 8 - 1 and 25 * 8 - 1.
    int16_t l, t, r, b;
    EXPECT_EQ(mouse_get_limit(&l, &t, &r, &b), 1);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 639);
    EXPECT_EQ(b, 199);
    EXPECT_EQ(sm.mouse_services(), Services{MOUSE_RESET}) << "the bounds come from memory, not the driver";

    // A later reset that finds no mouse clears the flag.
    sm.pc().mouse.installed = false;
    EXPECT_EQ(mouse_init(), 0);
    EXPECT_EQ(mouse_present, 0);
}

// Mode 1 shows, 0 hides and 2 returns the remembered mode without changing it. A mode equal to the
// remembered one succeeds with no driver call. The DOS mouse driver counts hide calls, so repeated
// hides would take as many shows to undo.
TEST(MouseCursor, OnlyChangesReachTheDriver) {
    ScriptedMachine sm;
    mouse_init();
    sm.clear_log();
    EXPECT_EQ(mouse_cursor(0), 1) << "remembered as hidden: nothing to do";
    EXPECT_EQ(mouse_cursor(2), 0);
    EXPECT_EQ(sm.mouse_services(), Services{});
    EXPECT_EQ(mouse_cursor(1), 1);
    EXPECT_EQ(mouse_cursor(1), 1);
    EXPECT_EQ(mouse_cursor(2), 1);
    EXPECT_TRUE(sm.pc().mouse.cursor_shown());
    EXPECT_EQ(mouse_cursor(0), 1);
    EXPECT_EQ(mouse_cursor(0), 1);
    EXPECT_FALSE(sm.pc().mouse.cursor_shown());
    // Five set calls since the log was cleared, three of them repeats, leave two services.
    EXPECT_EQ(sm.mouse_services(), (Services{MOUSE_SHOW, MOUSE_HIDE}));

    // Any other mode hides, and is remembered as given.
    mouse_cursor(1);
    sm.clear_log();
    EXPECT_EQ(mouse_cursor(7), 1);
    EXPECT_EQ(mouse_cursor(2), 7);
    // This second 7 matches what is remembered, so a single hide is logged.
    EXPECT_EQ(mouse_cursor(7), 1);
    EXPECT_EQ(sm.mouse_services(), Services{MOUSE_HIDE});
    EXPECT_FALSE(sm.pc().mouse.cursor_shown());
}

TEST(MouseMoveAndRead, GoThroughServicesFourAndThree) {
    ScriptedMachine sm;
    mouse_init();
    sm.clear_log();
    EXPECT_EQ(mouse_move(96, 40), 1);
    ASSERT_EQ(sm.log().size(), 1u);
    EXPECT_EQ(sm.log()[0].in.ax, MOUSE_SET_POSITION);
    EXPECT_EQ(sm.log()[0].in.cx, 96);
    EXPECT_EQ(sm.log()[0].in.dx, 40);
    sm.now(act::buttons(host::MouseDriver::RIGHT));
    int16_t x = 0, y = 0, b = 0;
    EXPECT_EQ(mouse_read(&x, &y, &b), 1);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(b, host::MouseDriver::RIGHT);
}

// The arguments are left, top, right and bottom, and each pair is ordered by itself: 100 and 20
// become 20..100, 50 and 10 become 10..50.
TEST(MouseLimit, SwapsReversedBoundsRecordsThemAndSetsBothRanges) {
    ScriptedMachine sm;
    mouse_init();
    sm.clear_log();
    EXPECT_EQ(mouse_limit(100, 50, 20, 10), 1);
    auto calls = sm.calls(Record::MOUSE_CALL);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].in.ax, MOUSE_X_RANGE);
    EXPECT_EQ(calls[0].in.cx, 20);
    EXPECT_EQ(calls[0].in.dx, 100);
    EXPECT_EQ(calls[1].in.ax, MOUSE_Y_RANGE);
    EXPECT_EQ(calls[1].in.cx, 10);
    EXPECT_EQ(calls[1].in.dx, 50);
    int16_t l, t, r, b;
    mouse_get_limit(&l, &t, &r, &b);
    EXPECT_EQ(l, 20);
    EXPECT_EQ(t, 10);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(b, 50);
    EXPECT_EQ(sm.pc().mouse.max_x(), 100);

    // Signed comparisons: a negative left stays left.
    mouse_limit(-8, 0, 8, 16);
    // Compared as unsigned, -8 would be 65528 and would change places with 8.
    mouse_get_limit(&l, &t, &r, &b);
    EXPECT_EQ(l, -8);
    EXPECT_EQ(r, 8);
}

TEST(MouseWaitRelease, ReadsUntilNoButtonIsHeld) {
    ScriptedMachine sm;
    mouse_init();
    sm.clear_log();
    mouse_wait_release();
    EXPECT_EQ(sm.mouse_services(), Services{MOUSE_STATUS}) << "no button held: one read";

    sm.now(act::buttons(host::MouseDriver::LEFT));
    // Each read advances the poll count by one, so a release 40 polls ahead takes 40 reads, the
    // last of which sees the button up.
    uint64_t release_at = sm.polls() + 40;
    sm.at_poll(release_at, act::buttons(0));
    sm.clear_log();
    mouse_wait_release();
    EXPECT_EQ(sm.polls(), release_at);
    EXPECT_EQ(sm.mouse_services().size(), 40u);
}

// An unexpected reset answer gives 2 and leaves mouse_present as it was: 0 for the answer at the
// start, 1 for the one that follows a good reset. The other services go by that flag, so
// mouse_cursor still returns 0 in the first case.
TEST(MouseInit, AnOddAnswerReportsTwoAndLeavesThePresenceFlag) {
    ScriptedMachine sm;
    sm.pc().mouse.reset_answer = 0x0001;
    EXPECT_EQ(mouse_init(), 2);
    EXPECT_EQ(mouse_present, 0) << "still absent from the start";
    EXPECT_EQ(mouse_cursor(1), 0);

    sm.pc().mouse.reset_answer = MOUSE_INSTALLED;
    EXPECT_EQ(mouse_init(), 1);
    sm.pc().mouse.reset_answer = 0x8000;
    EXPECT_EQ(mouse_init(), 2);
    EXPECT_EQ(mouse_present, 1) << "a mouse seen before stays present";
}

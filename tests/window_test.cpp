// Pop-up windows and the highlight bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "platform/codes.h"
#include "support/scripted_machine.h"
#include "screen/screen.h"
#include "support/screen_rows.h"
#include "ui/window.h"

using host::Record;
using host::ScriptedMachine;

namespace {

// A window with its own save buffer, which must live until close. The saved rectangle is w + 4 by
// h + 3 cells of two bytes: 6 by 3 inside needs 2 * 10 * 6 = 120 bytes. The 16 bytes after that
// are a guard filled with 0xEE.
struct Win {
    int16_t x, y, w, h;
    std::vector<uint8_t> save;
    Win(int16_t x_, int16_t y_, int16_t w_, int16_t h_)
        : x(x_), y(y_), w(w_), h(h_), save(static_cast<std::size_t>(2 * (w_ + 4) * (h_ + 3)) + 16, 0xEE) {}
    int16_t open() { return win_open(x, y, w, h, save.data()); }
    void close() { win_close(x, y, w, h, save.data()); }
    // The buffer bytes past what the window needs stay as they were.
    bool tail_untouched() const {
        for (std::size_t i = save.size() - 16; i < save.size(); ++i) {
            if (save[i] != 0xEE) return false;
        }
        return true;
    }
};

// A row is 160 bytes, two for each cell, with the character first and the attribute second; the
// result has the attribute in its high byte.
uint16_t cell(const std::vector<uint8_t>& s, int column, int row) {
    int at = row * 160 + column * 2;
    return static_cast<uint16_t>(s[at] | s[at + 1] << 8);
}

}  // namespace

TEST(WinOpen, DrawsFrameInsideAndShadowAndCloseRestoresEveryCell) {
    ScriptedMachine sm;
    mouse_init();
    sm.fill_pattern();
    auto before = sm.screen();
    Win win(20, 5, 6, 3);  // inside 20-25 x 5-7; saved 19-28 x 4-9
    EXPECT_EQ(win.open(), 16);
    EXPECT_EQ(win_depth, 1);
    EXPECT_TRUE(win.tail_untouched());

    // The frame lies one cell outside the window's inside: columns 19 and 26, rows 4 and 8.
    EXPECT_TRUE(rows::reads(sm, 19, 4, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB", 0x1E));
    for (int row = 5; row <= 7; ++row) EXPECT_TRUE(rows::reads(sm, 19, row, "\xBA      \xBA", 0x1E));
    EXPECT_TRUE(rows::reads(sm, 19, 8, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC", 0x1E));
    // Shadow: attribute 0x70 over the characters that were there.
    auto open_screen = sm.screen();
    // The shadow is two columns wide to the right of the frame and one row high below it. It
    // starts one row down and two columns in, which leaves the corner cells checked further on.
    for (int row = 5; row <= 8; ++row) {
        for (int col : {27, 28}) {
            EXPECT_EQ(cell(open_screen, col, row), (cell(before, col, row) & 0xFF) | 0x7000) << col << "," << row;
        }
    }
    for (int col = 21; col <= 28; ++col) {
        EXPECT_EQ(cell(open_screen, col, 9), (cell(before, col, 9) & 0xFF) | 0x7000) << col;
    }
    // The saved rectangle's four cells that are neither frame nor shadow.
    for (auto [col, row] : {std::pair{27, 4}, {28, 4}, {19, 9}, {20, 9}}) {
        EXPECT_EQ(cell(open_screen, col, row), cell(before, col, row)) << col << "," << row;
    }
    // Nothing outside the saved rectangle changed.
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            if (col >= 19 && col <= 28 && row >= 4 && row <= 9) continue;
            ASSERT_EQ(cell(open_screen, col, row), cell(before, col, row)) << col << "," << row;
        }
    }

    win.close();
    EXPECT_EQ(win_depth, 0);
    EXPECT_EQ(sm.screen(), before);
}

TEST(WinOpen, TakesTheMouseInAndCloseLetsItGo) {
    ScriptedMachine sm;
    mouse_init();
    mouse_cursor(1);
    // Drops the calls made by the setup above, so the counts below belong to the window alone.
    sm.clear_log();
    Win win(10, 3, 5, 4);
    win.open();
    auto calls = sm.calls(Record::MOUSE_CALL);
    ASSERT_EQ(calls.size(), 4u);
    // The pointer is moved before the ranges are narrowed. It goes to one cell right of and below
    // the inside's first cell, at 8 units a cell: (10 + 1) * 8 = 88 and (3 + 1) * 8 = 32.
    EXPECT_EQ(calls[0].in.ax, MOUSE_SET_POSITION);
    EXPECT_EQ(calls[0].in.cx, 11 * 8);
    EXPECT_EQ(calls[0].in.dx, 4 * 8);
    EXPECT_EQ(calls[1].in.ax, MOUSE_X_RANGE);
    // The ranges run from the first inside cell to the last, not one past it: columns 10 to 10 + 5
    // - 1 = 14, rows 3 to 6.
    EXPECT_EQ(calls[1].in.cx, 10 * 8);
    EXPECT_EQ(calls[1].in.dx, 14 * 8);
    EXPECT_EQ(calls[2].in.ax, MOUSE_Y_RANGE);
    EXPECT_EQ(calls[2].in.cx, 3 * 8);
    EXPECT_EQ(calls[2].in.dx, 6 * 8);
    EXPECT_EQ(calls[3].in.ax, MOUSE_HIDE) << "the cursor is hidden last";
    EXPECT_EQ(mouse_cursor(2), 0);

    sm.clear_log();
    win.close();
    calls = sm.calls(Record::MOUSE_CALL);
    ASSERT_EQ(calls.size(), 2u) << "the cursor is already hidden";
    EXPECT_EQ(calls[0].in.ax, MOUSE_X_RANGE);
    EXPECT_EQ(calls[0].in.cx, 0);
    EXPECT_EQ(calls[0].in.dx, 640);
    EXPECT_EQ(calls[1].in.ax, MOUSE_Y_RANGE);
    EXPECT_EQ(calls[1].in.cx, 0);
    EXPECT_EQ(calls[1].in.dx, 400);
    int16_t l, t, r, b;
    // The limits kept by the mouse module must agree with those just given to the driver.
    mouse_get_limit(&l, &t, &r, &b);
    EXPECT_EQ(r, 640);
    EXPECT_EQ(b, 400);
}

TEST(WinOpen, AOneRowWindowMovesTheMouseToTheFrameAndConfinesItToTheRow) {
    ScriptedMachine sm;
    mouse_init();
    Win win(30, 12, 10, 1);
    win.open();
    // The position is set to y = 104 first; the row range of 96 to 96 that follows pulls it back
    // to 96.
    EXPECT_EQ(sm.pc().mouse.y(), 12 * 8) << "moved to row 13 (the frame), clamped into row 12";
    EXPECT_EQ(mouse_bounds[1], 12 * 8);
    EXPECT_EQ(mouse_bounds[3], 12 * 8);
    auto moves = sm.calls(Record::MOUSE_CALL);
    bool moved_to_frame = false;
    // The final position no longer shows the move to the frame, so it is looked for in the call
    // log.
    for (const Record& r : moves) moved_to_frame |= r.in.ax == MOUSE_SET_POSITION && r.in.dx == 13 * 8;
    EXPECT_TRUE(moved_to_frame);
}

TEST(WinOpen, NestedWindowsCloseInReverseBackToTheFirstScreen) {
    ScriptedMachine sm;
    mouse_init();
    sm.fill_pattern();
    auto before = sm.screen();
    // The inner window reaches past the outer one on the right: saved columns 19-52 against 4-47.
    // Its buffer therefore holds parts of both the outer window and the screen beneath, and
    // closing in reverse order is what puts each layer back.
    Win outer(5, 3, 40, 12), inner(20, 8, 30, 6);
    std::vector<int16_t> depths{win_depth};
    outer.open();
    depths.push_back(win_depth);
    scr_puts(6, 4, 0x1B, "text in the outer window");
    // Taken after the text is written, so closing the inner window must bring back what was drawn
    // since the outer one opened, not just its empty frame.
    auto with_outer = sm.screen();
    inner.open();
    depths.push_back(win_depth);
    inner.close();
    depths.push_back(win_depth);
    EXPECT_EQ(sm.screen(), with_outer);
    outer.close();
    depths.push_back(win_depth);
    EXPECT_EQ(sm.screen(), before);
    EXPECT_EQ(depths, (std::vector<int16_t>{0, 1, 2, 1, 0}));
}

TEST(WinOpen, WithoutAMouseStillDrawsAndReturnsSixteen) {
    ScriptedMachine sm;
    // Must come before mouse_init, so that the module starts up without finding a driver.
    sm.pc().mouse.installed = false;
    mouse_init();
    sm.clear_log();
    // The saved rectangle covers columns 0-78 and rows 0-23. The frame's last corner is at 76, 22,
    // and the shadow takes columns 77-78 and row 23.
    Win win(1, 1, 75, 21);  // the largest window the screen holds
    sm.fill_pattern();
    auto before = sm.screen();
    EXPECT_EQ(win.open(), 16);
    EXPECT_TRUE(rows::reads(sm, 0, 0, "\xC9", 0x1E));
    EXPECT_TRUE(rows::reads(sm, 76, 22, "\xBC", 0x1E));
    EXPECT_EQ(sm.attr(78, 1), 0x70);
    EXPECT_EQ(sm.attr(78, 23), 0x70);
    EXPECT_EQ(sm.attr(79, 23), before[23 * 160 + 79 * 2 + 1]) << "column 79 is off the saved rectangle";
    win.close();
    EXPECT_EQ(sm.screen(), before);
    EXPECT_TRUE(sm.mouse_services().empty());
    // Drawing this close to the screen's edges must not raise a video fault.
    EXPECT_EQ(sm.pc().video.faults(), 0u);
}

TEST(Bar, RecoloursARunAndPutsBackTheFirstCellsColourOverIt) {
    ScriptedMachine sm;
    mouse_init();
    mouse_cursor(1);
    sm.fill_pattern();
    auto before = sm.screen();
    // Read before the bar is drawn, since this one attribute is all that bar_off has to put back.
    uint8_t first_attr = static_cast<uint8_t>(cell(before, 10, 4) >> 8);
    sm.clear_log();
    // The arguments are first column, row, last column and attribute. Both ends belong to the run,
    // so 10 to 14 is five cells.
    bar_on(10, 4, 14, 0x7F);
    EXPECT_EQ(sm.mouse_services(), std::vector<uint16_t>{MOUSE_HIDE}) << "the cursor is hidden first";
    EXPECT_TRUE(sm.attrs_are(10, 4, 5, 0x7F));
    for (int col = 10; col <= 14; ++col) EXPECT_EQ(sm.text(col, 4, 1)[0], static_cast<char>(before[4 * 160 + col * 2]))
        << "the characters stay";
    EXPECT_EQ(sm.attr(9, 4), before[4 * 160 + 9 * 2 + 1]);
    EXPECT_EQ(sm.attr(15, 4), before[4 * 160 + 15 * 2 + 1]);
    // bar_saved holds signed bytes, so an attribute of 0x80 or more is negative there; the cast
    // makes both sides agree.
    EXPECT_EQ(bar_saved[0], static_cast<int8_t>(first_attr));
    EXPECT_EQ(bar_saved[1], 10);
    EXPECT_EQ(bar_saved[2], 4);
    EXPECT_EQ(bar_saved[3], 14);

    sm.clear_log();
    bar_off();
    EXPECT_TRUE(sm.mouse_services().empty()) << "bar_off leaves the cursor alone";
    // The pattern's own colours in columns 11-14 are not brought back: the first cell's attribute
    // is painted over all five.
    EXPECT_TRUE(sm.attrs_are(10, 4, 5, first_attr)) << "one colour for the whole run";
    for (int col = 10; col <= 14; ++col) EXPECT_EQ(sm.text(col, 4, 1)[0], static_cast<char>(before[4 * 160 + col * 2]));
    auto after_off = sm.screen();
    bar_off();
    EXPECT_EQ(sm.screen(), after_off) << "a second bar_off changes nothing";
}

TEST(Bar, AnEmptyRunOrAnAttributeOf256ChangesNoCell) {
    ScriptedMachine sm;
    sm.fill_pattern();
    auto before = sm.screen();
    // The first column is past the last, so no cell is painted, yet the run is still stored. The
    // bar_off below then finds the same empty run and paints nothing either.
    bar_on(14, 6, 10, 0x7F);
    EXPECT_EQ(sm.screen(), before);
    EXPECT_EQ(bar_saved[1], 14);
    EXPECT_EQ(bar_saved[3], 10);
    bar_off();
    EXPECT_EQ(sm.screen(), before);
    // The attribute is 383, whose low byte alone would be a valid colour; the whole value counts,
    // so the row stays as it was.
    bar_on(0, 24, 79, 256 + 0x7F);
    EXPECT_EQ(sm.screen(), before);
}

TEST(Bar, OffBeforeAnyOnBlackensTheTopLeftCellOnly) {
    ScriptedMachine sm;
    sm.fill_pattern();
    auto before = sm.screen();
    bar_off();
    auto after = sm.screen();
    // The character stays and the attribute becomes 0, as for a stored run of colour 0 from column
    // 0 to 0 in row 0.
    EXPECT_EQ(cell(after, 0, 0), cell(before, 0, 0) & 0xFF);
    // Byte 1 is the attribute of the top-left cell. With it put back, the whole screen can be
    // compared to show that nothing else changed.
    after[1] = before[1];
    EXPECT_EQ(after, before);
}

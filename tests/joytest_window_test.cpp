// The test window, its readout and the notices of the joystick test utility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "joytest/joytest.h"
#include "mouse/mouse.h"
#include "support/scripted_machine.h"
#include "screen/screen.h"
#include "support/screen_rows.h"
#include "ui/window.h"

using host::Record;
using host::ScriptedMachine;
namespace act = host::act;

namespace {

// One expected piece of text: the cell it starts in, its characters, and the attribute they share,
// with the background in the high four bits and the foreground in the low four.
struct Row {
    int column, row;
    std::string text;
    uint8_t attr;
};

// The three readout lines as the screen shows them: columns 20-49 of rows 6
// and 7, columns 20-32 of row 8.
std::vector<std::string> readout(const ScriptedMachine& sm) {
    return {sm.text(20, 6, 30), sm.text(20, 7, 30), sm.text(20, 8, 13)};
}

}  // namespace

TEST(TestWindow, OpensWithItsLabelsAndClosesLeavingTheScreenAsItWas) {
    ScriptedMachine sm;
    // The mouse is set up before the window opens because the bounds checked further down are
    // those the window gives to the mouse.
    mouse_init();
    sm.fill_pattern();
    auto before = sm.screen();
    test_window_open();
    EXPECT_EQ(test_win_colour, 16);
    EXPECT_EQ(win_depth, 1);
    // The frame is 34 cells wide, 32 inside and one on each side, and spans columns 19 to 52 and
    // rows 4 to 11.
    EXPECT_TRUE(rows::reads(sm, 19, 4, "\xC9" + std::string(32, '\xCD') + "\xBB", 0x1E));
    const Row labels[] = {
        {20, 5, "Direction    Position   Buttons", 0x1E},
        {20, 6, "             X:         1:     ", 0x1B},
        {20, 7, "             Y:         2:     ", 0x1B},
        {20, 8, "             Strange Directions?", 0x1E},
        {20, 9, " Use joystick setup to correct.", 0x1E},
        {20, 10, "      Hit any key to Exit       ", 0x3F},
    };
    for (const Row& r : labels) {
        EXPECT_TRUE(rows::reads(sm, r.column, r.row, r.text, r.attr));
        // A label shorter than the inside leaves the inside's blank after it.
        int rest = 32 - static_cast<int>(r.text.size());
        // The heading in row 5 has 31 characters, so one blank remains, at 20 + 32 - 1 = column
        // 51. The exit line fills its 32 cells, and for it this compares an empty string.
        EXPECT_TRUE(rows::reads(sm, 20 + 32 - rest, r.row, std::string(rest, ' '), 0x1E));
        EXPECT_TRUE(rows::reads(sm, 19, r.row, "\xBA", 0x1E));
        EXPECT_TRUE(rows::reads(sm, 52, r.row, "\xBA", 0x1E));
    }
    EXPECT_TRUE(rows::reads(sm, 19, 11, "\xC8" + std::string(32, '\xCD') + "\xBC", 0x1E));
    // The strip beside the frame is two columns wide and starts one row below its top. The one
    // beneath it starts two columns in from its left edge, so both end at column 54.
    for (int row = 5; row <= 11; ++row) EXPECT_TRUE(sm.attrs_are(53, row, 2, 0x70));
    EXPECT_TRUE(sm.attrs_are(21, 12, 34, 0x70));
    // The mouse is confined to the inside: columns 20-51, rows 5-10.
    EXPECT_EQ(mouse_bounds[0], 160);
    // A text cell is 8 mouse units in both directions: columns 20 and 51 give 160 and 408, rows 5
    // and 10 give 40 and 80.
    EXPECT_EQ(mouse_bounds[1], 40);
    EXPECT_EQ(mouse_bounds[2], 408);
    EXPECT_EQ(mouse_bounds[3], 80);

    test_window_close();
    EXPECT_EQ(sm.screen(), before);
    EXPECT_EQ(win_depth, 0);
}

TEST(TestReadout, FormatsCountsAndButtonLabelsInFixedColumns) {
    // Counts are right-aligned in three places. A longer one is not cut but pushes the rest of the
    // line to the right: 1234 moves the button label by one column. Only bits 0 and 1 choose the
    // labels, so 0xFC reads as Up for both.
    struct Case {
        int16_t x, y;
        uint8_t buttons;
        const char *line1, *line2;
    } cases[] = {
        {768, 5, 0, "             X:768      1:Up  ", "             Y:  5      2:Up  "},
        {-1, -1, 0xFF, "             X: -1      1:Down", "             Y: -1      2:Down"},
        {0, 42, 1, "             X:  0      1:Down", "             Y: 42      2:Up  "},
        {100, 999, 2, "             X:100      1:Up  ", "             Y:999      2:Down"},
        {1234, -32768, 0xFC, "             X:1234      1:Up  ", "             Y:-32768      2:Up  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " buttons " << int(c.buttons));
        // A new window for each case keeps the cells that an overlong line spilled into from
        // affecting the next one.
        ScriptedMachine sm;
        test_window_open();
        test_readout(255, c.x, c.y, c.buttons);
        EXPECT_TRUE(rows::reads(sm, 20, 6, c.line1, 0x1B));
        EXPECT_TRUE(rows::reads(sm, 20, 7, c.line2, 0x1B));
        EXPECT_TRUE(rows::reads(sm, 20, 8, std::string(13, ' '), 0x1B));
        EXPECT_TRUE(rows::reads(sm, 33, 8, "Strange Directions?", 0x1E)) << "the hint keeps its colour";
    }
}

TEST(TestReadout, DrawsTheArrowOfEachDirectionAndErasesThePreviousOne) {
    const std::string blank(9, ' ');
    // The arrow area is nine cells wide and three rows high. Directions outside 0 to 8 draw
    // nothing, but they still have to clear what was there.
    struct Case {
        int16_t direction;
        std::string top, middle, bottom;
    } cases[] = {
        {0, blank, "    O    ", blank},
        {1, "    ^    ", blank, blank},
        {2, "       \xC4\xBF", blank, blank},
        {3, blank, "        >", blank},
        {4, blank, blank, "       \xC4\xD9"},
        {5, blank, blank, "    v    "},
        {6, blank, blank, "\xC0\xC4       "},
        {7, blank, "<        ", blank},
        {8, "\xDA\xC4       ", blank, blank},
        {9, blank, blank, blank},
        {255, blank, blank, blank},
        {-1, blank, blank, blank},
    };
    ScriptedMachine sm;
    test_window_open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // Put a mark everywhere first, so that an erased cell shows.
        for (int16_t d = 0; d <= 8; ++d) test_readout(d, 250, 250, 0);
        // The loop above leaves the up-left mark of direction 8 behind, along with any mark that
        // an earlier readout failed to erase. Each would show up in the three comparisons below.
        test_readout(c.direction, 250, 250, 0);
        EXPECT_EQ(sm.text(20, 6, 9), c.top);
        EXPECT_EQ(sm.text(20, 7, 9), c.middle);
        EXPECT_EQ(sm.text(20, 8, 9), c.bottom);
        EXPECT_TRUE(sm.attrs_are(20, 6, 9, 0x1B));
        EXPECT_TRUE(sm.attrs_are(20, 8, 9, 0x1B));
    }
}

TEST(TestReadout, DownRightWithBothButtonsAndTheCellsItLeavesAlone) {
    ScriptedMachine sm;
    test_window_open();
    // Mark the cells past each line, which a readout must not touch.
    scr_putc(50, 6, 0x4E, '#');
    scr_putc(50, 7, 0x4E, '#');
    scr_putc(51, 6, 0x4E, '#');
    // The snapshot includes the # marks, so the cell loop below also protects them.
    auto before = sm.screen();
    test_readout(4, 400, 400, 3);
    EXPECT_EQ(sm.text(20, 8, 13), "       \xC4\xD9    ");
    // The label starts at column 46 and its four letters end at 49, directly before the marked
    // cell at column 50.
    EXPECT_EQ(sm.text(46, 6, 4), "Down");
    EXPECT_EQ(sm.text(46, 7, 4), "Down");
    EXPECT_TRUE(rows::reads(sm, 50, 6, "##", 0x4E));
    EXPECT_TRUE(rows::reads(sm, 50, 7, "#", 0x4E));
    auto after = sm.screen();
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            // Rows 6 and 7 belong to the readout up to column 49, row 8 only up to 32, because the
            // hint starts at column 33.
            bool readout_cell = (row == 6 || row == 7) ? col >= 20 && col < 50 : row == 8 && col >= 20 && col < 33;
            if (readout_cell) continue;
            int at = row * 160 + col * 2;
            // Character and attribute bytes are compared separately. The assertion stops at the
            // first difference, where an expectation could report thousands of cells.
            ASSERT_EQ(after[at], before[at]) << col << "," << row;
            ASSERT_EQ(after[at + 1], before[at + 1]) << col << "," << row;
        }
    }
    test_window_close();
}

namespace {

struct NoticeCase {
    const char* name;
    void (*show)(void);
    std::vector<Row> rows;
};

const std::vector<NoticeCase>& notices() {
    // The table is built once and handed out by reference, so the rows stay valid while the test
    // loops over them.
    static const std::vector<NoticeCase> cases = {
        {"no data",
         notice_no_data,
         {{14, 9, "      The joystick Data file is missing!", 0x1E},
          {14, 10, "To make a data file, choose the joystick setup", 0x1B},
          {14, 11, "option in the utilities menu.  Since this file", 0x1B},
          {14, 12, "is missing, the joystick directions may not be", 0x1B},
          {14, 13, "accurate in this program.", 0x1B}}},
        {"no port",
         notice_no_port,
         {{14, 9, "This machine does not have a game port installed!", 0x1E},
          {14, 11, "You cannot configure a joystick until you have", 0x1B},
          {14, 12, "      installed a game port and joystick.", 0x1B}}},
    };
    return cases;
}

}  // namespace

TEST(Notice, ShowsItsTextsAndAKeyClosesItAndIsConsumed) {
    for (const NoticeCase& n : notices()) {
        SCOPED_TRACE(n.name);
        ScriptedMachine sm;
        sm.poll_limit = 100000;
        mouse_init();
        sm.fill_pattern();
        auto before = sm.screen();
        std::vector<uint8_t> shown;
        // The notice puts the old screen back before it returns, so its picture has to be captured
        // while it waits. The capture is registered ahead of the key for the same poll; afterwards
        // the picture is stored back into video memory for the row checks.
        sm.at_poll(10, [&](host::Machine&) { shown = sm.screen(); });
        sm.at_poll(10, act::key(KEY_ESC));
        n.show();
        EXPECT_EQ(sm.screen(), before);
        EXPECT_TRUE(sm.pc().keyboard.empty()) << "the key does not also end what follows";
        EXPECT_EQ(sm.calls(Record::KBD_READ).size(), 1u);
        EXPECT_EQ(win_depth, 0);

        // What was on the screen while it waited.
        sm.pc().video.store(0, shown.data(), static_cast<unsigned>(shown.size()));
        EXPECT_EQ(test_win_colour, 16);
        for (int row = 8; row <= 13; ++row) {
            // The string covers columns 13 to 63, so index 1 is column 14, where the texts begin.
            // Rows without an entry must be blank, and the longest text, 49 characters, ends at
            // column 62.
            std::string expected(51, ' ');
            for (const Row& r : n.rows) {
                if (r.row == row) expected.replace(1, r.text.size(), r.text);
            }
            EXPECT_TRUE(rows::reads(sm, 13, row, expected)) << "row " << row;
            EXPECT_TRUE(rows::reads(sm, 63, row, " ", 0x1E)) << "the last inside column stays blank";
        }
        for (const Row& r : n.rows) EXPECT_TRUE(rows::reads(sm, r.column, r.row, r.text, r.attr));
        EXPECT_TRUE(rows::reads(sm, 12, 7, "\xC9", 0x1E));
        EXPECT_TRUE(rows::reads(sm, 64, 14, "\xBC", 0x1E));
    }
}

TEST(Notice, AMouseButtonClosesItOnceLetGoAndNoKeyIsTaken) {
    ScriptedMachine sm;
    sm.poll_limit = 100000;
    mouse_init();
    auto before = sm.screen();
    // The button goes down at poll 20 and up at 60. Returning between 60 and 100 means that the
    // release ended the notice, before the key could.
    sm.at_poll(20, act::buttons(host::MouseDriver::LEFT));
    sm.at_poll(60, act::buttons(0));
    sm.at_poll(100, act::key(KEY_ENTER));  // arrives after the notice has gone
    notice_no_data();
    EXPECT_GE(sm.polls(), 60u) << "it waited for the button to be let go";
    EXPECT_LT(sm.polls(), 100u);
    EXPECT_TRUE(sm.calls(Record::KBD_READ).empty());
    EXPECT_EQ(sm.screen(), before);
    // Closing the notice has to lift the limits of its window: 640 is the full width of 80 columns
    // at 8 units each.
    EXPECT_EQ(mouse_bounds[2], 640) << "the mouse is free again";
}

TEST(Notice, WithoutAMouseOnlyAKeyClosesIt) {
    ScriptedMachine sm;
    sm.poll_limit = 100000;
    // The driver is removed before mouse_init, so the program starts out knowing of no mouse and
    // the press at poll 5 must go unnoticed.
    sm.pc().mouse.installed = false;
    mouse_init();
    sm.at_poll(5, act::buttons(host::MouseDriver::LEFT));
    sm.at_poll(500, act::key('x'));
    notice_no_port();
    EXPECT_GE(sm.polls(), 500u) << "the button did nothing; the key at poll 500 ended it";
    // The small margin allows for the last few polls around taking the key, but not for a further
    // wait after it.
    EXPECT_LE(sm.polls(), 503u);
    EXPECT_EQ(sm.calls(Record::KBD_READ).size(), 1u);
}

TEST(Notice, AKeyAndAHeldButtonTogetherTakeTheKeyAndDoNotWaitForTheRelease) {
    ScriptedMachine sm;
    sm.poll_limit = 100000;
    mouse_init();
    // Both inputs arrive at the same poll and the button is never let go, so the key has to take
    // precedence for the notice to end.
    sm.at_poll(10, act::buttons(host::MouseDriver::RIGHT));
    sm.at_poll(10, act::key(KEY_ESC));
    notice_no_data();  // a wait for the release would never end: Stuck
    EXPECT_EQ(sm.calls(Record::KBD_READ).size(), 1u);
    // The button is still down after the return, which shows that the notice did not wait for its
    // release.
    EXPECT_EQ(sm.pc().mouse.buttons(), host::MouseDriver::RIGHT);
}

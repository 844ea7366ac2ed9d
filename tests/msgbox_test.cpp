// The message box: geometry, answers by key and by click, and the screen and
// mouse confinement put back afterwards.
#include <gtest/gtest.h>

#include <string>

#include "mouse/mouse.h"
#include "screen/screen.h"
#include "support/ui_script.h"
#include "ui/msgbox.h"
#include "ui/window.h"

using uitest::Bench;
using uitest::Script;
namespace act = host::act;

// The longer text, 31 characters here, sets the box: five columns wider, 36, from column 38 - 31 /
// 2 = 23 to 58. Texts begin two columns in, at 25, on rows 8 and 9.
static const char kSorry[] = "Sorry, the file does not exist!";
static const char kReenter[] = "(R)eenter name (E)xit";

TEST(MsgBox, DrawsCentredBoxWithShadowAndPutsScreenAndConfinementBack) {
    Bench b;
    mouse_limit(16, 24, 300, 100);
    std::vector<uint8_t> under = b.sm.screen();
    bool shadow_keeps_characters = true;
    // The checks have to run in the script, while the box is up; msg_box takes it down before it
    // returns.
    Script(b.sm).look([&] {
        auto& sm = b.sm;
        EXPECT_EQ(static_cast<uint8_t>(sm.text(23, 7, 1)[0]), 0xC9);
        EXPECT_EQ(static_cast<uint8_t>(sm.text(58, 10, 1)[0]), 0xBC);
        EXPECT_TRUE(sm.attrs_are(23, 7, 36, 0x4C));
        EXPECT_EQ(sm.text(25, 8, 31), kSorry);
        EXPECT_EQ(sm.text(25, 9, 21), kReenter);
        EXPECT_TRUE(sm.attrs_are(24, 9, 34, 0x4C)) << "inside columns 24 to 57";
        // The shadow is two columns wide at the right and starts one row below the top; the row
        // under the box starts two columns in, at 25.
        for (int row = 8; row <= 10; ++row) EXPECT_TRUE(sm.attrs_are(59, row, 2, 0x70));
        EXPECT_TRUE(sm.attrs_are(25, 11, 36, 0x70));
        // A row is 160 bytes, a character and an attribute for each of 80 cells, so c * 2 is the
        // character and the byte after it the attribute.
        for (int c = 25; c <= 60; ++c) shadow_keeps_characters &= sm.text(c, 11, 1)[0] == (char)under[11 * 160 + c * 2];
        EXPECT_EQ(sm.screen()[11 * 160 + 24 * 2 + 1], under[11 * 160 + 24 * 2 + 1]) << "left of the shadow";
        EXPECT_EQ(sm.screen()[7 * 160 + 59 * 2 + 1], under[7 * 160 + 59 * 2 + 1]) << "above the shadow";
        EXPECT_EQ(sm.screen()[8 * 160 + 61 * 2 + 1], under[8 * 160 + 61 * 2 + 1]);
        EXPECT_TRUE(sm.pc().mouse.cursor_shown());
        // The pointer is held inside the frame: column 24 is its first inner column and 72 / 8 = 9
        // the last text row.
        EXPECT_EQ(sm.pc().mouse.min_x(), 24 * 8);
        EXPECT_EQ(sm.pc().mouse.max_y(), 72);
    }).then(act::type("E"));
    uint16_t answer = msg_box(kSorry, kReenter);
    EXPECT_EQ(answer, 0x1245) << "scan code of E, then the character";
    EXPECT_TRUE(shadow_keeps_characters);
    EXPECT_EQ(b.sm.screen(), b.before);
    int16_t l, t, r, bo;
    mouse_get_limit(&l, &t, &r, &bo);
    EXPECT_EQ(l, 16);
    EXPECT_EQ(t, 24);
    EXPECT_EQ(r, 300);
    EXPECT_EQ(bo, 100);
    EXPECT_FALSE(b.sm.pc().mouse.cursor_shown());
    EXPECT_EQ(win_depth, 0);
}

// A click gives the bare character, with no scan code in the high byte. Column minus 25 indexes
// the text: 41 gives 16, the E, and 56 gives 31, one past the end of the longer text, hence a
// blank.
TEST(MsgBox, AClickAnswersWithTheCharacterUnderThePointer) {
    struct Case {
        int column, row;
        uint16_t answer;
    } cases[] = {
        {41, 9, 'E'},  // the E of (E)xit
        {40, 9, '('},
        {30, 9, 'n'},  // "name"
        {56, 8, ' '},  // the blank right of the longer text
        {25, 8, 'S'},
    };
    for (const Case& c : cases) {
        Bench b;
        Script(b.sm).click(c.column, c.row);
        EXPECT_EQ(msg_box(kSorry, kReenter), c.answer) << c.column << "," << c.row;
        EXPECT_EQ(b.sm.screen(), b.before);
    }
}

// Letting go of the old button must not answer, though the pointer is on the E. The fresh press
// answers, and released_at stays 0 unless msg_box runs on until the last step.
TEST(MsgBox, AButtonHeldWhenTheBoxAppearsMustBeLetGoAndTheCallWaitsForRelease) {
    Bench b;
    b.sm.now(act::buttons(host::MouseDriver::LEFT));
    uint64_t released_at = 0;
    Script(b.sm, 100, 100)
        .then(act::mouse_to(41 * 8, 9 * 8))
        .then(act::buttons(0))
        .then(act::buttons(host::MouseDriver::RIGHT))
        .then([&](host::Machine& m) {
            released_at = b.sm.polls();
            m.mouse.set_buttons(0);
        });
    EXPECT_EQ(msg_box(kSorry, kReenter), 'E');
    EXPECT_GT(released_at, 0u) << "returned while the answering button was still down";
    EXPECT_EQ(b.sm.pc().mouse.buttons(), 0);
}

TEST(MsgBox, KeysAnswerWholeAndWinOverAClickInTheSamePass) {
    {
        Bench b;
        b.sm.now(act::key(KEY_UP));  // waiting before the call
        EXPECT_EQ(msg_box("", ""), KEY_UP);
        EXPECT_EQ(b.sm.screen(), b.before);
    }
    {
        Bench b;
        // The pointer rests on the E first, so a click alone would answer 'E'. The press and two
        // keys then come in one step: the first key wins and the second stays queued.
        Script(b.sm).then(act::mouse_to(41 * 8, 9 * 8)).then([](host::Machine& m) {
            m.mouse.set_buttons(host::MouseDriver::LEFT);
            m.keyboard.push(0x1372);  // r
            m.keyboard.push(0x1265);  // e, typed ahead
        }).then(act::buttons(0));
        EXPECT_EQ(msg_box(kSorry, kReenter), 0x1372);
        EXPECT_EQ(b.sm.pc().keyboard.peek(), 0x1265) << "keys typed ahead stay";
    }
}

TEST(MsgBox, WithoutAMouseOnlyAKeyAnswers) {
    Bench b(false);
    Script(b.sm).click(41, 9).then(act::key(KEY_ENTER));
    EXPECT_EQ(msg_box(kSorry, kReenter), KEY_ENTER);
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(MsgBox, EmptyAndOverlongTextsStayOnTheScreen) {
    {
        Bench b;
        Script(b.sm).look([&] {
            // Empty texts still give a box five columns wide, 38 to 42, three of them inside.
            EXPECT_EQ(static_cast<uint8_t>(b.sm.text(38, 7, 1)[0]), 0xC9);
            EXPECT_TRUE(b.sm.attrs_are(39, 8, 3, 0x4C));
            EXPECT_EQ(static_cast<uint8_t>(b.sm.text(42, 8, 1)[0]), 0xBA);
        }).then(act::type("x"));
        msg_box("", "");
        EXPECT_EQ(b.sm.screen(), b.before);
    }
    {
        // 100 characters: cut to 70, the widest box that fits.
        Bench b;
        std::string text(100, 'x');
        // Running digits make a shift of one column show. The 70 characters kept fill columns 5 to
        // 74, the frame ends at 77 and the shadow takes 78 and 79, the last of the screen.
        for (int i = 0; i < 100; ++i) text[i] = static_cast<char>('0' + i % 10);
        Script(b.sm).look([&] {
            EXPECT_EQ(static_cast<uint8_t>(b.sm.text(3, 7, 1)[0]), 0xC9);
            EXPECT_EQ(b.sm.text(5, 8, 71), text.substr(0, 70) + " ");
            EXPECT_EQ(static_cast<uint8_t>(b.sm.text(77, 8, 1)[0]), 0xBA);
            EXPECT_TRUE(b.sm.attrs_are(78, 8, 2, 0x70));
        }).then(act::type("x"));
        msg_box(text.c_str(), "short");
        EXPECT_EQ(b.sm.screen(), b.before);
    }
}

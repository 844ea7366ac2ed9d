// Line input and the input dialog.
#include <gtest/gtest.h>

#include <string>

#include "support/ui_script.h"
#include "ui/input.h"
#include "ui/window.h"

using uitest::Bench;
using uitest::Script;
namespace act = host::act;

// Returns the recorded CURSOR_TO calls as (column, row) pairs in the order they were made, so that
// a test can check where the cursor stood between keys and not just where it ended.
static std::vector<std::pair<int, int>> cursor_moves(const host::ScriptedMachine& sm) {
    std::vector<std::pair<int, int>> out;
    for (const host::Record& r : sm.calls(host::Record::CURSOR_TO)) out.emplace_back(r.column, r.row);
    return out;
}

// Two Backspaces take "ABC" to "A" and the Z makes "AZ", hence the result 2. The cursor's
// positions count from 1: at x 10 with two characters left it stands at column 10 + 2 + 1 = 13,
// row 4 + 1 = 5.
TEST(LineInput, EditsAtTheEndWithBackspaceAndParksTheCursor) {
    Bench b;
    char text[8] = "ABC";
    int cursor_at_start = 0;
    Script(b.sm)
        .look([&] { cursor_at_start = b.sm.pc().cursor_column; })
        .keys({KEY_BACKSPACE, KEY_BACKSPACE})
        .type("Z")
        .then(act::key(KEY_ENTER));
    EXPECT_EQ(line_input(10, 4, 5, text), 2);
    EXPECT_STREQ(text, "AZ");
    EXPECT_EQ(cursor_at_start, 14) << "1-based column of x + 3";
    // The blank in the third cell shows that the deleted C was wiped from the screen too, not just
    // from the text.
    EXPECT_EQ(b.sm.text(10, 4, 3), "AZ ");
    // A row is 160 bytes and a cell two, the attribute second, so this is the attribute of the
    // cell at column 11, row 4.
    EXPECT_EQ(b.sm.attr(11, 4), b.before[4 * 160 + 11 * 2 + 1]) << "characters only, colours stay";
    auto moves = cursor_moves(b.sm);
    EXPECT_EQ(moves.back(), std::make_pair(80, 25));
    EXPECT_EQ(moves[1], std::make_pair(13, 5)) << "after the first Backspace";
}

TEST(LineInput, KeyHandlingTable) {
    struct Case {
        const char* name;
        const char* start;
        // Keys are 16-bit words with the character in the low byte: 0x1E61 enters a, while 0x1E00
        // has a zero there and enters nothing.
        std::vector<uint16_t> keys;
        int result;
        const char* text;  // nullptr: not looked at
    } cases[] = {
        {"Enter at once", "", {KEY_ENTER}, 0, ""},
        {"one too many", "", {0x1E61, 0x3062, 0x2E63, 0x2064, 0x1265, 0x2166, KEY_ENTER}, 5, "abcde"},
        {"escape", "", {0x1E61, KEY_ESC}, 0, nullptr},
        {"extended keys", "q", {KEY_LEFT, KEY_F1, 0x1E00, KEY_DEL, KEY_ENTER}, 1, "q"},
        {"tab is a character", "", {KEY_TAB, KEY_ENTER}, 1, "\t"},
        {"backspace on empty", "", {KEY_BACKSPACE, 0x1E61, KEY_ENTER}, 1, "a"},
        {"longer than max on entry", "abcdefg", {0x1E61, KEY_ENTER}, 7, "abcdefg"},
        {"room after backspace", "abcdefg", {KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, 0x1E78,
                                             KEY_ENTER}, 5, "abcdx"},
    };
    for (const Case& c : cases) {
        Bench b;
        char text[16];
        strcpy(text, c.start);
        Script s(b.sm);
        for (uint16_t k : c.keys) s.then(act::key(k));
        // The maximum of 5 stops typing but cuts nothing: seven characters on entry stay seven,
        // and three Backspaces bring them to four, so the x fits as the fifth.
        EXPECT_EQ(line_input(3, 3, 5, text), c.result) << c.name;
        if (c.text) EXPECT_STREQ(text, c.text) << c.name;
    }
}

TEST(LineInput, TabShowsAsItsGlyphAndBackspaceOnEmptyPutsTheCursorBack) {
    Bench b;
    char text[8] = "";
    Script(b.sm).keys({KEY_BACKSPACE, KEY_TAB, KEY_ENTER});
    line_input(20, 2, 4, text);
    EXPECT_EQ(b.sm.text(20, 2, 1), "\t");
    auto moves = cursor_moves(b.sm);
    ASSERT_GE(moves.size(), 3u);
    // With nothing to delete the cursor must stay at column 20 + 1; one step further left would be
    // outside the field.
    EXPECT_EQ(moves[1], std::make_pair(21, 3));
}

TEST(InputBox, OpensAOneRowWindowWithThePromptAndPutsTheScreenBack) {
    Bench b;
    char text[32] = "";
    // The look comes after "LV" is typed and before Enter, while the window is still open. The
    // 12-character prompt fills columns 3 to 14, so the input starts at 15 and the cursor stands
    // at 15 + 2 + 1 = 18.
    Script(b.sm).type("LV").look([&] {
        auto& sm = b.sm;
        EXPECT_EQ(static_cast<uint8_t>(sm.text(1, 6, 1)[0]), 0xC9);
        EXPECT_EQ(static_cast<uint8_t>(sm.text(46, 8, 1)[0]), 0xBC) << "inside 2 to 45";
        EXPECT_EQ(sm.text(3, 7, 12), "Level name: ");
        EXPECT_TRUE(sm.attrs_are(2, 7, 44, 0x1E));
        EXPECT_EQ(sm.text(15, 7, 3), "LV ");
        EXPECT_EQ(sm.pc().cursor_column, 18);
        EXPECT_EQ(win_depth, 1);
        // Mouse coordinates count 8 to a character cell, so text row 7 is 56.
        EXPECT_EQ(sm.pc().mouse.max_y(), 7 * 8) << "the mouse stays on the window's row";
    }).then(act::key(KEY_ENTER));
    EXPECT_EQ(input_box(2, 7, 30, "Level name: ", text), 2);
    EXPECT_STREQ(text, "LV");
    EXPECT_EQ(b.sm.screen(), b.before);
    EXPECT_EQ(win_depth, 0);
}

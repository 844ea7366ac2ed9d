// Vertical and horizontal menus over items already on the screen.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "platform/codes.h"
#include "support/ui_script.h"

using uitest::Bench;
using uitest::Script;
namespace act = host::act;

// Items on rows of one colour, so that taking the highlight off gives back
// exactly the screen there was.
static void write_items(int x, int y, int n) {
    // After the fill and the text the item cells read 0x17, and the tests tell highlighted cells
    // (0x7F) from the rest by that.
    scr_fill(0, 0, 79, 24, 0x17);
    for (int k = 0; k < n; ++k) scr_puts(x, y + k, 256, ("Item " + std::to_string(k + 1)).c_str());
}

// Picks the pointer placements out of the logged driver calls, in call order, as pixel pairs. A
// text cell is 8 pixels each way, so (80, 40) is column 10, row 5.
static std::vector<std::pair<int, int>> moves(const host::ScriptedMachine& sm) {
    std::vector<std::pair<int, int>> out;
    for (const host::Record& r : sm.calls(host::Record::MOUSE_CALL))
        if (r.in.ax == MOUSE_SET_POSITION) out.emplace_back(r.in.cx, r.in.dx);
    return out;
}

// Four items 12 columns wide from column 10, row 5, take columns 10 to 21 and rows 5 to 8. In
// pixels that confines the pointer to 80..168 (21 * 8) and 40..64 (8 * 8).
TEST(MenuList, HighlightsConfinesAndWrapsWithTheArrows) {
    Bench b;
    write_items(10, 5, 4);
    std::vector<uint8_t> before = b.sm.screen();
    bool start_ok = false, after_up = false;
    Script(b.sm)
        .look([&] {
            start_ok = b.sm.attrs_are(10, 5, 12, 0x7F) && b.sm.attr(22, 5) == 0x17 && b.sm.attr(10, 6) == 0x17 &&
                       b.sm.pc().mouse.min_x() == 80 && b.sm.pc().mouse.max_x() == 168 &&
                       b.sm.pc().mouse.min_y() == 40 && b.sm.pc().mouse.max_y() == 64;
        })
        .then(act::key(KEY_UP))
        .look([&] { after_up = b.sm.attrs_are(10, 8, 12, 0x7F) && b.sm.attr(10, 5) == 0x17; })
        .then(act::key(KEY_DOWN))
        .then(act::key(KEY_ENTER));
    EXPECT_EQ(menu_list(10, 5, 12, 4, 1), 1);
    EXPECT_TRUE(start_ok);
    EXPECT_TRUE(after_up);
    auto m = moves(b.sm);
    // One placement when the menu opens and one for each arrow; Enter adds none.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], std::make_pair(80, 40));
    EXPECT_EQ(m[1], std::make_pair(168, 64)) << "Up wraps to item 4, pointer on its last column";
    EXPECT_EQ(m[2], std::make_pair(168, 40));
    EXPECT_EQ(b.sm.screen(), before);
}

// Key and pointer move arrive in one script step. Row 7 is item 3 (7 - 5 + 1), so Enter must
// answer 3 and not the starting item 1, while Escape gives 0, for no choice.
TEST(MenuList, KeysComeBeforeThePointerInOnePass) {
    struct Case {
        const char* name;
        uint16_t key;
        int result;
    } cases[] = {{"Enter takes the item under the pointer", KEY_ENTER, 3},
                 {"Escape wins over the pointer", KEY_ESC, 0}};
    for (const Case& c : cases) {
        Bench b;
        write_items(10, 5, 4);
        Script(b.sm).then([&](host::Machine& m) {
            m.keyboard.push(c.key);
            m.mouse.move_to(90, 7 * 8);
        });
        EXPECT_EQ(menu_list(10, 5, 12, 4, 1), c.result) << c.name;
    }
}

// The button goes down before the call, so letting it go must not end the menu. The fresh press on
// row 7 does, giving 7 - 5 + 1 = 3, and menu_buttons then holds the button that chose.
TEST(MenuList, AButtonHeldAtTheStartChoosesNothingUntilLetGo) {
    Bench b;
    write_items(10, 5, 4);
    b.sm.now(act::buttons(host::MouseDriver::LEFT));
    bool still_running = false;
    Script(b.sm, 100, 100)
        .then(act::mouse_to(90, 6 * 8))
        .look([&] { still_running = b.sm.attrs_are(10, 6, 12, 0x7F); })
        .then(act::buttons(0))
        .then(act::mouse_to(90, 7 * 8))
        .then(act::buttons(host::MouseDriver::RIGHT));
    EXPECT_EQ(menu_list(10, 5, 12, 4, 2), 3);
    EXPECT_TRUE(still_running) << "the highlight follows the pointer while the held button is ignored";
    EXPECT_EQ(menu_buttons, host::MouseDriver::RIGHT);
}

TEST(MenuList, OneItemAndStartsOutsideTheItems) {
    // Starts below 1 are taken as item 1 and starts past the end as the last item: 9 of 4 becomes
    // 4, and Down from there wraps to 1.
    struct Case {
        int n, start;
        std::vector<uint16_t> keys;
        int result;
    } cases[] = {
        {1, 1, {KEY_UP, KEY_DOWN, KEY_ENTER}, 1},
        {4, 0, {KEY_ENTER}, 1},
        {4, -7, {KEY_ENTER}, 1},
        {4, 9, {KEY_ENTER}, 4},
        {4, 9, {KEY_DOWN, KEY_ENTER}, 1},
    };
    for (const Case& c : cases) {
        Bench b(false);
        write_items(10, 5, 4);
        std::vector<uint8_t> before = b.sm.screen();
        bool only_items = true;
        Script s(b.sm);
        // Rows 4 and 9 border the four items. A start of 0 used as it stands would highlight row 5
        // + 0 - 1 = 4.
        s.look([&] {
            only_items = b.sm.attr(10, 4) == 0x17 && b.sm.attr(10, 9) == 0x17;
        });
        for (uint16_t k : c.keys) s.then(act::key(k));
        EXPECT_EQ(menu_list(10, 5, 12, static_cast<int16_t>(c.n), static_cast<int16_t>(c.start)), c.result)
            << c.n << " items from " << c.start;
        EXPECT_TRUE(only_items);
        EXPECT_EQ(b.sm.screen(), before);
    }
    // No script feeds this call, so it must return without waiting for input.
    Bench b;
    EXPECT_EQ(menu_list(10, 5, 12, 0, 1), 0) << "no items: nothing to choose";
}

static void write_bar() {
    scr_fill(0, 0, 79, 24, 0x17);
    // The items take six columns each, blanks included: 2 to 7, 8 to 13 and 14 to 19. The calls
    // pass these starts and then 20, the column after the last item.
    scr_puts(2, 0, 256, " File  Edit  Help ");
}

TEST(MenuBar, ArrowsWrapAndMoveThePointerAlongTheRow) {
    Bench b;
    write_bar();
    std::vector<uint8_t> before = b.sm.screen();
    bool on_item_2 = false;
    Script(b.sm)
        .look([&] {
            on_item_2 = b.sm.attrs_are(8, 0, 6, 0x7F) && b.sm.attr(7, 0) == 0x17 && b.sm.attr(14, 0) == 0x17 &&
                        b.sm.pc().mouse.min_y() == 0 && b.sm.pc().mouse.max_y() == 0;
        })
        .keys({KEY_LEFT, KEY_LEFT, KEY_RIGHT})
        .keys({KEY_ESC, KEY_UP})
        .type("x")
        .then(act::key(KEY_ENTER));
    // From item 2, Left goes to 1, Left again wraps to 3 and Right wraps to 1, which Enter
    // returns. Escape, Up and x add no pointer move.
    EXPECT_EQ(menu_bar(3, 2, 0, 2, 8, 14, 20), 1);
    EXPECT_TRUE(on_item_2);
    auto m = moves(b.sm);
    // In columns these are 11, 3, 15 and 7: inside items 2, 1, 3 and 1.
    std::vector<std::pair<int, int>> want = {{88, 0}, {24, 0}, {120, 0}, {56, 0}};
    EXPECT_EQ(m, want);
    EXPECT_EQ(b.sm.screen(), before);
}

TEST(MenuBar, ThePointerSelectsAndAButtonChangeEnds) {
    struct Case {
        const char* name;
        uint16_t held_on_entry;
        int column;
        int result;
    } cases[] = {
        {"column 0 is before the first item", 0, 0, 1},
        {"column 1", 0, 1, 1},
        {"inside item 2", 0, 12, 2},
        {"column 20 is past the last item", 0, 20, 3},
        {"column 70", 0, 70, 3},
        {"letting go of a held button", host::MouseDriver::LEFT, 15, 3},
    };
    for (const Case& c : cases) {
        Bench b;
        write_bar();
        b.sm.now(act::buttons(c.held_on_entry));
        // Each case makes a single change from the state on entry, a press or a release, and
        // either one ends the bar. In menu_list, letting go of a button held on entry does not.
        Script(b.sm)
            .then(act::mouse_to(c.column * 8, 0))
            .then(act::buttons(c.held_on_entry ? 0 : host::MouseDriver::LEFT));
        EXPECT_EQ(menu_bar(3, 2, 0, 2, 8, 14, 20), c.result) << c.name;
        EXPECT_EQ(menu_buttons, c.held_on_entry ? 0 : host::MouseDriver::LEFT) << c.name;
    }
}

TEST(MenuBar, DownActsAsEnterAndStartsAreClamped) {
    struct Case {
        int start;
        uint16_t key;
        int result;
    } cases[] = {{2, KEY_DOWN, 2}, {0, KEY_ENTER, 1}, {5, KEY_ENTER, 3}, {-1, KEY_LEFT, 3}};
    for (const Case& c : cases) {
        Bench b(false);
        write_bar();
        Script s(b.sm);
        s.then(act::key(c.key));
        // A start of -1 becomes item 1, from which Left wraps to 3. Left does not end the call, so
        // this case needs an Enter after it.
        if (c.key == KEY_LEFT) s.then(act::key(KEY_ENTER));
        EXPECT_EQ(menu_bar(3, static_cast<int16_t>(c.start), 0, 2, 8, 14, 20), c.result) << "start " << c.start;
    }
}

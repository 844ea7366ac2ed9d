// The page's screen: cells to pixels, the blink bit, redrawing
// only what changed; and the pointer and the pad as the machine sees them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/common/demo_stick.h"
#include "platform/host/pc/machine.h"
#include "platform/web/font.h"
#include "platform/web/gamepad.h"
#include "platform/web/input.h"
#include "platform/web/render.h"

namespace {

using web::kWidth;

// Packs the red, green and blue bytes into 0xRRGGBB, so a test can compare with one number. Each
// read also checks that the pixel is opaque.
uint32_t pixel(const web::Renderer& r, int x, int y) {
    const uint8_t* p = r.pixels() + (y * kWidth + x) * 4;
    EXPECT_EQ(p[3], 0xFF);
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

// A cell holds the attribute in its high byte and the character in its low byte: 0x0720 is a space
// in attribute 07. The cursor column of -1 lies outside columns 0 to 79, so the cursor is on none
// of the cells tested.
web::Screen blank_screen() {
    web::Screen s;
    for (uint16_t& c : s.cells) c = 0x0720;
    s.cursor_column = -1;
    return s;
}

// A pixel of the glyph that is set, and one that is not.
void glyph_pixels(uint8_t ch, int& on_x, int& on_y, int& off_x, int& off_y) {
    // -1 means not found. A blank glyph would leave the on pair at -1 and a full one the off pair,
    // so callers need a character with both kinds of pixel.
    on_x = on_y = off_x = off_y = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            // Bit 7 is the leftmost pixel: x = 0 tests 0x80 and x = 7 tests 0x01.
            bool set = web::kFont[ch][y] & (0x80 >> x);
            if (set && on_x < 0) on_x = x, on_y = y;
            if (!set && off_x < 0) off_x = x, off_y = y;
        }
}

TEST(PageScreen, FontHasEveryGlyphOfTheCodePage) {
    // Each code but the blank ones (0x00, 0x20, 0xFF) has pixels, and the
    // full block is full.
    for (int ch = 1; ch < 256; ++ch) {
        if (ch == 0x20 || ch == 0xFF) continue;
        int set = 0;
        // The sixteen rows are ORed together, so the result is zero only if every row is blank.
        for (int y = 0; y < 16; ++y) set |= web::kFont[ch][y];
        EXPECT_NE(set, 0) << "glyph " << ch;
    }
    for (int y = 0; y < 16; ++y) EXPECT_EQ(web::kFont[0xDB][y], 0xFF);
}

TEST(PageScreen, CellsTakeTheAttributesColours) {
    web::Renderer r;
    web::Screen s = blank_screen();
    // Cells run row by row, 80 to a row, so this is row 5, column 20, and its pixels start at x =
    // 160, y = 80. Attribute 0x1E is background 1 and foreground 14.
    s.cells[5 * 80 + 20] = 0x1E44;  // 'D' yellow on blue
    // Attribute 0xCF has bit 7 set for blinking, 4 in bits 4-6 for the background and 15 in the
    // low four bits for the text.
    s.cells[6 * 80 + 21] = 0xCF41;  // 'A' blinking bright white on red
    r.frame(s);
    int on_x, on_y, off_x, off_y;
    glyph_pixels('D', on_x, on_y, off_x, off_y);
    EXPECT_EQ(pixel(r, 20 * 8 + on_x, 5 * 16 + on_y), 0xFFFF55u);
    EXPECT_EQ(pixel(r, 20 * 8 + off_x, 5 * 16 + off_y), 0x0000AAu);
    glyph_pixels('A', on_x, on_y, off_x, off_y);
    // Bit 7 blinks the text and leaves the background at bits 4-6: red.
    EXPECT_EQ(pixel(r, 21 * 8 + on_x, 6 * 16 + on_y), 0xFFFFFFu);
    EXPECT_EQ(pixel(r, 21 * 8 + off_x, 6 * 16 + off_y), 0xAA0000u);
    s.text_blink_on = false;
    web::Rect changed = r.frame(s);
    // In the off phase the text takes the cell's background colour, so the pixel that was white is
    // now red.
    EXPECT_EQ(pixel(r, 21 * 8 + on_x, 6 * 16 + on_y), 0xAA0000u);
    // Only the blinking cell was drawn again.
    EXPECT_EQ(changed.x, 21 * 8);
    EXPECT_EQ(changed.y, 6 * 16);
    EXPECT_EQ(changed.width, 8);
    EXPECT_EQ(changed.height, 16);
}

TEST(PageScreen, OnlyChangesAreDrawnAgain) {
    web::Renderer r;
    web::Screen s = blank_screen();
    web::Rect first = r.frame(s);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 400);
    // The renderer remembers the last frame: the same screen given again yields an empty
    // rectangle.
    EXPECT_TRUE(r.frame(s).empty());
    s.cells[0] = 0x0741;
    // The result is a single rectangle around all changes. With only the first and last cells
    // changed, it covers the whole 640 by 400 page.
    s.cells[24 * 80 + 79] = 0x0742;
    web::Rect both = r.frame(s);
    EXPECT_EQ(both.x, 0);
    EXPECT_EQ(both.y, 0);
    EXPECT_EQ(both.width, 640);
    EXPECT_EQ(both.height, 400);
}

TEST(PagePointer, PointsBecomeCells) {
    struct Case {
        double x, y;
        int column, row;
    } cases[] = {
        {0, 0, 0, 0}, {15.9, 31.9, 0, 0}, {16, 32, 1, 1}, {1279.9, 799.9, 79, 24},
        {1280, 800, 79, 24}, {-5, -5, 0, 0}, {2000, 10, 79, 0},
    };
    // At 1280 by 800 a cell is 16 by 32 points, so x = 15.9 is still column 0 and 16 is column 1.
    // Points on or past an edge go to the nearest cell: 2000 gives column 79, -5 gives column 0.
    for (const Case& c : cases) {
        int column, row;
        web::cell_at(c.x, c.y, 1280, 800, column, row);  // drawn twice the size
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
}

TEST(PagePointer, ClickBetweenTwoReadsIsStillSeen) {
    host::Machine& m = host::machine();
    web::Input in;
    in.mouse(10, 3, 0);
    in.mouse(10, 3, 1);  // pressed
    in.mouse(11, 3, 0);  // and let go before the program looked
    in.apply(m, true);
    EXPECT_EQ(m.mouse.buttons(), 1);
    // The first apply reports the press where it happened, and the release waits for the second.
    // The driver counts 8 units a cell: column 10 is 80, row 3 is 24, and column 11 is 88.
    EXPECT_EQ(m.mouse.x(), 80);
    EXPECT_EQ(m.mouse.y(), 24);
    in.apply(m, true);
    EXPECT_EQ(m.mouse.buttons(), 0);
    EXPECT_EQ(m.mouse.x(), 88);
    EXPECT_FALSE(in.pending());
}

// The count is 250 plus 250 times the axis, with the offset cut towards zero: 0.999 gives 249.75,
// so 499, and -0.003 gives -0.75, so 250. Values beyond -1 and 1 are clamped, and NaN counts as
// centred.
TEST(PagePad, AxesBecomeTheTerminalsCounts) {
    struct Case {
        double v;
        int count;
    } cases[] = {{-1, 0}, {0, 250}, {1, 500}, {0.5, 375}, {-0.5, 125}, {0.999, 499}, {-0.003, 250},
                 {3, 500}, {-7, 0}, {__builtin_nan(""), 250}};
    for (const Case& c : cases) EXPECT_EQ(web::pad_axis_to_count(c.v), c.count) << c.v;
}

TEST(PagePad, WithoutAPadTheDemoSwitchPlaysTheSharedCycleFromEachProgramsStart) {
    host::GamePort port;
    web::Gamepad pad;
    web::PadReading none;
    // The cycle runs from the first feed, not from the clock's zero, so a start at an odd time
    // must still match demo_stick_at(after).
    const double t0 = 5000.25;
    for (uint64_t after : {0u, 1700u, 3650u, 5000u, 10500u, 25000u}) {
        pad.feed(port, none, true, t0 + static_cast<double>(after));
        DemoStickState want = demo_stick_at(after);
        ASSERT_TRUE(port.attached());
        EXPECT_EQ(port.x_count(), want.x) << after;
        EXPECT_EQ(port.y_count(), want.y) << after;
        EXPECT_EQ(port.buttons(), want.buttons) << after;
    }
    // The next feed starts the cycle afresh, so the time 3650 now gives the centred stick of its
    // beginning.
    pad.program_started();
    pad.feed(port, none, true, t0 + 3650);
    EXPECT_EQ(port.x_count(), 250);
    EXPECT_EQ(port.buttons(), 0u) << "the next program sees the cycle from its start";

    web::PadReading plugged;
    plugged.found = 1;
    plugged.axes[0] = 1;
    plugged.axes[1] = -1;
    plugged.buttons[0] = 2;
    pad.feed(port, plugged, true, t0 + 4000);
    EXPECT_EQ(port.x_count(), 500);
    EXPECT_EQ(port.y_count(), 0);
    EXPECT_EQ(port.buttons(), 2u) << "a pad goes before the demo";
    pad.feed(port, none, false, t0 + 4100);
    EXPECT_FALSE(port.attached()) << "no pad and the demo off: no game port";
}

// Stick B by the pad's mapping: the standard one's right stick; of another
// mapping, axes 2 and 3 only of a pad with exactly four axes; a second pad
// only for a first pad without a second stick of its own.
TEST(PagePad, StickBIsThePadsOwnSecondStickByItsMappingElseASecondPad) {
    struct Case {
        const char* what;
        int standard, axes_count;
        bool second_pad;
        int b_x, b_y;  // -1: stick B not plugged in
        const char* source;
        const char* line;
    } cases[] = {
        {"standard", 1, 4, false, 500, 125, "pad one", "Gamepad: pad one (standard layout)"},
        {"standard, a second pad too", 1, 4, true, 500, 125, "pad one", "Gamepad: pad one (standard layout)"},
        {"four axes, no standard mapping", 0, 4, false, 500, 125, "pad one",
         "Gamepad: pad one (layout not known: stick A is its axes 0 and 1, stick B its axes 2 and 3)"},
        {"six axes, no standard mapping", 0, 6, false, -1, -1, "pad one",
         "Gamepad: pad one (layout not known: stick A is its axes 0 and 1)"},
        {"six axes and a second pad", 0, 6, true, 0, 500, "pad one, stick B: pad two",
         "Gamepad: pad one (layout not known: stick A is its axes 0 and 1); stick B: pad two"},
        {"two axes and a second pad", 0, 2, true, 0, 500, "pad one, stick B: pad two",
         "Gamepad: pad one (layout not known: stick A is its axes 0 and 1); stick B: pad two"},
    };
    for (const Case& c : cases) {
        host::GamePort port;
        web::Gamepad pad;
        web::PadReading r;
        // found has one bit for each pad, and 4 is bit 2, so the second pad need not directly
        // follow the first.
        r.found = 1 | (c.second_pad ? 4 : 0);
        r.standard = c.standard;
        r.axes_count = c.axes_count;
        // Axes 2 and 3 give counts 500 and 125, the first pad's second stick. The last two values
        // give 0 and 500, which the cases expect from the second pad.
        const double axes[6] = {0.5, 0, 1, -0.5, -1, 1};
        for (int k = 0; k < 6; ++k) r.axes[k] = axes[k];
        r.buttons[0] = 0xC;  // buttons 2 and 3
        r.buttons[1] = 1;
        std::strcpy(r.name, "pad one");
        if (c.second_pad) std::strcpy(r.second_name, "pad two");
        pad.feed(port, r, false, 0);
        EXPECT_EQ(port.x_count(), 375) << c.what;
        EXPECT_EQ(port.plugged(host::GamePort::STICK_B), c.b_x >= 0) << c.what;
        if (c.b_x >= 0) {
            EXPECT_EQ(port.count(2), c.b_x) << c.what;
            EXPECT_EQ(port.count(3), c.b_y) << c.what;
            // A b_x of 0 marks the cases where stick B is the second pad, which brings its own
            // button mask, 1. Otherwise the first pad's buttons 2 and 3 become stick B's two, so
            // 0xC turns into 3.
            EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), c.second_pad && c.b_x == 0 ? 1u : 3u) << c.what;
        }
        EXPECT_EQ(port.source(), c.source) << c.what;
        EXPECT_EQ(pad.pad_line(), c.line) << c.what;
    }
    host::GamePort port;
    web::Gamepad pad;
    // The pad line tells only of real pads and stays the same with the demo on or off, while the
    // port's source changes.
    pad.feed(port, web::PadReading(), true, 0);
    EXPECT_EQ(port.source(), "demo stick");
    EXPECT_EQ(pad.pad_line(), "No gamepad connected");
    pad.feed(port, web::PadReading(), false, 0);
    EXPECT_EQ(port.source(), "no pad: plug one in, or switch on the demo stick");
}

}  // namespace

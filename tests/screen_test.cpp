// The text-mode video primitives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_machine.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "support/screen_rows.h"

using host::ScriptedMachine;

namespace {

// The cells of the screen that differ between two page images, as offsets
// of their first byte.
std::vector<int> changed_cells(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // A cell is two bytes, character then attribute, and counts once if either differs. Both
    // images must hold a full page. Offsets come out in rising order, which lets a caller take
    // back() as the lowest cell on the screen. A cell rewritten with its old value does not show
    // up.
    std::vector<int> out;
    for (int i = 0; i < VID_PAGE_BYTES; i += 2) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1]) out.push_back(i);
    }
    return out;
}

// A row is 80 cells of two bytes, hence 160: column 5 of row 5 is at 5 * 160 + 5 * 2 = 810.
int at(int column, int row) { return row * 160 + column * 2; }

uint8_t char_at(const std::vector<uint8_t>& s, int column, int row) { return s[at(column, row)]; }
uint8_t attr_at(const std::vector<uint8_t>& s, int column, int row) { return s[at(column, row) + 1]; }

}  // namespace

TEST(ScrFill, FillsTheRectangleWithBlanksInTheLowByteOfTheAttribute) {
    ScriptedMachine sm;
    sm.fill_pattern();
    auto before = sm.screen();
    // 256 + 0x1E is 0x11E, whose low byte 0x1E is stored with a blank as 0x1E20. scr_puts and
    // scr_putc would instead keep the old colour for such a value. Equal corners still fill one
    // cell, as both ends are included.
    scr_fill(5, 5, 5, 5, 256 + 0x1E);  // no 256 rule here: the low byte is written
    auto after = sm.screen();
    EXPECT_EQ(changed_cells(before, after), std::vector<int>{at(5, 5)});
    EXPECT_EQ(sm.pc().video.cell(5, 5), 0x1E20);

    // Two columns by three rows, up against the last cell of the page, give the six changed cells
    // expected below.
    scr_fill(78, 22, 79, 24, 0x4C);
    auto later = sm.screen();
    EXPECT_EQ(changed_cells(after, later).size(), 6u);
    for (int row = 22; row <= 24; ++row) EXPECT_TRUE(rows::reads(sm, 78, row, "  ", 0x4C));
    EXPECT_EQ(attr_at(later, 77, 23), attr_at(after, 77, 23));
}

TEST(ScrSave, SavesRowByRowAndRestoresExactly) {
    ScriptedMachine sm;
    sm.fill_pattern();
    auto original = sm.screen();
    // Four columns by three rows of two bytes are 24; the two bytes more are a guard that shows a
    // save running too far.
    uint8_t buffer[2 * 4 * 3 + 2];
    buffer[24] = 0xAB;
    buffer[25] = 0xCD;  // just past the rectangle's 24 bytes
    scr_save(10, 3, 13, 5, buffer);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Rows follow each other without gaps, so the stride is the rectangle's width and not
            // the screen's. Screen cell (11, 4) is row 1, column 1 here and lands at (1 * 4 + 1) *
            // 2 = byte 10.
            EXPECT_EQ(buffer[(row * 4 + col) * 2], char_at(original, 10 + col, 3 + row));
            EXPECT_EQ(buffer[(row * 4 + col) * 2 + 1], attr_at(original, 10 + col, 3 + row));
        }
    }
    EXPECT_EQ(buffer[24], 0xAB);
    EXPECT_EQ(buffer[25], 0xCD);
    EXPECT_EQ(sm.screen(), original) << "saving changes nothing";

    // Every cell becomes 0x0720 first, so the old contents can come only from the buffer, and a
    // restore that spills over the edge is seen.
    scr_fill(0, 0, 79, 24, 0x07);
    scr_restore(10, 3, 13, 5, buffer);
    auto restored = sm.screen();
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            bool inside = col >= 10 && col <= 13 && row >= 3 && row <= 5;
            uint16_t expect = inside
                ? static_cast<uint16_t>(char_at(original, col, row) | attr_at(original, col, row) << 8)
                : 0x0720;
            // ASSERT ends the test at the first wrong cell instead of reporting up to 2000 of
            // them.
            ASSERT_EQ(sm.pc().video.cell(col, row), expect) << col << "," << row;
        }
    }
}

TEST(ScrSwap, ExchangesScreenAndBufferAndTwiceIsNoChange) {
    ScriptedMachine sm;
    sm.fill_pattern();
    auto original = sm.screen();
    uint8_t buffer[2 * 2 * 2];
    // Bytes 0x30 to 0x37 are all different, so a swapped order shows. The first cell takes bytes 0
    // and 1 as 0x3130, low byte first, and the last takes bytes 6 and 7 as 0x3736.
    for (int i = 0; i < 8; ++i) buffer[i] = static_cast<uint8_t>(0x30 + i);
    const std::vector<uint8_t> mine(buffer, buffer + 8);

    scr_swap(78, 23, 79, 24, buffer);  // the bottom-right corner, 2 by 2
    EXPECT_EQ(sm.pc().video.cell(78, 23), 0x3130);
    EXPECT_EQ(sm.pc().video.cell(79, 24), 0x3736);
    EXPECT_EQ(buffer[0], char_at(original, 78, 23));
    EXPECT_EQ(buffer[7], attr_at(original, 79, 24));

    // The buffer now holds the old screen, so the same call puts both sides back.
    scr_swap(78, 23, 79, 24, buffer);
    EXPECT_EQ(sm.screen(), original);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), mine);
}

// The inside of the frame is marked untouched: scr_frame draws only the border and shadow, and a
// caller wanting an empty box must fill it separately. The shadow is two columns wide and one row
// high, starting one row down and two columns in.
TEST(ScrFrame, DrawsTheBorderAndAnLShapedShadowOverTheCharacters) {
    // The frame from (0, 0) to (5, 3): a digit is the frame glyph of that
    // index into the style, S the shadow attribute only, . untouched.
    const char* shape[5] = {
        "044441..",
        "5....5SS",
        "5....5SS",
        "244443SS",
        "..SSSSSS",
    };
    for (int16_t style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        ScriptedMachine sm;
        sm.fill_pattern();
        auto before = sm.screen();
        scr_frame(0, 0, 5, 3, 0x1E, style, 0x70);
        auto after = sm.screen();
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 8; ++col) {
                char k = shape[row][col];
                SCOPED_TRACE(::testing::Message() << "column " << col << " row " << row);
                if (k == '.') {
                    EXPECT_EQ(char_at(after, col, row), char_at(before, col, row));
                    EXPECT_EQ(attr_at(after, col, row), attr_at(before, col, row));
                } else if (k == 'S') {
                    EXPECT_EQ(char_at(after, col, row), char_at(before, col, row));
                    EXPECT_EQ(attr_at(after, col, row), 0x70);
                } else {
                    // The digit picks the glyph: 0 to 3 are the corners top left, top right,
                    // bottom left and bottom right, 4 the horizontal line and 5 the vertical one.
                    EXPECT_EQ(char_at(after, col, row), box_styles[style][k - '0']);
                    EXPECT_EQ(attr_at(after, col, row), 0x1E);
                }
            }
        }
        // Nothing outside the drawing changed.
        for (int cell : changed_cells(before, after)) EXPECT_LT(cell % 160, 8 * 2);
        // The last changed offset must come before row 5 begins, at byte 800.
        EXPECT_LT(changed_cells(before, after).back(), at(0, 5));
    }
}

TEST(ScrFrame, StyleTableHoldsBlankSingleAndDoubleLines) {
    // The order within a row matters as much as the codes, since the drawing picks glyphs by
    // position. These are the line characters of the PC's code page 437.
    const uint8_t expected[3][6] = {
        {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
        {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
        {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
    };
    for (int s = 0; s < 3; ++s) {
        for (int g = 0; g < 6; ++g) EXPECT_EQ(box_styles[s][g], expected[s][g]) << s << "/" << g;
    }
}

TEST(ScrFrame, ATwoColumnFrameHasNoEdgesAndItsShadowSitsUnderTheShadowColumns) {
    ScriptedMachine sm;
    sm.fill_pattern();
    auto before = sm.screen();
    // With right at left + 1 the corners fill the top and bottom rows, leaving no room for a
    // horizontal line. The bottom shadow runs from left + 2 to right + 2, here columns 12 and 13,
    // exactly under the side shadow.
    scr_frame(10, 10, 11, 12, 0x2F, 1, 0x08);
    EXPECT_TRUE(rows::reads(sm, 10, 10, "\xDA\xBF", 0x2F));
    EXPECT_TRUE(rows::reads(sm, 10, 11, "\xB3\xB3", 0x2F));
    EXPECT_TRUE(rows::reads(sm, 10, 12, "\xC0\xD9", 0x2F));
    EXPECT_TRUE(sm.attrs_are(12, 11, 2, 0x08));
    EXPECT_TRUE(sm.attrs_are(12, 12, 2, 0x08));
    EXPECT_TRUE(sm.attrs_are(12, 13, 2, 0x08)) << "bottom shadow: columns left + 2 and left + 3";
    // Three rows of two cells for the frame and three for the shadow; any stray cell would raise
    // the count.
    EXPECT_EQ(changed_cells(before, sm.screen()).size(), 6u + 6u);
}

TEST(ScrCopyPage, CopiesTheVisiblePageToTheNextFourThousandBytes) {
    ScriptedMachine sm;
    sm.fill_pattern();
    auto page0 = sm.screen();
    std::vector<uint8_t> page2_before(VID_PAGE_BYTES);
    // Page 2 is kept as it was to catch a copy that runs beyond the end of page 1.
    vid_load(2 * VID_PAGE_BYTES, page2_before.data(), VID_PAGE_BYTES);
    scr_copy_page(0, 1);
    std::vector<uint8_t> page1(VID_PAGE_BYTES), page2(VID_PAGE_BYTES);
    vid_load(VID_PAGE_BYTES, page1.data(), VID_PAGE_BYTES);
    vid_load(2 * VID_PAGE_BYTES, page2.data(), VID_PAGE_BYTES);
    EXPECT_EQ(page1, page0);
    EXPECT_EQ(page2, page2_before);
    // Wiping the visible page first means that the copy back, source page before target page, has
    // something to restore.
    scr_fill(0, 0, 79, 24, 0x07);
    scr_copy_page(1, 0);
    EXPECT_EQ(sm.screen(), page0);
}

TEST(ScrPuts, WritesInBufferOrderAndKeepsColoursForAttributesOf256AndMore) {
    ScriptedMachine sm;
    sm.fill_pattern();
    auto before = sm.screen();
    scr_puts(3, 3, 0x1E, "");
    EXPECT_EQ(sm.screen(), before) << "an empty string changes nothing";

    // Columns 75 to 79 hold five letters, so F, G and H go to the start of row 4. The count of
    // eight cells shows that nothing else was touched.
    scr_puts(75, 3, 0x4F, "ABCDEFGH");
    EXPECT_TRUE(rows::reads(sm, 75, 3, "ABCDE", 0x4F));
    EXPECT_TRUE(rows::reads(sm, 0, 4, "FGH", 0x4F)) << "past column 79 the string runs on to the next row";
    EXPECT_EQ(changed_cells(before, sm.screen()).size(), 8u);

    before = sm.screen();
    // 256 is the lowest value that keeps the colours and 0x7FFF the highest an int16_t can hold.
    scr_puts(10, 10, 256, "xyz");
    scr_puts(10, 11, 0x7FFF, "xyz");
    for (int row : {10, 11}) {
        EXPECT_TRUE(rows::reads(sm, 10, row, "xyz"));
        for (int col = 10; col < 13; ++col) EXPECT_EQ(sm.attr(col, row), attr_at(before, col, row));
    }
    // The test against 256 must be signed: read as unsigned, -1 would be 0xFFFF and keep the
    // colours instead of writing 0xFF. 255 is the last value written as it is.
    scr_puts(10, 12, -1, "q");
    scr_puts(10, 13, 255, "q");
    EXPECT_TRUE(rows::reads(sm, 10, 12, "q", 0xFF)) << "a negative attribute is written as its low byte";
    EXPECT_TRUE(rows::reads(sm, 10, 13, "q", 0xFF));
}

TEST(ScrPutc, WritesTheCharacterTheAttributeBothOrNeither) {
    struct Case {
        int16_t attr, character;
        // A whole-cell value can be given only where both halves are written; otherwise the result
        // depends on the pattern beneath.
        uint16_t expected;  // 0: the cell as it was
        bool keep_char, keep_attr;
    } cases[] = {
        {256, 256, 0, true, true},
        {300, 0x7FFF, 0, true, true},
        {-1, 0x41, 0xFF41, false, false},
        {0x70, 256, 0, true, false},
        {256, 0x58, 0, false, true},
        {0x1E, -2, 0x1EFE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.attr << "/" << c.character);
        ScriptedMachine sm;
        sm.fill_pattern();
        uint16_t was = sm.pc().video.cell(40, 12);
        scr_putc(40, 12, c.attr, c.character);
        uint16_t now = sm.pc().video.cell(40, 12);
        // Each half is decided on its own. Going through uint16_t gives negative values a defined
        // low byte: -2 becomes 0xFFFE and then 0xFE.
        uint16_t want_char = c.keep_char ? (was & 0xFF) : (static_cast<uint16_t>(c.character) & 0xFF);
        uint16_t want_attr = c.keep_attr ? (was >> 8) : (static_cast<uint16_t>(c.attr) & 0xFF);
        EXPECT_EQ(now, static_cast<uint16_t>(want_attr << 8 | want_char));
        // The literal is a second check that does not rest on the arithmetic above.
        if (c.expected) EXPECT_EQ(now, c.expected);
    }
}

TEST(ScrGetc, ReturnsTheCellCharacterLowAttributeHigh) {
    ScriptedMachine sm;
    sm.fill_pattern();
    // The last cell of the page, with the first one read below, covers both ends of the address
    // range; the fault count must stay at zero for them.
    scr_putc(79, 24, 0x1E, 0x58);
    EXPECT_EQ(scr_getc(79, 24), 0x1E58);
    EXPECT_EQ(scr_getc(0, 0), sm.pc().video.cell(0, 0));
    EXPECT_EQ(sm.pc().video.faults(), 0u);
}

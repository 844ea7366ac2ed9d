// The presenter: code page 437 glyphs, colours, and frames that carry only
// what changed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/host/terminal/presenter.h"

using host::Palette;
using host::Presenter;
using host::Screen;

namespace {

std::string utf8(char32_t c) {
    std::string s;
    append_utf8(s, c);
    return s;
}

Screen blank_screen() {
    Screen s;
    for (uint16_t& c : s.cells) c = 0x0720;
    s.cursor_column = 0;
    s.cursor_row = 0;
    return s;
}

}  // namespace

TEST(Cp437, GlyphsMapToTheirUnicodeCharacters) {
    const std::pair<uint8_t, char32_t> cases[] = {
        {0x00, U' '},     {0x01, U'\u263A'}, {0x1E, U'\u25B2'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0xAB, U'\u00BD'}, {0xB3, U'\u2502'},
        {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xD9, U'\u2518'},
        {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (auto [code, ch] : cases) EXPECT_EQ(cp437_to_unicode(code), ch) << int(code);

    std::set<char32_t> seen;
    for (int c = 1; c < 256; ++c) seen.insert(cp437_to_unicode(static_cast<uint8_t>(c)));
    EXPECT_EQ(seen.size(), 255u) << "every glyph but 0x00 is a character of its own";
    for (int c = 0x80; c < 256; ++c)
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(c))), c);
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1) << "no euro sign";
    EXPECT_EQ(utf8(U'\u2550'), "\xe2\x95\x90");
    EXPECT_EQ(utf8(U'\u00E9'), "\xc3\xa9");
}

TEST(Presenter, AttributesBecomeTheExactPaletteOrTheSixteenAnsiColours) {
    Presenter ansi(Palette::ANSI16), rgb(Palette::TRUECOLOR);
    EXPECT_EQ(ansi.sgr(0x1E), "\x1b[0;93;44m") << "yellow on blue";
    EXPECT_EQ(ansi.sgr(0x4C), "\x1b[0;91;41m") << "light red on red";
    EXPECT_EQ(ansi.sgr(0x70), "\x1b[0;30;47m");
    EXPECT_EQ(ansi.sgr(0x06), "\x1b[0;33;40m") << "brown";
    EXPECT_EQ(ansi.sgr(0x9F), "\x1b[0;97;44;5m") << "blink bit: blinking, background from bits 4-6";
    EXPECT_EQ(rgb.sgr(0x1E), "\x1b[0;38;2;255;255;85;48;2;0;0;170m");
    EXPECT_EQ(rgb.sgr(0x06), "\x1b[0;38;2;170;85;0;48;2;0;0;0m");
}

TEST(Presenter, FramesCarryOnlyWhatChanged) {
    Presenter p(Palette::ANSI16);
    Screen s = blank_screen();
    std::string first = p.frame(s);
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u) << "the first frame clears the terminal";
    EXPECT_NE(first.find("\x1b[0;37;40m"), std::string::npos);
    EXPECT_EQ(p.frame(s), "") << "nothing changed: no bytes at all";

    s.cells[5 * 80 + 20] = 0x1EC4;  // a yellow-on-blue horizontal line at column 20, row 5
    s.cells[5 * 80 + 21] = 0x1EBF;
    EXPECT_EQ(p.frame(s), "\x1b[6;21H\x1b[93;44m" "\xe2\x94\x80\xe2\x94\x90" "\x1b[1;1H");
    EXPECT_EQ(p.frame(s), "");

    // Same attribute further on: a move, no colour; the cursor moves on its own.
    s.cells[5 * 80 + 30] = 0x1E41;
    s.cursor_column = 10;
    s.cursor_row = 2;
    EXPECT_EQ(p.frame(s), "\x1b[6;31HA\x1b[3;11H");
    s.cursor_visible = false;
    EXPECT_EQ(p.frame(s), "\x1b[?25l");

    // The last column: the cursor's place afterwards is not trusted.
    s.cells[79] = 0x0758;
    s.cells[80] = 0x0759;
    EXPECT_EQ(p.frame(s), "\x1b[1;80H\x1b[37;40mX\x1b[2;1HY");

    p.invalidate();
    std::string again = p.frame(s);
    EXPECT_EQ(again.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_GT(again.size(), 2000u) << "a full redraw writes every cell";
}

TEST(Presenter, ASmallTerminalGetsAMessageUntilItGrows) {
    Presenter p(Palette::ANSI16);
    Screen s = blank_screen();
    p.frame(s);
    p.resize(79, 25);
    std::string msg = p.frame(s);
    EXPECT_NE(msg.find("too small"), std::string::npos);
    EXPECT_NE(msg.find("80 columns and 25 rows"), std::string::npos);
    s.cells[0] = 0x0741;
    EXPECT_EQ(p.frame(s), "") << "the message stays; the screen is not drawn over it";
    p.resize(100, 30);
    std::string back = p.frame(s);
    EXPECT_EQ(back.rfind("\x1b[0m\x1b[2J", 0), 0u) << "grown: the whole screen comes back";
    EXPECT_NE(back.find('A'), std::string::npos);
}

TEST(Presenter, FinalTextKeepsRowsUpToTheLastOneHoldingAnything) {
    Screen s = blank_screen();
    const char msg[] = "This program must be run under Rune-Forge!";
    for (int i = 0; msg[i]; ++i) s.cells[20 * 80 + 19 + i] = static_cast<uint16_t>(0x0E00 | msg[i]);
    std::string text = host::final_text(s.cells, Palette::ANSI16);
    std::string blank_rows;
    for (int row = 0; row < 20; ++row) blank_rows += "\r\n";
    EXPECT_EQ(text, blank_rows + "\x1b[0;37;40m" + std::string(19, ' ') + "\x1b[0;93;40m" + msg + "\x1b[0m\r\n");
    EXPECT_EQ(host::final_text(s.cells, Palette::ANSI16, false), blank_rows + std::string(19, ' ') + msg + "\r\n")
        << "plain text for a file";
    EXPECT_EQ(host::final_text(blank_screen().cells, Palette::ANSI16), "") << "an empty screen leaves nothing";
}

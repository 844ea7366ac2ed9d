// The presenter: code page 437 glyphs, the sequences of the terminal's
// terminfo entry, colours that keep every pair the library draws legible,
// the line-drawing set outside UTF-8, and frames that carry only what changed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/host/terminal/presenter.h"
#include "platform/host/terminal/terminfo.h"
#include "support/replay_terminal.h"

using host::Display;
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
    s.cursor_visible = false;
    return s;
}

// The display for a terminfo entry, in the palette it chooses by itself.
Display display_for(const char* term, bool utf8 = true) {
    Display d;
    std::string why;
    EXPECT_TRUE(host::load_caps(term, d.caps, why)) << term << ": " << why;
    d.palette = host::choose_palette(d.caps, nullptr, nullptr);
    d.utf8 = utf8;
    return d;
}

Display display_for(const char* term, Palette palette) {
    Display d = display_for(term);
    d.palette = palette;
    return d;
}

// Row 1: a yellow-on-blue corner, edge and corner, a light red on red A and
// a white on light grey B; row 2: ten white-on-blue horizontal lines.
void small_window(Screen& s) {
    s.cells[80 + 2] = 0x1EC9;
    s.cells[80 + 3] = 0x1ECD;
    s.cells[80 + 4] = 0x1EBB;
    s.cells[80 + 5] = 0x4C41;
    s.cells[80 + 6] = 0x7F42;
    for (int i = 0; i < 10; ++i) s.cells[160 + i] = 0x1FC4;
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

TEST(Cp437, EveryGlyphHasAnAsciiStandInAndTheBoxGlyphsALineDrawingOne) {
    for (int c = 0; c < 256; ++c) {
        char a = host::cp437_to_ascii(static_cast<uint8_t>(c));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "glyph " << c;
    }
    const std::pair<uint8_t, char> ascii[] = {{0x82, 'e'}, {0x81, 'u'}, {0x9C, 'L'}, {0xC4, '-'}, {0xB3, '|'},
                                              {0xC9, '+'}, {0xDB, '#'}, {0x10, '>'}, {0xFF, ' '}, {0x41, 'A'}};
    for (auto [code, ch] : ascii) EXPECT_EQ(host::cp437_to_ascii(code), ch) << int(code);
    // Single and double lines alike: corners, edges, tees and crossings.
    const std::pair<uint8_t, char> vt100[] = {{0xDA, 'l'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xD9, 'j'}, {0xC4, 'q'},
                                              {0xB3, 'x'}, {0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'}, {0xBC, 'j'},
                                              {0xCD, 'q'}, {0xBA, 'x'}, {0xC5, 'n'}, {0xCE, 'n'}, {0xC3, 't'},
                                              {0xB4, 'u'}, {0xC2, 'w'}, {0xC1, 'v'}, {0xB0, 'a'}, {0x41, 0}};
    for (auto [code, ch] : vt100) EXPECT_EQ(host::cp437_to_vt100(code), ch) << int(code);
}

TEST(Terminfo, EntriesSayWhatTheTerminalCanDo) {
    struct Case {
        const char* term;
        Palette palette;
        bool xterm_like, alternate_screen, bce, rep;
    };
    const Case cases[] = {
        {"xterm-256color", Palette::C256, true, true, true, true},
        {"xterm", Palette::ANSI16, true, true, true, true},
        {"vt100", Palette::MONO, false, false, false, false},
        {"linux", Palette::ANSI16, false, false, true, false},
        {"tmux-256color", Palette::C256, true, true, false, false},
    };
    for (const Case& c : cases) {
        Display d = display_for(c.term);
        EXPECT_EQ(d.palette, c.palette) << c.term;
        EXPECT_EQ(d.caps.xterm_like, c.xterm_like) << c.term;
        EXPECT_EQ(!d.caps.smcup.empty(), c.alternate_screen) << c.term;
        EXPECT_EQ(d.caps.bce, c.bce) << c.term;
        EXPECT_EQ(!d.caps.rep.empty(), c.rep) << c.term;
        EXPECT_TRUE(d.caps.has_acs('q')) << c.term << " draws lines";
        EXPECT_EQ(d.caps.cup.find("$<"), std::string::npos) << c.term << ": padding taken out";
    }

    host::TermCaps caps;
    std::string why;
    EXPECT_FALSE(host::load_caps("dumb", caps, why));
    EXPECT_NE(why.find("cannot place the cursor"), std::string::npos) << why;
    EXPECT_FALSE(host::load_caps("no-such-terminal-here", caps, why));
    EXPECT_NE(why.find("not in the terminfo database"), std::string::npos) << why;
    EXPECT_FALSE(host::load_caps(nullptr, caps, why));
}

// xterm's mouse reporting goes on wherever the entry has a key for mouse
// reports or names a terminal that follows xterm, never on the Linux
// console, whose entries list the key though it sends no such reports; and
// whatever the bright colours do.  (The entries beyond ncurses-base come
// from Debian's ncurses-term.)
TEST(Terminfo, MouseReportingWhereTheEntrySaysSo) {
    struct Case {
        const char* term;
        bool mouse, bright;
    };
    const Case cases[] = {
        {"xterm-256color", true, true}, {"xterm", true, true},
        {"st", true, false},  // kmous, not xterm's colour rule
        {"st-256color", true, false},   {"stterm-256color", true, false},
        {"rxvt-unicode", true, true},   {"rxvt-unicode-256color", true, true},
        {"tmux-256color", true, true},  {"screen", true, true},
        {"putty", true, true},          {"konsole", true, true},
        {"linux", false, false},        {"linux-16color", false, false},
        {"vt100", false, false},        {"ansi", false, false},
    };
    for (const Case& c : cases) {
        host::TermCaps caps;
        std::string why;
        ASSERT_TRUE(host::load_caps(c.term, caps, why)) << c.term << ": " << why << " (Debian's ncurses-term has it)";
        EXPECT_EQ(caps.xterm_mouse, c.mouse) << c.term;
        EXPECT_EQ(caps.xterm_like, c.bright) << c.term;
    }
}

// Out of descriptors the terminfo database cannot be opened: the message
// says so, instead of blaming the terminal type.
TEST(Terminfo, OutOfDescriptorsIsSaidAsSuch) {
    pid_t pid = fork();
    if (pid == 0) {
        int highest = dup(0);  // the lowest free descriptor
        close(highest);
        struct rlimit limit = {static_cast<rlim_t>(highest), static_cast<rlim_t>(highest)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
        host::TermCaps caps;
        std::string why;
        bool loaded = host::load_caps("xterm", caps, why);
        bool said = why.find("too many open files") != std::string::npos &&
                    why.find("not in the terminfo database") == std::string::npos;
        _exit(!loaded && said ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Terminfo, ColourModeFromTheOverrideTheEnvironmentAndTheEntry) {
    struct Case {
        const char* term;
        const char* rf_colors;
        const char* colorterm;
        Palette expected;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, "truecolor", Palette::TRUECOLOR},
        {"xterm", nullptr, "24bit", Palette::TRUECOLOR},
        {"xterm", nullptr, "yes", Palette::ANSI16},
        {"vt100", nullptr, "truecolor", Palette::MONO},  // a terminal without colours has none
        {"xterm-256color", "16", "truecolor", Palette::ANSI16},
        {"xterm-256color", "mono", nullptr, Palette::MONO},
        {"xterm", "256", nullptr, Palette::C256},
        {"vt100", "truecolor", nullptr, Palette::TRUECOLOR},
        {"xterm", "lots", nullptr, Palette::ANSI16},  // not a mode: the entry decides
    };
    for (const Case& c : cases) {
        host::TermCaps caps;
        std::string why;
        ASSERT_TRUE(host::load_caps(c.term, caps, why));
        EXPECT_EQ(host::choose_palette(caps, c.rf_colors, c.colorterm), c.expected)
            << c.term << " RF_COLORS=" << (c.rf_colors ? c.rf_colors : "") << " COLORTERM="
            << (c.colorterm ? c.colorterm : "");
    }
}

TEST(Presenter, FramesAreWrittenWithTheEntrysSequences) {
    // The first frame of a blank screen and then a small window, for the
    // entries of an xterm with 256 and with 16 colours, a VT100 and the
    // Linux console.
    struct Case {
        const char* term;
        const char* first;
        std::string window;
    };
    // Ten horizontal lines: a glyph beyond ASCII, written out.
    std::string lines;
    for (int i = 0; i < 10; ++i) lines += "\xe2\x94\x80";
    const Case cases[] = {
        {"xterm-256color",
         // Cleared in black, so the blanks are not written.
         "\x1b(B\x1b[0;38;5;248;48;5;16m\x1b[H\x1b[2J",
         "\x1b[2;3H\x1b[38;5;227;48;5;19m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\x1b[38;5;203;48;5;124mA"
         "\x1b[38;5;231;48;5;248mB\x1b[3;1H\x1b[48;5;19m" + lines},
        {"xterm",
         // Light red on red turns white on red, white on light grey white
         // on black: each legible in the ANSI colours.
         "\x1b(B\x1b[0;37;40m\x1b[H\x1b[2J",
         "\x1b[2;3H\x1b[93;44m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\x1b[97;41mA\x1b[40mB\x1b[3;1H\x1b[44m" +
             lines},
        {"vt100",
         // No colours: bold for bright text, reverse for the light grey
         // background; padding left out; no repeat.
         "\x1b[0m\x0f\x1b[H\x1b[J",
         "\x1b[2;3H\x1b[1m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97" "A\x1b[7mB\x1b[3;1H\x1b[0m\x0f\x1b[1m"
         "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
         "\xe2\x94\x80\xe2\x94\x80"},
        {"linux",
         // Eight colours and a console that is not xterm: bright is bold.
         "\x1b[0m\x0f\x1b[37;40m\x1b[H\x1b[J",
         "\x1b[2;3H\x1b[1;33;44m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\x1b[37;41mA\x1b[40mB\x1b[3;1H\x1b[44m"
         "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
         "\xe2\x94\x80\xe2\x94\x80"},
    };
    for (const Case& c : cases) {
        Presenter p(display_for(c.term));
        Screen s = blank_screen();
        std::string first = p.frame(s);
        std::string civis = p.display().caps.civis;
        EXPECT_EQ(first, std::string(c.first) + civis) << c.term;
        small_window(s);
        EXPECT_EQ(p.frame(s), c.window) << c.term;
        EXPECT_EQ(p.frame(s), "") << c.term << ": nothing changed, nothing written";
    }
}

TEST(Presenter, OutsideUtf8FramesUseTheLineDrawingSetAndAsciiOnly) {
    struct Case {
        const char* term;
        const char* window;
    };
    const Case cases[] = {
        {"xterm",
         "\x1b[2;3H\x1b[93;44m\x1b(0lqk\x1b[97;41m\x1b(BA\x1b[40mB\x1b[3;1H\x1b[44m\x1b(0q\x1b[9b"},
        {"vt100", "\x1b[2;3H\x1b[1m\x0elqk\x0f" "A\x1b[7mB\x1b[3;1H\x1b[0m\x0f\x1b[1m\x0eqqqqqqqqqq"},
        {"linux", "\x1b[2;3H\x1b[1;33;44m\x0elqk\x1b[37;41m\x0f" "A\x1b[40mB\x1b[3;1H\x1b[44m\x0eqqqqqqqqqq"},
    };
    for (const Case& c : cases) {
        Display d = display_for(c.term, false);
        d.rep_kinds = host::REP_ASCII | host::REP_LINES;
        Presenter p(d);
        Screen s = blank_screen();
        p.frame(s);
        small_window(s);
        EXPECT_EQ(p.frame(s), c.window) << c.term;
    }

    // Every glyph of the code page, in a screen full of them: no byte of a
    // UTF-8 sequence; the line-drawing set goes on and off as needed.
    for (const char* term : {"xterm-256color", "xterm", "vt100", "linux", "tmux-256color"}) {
        Presenter p(display_for(term, false));
        Screen s = blank_screen();
        for (int i = 0; i < 2000; ++i) s.cells[i] = static_cast<uint16_t>(0x1E00 | (i * 7 % 256));
        std::string out = p.frame(s);
        for (unsigned char b : out) ASSERT_LT(b, 0x80) << term;
        EXPECT_NE(out.find(p.display().caps.smacs), std::string::npos) << term;
        EXPECT_NE(out.find(p.display().caps.rmacs), std::string::npos) << term;
    }
}

TEST(Presenter, EveryColourPairTheLibraryDrawsStaysLegibleInEveryMode) {
    // Text on background: the screen, the utility's windows and exit bar,
    // the library's windows, shadows, message box, menu bar and file list,
    // and rfdialog's backdrop and menu.
    const uint8_t pairs[] = {0x07, 0x0E, 0x1E, 0x1B, 0x1F, 0x14, 0x70, 0x7F, 0x4C, 0x3F, 0x31};
    // Pairs that must also look different from each other: the menu bar on
    // the items it highlights, the file list's bar on its names, shadows on
    // rfdialog's backdrop.
    const std::pair<uint8_t, uint8_t> apart[] = {{0x7F, 0x1F}, {0x7F, 0x70}, {0x14, 0x1B}, {0x31, 0x70}};
    for (Palette palette : {Palette::TRUECOLOR, Palette::C256, Palette::ANSI16, Palette::MONO}) {
        for (uint8_t attr : pairs) {
            host::Rendition r = host::render(attr, palette);
            uint32_t fg = host::rgb_of(r.fg, palette), bg = host::rgb_of(r.bg, palette);
            if (palette == Palette::MONO) {
                // Light text on a dark terminal; reverse swaps the two.
                fg = r.bold ? 0xFFFFFF : 0xAAAAAA;
                bg = 0x000000;
            }
            long d = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                long x = static_cast<long>((fg >> shift) & 0xFF) - static_cast<long>((bg >> shift) & 0xFF);
                d += x * x;
            }
            EXPECT_GE(d, 100L * 100L) << "attribute 0x" << std::hex << int(attr) << " in palette "
                                      << int(palette) << ": text " << fg << " on " << bg;
        }
        for (auto [a, b] : apart)
            EXPECT_FALSE(host::render(a, palette) == host::render(b, palette))
                << std::hex << int(a) << " and " << int(b) << " look alike in palette " << int(palette);
    }
}

TEST(Presenter, RunsAreRepeatedOrErasedAndBlanksAfterAClearAreNotWritten) {
    // A terminal seen to repeat ASCII only.
    Display ascii_only = display_for("xterm", Palette::ANSI16);
    ascii_only.rep_kinds = host::REP_ASCII;
    Presenter p(ascii_only);
    Screen s = blank_screen();
    p.frame(s);
    // A row of blue blanks from column 10 to the end: erased to the end of
    // the line in the current background.
    for (int i = 10; i < 80; ++i) s.cells[5 * 80 + i] = 0x1120;
    EXPECT_EQ(p.frame(s), "\x1b[6;11H\x1b[34;44m\x1b[K");
    // Blanks in the middle of a row: erased, then a move on.
    for (int i = 2; i < 22; ++i) s.cells[7 * 80 + i] = 0x1120;
    s.cells[7 * 80 + 22] = 0x1141;
    EXPECT_EQ(p.frame(s), "\x1b[8;3H\x1b[20X\x1b[8;23HA");
    // A run of one ASCII glyph: written once and repeated.  A run of a
    // glyph of a kind the terminal was not seen to repeat is written out.
    for (int i = 0; i < 30; ++i) s.cells[9 * 80 + i] = 0x31B0;
    for (int i = 0; i < 30; ++i) s.cells[10 * 80 + i] = 0x3141;
    std::string shade;
    for (int i = 0; i < 30; ++i) shade += "\xe2\x96\x91";
    EXPECT_EQ(p.frame(s), "\x1b[10;1H\x1b[46m" + shade + "\x1b[11;1HA\x1b[29b");

    // Two of a kind are cheaper written out.
    s.cells[11 * 80] = s.cells[11 * 80 + 1] = 0x3141;
    EXPECT_EQ(p.frame(s), "\x1b[12;1HAA");

    // Reverse video does not carry over to erased cells: a bar of light
    // grey blanks without colours is written out, or repeated.
    Display mono_display = display_for("xterm", Palette::MONO);
    mono_display.rep_kinds = host::REP_ASCII;
    Presenter mono(mono_display);
    Screen m = blank_screen();
    mono.frame(m);
    for (int i = 0; i < 80; ++i) m.cells[24 * 80 + i] = 0x7020;
    EXPECT_EQ(mono.frame(m), "\x1b[25;1H\x1b[7m \x1b[79b");

    // Without bce a clear leaves the terminal's own background: every cell
    // of the first frame is written.
    Presenter plain(display_for("tmux-256color"));
    EXPECT_GT(plain.frame(blank_screen()).size(), 2000u);
}

// Runs of each kind of glyph (ASCII, lines, both shades) and of a glyph of
// no kind (a full block), on rows of their own, in UTF-8 and outside it.
// Each kind is repeated only where the terminal was seen to repeat it; the
// frames replayed in a terminal that honours REP, or, with no kind allowed,
// in one that ignores it, show every cell as it should be.  A terminal that
// ignores REP shows gaps where a repeat was sent: what the probe prevents.
TEST(Presenter, RunsAreRepeatedOnlyForTheKindsTheTerminalRepeats) {
    const uint8_t glyphs[] = {'x', 0xC4, 0xCD, 0xB0, 0xB1, 0xDB};
    Screen s = blank_screen();
    for (int g = 0; g < 6; ++g)
        for (int i = 0; i < 30; ++i) s.cells[(2 + g) * 80 + 5 + i] = static_cast<uint16_t>(0x1E00 | glyphs[g]);
    const unsigned all = host::REP_ASCII | host::REP_LINES | host::REP_LIGHT_SHADE | host::REP_MEDIUM_SHADE;
    struct Case {
        unsigned kinds;
        bool honours;             // the terminal replayed in
        const char* repeated;     // which of the six rows go out as a repeat
    };
    const Case cases[] = {
        {0, false, "------"},
        {0, true, "------"},
        {host::REP_ASCII, true, "r-----"},
        {host::REP_LINES, true, "-rr---"},
        {host::REP_LIGHT_SHADE | host::REP_MEDIUM_SHADE, true, "---rr-"},
        {all, true, "rrrrr-"},
    };
    for (bool utf8 : {true, false}) {
        // Outside UTF-8 the cells hold what the line-drawing set and ASCII
        // make of the glyphs: as the frame with every glyph written out
        // shows them.
        testterm::ReplayTerminal plain(80, 25, false, utf8);
        Display none = display_for("xterm-256color", utf8);
        plain.feed(Presenter(none).frame(s));
        for (const Case& c : cases) {
            Display d = display_for("xterm-256color", utf8);
            d.rep_kinds = c.kinds;
            Presenter p(d);
            std::string out = p.frame(s);
            std::string where = std::to_string(c.kinds) + (utf8 ? " utf-8" : " line-drawing set");
            testterm::ReplayTerminal term(80, 25, c.honours, utf8);
            term.feed(out);
            for (int g = 0; g < 6; ++g) {
                // The row's bytes: from its cursor address to the next one.
                std::string at = "\x1b[" + std::to_string(3 + g) + ";6H";
                std::size_t from = out.find(at);
                ASSERT_NE(from, std::string::npos) << where;
                std::string row = out.substr(from, out.find("\x1b[" + std::to_string(4 + g) + ";6H", from) - from);
                EXPECT_EQ(row.find('b') != std::string::npos, c.repeated[g] == 'r')
                    << where << " row " << g << ": " << testing::PrintToString(row);
                char32_t want = utf8 ? cp437_to_unicode(glyphs[g]) : plain.glyph(2 + g, 5);
                EXPECT_NE(want, 0u);
                for (int i = 0; i < 30; ++i)
                    ASSERT_EQ(term.glyph(2 + g, 5 + i), want) << where << " row " << g << " column " << i;
            }
        }
    }

    // All kinds allowed on a terminal that ignores REP: each repeated run
    // shows its first glyph only.
    Display d = display_for("xterm-256color");
    d.rep_kinds = all;
    Presenter p(d);
    testterm::ReplayTerminal term(80, 25, false);
    term.feed(p.frame(s));
    EXPECT_EQ(term.glyph(2, 5), U'x');
    EXPECT_EQ(term.glyph(2, 6), 0u) << "the repeat was ignored";
}

TEST(Presenter, NothingIsColouredOutsideTheScreenOfALargerTerminal) {
    // A grey bar with a title on row 1 and blue blanks to the end of row
    // 6, on an xterm (which erases in the current background).  At 80x25
    // the clear and the erases to the end of the line may colour what they
    // reach; on a larger terminal the clear is in the terminal's own
    // colours, every blank of the screen is erased inside its 80 columns,
    // and nothing reaches past them.
    Screen s = blank_screen();
    for (int i = 0; i < 80; ++i) s.cells[i] = 0x7020;
    s.cells[2] = 0x7052;
    for (int i = 10; i < 80; ++i) s.cells[5 * 80 + i] = 0x1120;
    for (bool larger : {false, true}) {
        Presenter p(display_for("xterm-256color"));
        if (larger) p.resize(100, 40);
        std::string out = p.frame(s);
        const std::string& sgr0 = p.display().caps.sgr0;
        const std::string& clear = p.display().caps.clear;
        const std::string& el = p.display().caps.el;
        std::size_t at = out.find(clear);
        ASSERT_NE(at, std::string::npos) << larger;
        if (larger) {
            EXPECT_EQ(out.substr(0, at), sgr0) << "cleared in the terminal's own colours";
            EXPECT_EQ(out.find(el), std::string::npos) << "an erase to the end of a line: " << testing::PrintToString(out);
            // The blank rows are written (as erases of 80 cells).
            EXPECT_NE(out.find("\x1b[25;1H\x1b[80X"), std::string::npos) << testing::PrintToString(out);
        } else {
            EXPECT_NE(out.substr(0, at), sgr0) << "cleared in the screen's black";
            EXPECT_NE(out.find(el), std::string::npos) << testing::PrintToString(out);
        }
        EXPECT_EQ(p.frame(s), "") << larger;
        // A blue bar to the end of a row in a later frame: the same rule.
        for (int i = 40; i < 80; ++i) s.cells[20 * 80 + i] = 0x1F20;
        out = p.frame(s);
        EXPECT_EQ(out.find(el) == std::string::npos, larger) << testing::PrintToString(out);
        for (int i = 40; i < 80; ++i) s.cells[20 * 80 + i] = 0x0720;
    }
}

TEST(Presenter, FramesCarryOnlyWhatChanged) {
    Presenter p(display_for("xterm", Palette::ANSI16));
    Screen s = blank_screen();
    s.cursor_visible = true;
    std::string first = p.frame(s);
    EXPECT_EQ(first, "\x1b(B\x1b[0;37;40m\x1b[H\x1b[2J\x1b[?12l\x1b[?25h") << "cleared, nothing else written";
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

    // A blank in another foreground looks the same: not written.
    s.cells[3 * 80] = 0x0F20;
    EXPECT_EQ(p.frame(s), "");

    p.invalidate();
    std::string again = p.frame(s);
    EXPECT_EQ(again.rfind("\x1b(B\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_NE(again.find("\x1b[6;21H\x1b[93;44m"), std::string::npos) << "a full redraw writes every cell";
}

TEST(Presenter, ASmallTerminalGetsAMessageUntilItGrows) {
    Presenter p(display_for("xterm", Palette::ANSI16));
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
    EXPECT_EQ(back.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u) << "grown: the whole screen comes back";
    EXPECT_NE(back.find('A'), std::string::npos);
}

// The message as a terminal of each width from 20 columns shows it (autowrap
// off, as the programs set it): every word whole, in order, no line past the
// right edge, nothing lost.
TEST(Presenter, TheTooSmallMessageIsWrappedAtWordsForAnyWidth) {
    const std::string text = "The terminal is too small: this program needs 80 columns and 25 rows.";
    for (int rows : {25, 6}) {
        for (int columns = 20; columns <= 80; ++columns) {
            if (columns == 80 && rows == 25) continue;  // not too small
            Presenter p(display_for("xterm-256color"));
            p.resize(columns, rows);
            testterm::ReplayTerminal term(columns, rows);
            term.feed("\x1b[?7l" + p.frame(blank_screen()));
            std::string shown;
            for (int r = 0; r < rows; ++r) {
                std::string line = term.row(r);
                while (!line.empty() && line.back() == ' ') line.pop_back();
                if (line.empty()) continue;
                if (!shown.empty()) shown += ' ';
                shown += line;
            }
            EXPECT_EQ(shown, text) << columns << "x" << rows;
        }
    }
}

TEST(Presenter, FinalTextKeepsRowsUpToTheLastOneHoldingAnything) {
    Screen s = blank_screen();
    const char msg[] = "This program must be run under Rune-Forge!";
    for (int i = 0; msg[i]; ++i) s.cells[20 * 80 + 19 + i] = static_cast<uint16_t>(0x0E00 | msg[i]);
    Display d = display_for("xterm", Palette::ANSI16);
    std::string text = host::final_text(s.cells, d);
    std::string blank_rows;
    for (int row = 0; row < 20; ++row) blank_rows += "\r\n";
    EXPECT_EQ(text, blank_rows + "\x1b(B\x1b[0;37;40m" + std::string(19, ' ') + "\x1b[93m" + msg + "\x1b(B\x1b[m\r\n");
    EXPECT_EQ(host::final_text(s.cells, d, false), blank_rows + std::string(19, ' ') + msg + "\r\n")
        << "plain text for a file";
    EXPECT_EQ(host::final_text(blank_screen().cells, d), "") << "an empty screen leaves nothing";

    // Outside UTF-8 a frame stays a frame, in the line-drawing set.
    s.cells[0] = 0x07C9;
    s.cells[1] = 0x07CD;
    d.utf8 = false;
    std::string lines = host::final_text(s.cells, d, false);
    EXPECT_EQ(lines.rfind("\x1b(0lq\x1b(B\r\n", 0), 0u) << lines;
}

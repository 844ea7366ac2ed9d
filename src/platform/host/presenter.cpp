/*
 * Turns 80x25 cells of character and attribute into UTF-8 text and terminal escape sequences. The
 * presenter keeps a shadow of the cells it last sent, with the colour, position and cursor state
 * the terminal should now have, and frame() returns only what differs. Its strings must therefore
 * reach the terminal whole and in order; after other output, invalidate() makes the next frame
 * repaint everything. final_text() uses no shadow and no positioning: it gives the screen as
 * ordinary lines.
 */
#include "platform/host/presenter.h"

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// Code page 437, 0x80-0xFF.
const char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code page 437, 0x00-0x1F: the graphic symbols the text mode shows.
const char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// The CGA/VGA text colours, in the adapter's order (bit 0 blue, 1 green,
// 2 red, 3 intensity).
const uint8_t kRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// ANSI numbers colours with bit 0 red and bit 2 blue: swap the two.
const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Digits come out lowest first, so they are gathered and then appended backwards. Zero needs its
// own case because the loop would give no digit; a negative number appends nothing.
void append_number(std::string& out, int n) {
    char buf[12];
    int len = 0;
    if (n == 0) buf[len++] = '0';
    while (n > 0) {
        buf[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    while (len > 0) out += buf[--len];
}

void move_to(std::string& out, int row, int column) {
    out += "\x1b[";
    // Terminals count from 1: row 0, column 79 becomes ESC[1;80H.
    append_number(out, row + 1);
    out += ';';
    append_number(out, column + 1);
    out += 'H';
}

}  // namespace

// Codes below 0x20 and 0x7F become visible symbols, so no cell can send the terminal a control
// character.
char32_t cp437_to_unicode(uint8_t code) {
    if (code < 0x20) return kLow[code];
    if (code < 0x7F) return code;
    if (code == 0x7F) return 0x2302;
    return kHigh[code - 0x80];
}

int unicode_to_cp437(char32_t ch) {
    // Only the upper half is searched: ASCII gives -1, as does a character the table lacks,
    // including the symbols of codes below 0x20.
    if (ch < 0x80) return -1;
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == ch) return 0x80 + i;
    if (ch == 0x03B2) return 0xE1;  // beta, which the sharp s glyph also stands for
    return -1;
}

void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // Three bytes: the full block 0x2588 becomes E2 96 88.
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

Palette palette_from_environment() {
    const char* c = std::getenv("COLORTERM");
    if (c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0)) return Palette::TRUECOLOR;
    return Palette::ANSI16;
}

void Presenter::resize(int columns, int rows) {
    // An unchanged size keeps the shadow, so repeated calls cost no repaint.
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    invalidate();
}

// The -1 values match no real attribute, position or cursor state, so the next frame must set each
// one explicitly.
void Presenter::invalidate() {
    valid_ = false;
    small_shown_ = false;
    attr_ = -1;
    row_ = column_ = -1;
    cursor_shown_ = -1;
}

void Presenter::colour(std::string& out, bool background, int index) const {
    if (palette_ == Palette::TRUECOLOR) {
        out += background ? "48;2;" : "38;2;";
        for (int i = 0; i < 3; ++i) {
            if (i) out += ';';
            append_number(out, kRgb[index][i]);
        }
    } else if (background) {
        // Attribute bit 7 is blink, so the background has three bits and no bright form.
        append_number(out, 40 + kAnsi[index & 7]);
    } else {
        // Light blue, index 9, gives 90 + 4 = 94; blue, index 1, gives 34.
        append_number(out, (index < 8 ? 30 : 90) + kAnsi[index & 7]);
    }
}

std::string Presenter::sgr(uint8_t attr) const {
    std::string out;
    sgr_change(out, -1, attr);
    return out;
}

// A negative `from` means the terminal's colours are unknown: all is reset and set anew. Otherwise
// only the differing parts are sent. With 16 colours, -1 to 0x1F gives ESC[0;97;44m, and 0x1F to
// 0x1E just ESC[93m. Equal attributes must not be passed: the empty ESC[m would reset the colours.
void Presenter::sgr_change(std::string& out, int from, uint8_t to) const {
    int fg = to & 0x0F, bg = (to >> 4) & 0x07;
    bool blink = (to & 0x80) != 0;
    out += "\x1b[";
    if (from < 0) {
        out += "0;";
        colour(out, false, fg);
        out += ';';
        colour(out, true, bg);
        if (blink) out += ";5";
    } else {
        bool first = true;
        auto sep = [&] {
            if (!first) out += ';';
            first = false;
        };
        if ((from & 0x0F) != fg) sep(), colour(out, false, fg);
        if (((from >> 4) & 0x07) != bg) sep(), colour(out, true, bg);
        if (((from & 0x80) != 0) != blink) sep(), out += blink ? "5" : "25";
    }
    out += 'm';
}

std::string Presenter::frame(const Screen& s) {
    std::string out;
    if (too_small()) {
        // The notice is sent once, until a resize or invalidate() clears the flag.
        if (small_shown_) return out;
        out += "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
        out += "The terminal is too small: this program needs 80 columns and 25 rows.";
        if (columns_ < 72) {
            out += "\r\nEnlarge the window to ";
            out += "80x25.";
        }
        // This clears small_shown_ too, so the flag is set after it. The screen now holds the
        // notice, and the next full frame has to start from a cleared one.
        invalidate();
        small_shown_ = true;
        return out;
    }
    if (!valid_) {
        out += "\x1b[0m\x1b[2J";
        attr_ = -1;
        row_ = column_ = -1;
    }
    for (int i = 0; i < Screen::kColumns * Screen::kRows; ++i) {
        uint16_t cell = s.cells[i];
        if (valid_ && shadow_[i] == cell) continue;
        int row = i / Screen::kColumns, column = i % Screen::kColumns;
        // Writing a character moves the terminal's cursor on by one, so a run of changed
        // neighbours needs a single move.
        if (row != row_ || column != column_) move_to(out, row, column);
        uint8_t attr = static_cast<uint8_t>(cell >> 8);
        if (attr != attr_) {
            sgr_change(out, attr_, attr);
            attr_ = attr;
        }
        append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(cell)));
        shadow_[i] = cell;
        row_ = row;
        column_ = column + 1;
        // The cursor of a terminal that has written its last column waits to
        // wrap; where it is then differs between terminals.
        if (column_ == Screen::kColumns) row_ = column_ = -1;
    }
    valid_ = true;
    if (s.cursor_visible) {
        // Drawing leaves the cursor after the last cell written, so it is put back even when the
        // program has not moved it.
        if (s.cursor_row != row_ || s.cursor_column != column_) {
            move_to(out, s.cursor_row, s.cursor_column);
            row_ = s.cursor_row;
            column_ = s.cursor_column;
        }
        if (cursor_shown_ != 1) out += "\x1b[?25h";
        cursor_shown_ = 1;
    } else if (cursor_shown_ != 0) {
        // A hidden cursor needs no position; the sequence is sent only when the state changes or
        // is unknown.
        out += "\x1b[?25l";
        cursor_shown_ = 0;
    }
    return out;
}

std::string final_text(const uint16_t* cells, Palette palette, bool colours) {
    Presenter p(palette);
    auto blank = [](uint16_t cell) {
        uint8_t c = static_cast<uint8_t>(cell), a = static_cast<uint8_t>(cell >> 8);
        // The foreground does not matter for a blank, but a coloured background is visible and
        // keeps the cell.
        return (c == ' ' || c == 0 || c == 0xFF) && (a & 0x70) == 0;
    };
    int last_row = -1;
    for (int i = 0; i < Screen::kColumns * Screen::kRows; ++i)
        if (!blank(cells[i])) last_row = i / Screen::kColumns;
    std::string out;
    for (int row = 0; row <= last_row; ++row) {
        const uint16_t* line = cells + row * Screen::kColumns;
        int end = Screen::kColumns;
        while (end > 0 && blank(line[end - 1])) --end;
        // Each line starts with no known colour because the one before ended in a reset. Without
        // `colours` this stays -1, and no escape sequence is written at all.
        int attr = -1;
        for (int column = 0; column < end; ++column) {
            uint8_t a = static_cast<uint8_t>(line[column] >> 8);
            if (colours && a != attr) out += p.sgr(a), attr = a;
            append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(line[column])));
        }
        // The reset comes before the line break, so that a background cannot spill into the next
        // line.
        if (attr >= 0) out += "\x1b[0m";
        out += "\r\n";
    }
    return out;
}

}  // namespace host

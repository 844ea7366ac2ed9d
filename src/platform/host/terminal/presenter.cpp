#include "platform/host/terminal/presenter.h"

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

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
    append_number(out, row + 1);
    out += ';';
    append_number(out, column + 1);
    out += 'H';
}

}  // namespace




Palette palette_from_environment() {
    const char* c = std::getenv("COLORTERM");
    if (c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0)) return Palette::TRUECOLOR;
    return Palette::ANSI16;
}

void Presenter::resize(int columns, int rows) {
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    invalidate();
}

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
        append_number(out, 40 + kAnsi[index & 7]);
    } else {
        append_number(out, (index < 8 ? 30 : 90) + kAnsi[index & 7]);
    }
}

std::string Presenter::sgr(uint8_t attr) const {
    std::string out;
    sgr_change(out, -1, attr);
    return out;
}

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
        if (small_shown_) return out;
        out += "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
        out += "The terminal is too small: this program needs 80 columns and 25 rows.";
        if (columns_ < 72) {
            out += "\r\nEnlarge the window to ";
            out += "80x25.";
        }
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
        if (s.cursor_row != row_ || s.cursor_column != column_) {
            move_to(out, s.cursor_row, s.cursor_column);
            row_ = s.cursor_row;
            column_ = s.cursor_column;
        }
        if (cursor_shown_ != 1) out += "\x1b[?25h";
        cursor_shown_ = 1;
    } else if (cursor_shown_ != 0) {
        out += "\x1b[?25l";
        cursor_shown_ = 0;
    }
    return out;
}

std::string final_text(const uint16_t* cells, Palette palette, bool colours) {
    Presenter p(palette);
    auto blank = [](uint16_t cell) {
        uint8_t c = static_cast<uint8_t>(cell), a = static_cast<uint8_t>(cell >> 8);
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
        int attr = -1;
        for (int column = 0; column < end; ++column) {
            uint8_t a = static_cast<uint8_t>(line[column] >> 8);
            if (colours && a != attr) out += p.sgr(a), attr = a;
            append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(line[column])));
        }
        if (attr >= 0) out += "\x1b[0m";
        out += "\r\n";
    }
    return out;
}

}  // namespace host

#include "platform/host/terminal/presenter.h"

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// The CGA/VGA text colours, in the adapter's order (bit 0 blue, 1 green,
// 2 red, 3 intensity).
const uint32_t kCga[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// xterm's default 16 colours, in ANSI order.
const uint32_t kXterm16[16] = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// ANSI numbers colours with bit 0 red and bit 2 blue: swap the two.
int cga_to_ansi(int c) {
    static const int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kSwap[c & 7] | (c & 8);
}

uint32_t palette256(int n) {
    if (n < 16) return kXterm16[n];
    if (n < 232) {
        static const int kLevel[6] = {0, 95, 135, 175, 215, 255};
        n -= 16;
        return static_cast<uint32_t>(kLevel[n / 36] << 16 | kLevel[n / 6 % 6] << 8 | kLevel[n % 6]);
    }
    int g = 8 + 10 * (n - 232);
    return static_cast<uint32_t>(g << 16 | g << 8 | g);
}

long distance2(uint32_t a, uint32_t b) {
    long d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        long x = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        d += x * x;
    }
    return d;
}

// The nearest of the palette's fixed entries (16-255: the first 16 differ
// from terminal to terminal).
int nearest256(uint32_t rgb) {
    int best = 16;
    for (int n = 17; n < 256; ++n)
        if (distance2(palette256(n), rgb) < distance2(palette256(best), rgb)) best = n;
    return best;
}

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

// Adjacent SGR sequences (CSI params m) become one, so that the pieces the
// entry gives for reset, attributes and colours cost one introducer.
std::string merge_sgr(const std::string& in) {
    std::string out, params;
    bool pending = false;
    auto flush = [&] {
        if (pending) out += "\x1b[" + params + "m";
        pending = false;
        params.clear();
    };
    for (std::size_t i = 0; i < in.size();) {
        if (in[i] == '\x1b' && i + 1 < in.size() && in[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) ++j;
            if (j < in.size() && in[j] == 'm') {
                std::string p = in.substr(i + 2, j - i - 2);
                if (p.empty()) p = "0";
                if (pending) params += ';';
                params += p;
                pending = true;
                i = j + 1;
                continue;
            }
        }
        flush();
        out += in[i++];
    }
    flush();
    return out;
}

bool blank_glyph(uint8_t c) { return c == ' ' || c == 0 || c == 0xFF; }

// Nearest ASCII, 0x00-0x1F and 0x80-0xFF.
const char kAsciiLow[] = " oo****.#o#o+dd*><|!PS_|^v><L-^v";
const char kAsciiHigh[] =
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--//!<>" "###|+++++|++++++"
    "++++-+++++++++=+" "+++++++++++#####" "aBGpSsutFOOdBfen" "=+><()/~o..vn2# ";

// VT100 line-drawing characters, 0xB0-0xDF: double lines become single ones.
const char kVt100Box[] =
    "aaaxuuukkuxkjjjk" "mvwtqnttmlvwtqnv" "vwwmmllnnjl0\0\0\0\0";

}  // namespace

unsigned rep_kind_of(uint8_t code, bool utf8) {
    if (code == 0xB0) return REP_LIGHT_SHADE;
    if (code == 0xB1) return REP_MEDIUM_SHADE;
    if (code >= 0xB3 && code <= 0xDA) return REP_LINES;
    // In UTF-8 only ASCII itself is one byte; outside it every glyph the
    // line-drawing set does not draw goes out as its nearest ASCII.
    if (utf8) return cp437_to_unicode(code) < 0x80 ? REP_ASCII : 0;
    return cp437_to_vt100(code) ? 0 : REP_ASCII;
}

uint8_t rep_sample(int k) {
    static const uint8_t kSample[REP_KINDS] = {'x', 0xC4, 0xB0, 0xB1};
    return kSample[k];
}

char cp437_to_ascii(uint8_t code) {
    if (code < 0x20) return kAsciiLow[code];
    if (code < 0x7F) return static_cast<char>(code);
    if (code == 0x7F) return '^';
    return kAsciiHigh[code - 0x80];
}

char cp437_to_vt100(uint8_t code) {
    if (code >= 0xB0 && code <= 0xDF) return kVt100Box[code - 0xB0];
    switch (code) {
        case 0x04: return '`';  // diamond
        case 0x18: return '-';  // arrows
        case 0x19: return '.';
        case 0x1A: return '+';
        case 0x1B: return ',';
        case 0x9C: return '}';  // pound sign
        case 0xE3: return '{';  // pi
        case 0xF1: return 'g';  // plus/minus
        case 0xF2: return 'z';  // greater or equal
        case 0xF3: return 'y';  // less or equal
        case 0xF8: return 'f';  // degree
        case 0xF9:
        case 0xFA: return '~';  // bullet
        default: return 0;
    }
}

Rendition render(uint8_t attr, Palette palette) {
    Rendition r;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    r.blink = (attr & 0x80) != 0;
    switch (palette) {
        case Palette::TRUECOLOR:
            r.fg = fg;
            r.bg = bg;
            break;
        case Palette::C256: {
            static int table[16];
            static bool made = false;
            if (!made) {
                for (int c = 0; c < 16; ++c) table[c] = nearest256(kCga[c]);
                made = true;
            }
            r.fg = table[fg];
            r.bg = table[bg];
            break;
        }
        case Palette::ANSI16:
            r.fg = cga_to_ansi(fg);
            r.bg = cga_to_ansi(bg);
            // A bright colour on its own dark shade (light red on red, white
            // on light grey) is all but invisible in the ANSI palettes: the
            // text turns bright white, or on light grey the background black.
            if (r.fg >= 8 && (r.fg & 7) == r.bg) {
                if (r.bg == 7) r.bg = 0;
                else r.fg = 15;
            }
            break;
        case Palette::MONO:
            r.bold = fg >= 8;
            // Light grey is the background that stands out: bars and
            // shadows, which then show on every other background.
            r.reverse = bg == 7;
            break;
    }
    return r;
}

uint32_t rgb_of(int colour, Palette palette) {
    switch (palette) {
        case Palette::TRUECOLOR: return kCga[colour & 15];
        case Palette::C256: return palette256(colour & 255);
        case Palette::ANSI16: return kXterm16[colour & 15];
        case Palette::MONO: break;
    }
    return colour < 0 ? 0xAAAAAA : 0;
}

Presenter::Presenter(const Display& display) : d_(display) {
    for (int a = 0; a < 256; ++a) look_[a] = render(static_cast<uint8_t>(a), d_.palette);
    rep_standard_ = d_.caps.rep == "%p1%c\x1b[%p2%{1}%-%db";
    sgr0_ends_acs_ = !d_.caps.rmacs.empty() &&
                     (d_.caps.sgr0.find(d_.caps.rmacs) != std::string::npos ||
                      (d_.caps.rmacs == "\x0f" && d_.caps.sgr0.find('\x0f') != std::string::npos));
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
    acs_on_ = false;
    row_ = column_ = -1;
    cursor_shown_ = -1;
}

std::string Presenter::colour(bool background, int c) const {
    std::string out;
    switch (d_.palette) {
        case Palette::TRUECOLOR: {
            uint32_t rgb = kCga[c & 15];
            out += background ? "\x1b[48;2;" : "\x1b[38;2;";
            append_number(out, static_cast<int>(rgb >> 16));
            out += ';';
            append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
            out += ';';
            append_number(out, static_cast<int>(rgb & 0xFF));
            out += 'm';
            return out;
        }
        case Palette::ANSI16:
            if (c >= 8 && d_.caps.colors < 16) {
                // emitted_for() has turned this into bold unless the
                // terminal takes xterm's bright colours.
                out += background ? "\x1b[10" : "\x1b[9";
                append_number(out, c - 8);
                out += 'm';
                return out;
            }
            break;
        default:
            break;
    }
    return expand(background ? d_.caps.setab : d_.caps.setaf, c);
}

Presenter::Emitted Presenter::emitted_for(uint8_t attr) const {
    const Rendition& r = look_[attr];
    Emitted e;
    e.fg = r.fg;
    e.bg = r.bg;
    e.bold = r.bold;
    e.reverse = r.reverse && !d_.caps.rev.empty();
    e.blink = r.blink && !d_.caps.blink.empty();
    if (d_.palette == Palette::ANSI16 && d_.caps.colors < 16 && !d_.caps.xterm_like && e.fg >= 8) {
        e.fg -= 8;
        e.bold = true;
    }
    if (d_.caps.bold.empty()) e.bold = false;
    return e;
}

void Presenter::set_attr(std::string& out, uint8_t attr) {
    if (attr_ == attr) return;
    Emitted t = emitted_for(attr);
    Emitted& c = state_;
    std::string seq;
    bool reset = attr_ < 0 || (c.bold && !t.bold) || (c.reverse && !t.reverse) || (c.blink && !t.blink) ||
                 (c.fg >= 0 && t.fg < 0) || (c.bg >= 0 && t.bg < 0);
    if (reset) {
        seq += d_.caps.sgr0;
        c = Emitted();
        if (sgr0_ends_acs_) acs_on_ = false;
    }
    if (t.bold && !c.bold) seq += d_.caps.bold;
    if (t.reverse && !c.reverse) seq += d_.caps.rev;
    if (t.blink && !c.blink) seq += d_.caps.blink;
    if (t.fg >= 0 && t.fg != c.fg) seq += colour(false, t.fg);
    if (t.bg >= 0 && t.bg != c.bg) seq += colour(true, t.bg);
    out += merge_sgr(seq);
    c = t;
    attr_ = attr;
}

std::string Presenter::sgr(uint8_t attr) {
    std::string out;
    attr_ = -1;
    set_attr(out, attr);
    return out;
}

void Presenter::glyph(std::string& out, uint8_t code) {
    if (d_.utf8) {
        append_utf8(out, cp437_to_unicode(code));
        return;
    }
    char v = cp437_to_vt100(code);
    if (v && d_.caps.has_acs(v)) {
        if (!acs_on_) out += d_.caps.smacs;
        acs_on_ = true;
        out += d_.caps.acs[static_cast<unsigned char>(v)];
        return;
    }
    end_glyphs(out);
    out += cp437_to_ascii(code);
}

void Presenter::end_glyphs(std::string& out) {
    if (acs_on_) out += d_.caps.rmacs;
    acs_on_ = false;
}

bool Presenter::same_look(uint16_t a, uint16_t b) const {
    if (a == b) return true;
    if (!blank_glyph(static_cast<uint8_t>(a)) || !blank_glyph(static_cast<uint8_t>(b))) return false;
    // A blank shows its background only.
    const Rendition &x = look_[a >> 8], &y = look_[b >> 8];
    return x.bg == y.bg && x.reverse == y.reverse && (!x.reverse || x.fg == y.fg);
}

void Presenter::move_to(std::string& out, int row, int column) {
    out += expand(d_.caps.cup, row, column);
    row_ = row;
    column_ = column;
}

bool Presenter::run(std::string& out, uint16_t cell, int row, int column, int n) {
    if (n < 2) return false;
    uint8_t code = static_cast<uint8_t>(cell);
    const Emitted& e = state_;
    // Erasing leaves blanks in the current background where the terminal
    // fills with it (bce), or where no colour is in force at all; never in
    // reverse video.
    bool erase_fills = !e.reverse && (d_.caps.bce || e.bg < 0);
    if (blank_glyph(code) && erase_fills) {
        // Erasing to the end of the line reaches the terminal's last column:
        // only where that is the screen's, or in the terminal's own colours.
        bool el_stays = columns_ == Screen::kColumns || (e.bg < 0 && !e.reverse);
        if (column + n == Screen::kColumns && el_stays && !d_.caps.el.empty() &&
            static_cast<int>(d_.caps.el.size()) < n) {
            out += d_.caps.el;
            return true;  // the cursor stays where it was
        }
        std::string ech = expand(d_.caps.ech, n);
        std::string after = expand(d_.caps.cup, row, column + n);
        if (!ech.empty() && static_cast<int>(ech.size() + after.size()) < n) {
            out += ech;
            return true;
        }
    }
    if (!(rep_kind_of(code, d_.utf8) & d_.rep_kinds)) return false;
    // The glyph once and a repeat, where that is shorter than the glyphs
    // written out (with the line-drawing set switched on before the first).
    bool acs_before = acs_on_;
    std::string repeated;
    std::size_t plain = 0;
    if (!repeat(repeated, code, n, &plain) || repeated.size() >= plain) {
        acs_on_ = acs_before;  // nothing written: the set stays as it was
        return false;
    }
    out += repeated;
    column_ = column + n;
    if (column_ >= Screen::kColumns) row_ = column_ = -1;
    return true;
}

bool Presenter::repeat(std::string& out, uint8_t code, int n, std::size_t* plain) {
    if (d_.caps.rep.empty() || n < 2) return false;
    bool acs_before = acs_on_;
    std::string one;
    glyph(one, code);
    std::size_t switch_bytes = acs_on_ && !acs_before ? d_.caps.smacs.size() : (acs_before && !acs_on_ ? d_.caps.rmacs.size() : 0);
    if (plain) *plain = one.size() + (one.size() - switch_bytes) * static_cast<std::size_t>(n - 1);
    std::string rep;
    if (rep_standard_) {
        // xterm's REP repeats whatever graphic character came last.
        rep = "\x1b[";
        append_number(rep, n - 1);
        rep += 'b';
    } else if (one.size() - switch_bytes == 1) {
        // Another form names the character: one byte only.
        rep = expand(d_.caps.rep, static_cast<unsigned char>(one.back()), n);
        one.pop_back();
    }
    if (rep.empty()) {
        acs_on_ = acs_before;
        return false;
    }
    out += one;
    out += rep;
    return true;
}

void Presenter::small_message(std::string& out) {
    // Wrapped at the spaces into the terminal's width, one row a line, so
    // that no word is cut off by the right edge (nothing wraps by itself:
    // autowrap is off); a word wider than the terminal is cut.
    static const char kText[] = "The terminal is too small: this program needs 80 columns and 25 rows.";
    int width = columns_ > 0 ? columns_ : 1;
    const char* p = kText;
    for (int row = 0; *p && row < (rows_ > 0 ? rows_ : 1); ++row) {
        while (*p == ' ') ++p;
        int n = static_cast<int>(std::strlen(p));
        if (n > width) {
            n = width;
            while (n > 0 && p[n] != ' ') --n;
            if (n == 0) n = width;
        }
        out += expand(d_.caps.cup, row, 0);
        out.append(p, static_cast<std::size_t>(n));
        p += n;
    }
}

std::string Presenter::frame(const Screen& s) {
    std::string out;
    if (too_small()) {
        if (small_shown_) return out;
        out += d_.caps.sgr0;
        out += d_.caps.clear;
        out += d_.caps.civis;
        small_message(out);
        invalidate();
        small_shown_ = true;
        return out;
    }
    bool redraw_all = false;
    if (!valid_) {
        // A terminal of exactly 80x25 is cleared in the blank screen's
        // colours: where that leaves blanks that look like the screen's own,
        // they are not written again.  A larger one is cleared in its own
        // colours, so that nothing outside the 80x25 screen is coloured,
        // and the screen is written in full.
        attr_ = -1;
        acs_on_ = false;
        bool exact = columns_ == Screen::kColumns && rows_ == Screen::kRows;
        if (exact) {
            set_attr(out, 0x07);
        } else {
            out += d_.caps.sgr0;
            state_ = Emitted();
            if (sgr0_ends_acs_) acs_on_ = false;
        }
        out += d_.caps.clear;
        row_ = column_ = 0;
        Emitted blank = emitted_for(0x07);
        if (exact) redraw_all = !(d_.caps.bce || (blank.bg < 0 && !blank.reverse));
        else redraw_all = blank.bg >= 0 || blank.reverse;
        for (uint16_t& c : shadow_) c = 0x0720;
        valid_ = true;
    }
    for (int i = 0; i < Screen::kColumns * Screen::kRows; ++i) {
        uint16_t cell = s.cells[i];
        if (!redraw_all && same_look(shadow_[i], cell)) continue;
        int row = i / Screen::kColumns, column = i % Screen::kColumns;
        if (row != row_ || column != column_) move_to(out, row, column);
        set_attr(out, static_cast<uint8_t>(cell >> 8));
        int n = 1;
        while (column + n < Screen::kColumns && s.cells[i + n] == cell) ++n;
        if (n > 1 && run(out, cell, row, column, n)) {
            for (int k = 0; k < n; ++k) shadow_[i + k] = cell;
            i += n - 1;
            continue;
        }
        glyph(out, static_cast<uint8_t>(cell));
        shadow_[i] = cell;
        column_ = column + 1;
        // The cursor of a terminal that has written its last column waits to
        // wrap; where it is then differs between terminals.
        if (column_ == Screen::kColumns) row_ = column_ = -1;
    }
    if (s.cursor_visible) {
        if (s.cursor_row != row_ || s.cursor_column != column_) move_to(out, s.cursor_row, s.cursor_column);
        if (cursor_shown_ != 1) out += d_.caps.cnorm;
        cursor_shown_ = 1;
    } else if (cursor_shown_ != 0) {
        out += d_.caps.civis;
        cursor_shown_ = 0;
    }
    return out;
}

std::string final_text(const uint16_t* cells, const Display& display, bool colours) {
    Presenter p(display);
    auto blank = [](uint16_t cell) {
        uint8_t c = static_cast<uint8_t>(cell), a = static_cast<uint8_t>(cell >> 8);
        return blank_glyph(c) && (a & 0x70) == 0;
    };
    int last_row = -1;
    for (int i = 0; i < Screen::kColumns * Screen::kRows; ++i)
        if (!blank(cells[i])) last_row = i / Screen::kColumns;
    std::string out;
    for (int row = 0; row <= last_row; ++row) {
        const uint16_t* line = cells + row * Screen::kColumns;
        int end = Screen::kColumns;
        while (end > 0 && blank(line[end - 1])) --end;
        bool coloured = false;
        for (int column = 0; column < end; ++column) {
            if (colours) p.set_attr(out, static_cast<uint8_t>(line[column] >> 8)), coloured = true;
            p.glyph(out, static_cast<uint8_t>(line[column]));
        }
        p.end_glyphs(out);
        if (coloured) {
            out += display.caps.sgr0;
            p.reset_attr();
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace host

// Shows page 0 of the emulated PC's colour text buffer on a terminal.
//
// The presenter keeps a shadow of what the terminal shows and turns a screen
// into the bytes that bring the terminal from the shadow to it: only cells
// that look different, with the sequences of the terminal's terminfo entry
// (cursor address, colours and attributes, runs of one cell as repeat or
// erase where the entry has them, a repeat only for the kinds of glyph the
// terminal was seen to repeat, nothing for the blanks a clear leaves).
// The caller writes each frame with one write().
//
// Glyphs go out as UTF-8 in a UTF-8 locale; otherwise box-drawing glyphs go
// through the terminal's line-drawing set and the rest as the nearest ASCII,
// so that no byte above 0x7F is written.
//
// Colours: attribute bit 7 is the blink bit, as the BIOS sets up colour text
// mode: the background takes bits 4-6 only and the foreground blinks.
#ifndef HOST_PRESENTER_H
#define HOST_PRESENTER_H

#include <cstdint>
#include <string>

#include "platform/common/cp437.h"
#include "platform/host/terminal/terminfo.h"

namespace host {

// The kinds of glyph a run of which may go out as one and a repeat (REP),
// each only where the terminal was seen to repeat it (rep_probe.h): entries
// list REP for terminals that ignore it, and some terminals repeat ASCII
// only.
constexpr unsigned REP_ASCII = 1;         // a glyph written as one ASCII byte
constexpr unsigned REP_LINES = 2;         // the box-drawing glyphs, 0xB3-0xDA
constexpr unsigned REP_LIGHT_SHADE = 4;   // 0xB0
constexpr unsigned REP_MEDIUM_SHADE = 8;  // 0xB1
constexpr int REP_KINDS = 4;
// The kind of a glyph as the display writes it, 0 for one of no kind here.
unsigned rep_kind_of(uint8_t code, bool utf8);
// The glyph that stands for kind number k (0 to REP_KINDS - 1) in a probe.
uint8_t rep_sample(int k);

// The terminal as the presenter writes to it.
struct Display {
    TermCaps caps;
    Palette palette = Palette::ANSI16;
    bool utf8 = true;
    unsigned rep_kinds = 0;  // REP_* bits: the kinds REP may repeat
};

// How one attribute is shown in a palette.  fg and bg are the palette's own
// numbers: CGA colours 0-15 (TRUECOLOR), palette entries 16-255 (C256),
// ANSI colours 0-15 (ANSI16), -1 for the terminal's own (MONO).
struct Rendition {
    int fg = -1, bg = -1;
    bool bold = false, reverse = false, blink = false;
    bool operator==(const Rendition& o) const {
        return fg == o.fg && bg == o.bg && bold == o.bold && reverse == o.reverse && blink == o.blink;
    }
};
Rendition render(uint8_t attr, Palette palette);
// The colour of a palette number as 0xRRGGBB: the exact CGA colours, the
// standard 256-colour palette, and for the 16 ANSI colours xterm's defaults
// (the ones where bright and normal shades lie closest).
uint32_t rgb_of(int colour, Palette palette);

// What the terminal should show: 80x25 cells (character low byte, attribute
// high byte) and the text cursor.
struct Screen {
    static constexpr int kColumns = 80, kRows = 25;
    uint16_t cells[kColumns * kRows];
    int cursor_column = 0, cursor_row = 0;  // 0-based
    bool cursor_visible = true;
};

class Presenter {
public:
    explicit Presenter(const Display& display);
    const Display& display() const { return d_; }

    // The terminal's size; a change forces a full redraw.
    void resize(int columns, int rows);
    bool too_small() const { return columns_ < Screen::kColumns || rows_ < Screen::kRows; }
    // The terminal's contents are unknown (just taken, or shown elsewhere):
    // the next frame redraws everything.
    void invalidate();

    // The bytes that make the terminal show `screen`; empty when it already
    // does.  A terminal smaller than 80x25 gets a message instead, once.
    std::string frame(const Screen& screen);

    // The sequence that selects attribute `attr` from scratch.
    std::string sgr(uint8_t attr);
    // The bytes of one glyph, switching the line-drawing set on or off as
    // it needs; end_glyphs() switches it off for good.
    void glyph(std::string& out, uint8_t code);
    void end_glyphs(std::string& out);
    // Which kinds of glyph runs may be repeated from now on.
    void set_rep_kinds(unsigned kinds) { d_.rep_kinds = kinds; }
    // The glyph written once and then repeated n - 1 times more by the
    // entry's repeat, whatever kinds are allowed (for a probe of them);
    // false, writing nothing, where the entry cannot repeat it.  With
    // `plain`, what the n glyphs written out would cost instead.
    bool repeat(std::string& out, uint8_t code, int n, std::size_t* plain = nullptr);
    // Forgets the attribute in force, as after sgr0 written elsewhere.
    void reset_attr() { attr_ = -1; }
    void set_attr(std::string& out, uint8_t attr);

private:
    // What a rendition comes to in sequences: bright via bold on an
    // 8-colour terminal that is not xterm-like.
    struct Emitted {
        int fg = -1, bg = -1;
        bool bold = false, reverse = false, blink = false;
    };
    Emitted emitted_for(uint8_t attr) const;
    std::string colour(bool background, int colour) const;
    bool same_look(uint16_t a, uint16_t b) const;
    void move_to(std::string& out, int row, int column);
    // The too-small message, for the terminal's size.
    void small_message(std::string& out);
    // A run of `n` equal cells from (row, column), the first already set up
    // for: true when written as one erase or repeat.
    bool run(std::string& out, uint16_t cell, int row, int column, int n);

    Display d_;
    Rendition look_[256];
    bool rep_standard_ = false;  // rep is xterm's REP: any glyph, then CSI n b
    bool sgr0_ends_acs_ = false;
    int columns_ = Screen::kColumns, rows_ = Screen::kRows;
    bool valid_ = false;          // the shadow holds what the terminal shows
    bool small_shown_ = false;    // the too-small message is up
    uint16_t shadow_[Screen::kColumns * Screen::kRows] = {};
    int attr_ = -1;               // the attribute in force, -1 unknown
    Emitted state_;               // what that attribute came to
    bool acs_on_ = false;         // the line-drawing set is selected
    int row_ = -1, column_ = -1;  // where the terminal's cursor is, -1 unknown
    int cursor_shown_ = -1;       // -1 unknown, 0 hidden, 1 shown
};

// A screen as plain lines for the terminal's ordinary screen after the
// program ends: rows from the top to the last one holding anything, blank
// ends of rows left off, colours kept unless `colours` is false, each line
// ended by CR LF.
std::string final_text(const uint16_t* cells, const Display& display, bool colours = true);

// The nearest ASCII character of a code page 437 glyph, and the VT100
// line-drawing character that draws it (0 when none does).
char cp437_to_ascii(uint8_t code);
char cp437_to_vt100(uint8_t code);

}  // namespace host

#endif

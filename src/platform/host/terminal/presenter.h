// Shows page 0 of the emulated PC's colour text buffer on a terminal.
//
// The presenter keeps a shadow of what the terminal shows and turns a screen
// into the bytes that bring the terminal from the shadow to it: only changed
// cells, cursor moves as CSI row;col H, colours as SGR changes, glyphs as
// UTF-8.  The caller writes each frame with one write().
//
// Colours: the 16 CGA/VGA text colours, either as exact truecolour values or
// as the 16 ANSI colours.  Attribute bit 7 is the blink bit, as the BIOS sets
// up colour text mode: the background takes bits 4-6 only and the foreground
// blinks (SGR 5; a terminal that does not blink shows it steady).
#ifndef HOST_PRESENTER_H
#define HOST_PRESENTER_H

#include <cstdint>
#include <string>

#include "platform/common/cp437.h"

namespace host {

enum class Palette { ANSI16, TRUECOLOR };
// Truecolour when the environment's COLORTERM says the terminal has it.
Palette palette_from_environment();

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
    explicit Presenter(Palette palette) : palette_(palette) {}
    Palette palette() const { return palette_; }

    // The terminal's size; a change forces a full redraw.
    void resize(int columns, int rows);
    bool too_small() const { return columns_ < Screen::kColumns || rows_ < Screen::kRows; }
    // The terminal's contents are unknown (just taken, or shown elsewhere):
    // the next frame redraws everything.
    void invalidate();

    // The bytes that make the terminal show `screen`; empty when it already
    // does.  A terminal smaller than 80x25 gets a message instead, once.
    std::string frame(const Screen& screen);

    // The SGR sequence that selects attribute `attr` from scratch.
    std::string sgr(uint8_t attr) const;

private:
    void sgr_change(std::string& out, int from, uint8_t to) const;
    void colour(std::string& out, bool background, int index) const;

    Palette palette_;
    int columns_ = Screen::kColumns, rows_ = Screen::kRows;
    bool valid_ = false;          // the shadow holds what the terminal shows
    bool small_shown_ = false;    // the too-small message is up
    uint16_t shadow_[Screen::kColumns * Screen::kRows] = {};
    int attr_ = -1;               // the attribute in force, -1 unknown
    int row_ = -1, column_ = -1;  // where the terminal's cursor is, -1 unknown
    int cursor_shown_ = -1;       // -1 unknown, 0 hidden, 1 shown
};

// A screen as plain lines for the terminal's ordinary screen after the
// program ends: rows from the top to the last one holding anything, blank
// ends of rows left off, colours kept unless `colours` is false, each line
// ended by CR LF.
std::string final_text(const uint16_t* cells, Palette palette, bool colours = true);

}  // namespace host

#endif

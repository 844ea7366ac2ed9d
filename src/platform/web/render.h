// Page 0 as pixels: 80x25 cells of 8x16 pixels into a 640x400 RGBA picture,
// drawn as a VGA card draws colour text mode.  Attribute bit 7 is the blink
// bit: the background takes bits 4-6, and the foreground is shown only in
// the blink's "on" half.  (The hardware cursor is not drawn here: the page
// lays it over the canvas, so that its blinking wakes no program.)
//
// Only cells whose look changed since the last frame are drawn again; the
// caller copies the rectangle that frame() reports onto the canvas.
#ifndef WEB_RENDER_H
#define WEB_RENDER_H

#include <stdint.h>

namespace web {

constexpr int kColumns = 80, kRows = 25;
constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kWidth = kColumns * kCellWidth, kHeight = kRows * kCellHeight;

// The 16 CGA/VGA text colours as 0xRRGGBB.
extern const uint32_t kPalette[16];

// What the screen should show.
struct Screen {
    uint16_t cells[kColumns * kRows];  // character low byte, attribute high byte
    int cursor_column = 0, cursor_row = 0;  // 0-based; off the screen shows none
    bool text_blink_on = true;  // the blink bit's half: blinking text shown
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

class Renderer {
public:
    // RGBA bytes, kWidth x kHeight, rows top to bottom.
    const uint8_t* pixels() const { return pixels_; }
    // Draws what changed since the last frame; the pixel rectangle that
    // changed (empty when none did).  The first frame draws everything.
    Rect frame(const Screen& screen);
    // Whether any cell on the screen blinks, so that the blink's halves
    // need frames of their own.
    static bool any_blinking(const Screen& screen);

private:
    void draw_cell(int column, int row, uint16_t cell, bool text_on);

    uint8_t pixels_[kWidth * kHeight * 4];
    // Per cell what was drawn: the cell, and bit 16 for the text shown.
    int32_t drawn_[kColumns * kRows];
    bool valid_ = false;
};

}  // namespace web

#endif

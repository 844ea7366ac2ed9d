/*
 * Turns text cells into RGBA pixels, redrawing a cell only when its recorded look differs. The
 * pixel buffer persists between frames, so the bounding rectangle returned may also span unchanged
 * cells and still hold their right picture.
 */
#include "platform/web/render.h"

#include "platform/web/font.h"

namespace web {

const uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

bool Renderer::any_blinking(const Screen& s) {
    for (uint16_t cell : s.cells)
        if (cell & 0x8000) return true;
    return false;
}

void Renderer::draw_cell(int column, int row, uint16_t cell, bool text_on) {
    uint8_t attr = static_cast<uint8_t>(cell >> 8);
    const uint8_t* glyph = kFont[cell & 0xFF];
    // Attribute 0x9E, for example, is yellow (14) on blue (1) with the blink bit set.
    uint32_t fg = kPalette[attr & 0x0F];
    uint32_t bg = kPalette[(attr >> 4) & 0x07];
    bool show_text = !(attr & 0x80) || text_on;
    for (int y = 0; y < kCellHeight; ++y) {
        uint8_t bits = show_text ? glyph[y] : 0;
        // Four bytes a pixel: column 2, row 1, y = 0 starts at (16 * 640 + 16) * 4 = 41024.
        uint8_t* p = pixels_ + ((row * kCellHeight + y) * kWidth + column * kCellWidth) * 4;
        for (int x = 0; x < kCellWidth; ++x, p += 4) {
            uint32_t c = (bits & (0x80 >> x)) ? fg : bg;
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
            p[3] = 0xFF;
        }
    }
}

Rect Renderer::frame(const Screen& s) {
    int left = kColumns, top = kRows, right = -1, bottom = -1;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            int i = row * kColumns + column;
            uint16_t cell = s.cells[i];
            bool text_on = !(cell & 0x8000) || s.text_blink_on;
            // Cells without the blink bit have bit 16 set in both halves, so a blink change
            // redraws only blinking cells.
            int32_t look = cell | (text_on ? 1 << 16 : 0);
            // drawn_ has no initial values, so it is not compared until a first frame has filled
            // it.
            if (valid_ && drawn_[i] == look) continue;
            draw_cell(column, row, cell, text_on);
            drawn_[i] = look;
            if (column < left) left = column;
            if (column > right) right = column;
            if (row < top) top = row;
            if (row > bottom) bottom = row;
        }
    }
    valid_ = true;
    Rect r;
    if (right < 0) return r;
    r.x = left * kCellWidth;
    r.y = top * kCellHeight;
    // Both edges are inclusive: changes at columns 3 and 5 give x = 24 and width 24.
    r.width = (right - left + 1) * kCellWidth;
    r.height = (bottom - top + 1) * kCellHeight;
    return r;
}

}  // namespace web

/*
 * Puts an 80x25 text screen on a web page as three parts: pixels on a canvas, a separate element
 * for the text cursor, and a plain-text copy for screen readers. Canvas::show tests each part for
 * change by itself and calls into JavaScript just for those that differ. What was last sent is
 * remembered beside each call, so the two must stay in step.
 */
#include "platform/web/canvas.h"

#include <emscripten.h>
#include <string.h>

#include <string>

#include "platform/common/cp437.h"

namespace web {

namespace {

// The view of the heap is made anew on each call, as memory that grows gets a new buffer and a
// kept view would go dead.
EM_JS(void, canvas_put, (const uint8_t* pixels, int width, int height, int x, int y, int w, int h), {
    const canvas = document.getElementById('screen');
    if (!Module.rfContext) Module.rfContext = canvas.getContext('2d', { alpha: false });
    const data = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    Module.rfContext.putImageData(data, 0, 0, x, y, w, h);
    if (!Module.rfFirstFrameMs) Module.rfFirstFrameMs = performance.now();
    Module.rfFrames = (Module.rfFrames || 0) + 1;
});

// Percentages let the cursor follow the canvas at any displayed size: row 24 gives (24 * 16 + 14)
// / 400, or 99.5%. The extra 0x1000000 keeps leading zeros: 0x0000AA becomes 10000aa, cut to
// 0000aa.
EM_JS(void, canvas_cursor, (int column, int row, int rgb), {
    const cursor = document.getElementById('cursor');
    if (column < 0) {
        cursor.hidden = true;
        return;
    }
    cursor.style.left = (column * 100 / 80) + '%';
    cursor.style.top = ((row * 16 + 14) * 100 / 400) + '%';
    cursor.style.background = '#' + (rgb | 0x1000000).toString(16).slice(1);
    cursor.classList.toggle('parked', column === 79 && row === 24);
    cursor.hidden = false;
    if (Module.rfCursorActive) Module.rfCursorActive();
});

EM_JS(void, canvas_text, (const char* text), {
    document.getElementById('screen-text').textContent = UTF8ToString(text);
});

// What a screen reader is given for a character: the shading glyphs of
// backdrops are blank, as they carry no words.
char32_t text_for(uint8_t c) {
    if (c == 0xB0 || c == 0xB1 || c == 0xB2) return U' ';
    return cp437_to_unicode(c);
}

}  // namespace

// True when any of the three parts changed.
bool Canvas::show(const Screen& screen) {
    Rect r = renderer_.frame(screen);
    bool drew = !r.empty();
    if (drew) {
        canvas_put(renderer_.pixels(), kWidth, kHeight, r.x, r.y, r.width, r.height);
        ++frames_;
    }
    bool on_screen = screen.cursor_column >= 0 && screen.cursor_column < kColumns && screen.cursor_row >= 0 &&
                     screen.cursor_row < kRows;
    int at = on_screen ? screen.cursor_row * kColumns + screen.cursor_column : -1;
    // The cell's foreground: 0x1F41 gives 15.
    uint32_t colour = at < 0 ? 0 : kPalette[screen.cells[at] >> 8 & 0x0F];
    if (at != cursor_shown_ || colour != cursor_colour_) {
        canvas_cursor(at < 0 ? -1 : screen.cursor_column, screen.cursor_row, static_cast<int>(colour));
        cursor_shown_ = at;
        cursor_colour_ = colour;
        drew = true;
    }
    // The text copy follows the characters only: colours, blinking and the
    // cursors do not change it.
    bool same = text_valid_;
    // Until a first copy exists, the loop is skipped and the text is sent.
    for (int i = 0; same && i < kColumns * kRows; ++i)
        same = (text_cells_[i] & 0xFF) == (screen.cells[i] & 0xFF);
    if (same) return drew;
    std::string text;
    text.reserve(kColumns * kRows * 3 + kRows);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            append_utf8(text, text_for(static_cast<uint8_t>(screen.cells[row * kColumns + column])));
        if (row + 1 < kRows) text += '\n';
    }
    canvas_text(text.c_str());
    memcpy(text_cells_, screen.cells, sizeof text_cells_);
    text_valid_ = true;
    return true;
}

}  // namespace web

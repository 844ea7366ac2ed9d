// The screen in the page: the renderer's picture copied onto the canvas
// (id "screen"), only the part that changed; the hardware cursor as the
// element "cursor" laid over its cell, in the cell's foreground colour, whose
// blinking is the page's own animation (see page.html); and the 25 rows as text in the
// element "screen-text" for screen readers and tests.
#ifndef WEB_CANVAS_H
#define WEB_CANVAS_H

#include "platform/web/render.h"

namespace web {

class Canvas {
public:
    // Shows `screen`; does nothing when it looks as last shown.  True when
    // anything was drawn.
    bool show(const Screen& screen);
    // Frames shown so far.
    unsigned frames() const { return frames_; }

private:
    Renderer renderer_;
    uint16_t text_cells_[kColumns * kRows];
    bool text_valid_ = false;
    int cursor_shown_ = -2;  // the cell index the cursor was put on, -1 none
    uint32_t cursor_colour_ = ~0u;
    unsigned frames_ = 0;
};

}  // namespace web

#endif

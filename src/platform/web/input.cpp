/*
 * Browser callbacks queue keys and mouse states in the one Input object and then wake the waiting
 * program; apply() later moves them into the emulated machine. The callbacks reach that object
 * through two globals, so start() sets both before it registers them. Only keys are refused while
 * no program accepts input; old mouse events are instead dropped when accepting begins.
 */
#include "platform/web/input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/web/dom_keys.h"
#include "platform/web/render.h"

namespace web {

namespace {

constexpr std::size_t kMaxPendingKeys = 64;
constexpr std::size_t kMaxPendingMouse = 256;

Input* g_input = nullptr;
void (*g_wake)() = nullptr;

EM_BOOL on_key(int, const EmscriptenKeyboardEvent* e, void*) {
    // The browser's own keys, and keys while no program runs, stay the
    // page's.  Module.rfKeysTaken counts the keys the program was given
    // (for the page's tests).
    if (!g_input->accepting()) return EM_FALSE;
    uint16_t code = key_code_for(e->key, e->shiftKey, e->ctrlKey, e->altKey, e->metaKey);
    if (code == 0) return EM_FALSE;
    EM_ASM({ Module.rfKeysTaken = (Module.rfKeysTaken || 0) + 1; });
    g_input->key(code);
    g_wake();
    // True cancels the browser's default action, so an arrow key given to the program does not
    // scroll the page too.
    return EM_TRUE;
}

uint16_t button_bit(unsigned short button) {
    switch (button) {
    case 0: return 1;  // left
    case 2: return 2;  // right
    case 1: return 4;  // middle
    default: return 0;
    }
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
    double width = 0, height = 0;
    emscripten_get_element_css_size("#screen", &width, &height);
    int column, row;
    cell_at(e->targetX, e->targetY, width, height, column, row);
    uint16_t buttons = g_input->buttons();
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) buttons |= button_bit(e->button);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) buttons &= ~button_bit(e->button);
    g_input->mouse(column, row, buttons);
    g_wake();
    return type == EMSCRIPTEN_EVENT_MOUSEMOVE ? EM_FALSE : EM_TRUE;
}

// A button let go outside the canvas still ends its press.
EM_BOOL on_release_anywhere(int, const EmscriptenMouseEvent* e, void*) {
    uint16_t buttons = g_input->buttons() & ~button_bit(e->button);
    // A release over the canvas reaches on_mouse first and then bubbles up to the document; its
    // bit is already clear by then, so it is not queued twice.
    if (buttons == g_input->buttons()) return EM_FALSE;
    double width = 0, height = 0;
    emscripten_get_element_css_size("#screen", &width, &height);
    int column, row;
    cell_at(e->targetX, e->targetY, width, height, column, row);
    g_input->mouse(column, row, buttons);
    g_wake();
    return EM_FALSE;
}

}  // namespace

// The result is always a valid cell, even for a canvas of size 0. With 25 rows and a height of
// 400, y = 399 gives row 24, and y = 400 gives 25, which is clamped to 24.
void cell_at(double x, double y, double width, double height, int& column, int& row) {
    column = width > 0 ? static_cast<int>(x * kColumns / width) : 0;
    row = height > 0 ? static_cast<int>(y * kRows / height) : 0;
    if (x < 0) column = 0;
    if (y < 0) row = 0;
    if (column > kColumns - 1) column = kColumns - 1;
    if (row > kRows - 1) row = kRows - 1;
}

void Input::start(void (*wake)()) {
    g_input = this;
    g_wake = wake;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, on_key);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_FALSE, on_mouse);
    emscripten_set_mouseup_callback("#screen", nullptr, EM_FALSE, on_mouse);
    emscripten_set_mousemove_callback("#screen", nullptr, EM_FALSE, on_mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, on_release_anywhere);
}

void Input::accept(bool on) {
    // Only the change from off to on clears the queues; a repeated accept(true) keeps what is
    // waiting.
    if (on && !accepting_) {
        keys_.clear();
        mouse_.clear();
        unseen_click_ = false;
    }
    accepting_ = on;
}

void Input::key(uint16_t code) {
    if (keys_.size() < kMaxPendingKeys) keys_.push_back(code);
}

void Input::mouse(int column, int row, uint16_t buttons) {
    bool change = buttons != buttons_;
    buttons_ = buttons;
    // When a full queue has refused an event, its last entry may hold other buttons than buttons_;
    // the last test keeps motion from being merged into such an entry.
    if (!mouse_.empty() && !change && mouse_.back().buttons == buttons) {
        // Plain motion: only where it ends matters.
        mouse_.back().column = column;
        mouse_.back().row = row;
        return;
    }
    if (mouse_.size() < kMaxPendingMouse) mouse_.push_back({column, row, buttons});
}

bool Input::apply(host::Machine& m, bool mouse_read) {
    bool any = false;
    // A key leaves the queue only once the machine's keyboard has taken it; the rest wait, in
    // order, for the next call.
    while (!keys_.empty() && m.keyboard.push(keys_.front())) {
        keys_.pop_front();
        any = true;
    }
    // Each change of the buttons stays until a mouse read has seen it, so a
    // press and its release that arrive together still make a click.
    while (!mouse_.empty()) {
        const MouseEvent& e = mouse_.front();
        uint16_t before = m.mouse.buttons();
        if (e.buttons != before && unseen_click_) break;
        // Eight mouse units make one cell; the front end divides by 8 again to place the mouse
        // cursor.
        m.mouse.move_to(e.column * 8, e.row * 8);
        m.mouse.set_buttons(e.buttons);
        if (e.buttons != before) unseen_click_ = true;
        mouse_.pop_front();
        any = true;
    }
    // Cleared after the loop, so that this read still sees the press. With a press and release
    // queued, one call applies the press and stops; the release goes through in the first call
    // after a mouse read.
    if (mouse_read) unseen_click_ = false;
    return any;
}

}  // namespace web

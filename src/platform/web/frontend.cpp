#include "platform/web/frontend.h"

#include <emscripten.h>
#include <math.h>

#include "platform/codes.h"
#include "platform/web/programs.h"

namespace web {

namespace {

// Resolves after `ms` (never when it is infinite) or as soon as wake_now()
// is called, whichever is first.  The browser counts whole milliseconds and
// would end a wait of 49.6 early, and the caller wait again for the rest.
// Module.rfWaits counts the waits that have ended (for the page's tests).
EM_ASYNC_JS(void, wait_for_wake, (double ms), {
    await new Promise(resolve => {
        const done = () => {
            clearTimeout(timer);
            Module.rfWake = null;
            Module.rfWaits = (Module.rfWaits || 0) + 1;
            resolve();
        };
        const timer = isFinite(ms) ? setTimeout(done, Math.ceil(ms)) : undefined;
        Module.rfWake = done;
    });
});

void wake_now() {
    EM_ASM({ if (Module.rfWake) Module.rfWake(); });
}

}  // namespace

void BrowserFrontend::start() {
    m_.frontend = this;
    input_.start(wake_now);
    // The first frame is the program's first screen: until then the canvas
    // shows the black it starts with.
}

void BrowserFrontend::program_running(bool on) {
    if (on && !input_.accepting()) m_.keyboard.clear();
    input_.accept(on);
}

void BrowserFrontend::compose(Screen& s, double now) const {
    const uint8_t* page = m_.video.bytes();
    for (int i = 0; i < kColumns * kRows; ++i) s.cells[i] = static_cast<uint16_t>(page[2 * i] | page[2 * i + 1] << 8);
    if (m_.mouse.cursor_shown()) {
        int column = m_.mouse.x() / 8, row = m_.mouse.y() / 8;
        if (column >= 0 && column < kColumns && row >= 0 && row < kRows) {
            uint16_t& cell = s.cells[row * kColumns + column];
            cell = static_cast<uint16_t>((cell & 0x77FF) ^ 0x7700);  // the driver's text cursor
        }
    }
    s.cursor_column = m_.cursor_column - 1;
    s.cursor_row = m_.cursor_row - 1;
    s.text_blink_on = static_cast<long long>(now / kTextBlinkMs) % 2 == 0;
}

BrowserFrontend::Shown BrowserFrontend::shown_now(double now) const {
    Shown k;
    k.generation = m_.video.generation();
    k.mouse_column = m_.mouse.cursor_shown() ? m_.mouse.x() / 8 : -1;
    k.mouse_row = m_.mouse.y() / 8;
    k.cursor_column = m_.cursor_column;
    k.cursor_row = m_.cursor_row;
    k.blink_half = blinking_ ? static_cast<long long>(now / kTextBlinkMs) % 2 : 0;
    return k;
}

void BrowserFrontend::present(bool force) {
    double now = emscripten_get_now();
    // Nothing the screen is made of has changed since it was last drawn:
    // there is nothing to look at (a still screen costs no comparison of
    // its cells at each poll).
    Shown k = shown_now(now);
    if (!force && shown_valid_ && k == shown_) {
        held_back_ = false;
        return;
    }
    if (!force && now - last_frame_ms_ < kFrameMs) {
        held_back_ = true;
        return;
    }
    shown_ = k;
    shown_valid_ = true;
    Screen s;
    compose(s, now);
    held_back_ = false;
    blinking_ = Renderer::any_blinking(s);
    if (canvas_.show(s)) last_frame_ms_ = now;  // draws only what looks different
}

double BrowserFrontend::next_due(double now) const {
    double due = INFINITY;
    if (held_back_) due = last_frame_ms_ + kFrameMs;
    else if (blinking_) due = (floor(now / kTextBlinkMs) + 1) * kTextBlinkMs;
    // A pad sends no events: a program that has used the port since its
    // last wait looks again after a while; once the port has been left
    // alone, the browser's pad sampling is let rest.
    if (pad_fresh_) due = fmin(due, now + kIdleMaxMs);
    else if (pads_asked_) due = fmin(due, last_port_ms_ + kPadRestMs);
    return due;
}

void BrowserFrontend::idle(double ms) {
    double now = emscripten_get_now();
    if (pads_asked_ && !pad_fresh_ && now - last_port_ms_ >= kPadRestMs) {
        gamepad_.rest();
        pads_asked_ = false;
    }
    double due = next_due(now) - now;
    if (due < ms) ms = due;
    if (ms < 0) ms = 0;
    wait_for_wake(ms);
    pad_fresh_ = false;
}

void BrowserFrontend::poll(Poll what) {
    bool arrived = input_.apply(m_, what == POLL_MOUSE);
    if (!arrived && m_.keyboard.empty()) {
        if (++empty_polls_ >= kIdlePolls) {
            // Spinning on input that is not there: let the browser run until
            // some comes or the screen needs drawing.
            present();
            idle(INFINITY);
            arrived = input_.apply(m_, what == POLL_MOUSE);
        }
    }
    if (arrived) empty_polls_ = 0;
    present();
}

void BrowserFrontend::wait_for_key() {
    present();
    idle(INFINITY);
    input_.apply(m_, false);
}

void BrowserFrontend::delay(uint16_t ms) {
    empty_polls_ = 0;
    double end = emscripten_get_now() + ms;
    present();
    for (;;) {
        double now = emscripten_get_now();
        if (now >= end) break;
        idle(end - now);
        input_.apply(m_, false);
        present();
    }
}

int16_t BrowserFrontend::run(int16_t mode, const std::string& host_path, const std::vector<std::string>& args) {
    const Program* p = program_at(host_path);
    if (p == nullptr) {  // a file, but not a program of the page
        m_.start_reason = RUN_NOT_PROGRAM;
        return -1;
    }
    empty_polls_ = 0;
    present(true);
    gamepad_.program_started();
    if (mode == RUN_REPLACE) replace_with(p->entry, args);
    return static_cast<int16_t>(run_to_end(p->entry, args));
}

void BrowserFrontend::on_port_in(uint16_t port) {
    // The pad is looked at when the program first reads or fires the port
    // after a wait (the read that tells whether there is a port at all
    // comes first), so that a program that never uses it (the shell's
    // menu) never asks the browser for pads.
    if (port == GAME_PORT && !pad_fresh_) {
        last_port_ms_ = emscripten_get_now();
        gamepad_.update(m_.port, last_port_ms_);
        pad_fresh_ = true;
        pads_asked_ = true;
    }
}

void BrowserFrontend::on_port_out(uint16_t port, uint8_t) { on_port_in(port); }

void BrowserFrontend::on_stick_ask(int16_t stick, int16_t move) {
    gamepad_.ask(stick, move);
    // The program's next reading already shows the move, as on the terminal.
    if (pad_fresh_) {
        last_port_ms_ = emscripten_get_now();
        gamepad_.update(m_.port, last_port_ms_);
    }
}

}  // namespace web

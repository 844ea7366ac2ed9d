#include "platform/web/frontend.h"

#include <emscripten.h>
#include <math.h>

#include "platform/codes.h"
#include "platform/web/programs.h"

namespace web {

namespace {

// Resolves after `ms` or as soon as wake_now() is called, whichever is first.
EM_ASYNC_JS(void, wait_for_wake, (double ms), {
    await new Promise(resolve => {
        const done = () => { clearTimeout(timer); Module.rfWake = null; resolve(); };
        const timer = setTimeout(done, ms);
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

void BrowserFrontend::present(bool force) {
    double now = emscripten_get_now();
    if (!force && now - last_frame_ms_ < kFrameMs) {
        held_back_ = true;
        return;
    }
    Screen s;
    compose(s, now);
    held_back_ = false;
    blinking_ = Renderer::any_blinking(s);
    if (canvas_.show(s)) last_frame_ms_ = now;  // draws only what looks different
}

double BrowserFrontend::next_due(double now) const {
    if (held_back_) return last_frame_ms_ + kFrameMs;
    if (blinking_) return (floor(now / kTextBlinkMs) + 1) * kTextBlinkMs;
    return now + kIdleMaxMs;
}

void BrowserFrontend::idle(double ms) {
    double now = emscripten_get_now();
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
            idle(kIdleMaxMs);
            arrived = input_.apply(m_, what == POLL_MOUSE);
        }
    }
    if (arrived) empty_polls_ = 0;
    present();
}

void BrowserFrontend::wait_for_key() {
    present();
    idle(kIdleMaxMs);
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
    if (p == nullptr) return -1;  // a file, but not a program of the page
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
        gamepad_.update(m_.port, emscripten_get_now());
        pad_fresh_ = true;
    }
}

void BrowserFrontend::on_port_out(uint16_t port, uint8_t) { on_port_in(port); }

}  // namespace web

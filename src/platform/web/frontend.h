// The browser front end of the emulated PC: the canvas, the page's keys and
// mouse, the Gamepad API, and waits that give the browser its turn.
//
// The page runs the programs on the browser's one thread, so every wait
// yields (asyncify turns the program's stack into a paused call): a timed
// wait for delay_ms, and, once a program has polled a few times without
// anything arriving, a wait that ends at the next input event or when the
// screen must be drawn again (a frame held back, blinking text).  A program
// waiting for input under a still screen is not woken at all, unless it used
// the game port since its last wait (pads send no events: it is woken within
// a second).  The screen is drawn at most 60 times a second and only when
// something shown changed.
#ifndef WEB_FRONTEND_H
#define WEB_FRONTEND_H

#include "platform/host/pc/machine.h"
#include "platform/web/canvas.h"
#include "platform/web/gamepad.h"
#include "platform/web/input.h"

namespace web {

class BrowserFrontend : public host::Frontend {
public:
    static constexpr int kIdlePolls = 8;
    static constexpr double kFrameMs = 1000.0 / 60;
    // The VGA's blink: text with the blink bit changes every 16 frames of
    // 70 Hz (the cursor every 8, which the page animates itself).
    static constexpr double kTextBlinkMs = 16 * 1000.0 / 70;
    // The longest idle wait of a program that has used the game port since
    // its last wait; input ends any wait at once.
    static constexpr double kIdleMaxMs = 1000;
    // How long after the program's last use of the game port the browser's
    // pad sampling is let rest (gamepad.js).
    static constexpr double kPadRestMs = 1000;

    explicit BrowserFrontend(host::Machine& machine) : m_(machine) {}
    void start();
    // Draws the screen now if anything changed.
    void present_now() { present(true); }
    // Between programs (the shell has ended) keys are the page's; a program
    // started again finds none waiting.
    void program_running(bool on);

    void poll(Poll what) override;
    void wait_for_key() override;
    void delay(uint16_t ms) override;
    int16_t run(int16_t mode, const std::string& host_path, const std::vector<std::string>& args) override;
    void on_port_out(uint16_t port, uint8_t value) override;
    void on_port_in(uint16_t port) override;
    void on_stick_ask(int16_t stick, int16_t move) override;

private:
    // Waits until input arrives, `ms` pass, or the screen is due.
    void idle(double ms);
    void present(bool force = false);
    void compose(Screen& s, double now) const;
    // What the screen is made of, to tell whether it can have changed.
    struct Shown {
        uint64_t generation = 0;  // of the video memory's page 0
        int mouse_column = -1, mouse_row = 0;  // the driver's cursor's cell, -1 hidden
        int cursor_column = 0, cursor_row = 0;
        int blink_half = 0;
        bool operator==(const Shown& o) const {
            return generation == o.generation && mouse_column == o.mouse_column && mouse_row == o.mouse_row &&
                   cursor_column == o.cursor_column && cursor_row == o.cursor_row && blink_half == o.blink_half;
        }
    };
    Shown shown_now(double now) const;
    // When the screen must next be drawn without any change by the program:
    // a frame held back, or the next blink of blinking text.
    double next_due(double now) const;

    host::Machine& m_;
    Canvas canvas_;
    Input input_;
    Gamepad gamepad_;
    int empty_polls_ = 0;
    double last_frame_ms_ = -1e9;
    bool held_back_ = false;  // a change not yet drawn because of the frame rate
    bool blinking_ = false;   // the last frame had text with the blink bit
    Shown shown_;             // what the last frame was drawn from
    bool shown_valid_ = false;
    // The game port shows the pad as it was since the browser last had its
    // turn: it is looked at again at the first use of the port after a wait.
    bool pad_fresh_ = false;
    bool pads_asked_ = false;  // pads asked for since the sampling last rested
    double last_port_ms_ = 0;  // when the pad was last looked at
};

}  // namespace web

#endif

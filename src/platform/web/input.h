// Keys and the mouse from the page: key presses anywhere in the page become
// BIOS key codes (dom_keys.h); the mouse over the canvas becomes the mouse
// driver's position (a cell is 8x8 of its 640x200 pixels) and buttons.
// Events are queued as they come and handed to the machine when the program
// looks at its keyboard or mouse.
#ifndef WEB_INPUT_H
#define WEB_INPUT_H

#include <stdint.h>

#include <deque>

#include "platform/host/pc/machine.h"

namespace web {

struct MouseEvent {
    int column, row;
    uint16_t buttons;  // the driver's button word after the event
};

class Input {
public:
    // Starts listening; `wake` is called after each event that was taken.
    void start(void (*wake)());
    // Hands what has arrived to the machine; `mouse_read` when the program
    // is about to read the mouse.  True when anything was handed over.
    bool apply(host::Machine& m, bool mouse_read);
    bool pending() const { return !keys_.empty() || !mouse_.empty(); }
    // Whether keys are taken for the PC: not while no program runs, when
    // they are the page's.  Turning it on forgets what came before.
    void accept(bool on);
    bool accepting() const { return accepting_; }

    // For the event handlers.
    void key(uint16_t code);
    void mouse(int column, int row, uint16_t buttons);
    uint16_t buttons() const { return buttons_; }

private:
    std::deque<uint16_t> keys_;
    std::deque<MouseEvent> mouse_;
    uint16_t buttons_ = 0;      // as the events left them
    bool unseen_click_ = false;  // a button change no mouse read has seen
    bool accepting_ = true;
};

// The cell under a point of an element `width` x `height` showing the
// screen, clamped to the screen.
void cell_at(double x, double y, double width, double height, int& column, int& row);

}  // namespace web

#endif

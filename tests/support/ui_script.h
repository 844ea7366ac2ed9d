// Helpers for the dialog tests: a scripted machine with a mouse, a screen full
// of a pattern, and input steps spaced out poll by poll.
#ifndef TESTS_UI_SCRIPT_H
#define TESTS_UI_SCRIPT_H

#include <functional>
#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "support/scripted_machine.h"

namespace uitest {

namespace act = host::act;

// Steps handed to the machine one every `gap` polls, in the order given, so
// that each lands after the dialog has dealt with the one before.
class Script {
public:
    explicit Script(host::ScriptedMachine& sm, uint64_t first = 50, uint64_t gap = 50)
        : sm_(sm), at_(first), gap_(gap) {}
    Script& then(host::Action a) {
        sm_.at_poll(at_, std::move(a));
        at_ += gap_;
        return *this;
    }
    Script& keys(std::initializer_list<uint16_t> codes) {
        for (uint16_t c : codes) then(act::key(c));
        return *this;
    }
    Script& type(const std::string& text) {
        for (char c : text) then(act::type(std::string(1, c)));
        return *this;
    }
    // A click at a cell: the pointer goes there, a button goes down and up.
    Script& click(int column, int row, uint16_t button = host::MouseDriver::LEFT) {
        then(act::mouse_to(column * 8, row * 8));
        then(act::buttons(button));
        return then(act::buttons(0));
    }
    // Runs `f` at this point of the script, to look at the screen mid-dialog.
    Script& look(std::function<void()> f) {
        return then([f](host::Machine&) { f(); });
    }

private:
    host::ScriptedMachine& sm_;
    uint64_t at_;
    uint64_t gap_;
};

// A machine with the mouse reset and the screen patterned.
struct Bench {
    host::ScriptedMachine sm;
    std::vector<uint8_t> before;
    explicit Bench(bool mouse = true) {
        sm.pc().mouse.installed = mouse;
        mouse_init();
        sm.fill_pattern();
        before = sm.screen();
    }
};

}  // namespace uitest

#endif

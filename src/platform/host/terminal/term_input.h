// Terminal input as the emulated PC's keyboard and mouse see it: bytes from
// the terminal turned into BIOS key codes (US layout) and mouse reports.
//
// The parser reads through a tiny byte source, so tests feed it strings and
// the terminal front end feeds it what read() returned.
#ifndef HOST_TERM_INPUT_H
#define HOST_TERM_INPUT_H

#include <cstdint>
#include <deque>
#include <string>

namespace host {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next byte, waiting at most `wait_ms` for one; -1 when none came.
    virtual int get(int wait_ms) = 0;
    // Puts a byte back in front of the rest.
    virtual void unget(uint8_t byte) = 0;
};

struct InputEvent {
    enum Kind { KEY, MOUSE, POSITION };
    Kind kind = KEY;
    uint16_t key = 0;      // KEY: scan code high byte, character low byte
    // MOUSE, from an SGR report: the cell (0-based) and what happened.
    // POSITION, the terminal's answer to a cursor position request
    // (CSI row;column R): the cursor's cell, 0-based.  One on the top row
    // cannot be told from F3 with a modifier (CSI 1;m R), which it is taken
    // for: ask with the cursor below the top row.
    int column = 0, row = 0;
    int button = 0;        // 0 left, 1 middle, 2 right, 3 none
    bool release = false;  // a button was let go
    bool motion = false;   // the pointer moved
    bool wheel = false;
};

// Mouse driver button bits (left 1, right 2, middle 4) after an event,
// given the bits before it.
uint16_t mouse_buttons_after(const InputEvent& event, uint16_t before);

class InputParser {
public:
    // How long a lone Esc waits for the rest of a sequence, and how long the
    // rest of a sequence may take to arrive.
    static constexpr int kEscWaitMs = 25;

    // Reads one event.  False when the source has nothing more for now.
    // Sequences that mean nothing here, and characters code page 437 lacks,
    // are dropped.
    bool next(ByteSource& in, InputEvent& event);

private:
    bool escape(ByteSource& in, InputEvent& event);
    bool csi(ByteSource& in, InputEvent& event);
    bool ss3(ByteSource& in, InputEvent& event);
    bool utf8(ByteSource& in, int lead, InputEvent& event);
};

}  // namespace host

#endif

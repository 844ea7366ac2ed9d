// The emulated PC: the devices that the platform boundary reaches, and the
// front end that feeds them and shows them.  There is one machine a process.
//
// A front end is either the terminal (keys, mouse and a joystick from the
// real world, the screen presented on a terminal, real time) or the scripted
// test machine (input from a script, a virtual clock, a record of every call).
// Both drive the same devices.
#ifndef HOST_MACHINE_H
#define HOST_MACHINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/dos.h"
#include "platform/host/game_port.h"
#include "platform/host/keyboard.h"
#include "platform/host/mouse_driver.h"
#include "platform/host/video.h"
#include "platform/platform.h"

namespace host {

// One thing the program asked of the machine, as the scripted machine
// records it.
struct Record {
    enum Kind { MOUSE_CALL, PORT_OUT, IRQ_OFF, IRQ_ON, CURSOR_TO, RUN_PROGRAM, DELAY, KBD_READ };
    explicit Record(Kind k) : kind(k) {}
    Kind kind;
    MouseRegs in{};    // MOUSE_CALL: the registers handed in
    MouseRegs out{};   // MOUSE_CALL: the registers that came back
    uint16_t port = 0;
    uint8_t value = 0;
    int16_t column = 0, row = 0;         // CURSOR_TO
    int16_t mode = 0;                    // RUN_PROGRAM
    std::string file;                    // RUN_PROGRAM: the name as given
    std::vector<std::string> args;       // RUN_PROGRAM: the argument strings
    uint16_t ms = 0;                     // DELAY
    uint16_t key = 0;                    // KBD_READ: the code taken
};

class Frontend {
public:
    virtual ~Frontend() = default;
    enum Poll { POLL_KEYBOARD, POLL_MOUSE };
    // The program looks at the keyboard or the mouse: feed what has arrived.
    virtual void poll(Poll what) = 0;
    // kbd_read found no key: return once input may have arrived.
    virtual void wait_for_key() = 0;
    virtual void delay(uint16_t ms) = 0;
    // A program start; `host_path` is the file found for the DOS name.
    // RUN_WAIT: the exit status or -1.  RUN_REPLACE: returns only on failure.
    virtual int16_t run(int16_t mode, const std::string& host_path,
                        const std::vector<std::string>& args) = 0;
    // Everything the program asked of the machine, for a record.
    virtual void note(const Record& record) { (void)record; }
};

struct Machine {
    Video video;
    Keyboard keyboard;
    MouseDriver mouse;
    GamePort port;
    Dos dos;
    bool interrupts_enabled = true;
    int16_t cursor_column = 1, cursor_row = 1;  // 1-based, as cursor_to takes them
    Frontend* frontend = nullptr;
};

Machine& machine();

}  // namespace host

#endif

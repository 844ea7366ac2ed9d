// The scripted test machine: the emulated PC's devices driven by a script,
// with a virtual clock, so that tests run fast and always the same way.
//
// A script step happens at a given poll (the program's n-th look at the
// keyboard or the mouse) or at a given virtual time.  delay_ms moves the clock
// on and costs no wall time; each poll costs `poll_cost_us`.  Everything the
// program asks of the machine is recorded.  A program that waits for a key the
// script never sends, or polls more than `poll_limit` times, is stopped with
// host::Stuck, so a test fails instead of hanging.
#ifndef SUPPORT_SCRIPTED_MACHINE_H
#define SUPPORT_SCRIPTED_MACHINE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/pc/machine.h"
#include "platform/host/sticks/stick.h"

namespace host {

// One thing the program asked of the machine, as the scripted machine
// records it.
struct Record {
    enum Kind { MOUSE_CALL, PORT_OUT, IRQ_OFF, IRQ_ON, CURSOR_TO, RUN_PROGRAM, DELAY, KBD_READ, STICK_ASK };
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
    int16_t stick = 0, move = 0;         // STICK_ASK
};

struct Stuck : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Action = std::function<void(Machine&)>;

// Script steps.
namespace act {
Action key(uint16_t code);
Action type(const std::string& text);  // one key a character, US layout
Action mouse_to(int x, int y);          // pixels
Action buttons(uint16_t word);          // MouseDriver::LEFT, RIGHT, MIDDLE
Action stick(int x_count, int y_count, unsigned buttons = 0);
// The second stick on the port: its buttons are the port's buttons 3 and 4.
Action stick_b(int x_count, int y_count, unsigned buttons = 0);
Action unplug_stick();  // both sticks
}  // namespace act

// The emulated PC as switched on: a blank screen on every page, an empty
// keyboard, a mouse, no stick, no file open and no file fault, the drive's
// root "/" and the current directory ".", the cursor at the top left,
// interrupts on, and no front end.
void machine_reset();

class ScriptedMachine : public Frontend {
public:
    // Installs itself as the machine's front end with fresh devices: a blank
    // screen, an empty keyboard, a mouse, no stick, and a new empty directory
    // as both the drive's root and the current directory.
    ScriptedMachine();
    // The same on an existing directory, which is left in place afterwards
    // (a fuzzer reuses one directory for every run).
    explicit ScriptedMachine(const std::string& dir);
    ~ScriptedMachine() override;
    ScriptedMachine(const ScriptedMachine&) = delete;
    ScriptedMachine& operator=(const ScriptedMachine&) = delete;

    Machine& pc() { return machine(); }

    // --- script
    void at_poll(uint64_t poll, Action action);
    void at_ms(uint64_t ms, Action action);
    void now(const Action& action) { action(machine()); }
    bool script_done() const { return by_poll_.empty() && by_time_.empty(); }
    // Text arriving as a terminal's paste does: the keys wait outside the
    // BIOS buffer, which takes as many as it has room for at each look at
    // the keyboard and at each delay.
    void paste(const std::string& text);
    std::size_t paste_left() const { return pasted_.size(); }
    // A stick the game port follows, as a terminal's or the page's would:
    // updated on the virtual clock (ms = now_us() / 1000) now, each time the
    // program fires the port and when it asks something of a stick (which
    // is told to it).  The caller keeps it alive while the machine runs.
    void follow(Stick* stick);

    uint64_t polls() const { return polls_; }
    uint64_t now_us() const { return clock_us_; }
    uint64_t poll_cost_us = 1;
    uint64_t poll_limit = 5'000'000;

    // --- programs in the current directory
    using Program = std::function<int(const std::vector<std::string>& args)>;
    // Creates the file and gives it a behaviour when started.
    void program(const std::string& name, Program body);
    // Creates the file, whose start fails as the system would for `reason`
    // (codes.h's RUN_*) with `detail`, the way a start that could not begin
    // or a program that ended at once is told.
    void program_fails(const std::string& name, int16_t reason, int16_t detail = 0);
    // The same for a file anywhere on the host, made executable.
    void program_at(const std::string& host_path, Program body);

    struct Outcome {
        bool replaced = false;         // the program replaced itself with another
        int status = 0;                // its exit status when it returned
        std::string file;              // replaced: the host file started
        std::vector<std::string> args; // replaced: its argument strings
    };
    // Runs a program's entry routine with these arguments (argv[0] first).
    Outcome run_app(int (*entry)(int, char**), const std::vector<std::string>& argv);

    // --- the record
    // Whether calls are recorded; a fuzzer that never looks turns it off.
    bool recording = true;
    const std::vector<Record>& log() const { return log_; }
    std::vector<Record> calls(Record::Kind kind) const;
    std::vector<uint16_t> mouse_services() const;  // AX of each driver call
    void clear_log() { log_.clear(); }

    // --- the screen (page 0)
    std::string text(int column, int row, int length) const;
    uint8_t attr(int column, int row) const;
    // Whether `length` cells from column, row all hold attribute `a`.
    bool attrs_are(int column, int row, int length, uint8_t a) const;
    std::vector<uint8_t> screen() const;
    // Fills page 0 with a pattern in which neighbouring cells differ in both
    // character and attribute, so that anything left behind shows.
    void fill_pattern();

    // --- files in the current directory
    std::string dir() const { return dir_; }
    std::string host_path(const std::string& name) const { return dir_ + "/" + name; }
    void write_file(const std::string& name, const std::string& bytes);
    bool read_file(const std::string& name, std::string& bytes) const;
    bool exists(const std::string& name) const;

    // Frontend
    void poll(Poll what) override;
    void wait_for_key() override;
    void delay(uint16_t ms) override;
    int16_t run(int16_t mode, const std::string& host_path, const std::vector<std::string>& args) override;
    void on_key_read(uint16_t code) override;
    void on_delay(uint16_t ms) override;
    void on_run_program(int16_t mode, const char* file, const std::vector<std::string>& args) override;
    void on_cursor_to(int16_t column, int16_t row) override;
    void on_port_out(uint16_t port, uint8_t value) override;
    void on_stick_ask(int16_t stick, int16_t move) override;
    void on_irq(bool enabled) override;
    void on_mouse_call(const MouseRegs& in, const MouseRegs& out) override;

private:
    void attach();
    void due();
    void feed_paste();

    std::multimap<uint64_t, Action> by_poll_;
    std::multimap<uint64_t, Action> by_time_;
    uint64_t polls_ = 0;
    uint64_t clock_us_ = 0;
    std::vector<Record> log_;
    std::deque<uint16_t> pasted_;
    Stick* followed_ = nullptr;
    std::map<std::string, Program> programs_;
    std::map<std::string, std::pair<int16_t, int16_t>> failing_;  // host path: reason, detail
    std::string dir_;
    bool own_dir_ = true;  // made here, removed with the machine
};

}  // namespace host

#endif

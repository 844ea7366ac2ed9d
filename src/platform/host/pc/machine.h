// The emulated PC: the devices that the platform boundary reaches, and the
// front end that feeds them and shows them.  There is one machine a process.
//
// A front end is either the terminal (keys, mouse and a joystick from the
// real world, the screen presented on a terminal, real time) or the scripted
// test machine of the tests (input from a script, a virtual clock, a record of
// every call).  Both drive the same devices.
#ifndef HOST_PC_MACHINE_H
#define HOST_PC_MACHINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pc/files.h"
#include "platform/host/pc/game_port.h"
#include "platform/host/pc/keyboard.h"
#include "platform/host/pc/mouse_driver.h"
#include "platform/host/pc/video.h"
#include "platform/platform.h"

namespace host {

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
    // What the program asked of the machine, for a front end that keeps a
    // record of it (the tests' scripted machine); the others ignore them.
    virtual void on_key_read(uint16_t code) { (void)code; }
    virtual void on_delay(uint16_t ms) { (void)ms; }
    virtual void on_run_program(int16_t mode, const char* file, const std::vector<std::string>& args) {
        (void)mode, (void)file, (void)args;
    }
    virtual void on_cursor_to(int16_t column, int16_t row) { (void)column, (void)row; }
    virtual void on_port_out(uint16_t port, uint8_t value) { (void)port, (void)value; }
    // Before a port is read: a front end that sets the game port from the
    // world only now and then brings it up to date.
    virtual void on_port_in(uint16_t port) { (void)port; }
    // stick_ask: told to the stick that feeds the game port.
    virtual void on_stick_ask(int16_t stick, int16_t move) { (void)stick, (void)move; }
    // Before the port's source is read: a front end whose stick is looked
    // at only when asked brings it up to date.
    virtual void on_stick_query() {}
    virtual void on_irq(bool enabled) { (void)enabled; }
    virtual void on_mouse_call(const MouseRegs& in, const MouseRegs& out) { (void)in, (void)out; }
};

struct Machine {
    Video video;
    Keyboard keyboard;
    MouseDriver mouse;
    GamePort port;
    FileServices files;
    bool interrupts_enabled = true;
    int16_t cursor_column = 1, cursor_row = 1;  // 1-based, as cursor_to takes them
    Frontend* frontend = nullptr;
    // Why the last program start failed, in words; empty after one that
    // worked.
    std::string start_failure;
    // The same as run_failure gives it: a RUN_* reason of codes.h and its
    // detail.  A front end's run sets them when it fails; a failure it does
    // not name is RUN_REFUSED.
    int16_t start_reason = RUN_STARTED;
    int16_t start_detail = 0;
    // The host folder of the running program's own executable, where the
    // programs it starts are looked for first; empty for none.
    std::string program_dir;
    // Whether program_dir is that of this process's executable, looked up
    // again at each start: a folder renamed while the program runs is where
    // it is now, never a path kept from the start.
    bool program_dir_is_own = false;
    // Whether the last look for this process's folder found none, so that
    // the programs it started were looked for in the current directory only.
    bool program_dir_unknown = false;
};

Machine& machine();

// The host file that starts the DOS program `file`.  A plain name (no drive,
// no folder) is looked for first in `program_dir` (when not empty), then in
// the current directory; a path only where it leads.  In each place the file
// the name names comes first, else, for NAME.EXE, the executable NAME beside
// it; names are matched without regard to letter case, an exact match first.
// An entry in `program_dir` under the name that is there but cannot be run
// (a folder, a link leading nowhere, no execute bit) is not passed over: the
// lookup fails with its path in `not_program`.
bool find_program(const FileServices& dos, const std::string& program_dir, const std::string& file,
                  std::string& host_path, std::string* not_program = nullptr);
// What a start of `file` that found nothing looked for, and where.
std::string not_found(const FileServices& dos, const std::string& program_dir, const std::string& file);
// The reason for a start that failed with the system's error number `error`.
int16_t start_reason_of(int error);
// Notes in the machine a start of a file that was found but failed with the
// system's error number `error`: the reason, and the error number as its
// detail when no reason names it.  The file is there, so a file missing then
// is its interpreter or loader: the file is not a program that can run here.
void note_start_error(Machine& m, int error);
// A program ended within this long of its start by a crash (SIGSEGV,
// SIGBUS, SIGILL, SIGABRT) or with status 126 or 127 (what a loader that
// cannot map its libraries gives) did not get going, and counts as not
// started.  An exec that fails is known exactly, and any other signal (an
// interrupt, a hang-up, a kill) is the program's ending, never a failed start.
constexpr long kAtOnceMs = 2000;
// Whether a waited-for program that gave `status`, was ended by `signal` (0
// for none) and ran `ms` milliseconds ended at once so; then the reason and
// its detail (the status or the signal) are set.
bool ended_at_once(int status, int signal, long ms, int16_t& reason, int16_t& detail);
// The folder of this process's executable, or "" when it cannot be told:
// from /proc/self/exe, else, where /proc is missing, from the path it was
// started by (AT_EXECFN) or from argv[0], each resolved against the start
// directory (and argv[0] without a slash along PATH, as a shell found it).
std::string own_program_dir();
// Remembers what own_program_dir needs of the start: called first thing.
void note_program_start(const char* argv0);
// own_program_dir's rule: `exe` as /proc/self/exe reads ("" without /proc),
// `execfn` and `argv0` as the start gave them.
std::string program_dir_from(const std::string& exe, const std::string& execfn, const std::string& argv0,
                             const std::string& start_dir, const std::string& path);
// What a failed lookup adds when this process's folder could not be told.
constexpr const char kOwnFolderUnknown[] = " (this program's own folder could not be told, so only the current directory was looked in)";
// A host path in full, for messages: a relative one (from the current
// directory, as the file services give them in a terminal) from the root.
std::string full_path(const std::string& host_path);
// Text for a message on the terminal: control bytes (a newline or an escape
// in a folder's name) spelt out as \n, \t or \xHH, so that the message is one
// line and cannot move the cursor or change colours.
std::string shown(const std::string& text);
// Text as printable ASCII, for the screen and a window title: every byte
// outside 0x20 to 0x7E (a control byte, an escape, UTF-8) becomes '?'.
std::string printable(const std::string& text);

}  // namespace host

#endif

// The real terminal: the program takes it (raw input, alternate screen,
// mouse reporting, no autowrap, cursor hidden until the first frame places
// it) and always gives it back (modes off, cursor shown, alternate screen
// left, the saved termios restored): on request, at exit, and from the
// signal handlers.  The sequences come from the terminal's entry; the mouse
// modes are xterm's (1000, 1003, 1006).  One terminal a process.
#ifndef HOST_TERMINAL_H
#define HOST_TERMINAL_H

#include <termios.h>

#include <string>

#include "platform/host/terminal/terminfo.h"

namespace host {

// Failures a test can ask for, as if the terminal had stopped reading.
struct TerminalFaults {
    int refuse_writes = 0;  // so many write_all() calls fail, writing nothing
};

class Terminal {
public:
    // Opens the terminal device (normally /dev/tty, so that stdin and stdout
    // stay free for the program's caller).  False when there is none.
    bool open(const char* path);
    int fd() const { return fd_; }

    // The sequences that take and give back the screen, from the entry;
    // with `mouse` xterm's mouse reporting is turned on too.  Before take().
    void configure(const TermCaps& caps, bool mouse);

    // What turns xterm's mouse reporting off again.
    static const char* mouse_off();

    // Raw mode and the screen modes, then the termios found at open() put
    // back with the screen modes off.  Input typed ahead is kept either way.
    bool take();
    void give_back();
    bool taken() const;
    // The screen modes off for a program started meanwhile, the input modes
    // kept as they are (no echo, no line editing): what is typed until
    // take() is neither shown nor held back for a line.
    void lend();
    // The termios now, and the one give_back() puts back; a program started
    // by another of the suite puts back the one its caller handed it.
    bool modes_now(struct termios& modes) const;
    bool modes_found(struct termios& modes) const;
    void set_modes_found(const struct termios& modes);

    // Columns and rows; 0, 0 when the device will not say.
    void size(int& columns, int& rows) const;

    // Writes everything, waiting while the terminal is busy; false when not
    // all of it got there (an error, or busy for a second).
    bool write_all(const std::string& bytes);
    TerminalFaults faults;

    // A descriptor that becomes readable when a signal asks the front end to
    // look again (a resize, or the terminal taken back after a stop).
    static int wake_fd();
    // True once after the terminal had to be redrawn from scratch.
    static bool redraw_needed();
    // Catches the signals that must give the terminal back.
    static void install_signal_handlers();
    // While another program uses the terminal: let interrupt and quit keys
    // reach it alone, and do nothing to the terminal on a stop.
    static void child_running(bool running);

private:
    int fd_ = -1;
};

}  // namespace host

#endif

// The real terminal: the program takes it (raw input, alternate screen,
// mouse reporting, no autowrap, cursor hidden until the first frame places
// it) and always gives it back (modes off, cursor shown, alternate screen
// left, the saved termios restored): on request, at exit, and from the
// signal handlers.  One terminal a process.
#ifndef HOST_TERMINAL_H
#define HOST_TERMINAL_H

#include <string>

namespace host {

class Terminal {
public:
    // Opens the terminal device (normally /dev/tty, so that stdin and stdout
    // stay free for the program's caller).  False when there is none.
    bool open(const char* path);
    int fd() const { return fd_; }

    // Raw mode and the screen modes; remembers the termios to give back.
    bool take();
    void give_back();
    bool taken() const;

    // Columns and rows; 0, 0 when the device will not say.
    void size(int& columns, int& rows) const;

    // Writes everything, waiting while the terminal is busy; false when not
    // all of it got there (an error, or busy for a second).
    bool write_all(const std::string& bytes) const;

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

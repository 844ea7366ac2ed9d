// The text screen handed from one program of the suite to the next.
//
// On DOS a program started by another finds the video memory and the cursor
// as its caller left them: the setup's window opens over the shell's menu,
// the test's over whatever was there.  On Linux each program is a process
// with an emulated PC of its own, so the caller hands its video memory and
// cursor on in an anonymous file whose descriptor the started program finds
// in RF_SCREEN_FD, and the started program takes them as its own at start.
#ifndef HOST_TERMINAL_SCREEN_HANDOFF_H
#define HOST_TERMINAL_SCREEN_HANDOFF_H

#include "platform/host/pc/machine.h"

namespace host {

// While alive, the machine's screen is offered to any program started.
class ScreenHandoff {
public:
    explicit ScreenHandoff(const Machine& m);
    ~ScreenHandoff();
    ScreenHandoff(const ScreenHandoff&) = delete;
    ScreenHandoff& operator=(const ScreenHandoff&) = delete;

private:
    int fd_ = -1;
};

// Takes the screen a caller handed on, if there is one; true when taken.
// Anything but a handed-on screen under RF_SCREEN_FD is left alone.
bool take_handed_screen(Machine& m);

}  // namespace host

#endif

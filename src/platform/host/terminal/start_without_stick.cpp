// pc_start for a program that reads no joystick and leaves nothing behind
// (the stand-ins of the tests' tmux runs): no stick code, so waiting for a key
// costs no wake-ups, and the terminal given back as it was found.
#include "platform/host/terminal/host_main.h"
#include "platform/platform.h"

int pc_start(int (*entry)(int argc, char** argv), int argc, char** argv) {
    host::ProgramSetup setup;
    setup.keep_last_screen = false;
    return host::run_on_terminal(entry, argc, argv, setup);
}

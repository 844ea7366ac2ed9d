// Program entry on Linux: the emulated PC on the terminal.
//
// The terminal is /dev/tty, not standard input and output, so that a
// program's caller can still capture or redirect those; RF_TTY names another
// terminal device.  Without any terminal the program still runs, and its last
// screen goes to standard output as text.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/host/pc/machine.h"
#include "platform/host/terminal/presenter.h"
#include "platform/host/sticks/stick.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_frontend.h"
#include "platform/platform.h"

namespace {

host::Terminal g_terminal;
host::TerminalFrontend* g_frontend = nullptr;

// A program that ends through exit() gives the terminal back too.
void finish_at_exit() {
    if (g_frontend) g_frontend->finish();
}

const char* terminal_path() {
    const char* tty = std::getenv("RF_TTY");
    return tty && *tty ? tty : "/dev/tty";
}

}  // namespace

int16_t pc_can_ask(void) {
    int fd = ::open(terminal_path(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    bool terminal = isatty(fd) != 0;
    ::close(fd);
    return terminal ? 1 : 0;
}

int pc_start(int (*entry)(int argc, char** argv), int argc, char** argv) {
    host::Machine& m = host::machine();
    m.files.root = "/";
    m.files.cwd = ".";
    m.mouse.installed = true;

    bool have_terminal = g_terminal.open(terminal_path());

    std::string error;
    std::unique_ptr<host::Stick> stick =
        host::make_stick(std::getenv("RF_JOYSTICK"), std::getenv("RF_JOYSTICK_FALLBACK"), error);
    // Said on the ordinary screen, where it stays readable after the run.
    if (!error.empty()) std::fprintf(stderr, "joystick: %s; the game port reads as empty\n", error.c_str());

    if (have_terminal) host::Terminal::install_signal_handlers();
    static host::TerminalFrontend frontend(m, g_terminal, host::palette_from_environment(), std::move(stick));
    g_frontend = &frontend;
    std::atexit(finish_at_exit);
    frontend.start();
    int status = entry(argc, argv);
    frontend.finish();
    // A program that ends because it could not start another (the test
    // without its shell) says which, once the terminal is back.
    if (status == -1 && !m.start_failure.empty()) {
        const char* name = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
        name = name ? name + 1 : argc > 0 && argv[0] ? argv[0] : "program";
        std::fprintf(stderr, "%s: %s\n", name, m.start_failure.c_str());
    }
    return status;
}

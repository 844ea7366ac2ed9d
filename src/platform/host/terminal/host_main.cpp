// The terminal is /dev/tty, not standard input and output, so that a
// program's caller can still capture or redirect those; RF_TTY names another
// terminal device.
#include "platform/host/terminal/host_main.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/pc/machine.h"
#include "platform/host/terminal/presenter.h"
#include "platform/host/terminal/rep_probe.h"
#include "platform/host/terminal/screen_handoff.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_frontend.h"
#include "platform/host/terminal/terminfo.h"
#include "platform/platform.h"

namespace {

host::Terminal g_terminal;
host::TerminalFrontend* g_frontend = nullptr;
const char* g_name = "program";

// A program that ends through exit() gives the terminal back too.
void finish_at_exit() {
    if (g_frontend) g_frontend->finish();
}

// The terminal went away without a signal (its other end closed; the front
// end has given back what it could): nobody can answer any more, so the
// program ends as a hang-up ends it, leaving no half-made file, and says so
// where standard error still goes.
void on_hangup() {
    host::FileServices::remove_unfinished();
    std::fprintf(stderr, "%s: the terminal has gone away\n", g_name);
    std::fflush(nullptr);
    _exit(2);
}

const char* terminal_path() {
    const char* tty = std::getenv("RF_TTY");
    return tty && *tty ? tty : "/dev/tty";
}

// The terminal's own device number: /dev/tty's would be the same on every
// terminal.
unsigned long terminal_device(int fd) {
    unsigned int device = 0;
    if (ioctl(fd, TIOCGDEV, &device) == 0) return device;
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<unsigned long>(st.st_rdev) : 0;
}

const char* program_name(int argc, char** argv) {
    if (argc < 1 || !argv[0]) return "program";
    const char* slash = std::strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

}  // namespace

int16_t pc_can_ask(void) {
    int fd = ::open(terminal_path(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    bool terminal = isatty(fd) != 0;
    ::close(fd);
    return terminal ? 1 : 0;
}

namespace host {

bool standard_output_open() { return fcntl(1, F_GETFD) >= 0; }

int run_on_terminal(int (*entry)(int argc, char** argv), int argc, char** argv, const ProgramSetup& setup) {
    note_program_start(argc > 0 ? argv[0] : nullptr);
    const char* name = program_name(argc, argv);
    g_name = name;
    if (!g_terminal.open(terminal_path())) {
        std::fprintf(stderr, "%s: no terminal to show the screen on (set RF_TTY to a terminal device)\n", name);
        return 2;
    }
    Display display;
    std::string why;
    if (!load_caps(std::getenv("TERM"), display.caps, why)) {
        std::fprintf(stderr, "%s: %s\n", name, why.c_str());
        return 2;
    }
    display.palette = choose_palette(display.caps, std::getenv("RF_COLORS"), std::getenv("COLORTERM"));
    display.utf8 = locale_is_utf8();

    Machine& m = machine();
    m.files.root = "/";
    m.files.cwd = ".";
    m.program_dir_is_own = true;  // looked up at each start
    bool started_by_suite = take_handed_screen(m);
    struct termios modes;
    if (handoff_modes(modes)) g_terminal.set_modes_found(modes);
    FrontendOptions options;
    options.mouse = display.caps.xterm_mouse;
    // What a program started by another leaves is on its caller's screen,
    // which the caller shows again: nothing of it goes on the ordinary one.
    options.keep_last_screen = setup.keep_last_screen && !started_by_suite;
    options.on_hangup = on_hangup;
    // A program with a stick names it in the window title.
    if (setup.make_stick) options.title = name;
    m.mouse.installed = options.mouse;

    std::unique_ptr<Stick> stick;
    if (setup.make_stick) {
        std::string error;
        stick = setup.make_stick(error);
        // Said on the ordinary screen, where it stays readable after the run.
        if (!error.empty()) std::fprintf(stderr, "joystick: %s\n", error.c_str());
    }

    Terminal::install_signal_handlers();
    static TerminalFrontend frontend(m, g_terminal, display, std::move(stick), options);
    g_frontend = &frontend;
    std::atexit(finish_at_exit);
    frontend.start();
    if (!display.caps.rep.empty()) {
        // What the terminal repeats, as the program that started this one
        // saw it, or seen now; handed on to the programs this one starts.
        unsigned long device = terminal_device(g_terminal.fd());
        unsigned kinds = 0;
        std::string handed;
        if (handoff_handed(HANDOFF_TERMINAL_PROBE, handed) &&
            rep_handed_over(handed.c_str(), device, display.caps.name, display.utf8, kinds))
            frontend.set_rep_kinds(kinds);
        else
            kinds = frontend.probe_rep();
        handoff_offer(HANDOFF_TERMINAL_PROBE, rep_handover(device, display.caps.name, display.utf8, kinds));
    }
    int status = entry(argc, argv);
    frontend.finish();
    // A program that ends because it could not start another (the test
    // without its shell) says which, once the terminal is back.
    if (status == -1 && !m.start_failure.empty()) std::fprintf(stderr, "%s: %s\n", name, m.start_failure.c_str());
    // Nor is it kept quiet that the programs it started could only be
    // looked for in the current directory.
    else if (m.program_dir_unknown)
        std::fprintf(stderr, "%s: its own folder could not be told, so the programs it started were looked for in the current directory only\n", name);
    return status;
}

}  // namespace host

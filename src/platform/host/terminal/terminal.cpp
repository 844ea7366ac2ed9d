#include "platform/host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/pc/files.h"

namespace host {

namespace {

// Everything the signal handlers touch: plain data, written before the
// handlers can run.
int g_fd = -1;
struct termios g_saved;
volatile sig_atomic_t g_taken = 0;  // the screen modes are on
volatile sig_atomic_t g_raw = 0;    // the input modes are ours, not g_saved
volatile sig_atomic_t g_redraw = 0;
volatile sig_atomic_t g_child = 0;
int g_wake[2] = {-1, -1};

// What taking and giving back the screen write: built by configure() before
// the handlers can run, read by them as plain bytes.
char g_enter[512];
char g_leave[512];
std::size_t g_enter_len = 0, g_leave_len = 0;

const char kMouseOn[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";  // buttons, all motion, SGR
const char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

void set_sequence(char* buf, std::size_t& len, const std::string& s) {
    len = s.size() < 511 ? s.size() : 511;
    std::memcpy(buf, s.data(), len);
    buf[len] = '\0';
}

// True when everything was written; false when the terminal failed or
// stayed busy for a second.
bool raw_write(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(g_fd, s, n);
        if (w > 0) {
            s += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            struct pollfd p = {g_fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Async-signal-safe: tcsetattr and write only.
void enter_modes() {
    struct termios raw = g_saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // ISIG stays on: Ctrl+C, Ctrl+\ and Ctrl+Z remain the ways out.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Nothing typed ahead is thrown away: it is the program's to read.
    tcsetattr(g_fd, TCSANOW, &raw);
    g_raw = 1;
    raw_write(g_enter, g_enter_len);
    g_taken = 1;
}

void leave_screen_modes() {
    if (!g_taken) return;
    g_taken = 0;
    raw_write(g_leave, g_leave_len);
}

void leave_modes() {
    leave_screen_modes();
    if (!g_raw) return;
    g_raw = 0;
    tcsetattr(g_fd, TCSADRAIN, &g_saved);
}

void wake() {
    if (g_wake[1] >= 0) {
        int saved = errno;
        char c = 1;
        (void)!::write(g_wake[1], &c, 1);
        errno = saved;
    }
}

void on_fatal(int sig) {
    FileServices::remove_unfinished();  // a save cut short leaves no file behind
    leave_modes();
    signal(sig, SIG_DFL);
    raise(sig);  // the default action: end, with a core dump where it makes one
}

void on_interrupt(int sig) {
    if (g_child && (sig == SIGINT || sig == SIGQUIT)) return;  // meant for the child
    on_fatal(sig);
}

void on_stop(int) {
    int saved = errno;
    bool was_taken = g_taken && !g_child;
    if (was_taken) leave_modes();
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued.
    signal(SIGTSTP, on_stop);
    if (was_taken) {
        tcgetattr(g_fd, &g_saved);
        enter_modes();
        g_redraw = 1;
        wake();
    }
    errno = saved;
}

void on_continue(int) {
    // Continued after a stop that did not come through on_stop (SIGSTOP):
    // whatever ran meanwhile may have changed the modes.
    if (g_taken && !g_child) {
        int saved = errno;
        enter_modes();
        g_redraw = 1;
        wake();
        errno = saved;
    }
}

void on_resize(int) { wake(); }

void set_handler(int sig, void (*fn)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

bool Terminal::open(const char* path) {
    fd_ = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    if (!isatty(fd_) || tcgetattr(fd_, &g_saved) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    g_fd = fd_;
    return true;
}

void Terminal::configure(const TermCaps& caps, bool mouse) {
    // The alternate screen first, so that nothing lands on the ordinary one;
    // the line-drawing set made ready where the terminal needs that.
    std::string enter = caps.smcup + caps.enacs + caps.rmam + caps.civis;
    if (mouse) enter += kMouseOn;
    std::string leave = mouse ? kMouseOff : "";
    leave += caps.rmacs + caps.sgr0 + caps.smam + caps.cnorm + caps.rmcup;
    set_sequence(g_enter, g_enter_len, enter);
    set_sequence(g_leave, g_leave_len, leave);
}

const char* Terminal::mouse_off() { return kMouseOff; }

bool Terminal::take() {
    if (fd_ < 0) return false;
    if (g_taken) return true;
    enter_modes();
    return true;
}

void Terminal::give_back() {
    if (fd_ >= 0) leave_modes();
}

void Terminal::lend() {
    if (fd_ >= 0) leave_screen_modes();
}

bool Terminal::modes_now(struct termios& modes) const { return fd_ >= 0 && tcgetattr(fd_, &modes) == 0; }

bool Terminal::modes_found(struct termios& modes) const {
    if (fd_ < 0) return false;
    modes = g_saved;
    return true;
}

void Terminal::set_modes_found(const struct termios& modes) {
    if (fd_ >= 0 && !g_raw) g_saved = modes;
}

bool Terminal::taken() const { return g_taken != 0; }

void Terminal::size(int& columns, int& rows) const {
    struct winsize ws;
    if (fd_ >= 0 && ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
        columns = ws.ws_col;
        rows = ws.ws_row;
    } else {
        columns = rows = 0;
    }
}

bool Terminal::write_all(const std::string& bytes) {
    if (fd_ < 0) return false;
    if (faults.refuse_writes > 0) {
        --faults.refuse_writes;
        return false;
    }
    return bytes.empty() || raw_write(bytes.data(), bytes.size());
}

int Terminal::wake_fd() {
    if (g_wake[0] < 0 && pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
    return g_wake[0];
}

bool Terminal::redraw_needed() {
    if (!g_redraw) return false;
    g_redraw = 0;
    return true;
}

void Terminal::install_signal_handlers() {
    wake_fd();
    for (int sig : {SIGINT, SIGQUIT}) set_handler(sig, on_interrupt);
    for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) set_handler(sig, on_fatal);
    set_handler(SIGTSTP, on_stop);
    set_handler(SIGCONT, on_continue);
    set_handler(SIGWINCH, on_resize);
}

void Terminal::child_running(bool running) { g_child = running ? 1 : 0; }

}  // namespace host

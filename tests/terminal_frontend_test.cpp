// The terminal front end on a pseudo-terminal: taking and giving back the
// terminal, keys and clicks reaching the devices, frames on change, and
// polls that wait instead of spinning, without end while nothing but input
// can change anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "joystick/joystick.h"
#include "platform/host/pc/machine.h"
#include "platform/host/sticks/stick.h"
#include "platform/host/terminal/rep_probe.h"
#include "platform/host/terminal/screen_handoff.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_frontend.h"
#include "platform/host/terminal/terminfo.h"
#include "platform/platform.h"
#include "support/replay_terminal.h"
#include "ui/input.h"

namespace {

// The far side of a pseudo-terminal: what a terminal emulator would see.
struct Pty {
    int master = -1;
    std::string slave;
    std::mutex lock;
    std::condition_variable grew;
    std::string seen;
    std::atomic<bool> stop{false};
    std::thread reader;
    // The terminal's answers: given what the program wrote, what goes back
    // (a stand-in for a terminal emulator's replies).  Set before the
    // program writes.
    std::function<std::string(const std::string&)> respond;

    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = ptsname(master);
        struct winsize ws = {25, 80, 0, 0};
        int s = open(slave.c_str(), O_RDWR | O_NOCTTY);
        ioctl(s, TIOCSWINSZ, &ws);
        close(s);
        reader = std::thread([this] {
            while (!stop) {
                struct pollfd p = {master, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0) continue;
                char buf[4096];
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) continue;
                std::lock_guard<std::mutex> g(lock);
                seen.append(buf, static_cast<size_t>(n));
                if (respond) {
                    std::string answer = respond(std::string(buf, static_cast<size_t>(n)));
                    if (!answer.empty()) (void)!write(master, answer.data(), answer.size());
                }
                grew.notify_all();
            }
        });
    }
    ~Pty() {
        stop = true;
        reader.join();
        close(master);
    }
    void type(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    // Everything the program wrote up to and including the first `needle`
    // (the rest stays for the next call); fails the test after five seconds.
    std::string wait_for(const std::string& needle) {
        std::unique_lock<std::mutex> g(lock);
        bool found = grew.wait_for(g, std::chrono::seconds(5), [&] { return seen.find(needle) != std::string::npos; });
        EXPECT_TRUE(found) << "never written: " << testing::PrintToString(needle) << "; written: "
                           << testing::PrintToString(seen.substr(0, 400));
        std::size_t end = found ? seen.find(needle) + needle.size() : seen.size();
        std::string out = seen.substr(0, end);
        seen.erase(0, end);
        return out;
    }
};

// The xterm entry in its 16 colours, as a terminal emulator of the tests.
host::Display xterm_display() {
    host::Display d;
    std::string why;
    EXPECT_TRUE(host::load_caps("xterm", d.caps, why)) << why;
    d.palette = host::Palette::ANSI16;
    d.utf8 = true;
    return d;
}

// Puts one cell into the video memory and lets the front end show it.
void show_cell(int column, int row, uint8_t ch, uint8_t attr) {
    uint8_t cell[2] = {ch, attr};
    vid_store(static_cast<uint16_t>(row * 160 + column * 2), cell, 2);
    delay_ms(20);
}

// A program looking for a key again and again, as its wait loop does, until
// the front end has taken it as settled and sent a frame (at most five
// seconds).
void look_until_frame(const host::TerminalFrontend& fe) {
    uint64_t before = fe.frames_written();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fe.frames_written() == before && std::chrono::steady_clock::now() < deadline) kbd_ready();
    EXPECT_EQ(fe.frames_written(), before + 1);
}

bool echo_on(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    struct termios t;
    tcgetattr(fd, &t);
    close(fd);
    return (t.c_lflag & ECHO) != 0;
}

uint16_t mouse_buttons(MouseRegs& r) {
    r = {MOUSE_STATUS, 0, 0, 0};
    mouse_call(&r);
    return r.bx;
}

}  // namespace

TEST(TerminalFrontend, TakesTheTerminalFeedsTheDevicesAndGivesItBack) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::Machine& m = host::machine();
    host::TerminalFrontend fe(m, term, xterm_display(), nullptr);
    fe.start();
    look_until_frame(fe);  // a program waiting for input: the screen is shown
    std::string first = pty.wait_for("\x1b[?25h");  // the frame's end, where it shows the cursor
    for (const char* mode : {"\x1b[?1049h", "\x1b[?1000h", "\x1b[?1003h", "\x1b[?1006h", "\x1b[?7l", "\x1b[2J"})
        EXPECT_NE(first.find(mode), std::string::npos) << "mode " << mode + 1;
    EXPECT_FALSE(echo_on(pty.slave));

    // A key, then a press and its release in the same read: the program's
    // mouse reads see the button held, then let go.
    pty.type("a\x1b[<0;5;3M\x1b[<0;5;3m");
    while (kbd_ready() == 0) {
    }
    EXPECT_EQ(kbd_ready(), 0x1E61);
    MouseRegs r;
    EXPECT_EQ(mouse_buttons(r), 1);
    EXPECT_EQ(r.cx, 32);
    EXPECT_EQ(r.dx, 16);
    EXPECT_EQ(mouse_buttons(r), 0);
    EXPECT_EQ(kbd_read(), 0x1E61);

    // Nothing changed: nothing written.  A change: only that cell, in the
    // next bytes the terminal gets.
    delay_ms(40);
    show_cell(10, 2, 0xC9, 0x1E);
    std::string frame = pty.wait_for("\xe2\x95\x94");
    EXPECT_EQ(frame.rfind("\x1b[3;11H\x1b[93;44m\xe2\x95\x94", 0), 0u) << testing::PrintToString(frame);

    // The driver's cursor shows as the cell with its attribute inverted.
    r = {MOUSE_SHOW, 0, 0, 0};
    mouse_call(&r);
    delay_ms(20);
    pty.wait_for("\x1b[3;5H\x1b[30;47m ");

    fe.finish();
    std::string last = pty.wait_for("\xe2\x95\x94");
    EXPECT_NE(last.find("\x1b[?1003l"), std::string::npos);
    EXPECT_NE(last.find("\x1b[?25h"), std::string::npos);
    EXPECT_NE(last.find("\x1b[?1049l"), std::string::npos) << "the last screen stays on the ordinary screen";
    EXPECT_TRUE(echo_on(pty.slave)) << "termios restored";
}

TEST(TerminalFrontend, GivesTheTerminalBackAsItWasAndLeavesTheMouseAloneWhenAsked) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::FrontendOptions options;
    options.mouse = false;
    options.keep_last_screen = false;
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), nullptr, options);
    fe.start();
    show_cell(0, 0, 'Z', 0x1E);
    std::string first = pty.wait_for("Z");
    EXPECT_EQ(first.find("\x1b[?1000h"), std::string::npos) << "no mouse reporting";
    fe.finish();
    pty.wait_for("\x1b[?1049l");
    // After the alternate screen is left, the next bytes are the test's own.
    term.write_all("MARK");
    EXPECT_EQ(pty.wait_for("MARK"), "\x1b[23;0;0tMARK") << "nothing of the screen stays behind";
}

TEST(TerminalFrontend, AfterAWaitedForProgramNoButtonIsHeldUntilTheTerminalReportsAPress) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), nullptr);
    fe.start();
    look_until_frame(fe);
    pty.wait_for("\x1b[?25h");
    MouseRegs r;
    pty.type("\x1b[<0;5;3M");  // pressed; its release goes to the program started
    while (mouse_buttons(r) == 0) {
    }
    EXPECT_EQ(fe.run(RUN_WAIT, "/bin/true", {"true"}), 0);
    EXPECT_EQ(mouse_buttons(r), 0) << "the button is still held after the program";
    pty.type("\x1b[<0;9;4M");
    while (mouse_buttons(r) == 0) {
    }
    EXPECT_EQ(r.cx, 64);
    EXPECT_EQ(r.dx, 24);
    fe.finish();
}

TEST(TerminalFrontend, WithoutAnAlternateScreenTheProgramsScreenIsClearedAway) {
    // The Linux console has no alternate screen to leave.
    for (bool keep : {false, true}) {
        Pty pty;
        host::Terminal term;
        ASSERT_TRUE(term.open(pty.slave.c_str()));
        host::Display linux_console;
        std::string why;
        ASSERT_TRUE(host::load_caps("linux", linux_console.caps, why)) << why;
        host::FrontendOptions options;
        options.mouse = false;
        options.keep_last_screen = keep;
        host::TerminalFrontend fe(host::machine(), term, linux_console, nullptr, options);
        fe.start();
        show_cell(0, 0, 'Z', 0x1E);
        pty.wait_for("Z");
        fe.finish();
        pty.wait_for(linux_console.caps.clear);
        term.write_all("MARK");
        std::string rest = pty.wait_for("MARK");
        EXPECT_EQ(rest.find('Z') != std::string::npos, keep) << "keep the last screen: " << keep;
    }
}

TEST(TerminalFrontend, WithNoStickAnIdleProgramWaitsForInputWithoutEnd) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), nullptr);
    fe.start();
    look_until_frame(fe);
    pty.wait_for("\x1b[?25h");

    // The key comes a while later.  Waits with a timeout would each end in
    // another empty poll; a wait without end leaves only the few polls
    // before the waiting begins.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pty.type("\r");
    });
    int polls = 0;
    uint16_t key;
    while (!(key = kbd_ready())) ++polls;
    typist.join();
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_LE(polls, host::TerminalFrontend::kIdlePolls + 2);
    fe.finish();
}

TEST(TerminalFrontend, AScreenDrawnInStepsGoesOutInOneFrameOnceTheProgramSettles) {
    // As a menu draws: its items, a look at the mouse and the keyboard in
    // between, then the highlight bar; then it waits for input.  A change
    // that waits a frame's time gets a frame of its own even before the
    // program settles: where a busy machine held the drawing up that long,
    // it is drawn again on a fresh terminal.
    std::unique_ptr<Pty> pty;
    std::unique_ptr<host::Terminal> term;
    std::unique_ptr<host::TerminalFrontend> fe;
    uint8_t bar[4] = {'I', 0x4F, 'x', 0x4F};
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 20) << "never drawn within a frame's time";
        if (fe) fe->finish();
        fe.reset();
        term.reset();
        pty.reset();
        pty = std::make_unique<Pty>();
        term = std::make_unique<host::Terminal>();
        ASSERT_TRUE(term->open(pty->slave.c_str()));
        host::machine().video.clear();
        fe = std::make_unique<host::TerminalFrontend>(host::machine(), *term, xterm_display(), nullptr);
        fe->start();
        auto began = std::chrono::steady_clock::now();
        for (int row = 5; row < 15; ++row) {
            uint8_t item[4] = {'I', 0x1F, 'x', 0x1F};
            vid_store(static_cast<uint16_t>(row * 160 + 20), item, sizeof item);
            MouseRegs r;
            mouse_buttons(r);
            kbd_ready();
        }
        vid_store(5 * 160 + 20, bar, sizeof bar);
        if (std::chrono::steady_clock::now() - began < std::chrono::microseconds(host::TerminalFrontend::kFrameUs)) break;
    }
    EXPECT_EQ(fe->frames_written(), 0u) << "a frame while the program was still drawing";
    look_until_frame(*fe);
    std::string frame = pty->wait_for("\x1b[?25h");
    EXPECT_NE(frame.find("\x1b[6;11H\x1b[97;41mIx"), std::string::npos) << "the bar is in the frame: " << testing::PrintToString(frame);
    EXPECT_NE(frame.find("\x1b[15;11H"), std::string::npos) << "and the last item";

    // A key moves the bar: once the program has settled again, one frame
    // with both cells that changed.
    pty->type("\r");
    while (kbd_ready() == 0) {
    }
    kbd_read();
    uint8_t item[4] = {'I', 0x1F, 'x', 0x1F};
    vid_store(5 * 160 + 20, item, sizeof item);
    vid_store(6 * 160 + 20, bar, sizeof bar);
    look_until_frame(*fe);
    EXPECT_EQ(pty->wait_for("\x1b[7;11H\x1b[41mIx"), "\x1b[6;11HIx\x1b[7;11H\x1b[41mIx");

    // A program that keeps drawing between its looks never settles; it
    // still gets frames.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (uint8_t n = 0; fe->frames_written() < 3 && std::chrono::steady_clock::now() < deadline; ++n) {
        uint8_t count[2] = {static_cast<uint8_t>('0' + n % 10), 0x07};
        vid_store(0, count, sizeof count);
        kbd_ready();
    }
    EXPECT_EQ(fe->frames_written(), 3u);
    fe->finish();
}

// A stick with a descriptor to wait on (a pipe the test writes to), which
// counts its updates.
class PipeStick : public host::Stick {
public:
    PipeStick(int fd, int& updates) : fd_(fd), updates_(updates) {}
    int wait_fd() const override { return fd_; }
    void update(host::GamePort& port, uint64_t) override {
        ++updates_;
        char drain[16];
        while (read(fd_, drain, sizeof drain) > 0) {
        }
        port.set_stick(250, 250, 0);
    }
    std::string source() const override { return "pipe"; }

private:
    int fd_;
    int& updates_;
};

TEST(TerminalFrontend, AStickThatIsWaitedOnIsReadOnlyWhenItHasNews) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    int p[2];
    ASSERT_EQ(pipe2(p, O_NONBLOCK), 0);
    int updates = 0;
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), std::make_unique<PipeStick>(p[0], updates));
    fe.start();
    int at_start = updates;
    // The test's loop: a look for a key, the port read, a pause.
    auto loop = [] {
        for (int i = 0; i < 5; ++i) {
            kbd_ready();
            uint8_t cell[2] = {static_cast<uint8_t>('0' + i), 0x07};
            vid_store(0, cell, 2);
            delay_ms(10);
        }
    };
    loop();
    EXPECT_EQ(updates, at_start) << "a still stick was read";
    ASSERT_EQ(write(p[1], "x", 1), 1);
    loop();
    EXPECT_EQ(updates, at_start + 1) << "its news were read once";
    fe.finish();
    close(p[0]);
    close(p[1]);
}

// A stick whose words the test sets, polled as SDL's is.
class NamedStick : public host::Stick {
public:
    explicit NamedStick(std::string& name) : name_(name) {}
    void update(host::GamePort& port, uint64_t) override { port.set_stick(250, 250, 0); }
    std::string source() const override { return name_; }

private:
    std::string& name_;
};

// The window title names the program and what the port follows, in a
// sequence of its own that draws nothing: sent when it changes, the
// terminal's own title saved first and put back at the end.  Bytes that
// could end the sequence or start another go in as '?'.
TEST(TerminalFrontend, TheWindowTitleSaysWhatThePortFollowsAndIsPutBackAtTheEnd) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    std::string name = "console-style pad";
    host::FrontendOptions options;
    options.title = "joytest";
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), std::make_unique<NamedStick>(name), options);
    fe.start();
    look_until_frame(fe);
    std::string first = pty.wait_for("\x1b]2;joytest: console-style pad\a");
    EXPECT_NE(first.find("\x1b[22;2t\x1b]2;"), std::string::npos) << "the terminal's own title saved first";

    uint64_t frames = fe.frames_written();
    name = "pad\x1b]2;evil\a\x9c";
    delay_ms(60);
    pty.wait_for("\x1b]2;joytest: pad?]2;evil??\a");
    EXPECT_EQ(fe.frames_written(), frames) << "a new title alone draws no frame";
    char text[40];
    pc_stick_source(text, sizeof text);
    EXPECT_STREQ(text, "pad?]2;evil??");

    fe.finish();
    pty.wait_for("\x1b[23;2t");
}

// A stick that is polled, not waited on, which counts its updates and
// moves one count right with each, so a reading shows which update it saw.
class PolledStick : public host::Stick {
public:
    explicit PolledStick(int& updates) : updates_(updates) {}
    std::string source() const override { return "a polled stick"; }
    void update(host::GamePort& port, uint64_t) override {
        ++updates_;
        port.set_stick(100 + updates_, 250, 0);
    }

private:
    int& updates_;
};

TEST(TerminalFrontend, APolledStickWakesOnlyAProgramThatReadsThePort) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    int updates = 0;
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), std::make_unique<PolledStick>(updates));
    fe.start();
    // A screen that follows the stick: it is woken and its readings are new.
    auto x_count = [] {
        int16_t x, y, buttons;
        joy_read(&x, &y, &buttons);
        return x;
    };
    int before = updates;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    int16_t first = x_count(), last = first;
    while (std::chrono::steady_clock::now() < until) {
        if (kbd_ready() == 0) last = x_count();
    }
    EXPECT_GE(updates - before, 5) << "a stick being read was not followed";
    EXPECT_GT(last, first);

    // A screen with nothing live: it looks only for a key, which comes a
    // while later.  It is not woken for the stick, which is not read.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pty.type("\r");
    });
    int quiet_from = updates, polls = 0;
    while (kbd_ready() == 0) ++polls;
    typist.join();
    EXPECT_LE(polls, host::TerminalFrontend::kIdlePolls + 2) << "woken while waiting";
    EXPECT_LE(updates - quiet_from, 1) << "the stick was read for a screen that does not show it";
    // The next reading of the port brings the stick up to date first.
    int at_key = updates;
    EXPECT_EQ(x_count(), 100 + at_key + 1);
    EXPECT_EQ(updates, at_key + 1);
    fe.finish();
}

TEST(TerminalFrontend, AFrameTheTerminalDidNotTakeIsDrawnAgainInFull) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), nullptr);
    fe.start();
    show_cell(20, 4, 'x', 0x07);
    pty.wait_for("x");

    // A change that the terminal does not take: the front end gives up on it.
    term.faults.refuse_writes = 1;
    uint8_t cell[2] = {0xCB, 0x1E};
    vid_store(4 * 160 + 20 * 2, cell, 2);
    delay_ms(20);
    EXPECT_EQ(term.faults.refuse_writes, 0) << "a frame was tried";

    // The next frame redraws the whole screen, the change included, although
    // the video memory has not changed since.
    delay_ms(40);
    std::string again = pty.wait_for("\xe2\x95\xa6");
    EXPECT_NE(again.find("\x1b[2J"), std::string::npos) << "a full redraw";
    fe.finish();
}

TEST(TerminalFrontend, APasteOfAnyLengthArrivesWholeAndInOrder) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), nullptr);
    fe.start();
    std::string paste;
    for (int k = 0; k < 5000; ++k) paste += static_cast<char>('a' + k % 26);
    // The terminal takes what it can while the program reads; the rest waits.
    auto typist = [&](const std::string& bytes) {
        return std::thread([&pty, bytes] {
            for (std::size_t done = 0; done < bytes.size();) {
                ssize_t w = write(pty.master, bytes.data() + done, bytes.size() - done);
                if (w > 0) done += static_cast<std::size_t>(w);
                else std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    };
    std::thread t = typist(paste + "\r");
    std::string got;
    bool enter = false;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!enter && std::chrono::steady_clock::now() < give_up) {
        if (!kbd_ready()) continue;
        uint16_t key = kbd_read();
        if (key == KEY_ENTER) enter = true;
        else got += static_cast<char>(key & 0xFF);
    }
    t.join();
    EXPECT_TRUE(enter) << "the Enter after the paste";
    EXPECT_EQ(got.size(), paste.size());
    EXPECT_TRUE(got == paste) << "every key, in order";

    // The same into a line input: it keeps what fits and the Enter ends it.
    if (enter) {
        t = typist(paste + "\r");
        char text[82] = "";
        EXPECT_EQ(line_input(0, 0, 79, text), 79);
        EXPECT_EQ(std::string(text), paste.substr(0, 79));
        t.join();
    }
    fe.finish();
}

namespace {
std::atomic<int> g_hangups{0};
void count_hangup() { ++g_hangups; }
}  // namespace

// The terminal's other end closes without a hang-up signal (the terminal is
// not the program's controlling one): a program waiting for a key learns of
// it at once, though after a few empty polls it sleeps in poll() without a
// timeout.
TEST(TerminalFrontend, ATerminalWhoseOtherEndClosesIsAHangUp) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    std::string slave = ptsname(master);
    host::Terminal term;
    ASSERT_TRUE(term.open(slave.c_str()));
    host::FrontendOptions options;
    options.on_hangup = count_hangup;
    g_hangups = 0;
    host::TerminalFrontend fe(host::machine(), term, xterm_display(), nullptr, options);
    fe.start();
    kbd_ready();
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        close(master);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int polls = 0;
    while (g_hangups == 0 && std::chrono::steady_clock::now() < deadline) {
        kbd_ready();
        ++polls;
    }
    closer.join();
    EXPECT_EQ(g_hangups, 1);
    EXPECT_LE(polls, host::TerminalFrontend::kIdlePolls + 2) << "slept until the hang-up came";
    kbd_ready();
    EXPECT_EQ(g_hangups, 1) << "told once";
    fe.finish();
    ::close(term.fd());
}

// The probe of what the terminal repeats, against stand-in terminals: libvterm
// as one that honours REP and as one that ignores it (it drops CSI n b), one
// that repeats ASCII only (as tmux does), one that never answers; and an
// entry without a repeat, where nothing is asked.  Then the first screen, a
// shaded backdrop with a framed line, replayed in the same terminal, is
// whole, with repeats only for the kinds the answers showed; keys typed
// among the answers arrive in order.
TEST(TerminalFrontend, TheRepProbeDecidesWhatIsRepeated) {
    const unsigned all = host::REP_ASCII | host::REP_LINES | host::REP_LIGHT_SHADE | host::REP_MEDIUM_SHADE;
    enum Answers { HONOURS, IGNORES, ASCII_ONLY, SILENT };
    struct Case {
        const char* term;
        bool utf8;
        Answers answers;
        unsigned kinds;
    };
    const Case cases[] = {
        {"xterm-256color", true, HONOURS, all},
        {"xterm-256color", true, IGNORES, 0},
        {"xterm-256color", true, ASCII_ONLY, host::REP_ASCII},
        {"xterm-256color", true, SILENT, 0},
        {"xterm", false, HONOURS, all},
        {"xterm", false, IGNORES, 0},
        {"tmux-256color", true, HONOURS, 0},  // no repeat in the entry: not asked
    };
    for (const Case& c : cases) {
        std::string what = std::string(c.term) + (c.utf8 ? "" : " (line-drawing set)") + " answers " +
                           std::to_string(c.answers);
        // The stand-in outlives the thread that feeds it.
        testterm::ReplayTerminal shown(80, 25, c.answers == HONOURS, c.utf8);
        int asked = 0;
        Pty pty;
        pty.respond = [&](const std::string& bytes) {
            shown.feed(bytes);
            std::string answers = shown.take_answers();
            // Keys typed around the answers, and only where something was
            // asked: a write that asks nothing gets nothing back.
            if (c.answers == HONOURS || c.answers == IGNORES) return answers.empty() ? answers : "ab" + answers + "c";
            if (c.answers == ASCII_ONLY) {
                std::string out;
                for (std::size_t at = bytes.find("\x1b[6n"); at != std::string::npos; at = bytes.find("\x1b[6n", at + 1))
                    out += ++asked == 1 ? "\x1b[2;5R" : "\x1b[" + std::to_string(asked + 1) + ";2R";
                return out;
            }
            return std::string();
        };
        host::Terminal term;
        ASSERT_TRUE(term.open(pty.slave.c_str()));
        host::Display d;
        std::string why;
        ASSERT_TRUE(host::load_caps(c.term, d.caps, why)) << why;
        d.palette = host::Palette::C256;
        d.utf8 = c.utf8;
        host::FrontendOptions options;
        options.mouse = false;
        host::TerminalFrontend fe(host::machine(), term, d, nullptr, options);
        fe.start();
        auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(fe.probe_rep(), c.kinds) << what;
        auto took = std::chrono::steady_clock::now() - began;
        if (c.answers == SILENT)
            EXPECT_GE(took, std::chrono::milliseconds(host::TerminalFrontend::kAnswerWaitMs)) << what;
        else
            EXPECT_LT(took, std::chrono::milliseconds(host::TerminalFrontend::kAnswerWaitMs)) << what;
        {
            std::lock_guard<std::mutex> g(pty.lock);
            EXPECT_EQ(pty.seen.find("\x1b[6n") != std::string::npos, !d.caps.rep.empty()) << what << ": asked";
        }
        if (c.answers == HONOURS || c.answers == IGNORES) {
            if (d.caps.rep.empty()) {
                EXPECT_EQ(kbd_ready(), 0) << what << ": nothing was asked, nothing answered";
            } else {
                for (uint16_t key : {0x1E61, 0x3062, 0x2E63}) {
                    while (kbd_ready() == 0) {
                    }
                    EXPECT_EQ(kbd_read(), key) << what;
                }
            }
        }

        // The backdrop, and a double line on row 2, where the probe drew:
        // shown whole, with repeats only for the kinds answered for.
        uint8_t cells[160];
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                bool on_line = row == 1 && column >= 10 && column < 40;
                cells[2 * column] = on_line ? 0xCD : 0xB0;
                cells[2 * column + 1] = on_line ? 0x1F : 0x31;
            }
            vid_store(static_cast<uint16_t>(row * 160), cells, sizeof cells);
        }
        look_until_frame(fe);
        std::string frame = pty.wait_for("\x1b[?25h");
        EXPECT_EQ(frame.find("\x1b[79b") != std::string::npos, (c.kinds & host::REP_LIGHT_SHADE) != 0) << what;
        EXPECT_EQ(frame.find("\x1b[29b") != std::string::npos, (c.kinds & host::REP_LINES) != 0) << what;
        // What the glyphs come to in this terminal, written out one by one.
        testterm::ReplayTerminal plain(80, 25, false, c.utf8);
        plain.feed(host::Presenter(d).frame(host::Screen{}) + std::string(c.utf8 ? "\xe2\x96\x91\xe2\x95\x90" : "\x1b(0aq"));
        char32_t shade = plain.glyph(0, 0), line = plain.glyph(0, 1);
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) {
                bool on_line = row == 1 && column >= 10 && column < 40;
                ASSERT_EQ(shown.glyph(row, column), on_line ? line : shade) << what << " at " << column << "," << row;
            }
        fe.finish();
    }
}

// The kinds handed to the programs started hold only for the terminal,
// entry and character set they were seen on; anything else is probed anew.
TEST(TerminalFrontend, RepKindsHandedOverHoldOnlyForTheirTerminal) {
    std::string made = host::rep_handover(0x8803, "xterm-256color", true, 13);
    struct Case {
        std::string value;
        unsigned long device;
        const char* term;
        bool utf8;
        int kinds;  // -1: not for this program
    };
    const Case cases[] = {
        {made, 0x8803, "xterm-256color", true, 13},
        {host::rep_handover(0x8803, "xterm", false, 0), 0x8803, "xterm", false, 0},
        {made, 0x8804, "xterm-256color", true, -1},  // another terminal
        {made, 0x8803, "xterm", true, -1},           // another entry
        {made, 0x8803, "xterm-256color", false, -1}, // another character set
        {made + "x", 0x8803, "xterm-256color", true, -1},
        {"99:8803:1:xterm-256color", 0x8803, "xterm-256color", true, -1},  // no such kinds
        {"", 0x8803, "xterm-256color", true, -1},
        {"13:8803", 0x8803, "xterm-256color", true, -1},
    };
    for (const Case& c : cases) {
        unsigned kinds = 99;
        bool held = host::rep_handed_over(c.value.c_str(), c.device, c.term, c.utf8, kinds);
        EXPECT_EQ(held, c.kinds >= 0) << c.value << " on " << c.term;
        if (held) EXPECT_EQ(kinds, static_cast<unsigned>(c.kinds)) << c.value;
    }
    unsigned kinds = 0;
    EXPECT_FALSE(host::rep_handed_over(nullptr, 0x8803, "xterm-256color", true, kinds)) << "started alone";
}

// At the end, mouse reporting is turned off and what the terminal sent until
// it took that in is read (TakesTheTerminal... and the click runs show the
// reports go): a key among it is still handed back to the caller, like any
// key the program read and did not use.
TEST(TerminalFrontend, AKeyTypedWhileTheMouseIsQuietedAtTheEndGoesBackToTheCaller) {
    Pty pty;
    pty.respond = [](const std::string& bytes) {
        // The mouse's reports end where the terminal takes the order in;
        // a key typed just before that, then the answer.
        return bytes.find("\x1b[?1000l") != std::string::npos ? std::string("k\x1b[<35;3;3M\x1b[2;1R") : std::string();
    };
    static host::Machine caller;
    host::HandedKeys none;
    host::ScreenHandoff handoff(caller, none, nullptr, false);
    pid_t pid = fork();
    if (pid == 0) {
        host::Machine& m = host::machine();
        host::take_handed_screen(m);
        host::Terminal term;
        if (!term.open(pty.slave.c_str())) _exit(3);
        host::TerminalFrontend fe(m, term, xterm_display(), nullptr);
        fe.start();
        fe.finish();
        _exit(0);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    host::HandedKeys left;
    ASSERT_TRUE(handoff.left_keys(left));
    EXPECT_EQ(left.codes, std::vector<uint16_t>({0x256B})) << testing::PrintToString(left.bytes);
}
